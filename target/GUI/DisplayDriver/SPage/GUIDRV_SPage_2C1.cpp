/*
 * GUIDRV_SPage_2C1.cpp: 2 bits per pixel with write cache and own drawing.
 */
#include "GUIDRV_SPage_Format.h"

extern "C" const DEVICE_API GUIDRV_SPage_2C1_API =
  spage::Format<2, true, spage::O_NONE, true, true, spage::WriteVia::VMem, spage::ReadVia::VMem>::MakeApi();
