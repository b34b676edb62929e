/*
 * GUIDRV_FlexColor_Mode24bppC0B8.cpp: pixel mode 24bppC0B8 of the command-driven colour family.
 */
#include "GUIDRV_FlexColor_Format.h"

FLEXCOLOR_MODE(GUIDRV_FlexColor_SetMode24bppC0B8, B8x3, false)
