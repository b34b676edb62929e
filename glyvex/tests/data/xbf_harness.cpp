/*
 * Draws a text with an XBF font file through the screen runtime (font resource opened below
 * "\Resource\Font\", type from its trailer) and the target core's text loop onto an 8-bit grey
 * display (white on black); prints the final text position and the pixels, one hex byte per
 * pixel. Arguments: folder of the font file, its name, text, width, height, x, y, text mode.
 * Built with the runtime's sources and linked with the host build of the stand-in core.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "Kivo.h"

static std::string g_Dir;

static void *Open(const char *p) {
  const char *Prefix = "\\Resource\\Font\\";
  if (strncmp(p, Prefix, strlen(Prefix))) return nullptr;
  return fopen((g_Dir + "/" + (p + strlen(Prefix))).c_str(), "rb");
}
static int Seek(void *h, U32 Pos) { return fseek((FILE *)h, (long)Pos, SEEK_SET) ? 1 : 0; }
static U32 Read(void *h, void *p, U32 n) { return (U32)fread(p, 1, n, (FILE *)h); }
static void Close(void *h) { fclose((FILE *)h); }
static U32 Size(void *h) {
  long Old = ftell((FILE *)h);
  fseek((FILE *)h, 0, SEEK_END);
  long n = ftell((FILE *)h);
  fseek((FILE *)h, Old, SEEK_SET);
  return (U32)n;
}
static const KIVO_FILE_API kApi = {Open, Seek, Read, Close, Size};

int main(int argc, char **argv) {
  if (argc < 9) return 2;
  g_Dir = argv[1];
  int w = atoi(argv[4]), h = atoi(argv[5]);
  DEVICE *p = GUI_MEMDEV_CreateDevice(w, h, 8, &LCD_API_ColorConv_8);
  if (!p || GUI_DEVICE_Link(p)) return 3;
  KIVO_SetFileAccess(&kApi);
  static KIVO_FONT_FILE File = {argv[2], nullptr};
  KIVO_RES_FONT Res = {{0, 14}, 1, &File};
  static GUI_FONT Font;
  static GUI_XBF_DATA Xbf;
  if (KIVO_MakeFont(&Res, &Font, &Xbf)) return 4;
  GUI_SetBkColor(0x000000);
  GUI_Clear();
  GUI_SetColor(0xFFFFFF);
  GUI_SetTextMode(atoi(argv[8]));
  GUI_DispStringAt(argv[3], atoi(argv[6]), atoi(argv[7]));
  printf("%d %d %d\n", GUI_GetDispPosX(), GUI_GetDispPosY(), GUI_GetStringDistX(argv[3]));
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) printf("%02X", (unsigned)p->pDeviceApi->pfGetPixelIndex(p, x, y));
    putchar('\n');
  }
  fclose((FILE *)File.hFile);
  return 0;
}
