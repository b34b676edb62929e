/*
 * GUIDRV_SPage_4C1.cpp: 4 bits per pixel with write cache and own drawing.
 */
#include "GUIDRV_SPage_Format.h"

extern "C" const DEVICE_API GUIDRV_SPage_4C1_API =
  spage::Format<4, true, spage::O_NONE, true, true, spage::WriteVia::VMem, spage::ReadVia::VMem>::MakeApi();
