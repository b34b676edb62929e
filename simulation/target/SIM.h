/*
 * SIM.h: the simulation of a target application on the PC. Every display layer is a
 * shared-memory section in the layout NuvelView reads (SIM_Layout.h): the display driver
 * GUIDRV_Sim_API keeps the layer's video memory in the section's pixel area, converts through
 * the layer's colour conversion (palette index up to 8 bits per pixel with the palette
 * published, 0xAARRGGBB words at 24 and 32), and the viewer's mouse fields come back as
 * pointer input (GUI_PID). SIM_Start holds the presence window and ends the run cleanly on
 * SIGINT, SIGTERM and SIGHUP; SIM_End removes the sections again.
 *
 * Layer sequence: GUI_DEVICE_CreateAndLink(&GUIDRV_Sim_API, colour conversion, 0, layer),
 * LCD_SetSizeEx, GUI_Init (creates the section), SIM_Start, then the application's loop with
 * SIM_Exec after each pass of GUI_Exec, SIM_End at the end.
 */
#ifndef SIM_H
#define SIM_H

#include "LCD.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const DEVICE_API GUIDRV_Sim_API;

/* Placement of a layer on the composite (before GUI_Init; layer 0 also gives the composite
   size and background 0xBBGGRR). */
void SIM_SetLayerPos(int LayerIndex, int PosX, int PosY);
void SIM_SetCompositeBk(unsigned BkColor);

/* Publishes the global section and the presence window, installs the signal handlers and
   makes the run end with the process that started it (unless the application called
   DETACH_Begin of platform/detach first). 0 on success. */
int SIM_Start(void);
/* Publishes what was drawn since the last call (PixelVersion of every changed layer), moves
   the virtual clock by the real time that passed and turns the viewer's mouse fields into
   pointer input. Returns 1 while the simulation should go on, 0 after a signal. */
int SIM_Exec(void);
/* SIM_Exec, then a real-time wait of ms milliseconds. */
int SIM_Delay(int ms);
/* Removes the sections and the presence window. */
void SIM_End(void);

/* Pixel area of a layer's section (tests): its base, its stride; null when not created. */
unsigned char *SIM_GetLayerPixels(int LayerIndex, int *pStride);
unsigned SIM_GetPixelVersion(int LayerIndex);
/* Real-time pacing of frames written by effects (default on); off runs them at full speed. */
void SIM_SetFramePacing(int OnOff);

#ifdef __cplusplus
}
#endif

#endif
