/*
 * GUIDRV_S1D13781_X_8.cpp: S1D13781 at 8 bits per pixel, plain and three orientations.
 */
#include "GUIDRV_S1D13781_Format.h"

// Builds the four 8-bit tables with one and the same MakeApi call; the template knows the tables
// by the addresses passed here, so the order of those arguments matters.
typedef s1d13781::Module<8, &GUIDRV_S1D13781_8C0_API, &GUIDRV_S1D13781_OXY_8C0_API, &GUIDRV_S1D13781_OSX_8C0_API,
                         &GUIDRV_S1D13781_OSY_8C0_API> Module8;

extern "C" const DEVICE_API GUIDRV_S1D13781_8C0_API = Module8::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13781_OXY_8C0_API = Module8::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13781_OSX_8C0_API = Module8::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13781_OSY_8C0_API = Module8::MakeApi();
