/* GUI_Sprite.h: stand-in core library declarations (see GUI.h). */
#ifndef GUI_SPRITE_H
#define GUI_SPRITE_H

#include "GUI_Types.h"

#endif
