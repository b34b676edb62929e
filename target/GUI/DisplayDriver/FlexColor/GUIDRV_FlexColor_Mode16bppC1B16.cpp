/*
 * GUIDRV_FlexColor_Mode16bppC1B16.cpp: pixel mode 16bppC1B16 of the command-driven colour family.
 */
#include "GUIDRV_FlexColor_Format.h"

FLEXCOLOR_MODE(GUIDRV_FlexColor_SetMode16bppC1B16, B16, true)
