/*
 * GUIDRV_SPage_4C0.cpp: 4 bits per pixel without cache (reads the display), own drawing.
 */
#include "GUIDRV_SPage_Format.h"

extern "C" const DEVICE_API GUIDRV_SPage_4C0_API =
  spage::Format<4, false, spage::O_NONE, true, true, spage::WriteVia::AddrPort, spage::ReadVia::DummyReads>::MakeApi();
