/*
 * GUI_DirtyDevice.h: a device put on top of a layer's device chain that passes every
 * operation on to the devices below it and records the bounding rectangle of everything
 * drawn. A fetch hands it out in the physical orientation of the display memory, with the
 * address of its first pixel, and starts the record afresh. C-compatible.
 */
#ifndef GUI_DIRTYDEVICE_H
#define GUI_DIRTYDEVICE_H

#include "LCD.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  void *pData;       /* first changed pixel in display memory; null while no VRAM address is
                        set (FUNC_SETVRAMADDR) */
  I32 x0, y0;        /* physical position of the rectangle */
  I32 xSize, ySize;  /* physical size */
  I32 LineOff;       /* pixels per line of display memory */
  I32 BytesPerPixel;
  I32 IsDirty;
} GUI_DIRTYDEVICE_INFO;

/* Put a dirty device on the layer (one that exists is replaced). pInfo, when not null, is kept
 * up to date on every drawing operation with the rectangle in logical coordinates (x0, y0,
 * xSize, ySize and IsDirty; the other fields are left alone). 0 on success, 1 on failure
 * (no driver on the layer, no memory; nothing is left behind). */
int GUI_DIRTYDEVICE_Create(void);
int GUI_DIRTYDEVICE_CreateEx(int LayerIndex);
int GUI_DIRTYDEVICE_CreateExInfo(GUI_DIRTYDEVICE_INFO *pInfo, int LayerIndex);

/* Removes the layer's dirty device: 0 when one was removed, 1 when there was none. */
int GUI_DIRTYDEVICE_Delete(void);
int GUI_DIRTYDEVICE_DeleteEx(int LayerIndex);

/* 1 and pInfo filled when something was drawn since the last fetch, else 0 with pInfo left
 * alone (also without a dirty device). */
int GUI_DIRTYDEVICE_Fetch(GUI_DIRTYDEVICE_INFO *pInfo);
int GUI_DIRTYDEVICE_FetchEx(GUI_DIRTYDEVICE_INFO *pInfo, int LayerIndex);

#ifdef __cplusplus
}
#endif

#endif
