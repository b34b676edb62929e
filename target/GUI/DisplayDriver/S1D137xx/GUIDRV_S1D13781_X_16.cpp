/*
 * GUIDRV_S1D13781_X_16.cpp: S1D13781 at 16 bits per pixel, plain and three orientations.
 */
#include "GUIDRV_S1D13781_Format.h"

// Builds the four 16-bit tables with the same MakeApi call, which takes no orientation; the
// template knows the tables by the addresses passed here, so the order of those arguments matters.
typedef s1d13781::Module<16, &GUIDRV_S1D13781_16C0_API, &GUIDRV_S1D13781_OXY_16C0_API, &GUIDRV_S1D13781_OSX_16C0_API,
                         &GUIDRV_S1D13781_OSY_16C0_API> Module16;

extern "C" const DEVICE_API GUIDRV_S1D13781_16C0_API = Module16::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13781_OXY_16C0_API = Module16::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13781_OSX_16C0_API = Module16::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13781_OSY_16C0_API = Module16::MakeApi();
