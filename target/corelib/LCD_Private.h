/* LCD_Private.h: device model and core services for display drivers (stand-in core library). */
#ifndef LCD_PRIVATE_H
#define LCD_PRIVATE_H

#include "LCD.h"
#include "GUI_Private.h"

#endif
