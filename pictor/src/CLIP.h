/* CLIP: images to and from the system clipboard (through the toolkit's clipboard). A
   QGuiApplication (or QApplication) must exist. */
#ifndef CLIP_H
#define CLIP_H

#include "IMAGE.h"

/* Puts the image on the clipboard as an ARGB picture: colours through the palette, alpha
   = 255 - transparency when HasAlpha is set, else opaque. 0 on success, 1 on failure. */
int CLIP_Copy(const IMAGE_DATA* pImage);
/* The clipboard picture as a new true-colour image (transparency = 255 - alpha, HasAlpha set
   when a pixel is not fully opaque), which replaces the current image (no undo push) and is
   returned; nullptr, and the current image kept, when the clipboard holds no picture. */
IMAGE_DATA* CLIP_Paste(void);

#endif
