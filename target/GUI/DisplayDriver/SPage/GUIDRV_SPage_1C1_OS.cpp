/*
 * GUIDRV_SPage_1C1_OS.cpp: 1 bit per pixel with write cache, x and y swapped (physical column = y, row = x); own drawing but the generic XorPixel.
 */
#include "GUIDRV_SPage_Format.h"

extern "C" const DEVICE_API GUIDRV_SPage_OS_1C1_API =
  spage::Format<1, true, spage::O_S, true, false, spage::WriteVia::AddrPort, spage::ReadVia::VMem>::MakeApi();
