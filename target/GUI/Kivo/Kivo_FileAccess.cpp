/*
 * Kivo_FileAccess: one set of data-access functions for resources in memory and in files of
 * the application's file system, resource files opened by name below the resource path, fonts
 * made from external font data and streamed bitmaps drawn from files.
 *
 * A path that does not fit its 256-byte buffer is refused, never cut or written past it. The
 * type of a font in memory is read from its "XBF" trailer; data without it is refused. When
 * the resource gives the size of the data, nothing outside it is read (trailers and
 * characters alike), and a "KIVO" name trailer may stand before the type trailer.
 */
#include "Kivo.h"
#include "../MemDev/GUIDEV_DrawBitmap.h"

#include <string.h>

namespace {

const KIVO_FILE_API *s_pApi;
U8 s_aFixed[KIVO_FIXED_BUFFER_SIZE];

/* ---- File access table ---- */

int GetDataFixed(void *h, const U8 **ppData, unsigned NumBytes, U32 Off) {
  if (!s_pApi || !ppData || s_pApi->pfSeek(h, Off)) {
    return 0;
  }
  if (NumBytes > sizeof s_aFixed) {
    NumBytes = sizeof s_aFixed;
  }
  U32 n = s_pApi->pfRead(h, s_aFixed, NumBytes);
  *ppData = s_aFixed;
  return (int)(n > NumBytes ? NumBytes : n);
}

int GetDataImage(void *h, const U8 **ppData, unsigned NumBytes, U32 Off) {
  if (!s_pApi || !ppData || !*ppData || s_pApi->pfSeek(h, Off)) {
    return 0;
  }
  U32 n = s_pApi->pfRead(h, (void *)*ppData, NumBytes);
  return (int)(n > NumBytes ? NumBytes : n);
}

int GetDataFont(U32 Off, U16 NumBytes, void *h, void *pBuffer) {
  if (!s_pApi || s_pApi->pfSeek(h, Off)) {
    return 1;
  }
  return s_pApi->pfRead(h, pBuffer, NumBytes) == NumBytes ? 0 : 1;
}

int GetDataFile(void *h, void *pBuffer, unsigned NumBytes, U32 Off) {
  if (!s_pApi || s_pApi->pfSeek(h, Off)) {
    return 0;
  }
  U32 n = s_pApi->pfRead(h, pBuffer, NumBytes);
  return (int)(n > NumBytes ? NumBytes : n);
}

void *Open(const char *pFolder, const char *pName) {
  char acPath[KIVO_RESOURCE_PATH_SIZE];
  if (!s_pApi || KIVO__MakePath(acPath, pFolder, pName)) {
    return nullptr;
  }
  return s_pApi->pfOpen(acPath);
}

void *OpenFont(const char *pName) { return Open("Font\\", pName); }
void *OpenImage(const char *pName) { return Open("Image\\", pName); }
void *OpenText(const char *pName) { return Open("Text\\", pName); }
void Close(void *h) {
  if (s_pApi && h) s_pApi->pfClose(h);
}
U32 Size(void *h) { return s_pApi && h ? s_pApi->pfSize(h) : 0; }

const KIVO_FILE_ACCESS kFileAccess = {GetDataFixed, GetDataImage, GetDataFont, GetDataFile,
                                      OpenFont, OpenImage, OpenText, Close, Size};

/* ---- Memory access table: the handle is the data's base address ---- */

int MemGetDataImage(void *p, const U8 **ppData, unsigned NumBytes, U32 Off) {
  if (!p || !ppData) {
    return 0;
  }
  if (*ppData) {
    memcpy((void *)*ppData, (const U8 *)p + Off, NumBytes);
  } else {
    *ppData = (const U8 *)p + Off;
  }
  return (int)NumBytes;
}

int MemGetDataFont(U32 Off, U16 NumBytes, void *p, void *pBuffer) {
  if (!p || !pBuffer) {
    return 1;
  }
  memcpy(pBuffer, (const U8 *)p + Off, NumBytes);
  return 0;
}

int MemGetDataFile(void *p, void *pBuffer, unsigned NumBytes, U32 Off) {
  if (!p || !pBuffer) {
    return 0;
  }
  memcpy(pBuffer, (const U8 *)p + Off, NumBytes);
  return (int)NumBytes;
}

const KIVO_MEM_ACCESS kMemAccess = {MemGetDataImage, MemGetDataFont, MemGetDataFile};

unsigned Get16(const U8 *p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }
U32 Get32(const U8 *p) { return (U32)p[0] | (U32)p[1] << 8 | (U32)p[2] << 16 | (U32)p[3] << 24; }

/* Get-data of a font in memory whose size is known; the handle is its resource record. */
int MemGetDataFontSized(U32 Off, U16 NumBytes, void *p, void *pBuffer) {
  const KIVO_RES_FONT *pRes = (const KIVO_RES_FONT *)p;
  const U32 Size = pRes ? (U32)pRes->NumBytes : 0;
  if (!pRes || !pRes->pData || !pBuffer || Off > Size || NumBytes > Size - Off) {
    return 1;
  }
  memcpy(pBuffer, (const U8 *)pRes->pData + Off, NumBytes);
  return 0;
}

/* Font type of XBF data in memory, -1 when there is none. The character table leads past the
 * last character's data to the "XBF" type trailer. With the size known (Size not 0), every
 * byte read lies inside it, and a "KIVO" name trailer may stand before the type trailer;
 * without it only the bytes the type trailer takes right after the data are read. */
int MemFontType(const U8 *p, U32 Size) {
  const U32 Limit = Size ? Size : 0xFFFFFFFFu;
  if (Limit < 18 || memcmp(p, "GUIX", 4)) {
    return -1;
  }
  unsigned First = Get16(p + 14), Last = Get16(p + 16);
  const U32 LastEntry = 18 + 6 * (U32)(Last - First);
  if (First > Last || LastEntry + 6 > Limit) {
    return -1;
  }
  const U8 *pEntry = p + LastEntry;
  const unsigned long long End = (unsigned long long)Get32(pEntry) + Get16(pEntry + 4);
  if (End + 4 > Limit) {
    return -1;
  }
  const U8 *pEnd = p + End;
  if (!memcmp(pEnd, "XBF", 3)) {
    return pEnd[3];
  }
  if (!Size) {
    return -1;
  }
  /* A name trailer of N bytes, "KIVO", N before the type trailer. */
  for (unsigned n = 1; n <= 511 && End + n + 10 <= Size; n++) {
    if (!memcmp(pEnd + n, "KIVO", 4) && Get16(pEnd + n + 4) == n && !memcmp(pEnd + n + 6, "XBF", 3)) {
      return pEnd[n + 9];
    }
  }
  return -1;
}

void DrawFile(const KIVO_DRAW *pDraw, int x, int y, bool HR) {
  const char *pName = pDraw ? (const char *)pDraw->pData : nullptr;
  if (!s_pApi || !pName || !*pName) {
    return;
  }
  void *h = OpenImage(pName);
  if (!h) {
    return;
  }
  U32 n = s_pApi->pfSize(h);
  void *pBuf = n ? GUI_ALLOC_GetFixedBlock(n) : nullptr;
  if (!pBuf) {
    if (!HR && n) {
      GUI_DrawStreamedBitmapExAuto(GetDataImage, h, x, y);
    }
    s_pApi->pfClose(h);
    return;
  }
  U32 Got = s_pApi->pfSeek(h, 0) ? 0 : s_pApi->pfRead(h, pBuf, n);
  s_pApi->pfClose(h);
  GUI_BITMAP Bmp;
  GUI_LOGPALETTE Pal;
  /* The file's pixel data must all be there: a stream that is cut or whose run-length data
   * runs past the end of the file is not drawn. */
  if (Got == n && GUI__GetStreamedBitmapSize(pBuf, n) && !GUI_CreateBitmapFromStream(&Bmp, &Pal, pBuf)) {
    if (HR) {
      GUI_MEMDEV_DrawBitmap32HQHR(&Bmp, x, y);
    } else {
      GUI_DrawBitmap(&Bmp, x, y);
    }
  }
  GUI_ALLOC_FreeFixedBlock(pBuf);
}

}  // namespace

