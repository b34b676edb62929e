/*
 * GUI__Mem: the replaceable fill and copy routines, the 16-bit fill and the little-endian
 * readers of the core.
 */
#include "GUI_Core.h"

#include <cstring>

extern "C" {

void *(*GUI__pfMemset)(void *pDest, int Fill, size_t NumBytes) = std::memset;
void *(*GUI__pfMemcpy)(void *pDest, const void *pSrc, size_t NumBytes) = std::memcpy;

void GUI__memset16(U16 *pDest, U16 Fill, int NumItems) {
  for (int i = 0; i < NumItems; i++) {
    pDest[i] = Fill;
  }
}

U16 GUI__Read16(const U8 **ppData) {
  const U8 *p = *ppData;
  *ppData = p + 2;
  return (U16)(p[0] | (p[1] << 8));
}

U32 GUI__Read32(const U8 **ppData) {
  const U8 *p = *ppData;
  *ppData = p + 4;
  return (U32)p[0] | ((U32)p[1] << 8) | ((U32)p[2] << 16) | ((U32)p[3] << 24);
}

}  // extern "C"
