/*
 * GUIDRV_SH_MEM_Pixel.cpp: buffer access shared by every memory-in-pixel table. 1 bit: position p
 * is bit p mod 8 of byte p / 8; 3 bits: eight positions share a 24-bit little-endian group of
 * three bytes, 3 bits each from the low end. One copy for all tables of a depth.
 */
#include "GUIDRV_SH_MEM_Format.h"

extern "C" {

LCD_PIXELINDEX GUIDRV__SH_MEM_Get1(const SH_MEM_CONTEXT *p, int Line, int Pos) {
  const U8 *pl = p->pVRAM + size_t(Line) * p->BytesPerLine;
  return (pl[Pos >> 3] >> (Pos & 7)) & 1;
}

void GUIDRV__SH_MEM_Put1(SH_MEM_CONTEXT *p, int Line, int Pos, LCD_PIXELINDEX Index) {
  U8 *pb = p->pVRAM + size_t(Line) * p->BytesPerLine + (Pos >> 3);
  const U8 m = U8(1u << (Pos & 7));
  *pb = Index ? U8(*pb | m) : U8(*pb & ~m);
}

LCD_PIXELINDEX GUIDRV__SH_MEM_Get3(const SH_MEM_CONTEXT *p, int Line, int Pos) {
  const U8 *pg = p->pVRAM + size_t(Line) * p->BytesPerLine + 3 * (Pos >> 3);
  const U32 g = U32(pg[0]) | (U32(pg[1]) << 8) | (U32(pg[2]) << 16);
  return (g >> (3 * (Pos & 7))) & 7;
}

void GUIDRV__SH_MEM_Put3(SH_MEM_CONTEXT *p, int Line, int Pos, LCD_PIXELINDEX Index) {
  U8 *pg = p->pVRAM + size_t(Line) * p->BytesPerLine + 3 * (Pos >> 3);
  U32 g = U32(pg[0]) | (U32(pg[1]) << 8) | (U32(pg[2]) << 16);
  const int s = 3 * (Pos & 7);
  g = (g & ~(7u << s)) | ((Index & 7) << s);
  pg[0] = U8(g);
  pg[1] = U8(g >> 8);
  pg[2] = U8(g >> 16);
}

}  // extern "C"
