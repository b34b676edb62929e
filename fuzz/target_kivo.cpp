// Fuzz target of the screen runtime's resource and file access: the input is one resource
// file of the application's file system. The first byte chooses its kind: a streamed bitmap
// (information, drawn from a buffer, drawn piece by piece without one, high-resolution), an XBF
// font (made from the file and from memory with its size, text drawn in every text mode,
// metrics asked) or a language text.
// No block may stay allocated and no file open.
#include "../target/GUI/Kivo/Kivo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

const uint8_t *g_pData;
size_t g_Size;
int g_Open;
struct FILE_POS {
  size_t Pos;
} g_File;

void *Open(const char *) {
  g_Open++;
  g_File.Pos = 0;
  return &g_File;
}
int Seek(void *h, U32 Pos) {
  if (Pos > g_Size) return 1;
  ((FILE_POS *)h)->Pos = Pos;
  return 0;
}
U32 Read(void *h, void *p, U32 n) {
  FILE_POS *f = (FILE_POS *)h;
  size_t k = n < g_Size - f->Pos ? n : g_Size - f->Pos;
  memcpy(p, g_pData + f->Pos, k);
  f->Pos += k;
  return (U32)k;
}
void Close(void *) { g_Open--; }
U32 Size(void *) { return (U32)g_Size; }
const KIVO_FILE_API kApi = {Open, Seek, Read, Close, Size};

DEVICE *Display() {
  static DEVICE *p = [] {
    DEVICE *d = GUI_MEMDEV_CreateDevice(64, 48, 32, &LCD_API_ColorConv_M888);
    GUI_DEVICE_Link(d);
    return d;
  }();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t Size) {
  if (!Size) {
    return 0;
  }
  Display();
  KIVO_SetFileAccess(&kApi);
  int Live = GUI_ALLOC_GetNumLiveBlocks();
  const unsigned Kind = pData[0] % 3;
  g_pData = pData + 1;
  g_Size = Size - 1;
  if (Kind == 0) {
    KIVO_DRAW Draw;
    GUI_BITMAPSTREAM_INFO Info;
    KIVO_RES_IMAGE Res = {"i.dta", nullptr};
    KIVO_SetStreamedBitmap(&Draw, &Res, &Info);
    KIVO_DrawObjectAt(&Draw, -3, 2);
    GUI_ALLOC_FailNth(1);
    KIVO_DrawStreamedBitmapEXT(&Draw, 5, -1);
    GUI_ALLOC_FailNth(0);
    KIVO_DrawStreamedBitmapEXT_HR(&Draw, 17, 9);
  } else if (Kind == 1) {
    // The same bytes as a font file and as a font in memory of that size (read only inside).
    KIVO_FONT_FILE File = {"f.xbf", nullptr};
    const KIVO_RES_FONT aRes[2] = {{{0, 14}, 1, &File, 0}, {{0, 14}, 0, g_pData, (KIVO_WORD)g_Size}};
    for (const KIVO_RES_FONT &Res : aRes) {
      GUI_FONT Font;
      GUI_XBF_DATA Xbf;
      if (Res.NumBytes == 0 && !Res.IsExternal) continue;
      if (!KIVO_MakeFont(&Res, &Font, &Xbf)) {
        char ac[8] = {'A', 'g', ' ', (char)(Size & 0x7F ? Size & 0x7F : 1), '\n', 'x', 0};
        for (int Mode : {GUI_TM_NORMAL, GUI_TM_TRANS, GUI_TM_XOR}) {
          GUI_SetTextMode(Mode);
          GUI_DispStringAt(ac, 1, 1);
        }
        GUI_GetStringDistX(ac);
        GUI_CHARINFO_EXT Info;
        Font.pMethods->pfGetCharInfo('A', &Info);
        GUI_XBF_DeleteFont(&Font);
        GUI_SetTextMode(GUI_TM_NORMAL);
      }
    }
    if (File.hFile) Close(File.hFile);
  } else {
    KIVO_RES_TEXT Res = {"t.txt", nullptr, 0};
    KIVO_TEXT_INIT Init = {&Res, 1};
    KIVO_TextInitExt(&Init);
    char ac[100];
    GUI_LANG_GetTextBuffered((int)(Size % 7), ac, sizeof ac);
    GUI_DEVICE_Unlink(Display());  // the exit hooks free the texts; the display stays
    GUI_Exit();
    GUI_DEVICE_Link(Display());
  }
  KIVO_SetFileAccess(nullptr);
  if (GUI_ALLOC_GetNumLiveBlocks() != Live || g_Open) {
    abort();
  }
  return 0;
}
