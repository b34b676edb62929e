/*
 * GUIDRV_SPage_1C1.cpp: 1 bit per pixel with write cache and own drawing.
 */
#include "GUIDRV_SPage_Format.h"

extern "C" const DEVICE_API GUIDRV_SPage_1C1_API =
  spage::Format<1, true, spage::O_NONE, true, true, spage::WriteVia::AddrPort, spage::ReadVia::VMem>::MakeApi();
