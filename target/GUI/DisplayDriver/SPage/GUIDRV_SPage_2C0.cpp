/*
 * GUIDRV_SPage_2C0.cpp: 2 bits per pixel without cache (reads the display), own drawing.
 */
#include "GUIDRV_SPage_Format.h"

extern "C" const DEVICE_API GUIDRV_SPage_2C0_API =
  spage::Format<2, false, spage::O_NONE, true, true, spage::WriteVia::AddrWrite, spage::ReadVia::VMem>::MakeApi();
