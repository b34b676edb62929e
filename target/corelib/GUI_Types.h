/* GUI_Types.h: basic types of the core library (stand-in). C-compatible (C99 and C++). */
#ifndef GUI_TYPES_H
#define GUI_TYPES_H

#include <stdint.h>
#include <stddef.h>

#ifndef GUI_CONST_STORAGE
#define GUI_CONST_STORAGE const
#endif

/* 0: colours are 0xAABBGGRR (red in the low byte); 1: 0xAARRGGBB. */
#ifndef GUI_USE_ARGB
#define GUI_USE_ARGB 0
#endif

typedef uint32_t LCD_COLOR;
typedef LCD_COLOR GUI_COLOR;
typedef uint32_t LCD_PIXELINDEX;
typedef int32_t I32;
typedef uint32_t U32;
typedef int16_t I16;
typedef uint16_t U16;
typedef int8_t I8;
typedef uint8_t U8;

#endif
