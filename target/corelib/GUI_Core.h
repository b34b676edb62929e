/* GUI_Core.h: stand-in core library declarations (see GUI.h). */
#ifndef GUI_CORE_H
#define GUI_CORE_H

#include "GUI_Types.h"

#endif
