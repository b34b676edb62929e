/* GUI_Private.h: core services for target modules (stand-in core library); see GUI_Core.h. */
#ifndef GUI_PRIVATE_H
#define GUI_PRIVATE_H

#include "GUI.h"

#endif
