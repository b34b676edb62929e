/* CLIP: clipboard copy and paste of images over QClipboard. */
#include "CLIP.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

// Moves images between IMAGE_DATA and the clipboard, pixel by pixel through a 32-bit QImage. Both
// directions turn transparency into alpha or back as 255 - value, so a transparency of 55 is
// copied as alpha 200 and pasted as 55 again. Copying leaves its image unchanged; pasting fills a
// new image completely before making it the current one.
int CLIP_Copy(const IMAGE_DATA* pImage) {
  QClipboard* pClip = qGuiApp ? QGuiApplication::clipboard() : nullptr;
  if (!pImage || !pClip) return 1;
  QImage Img(pImage->xSize, pImage->ySize, QImage::Format_ARGB32);
  if (Img.isNull()) return 1;
  for (int y = 0; y < pImage->ySize; y++) {
    QRgb* d = reinterpret_cast<QRgb*>(Img.scanLine(y));
    for (int x = 0; x < pImage->xSize; x++) {
      COLOR c = IMAGE_GetColor(pImage, x, y);
      unsigned a = pImage->HasAlpha ? 255 - COLOR_T(c) : 255;
      d[x] = qRgba(int(COLOR_R(c)), int(COLOR_G(c)), int(COLOR_B(c)), int(a));
    }
  }
  pClip->setImage(Img);
  return 0;
}

IMAGE_DATA* CLIP_Paste(void) {
  QClipboard* pClip = qGuiApp ? QGuiApplication::clipboard() : nullptr;
  if (!pClip) return nullptr;
  QImage Img = pClip->image();
  if (Img.isNull()) return nullptr;
  // The conversion guarantees four bytes per pixel, which the QRgb cast of each scan line below
  // relies on.
  Img = Img.convertToFormat(QImage::Format_ARGB32);
  IMAGE_DATA* pImage = IMAGE_Create(Img.width(), Img.height(), 0);
  if (!pImage) return nullptr;
  bool AnyTrans = false;
  for (int y = 0; y < pImage->ySize; y++) {
    const QRgb* s = reinterpret_cast<const QRgb*>(Img.constScanLine(y));
    for (int x = 0; x < pImage->xSize; x++) {
      unsigned a = unsigned(qAlpha(s[x]));
      if (a != 255) AnyTrans = true;
      IMAGE_SetPixel(pImage, x, y, COLOR_Make(unsigned(qRed(s[x])), unsigned(qGreen(s[x])), unsigned(qBlue(s[x])), 255 - a));
    }
  }
  pImage->HasAlpha = AnyTrans ? 1 : 0;
  IMAGE_SetCurrent(pImage);
  return pImage;
}