extern "C" {

int KIVO__MakePath(char *pBuf, const char *pFolder, const char *pName) {
  if (!pBuf || !pFolder || !pName || !*pName) {
    return 1;
  }
  const char *pRes = KIVO_GetResourcePath();
  size_t a = strlen(pRes), b = strlen(pFolder), c = strlen(pName);
  if (a + b + c + 1 > KIVO_RESOURCE_PATH_SIZE) {
    return 1;
  }
  memcpy(pBuf, pRes, a);
  memcpy(pBuf + a, pFolder, b);
  memcpy(pBuf + a + b, pName, c + 1);
  return 0;
}

void KIVO_SetFileAccess(const KIVO_FILE_API *pInterface) { s_pApi = pInterface; }

const KIVO_FILE_ACCESS *KIVO_GetFileAccess(void) { return s_pApi ? &kFileAccess : nullptr; }

const KIVO_MEM_ACCESS *KIVO_GetMemAccess(void) { return &kMemAccess; }

int KIVO_MakeFont(const KIVO_RES_FONT *pRes, GUI_FONT *pFont, GUI_XBF_DATA *pXBF) {
  if (!pRes || !pRes->pData) {
    return 1;
  }
  if (pRes->IsExternal) {
    KIVO_FONT_FILE *pFile = (KIVO_FONT_FILE *)pRes->pData;
    if (!s_pApi) {
      return 1;
    }
    if (!pFile->hFile) {
      pFile->hFile = OpenFont(pFile->pFileName);
      if (!pFile->hFile) {
        return 1;
      }
    }
    U32 n = s_pApi->pfSize(pFile->hFile);
    U8 Type;
    if (!n || GetDataFont(n - 1, 1, pFile->hFile, &Type)) {
      return 1;
    }
    const GUI_XBF_TYPE *pType = KIVO_GetFileType(Type);
    if (!pType) {
      return 1;
    }
    return GUI_XBF_CreateFont(pFont, pXBF, pType, GetDataFont, pFile->hFile);
  }
  const U32 Size = pRes->NumBytes > 0 && (unsigned long long)pRes->NumBytes <= 0xFFFFFFFFu ? (U32)pRes->NumBytes : 0;
  if (pRes->NumBytes && !Size) {
    return 1;
  }
  const GUI_XBF_TYPE *pType = KIVO_GetFileType(MemFontType((const U8 *)pRes->pData, Size));
  if (!pType) {
    return 1;
  }
  if (Size) {
    return GUI_XBF_CreateFont(pFont, pXBF, pType, MemGetDataFontSized, (void *)pRes);
  }
  return GUI_XBF_CreateFont(pFont, pXBF, pType, MemGetDataFont, (void *)pRes->pData);
}

int KIVO_GetStreamedBitmapInfoEXT(const KIVO_DRAW *pDraw, GUI_BITMAPSTREAM_INFO *pInfo) {
  const char *pName = pDraw ? (const char *)pDraw->pData : nullptr;
  if (!s_pApi || !pName || !*pName) {
    return 1;
  }
  void *h = OpenImage(pName);
  if (!h) {
    return 1;
  }
  int r = GUI_GetStreamedBitmapInfoEx(GetDataImage, h, pInfo);
  s_pApi->pfClose(h);
  return r;
}

void KIVO_DrawStreamedBitmapEXT(const KIVO_DRAW *pDraw, int x, int y) { DrawFile(pDraw, x, y, false); }

void KIVO_DrawStreamedBitmapEXT_HR(const KIVO_DRAW *pDraw, int x, int y) { DrawFile(pDraw, x, y, true); }

}  // extern "C"
