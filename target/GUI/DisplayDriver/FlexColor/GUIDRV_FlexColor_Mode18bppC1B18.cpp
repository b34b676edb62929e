/*
 * GUIDRV_FlexColor_Mode18bppC1B18.cpp: pixel mode 18bppC1B18 of the command-driven colour family.
 */
#include "GUIDRV_FlexColor_Format.h"

FLEXCOLOR_MODE(GUIDRV_FlexColor_SetMode18bppC1B18, B18, true)
