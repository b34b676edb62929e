// Fuzz target of the palette-file reader: bytes decoded in memory and loaded from a file; a
// palette that is accepted maps images (every index must lie inside it) and survives a
// write and read back unchanged.
#include "ERR.h"
#include "PAL.h"
#include "PALFILE.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static void _Quiet(const char*) {}

static void _CheckMap(const PALETTE& Pal) {
  IMAGE_DATA* t = IMAGE_Create(16, 4, 0);
  if (!t) abort();
  for (int i = 0; i < 64; i++) IMAGE_SetPixel(t, i % 16, i / 16, uint32_t(i) * 0x04FB3Du);
  IMAGE_DATA* m = PAL_MapImage(&Pal, t, Pal.NumEntries, 0);
  if (!m || m->NumColors != Pal.NumEntries) abort();
  for (int i = 0; i < 64; i++) {
    uint32_t k = IMAGE_GetPixel(m, i % 16, i / 16);
    if (k != uint32_t(PAL_FindNearest(IMAGE_GetPixel(t, i % 16, i / 16), &Pal))) abort();
  }
  IMAGE_Delete(m);
  IMAGE_Delete(t);
}

static void _RoundTrip(const PALETTE& Pal) {
  IMAGE_DATA* p = IMAGE_Create(1, 1, Pal.NumEntries);
  for (uint32_t i = 0; i < Pal.NumEntries; i++) IMAGE_SetPalEntry(p, i, Pal.aColor[i]);
  char* pBuf = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&pBuf, &n);
  if (!f) abort();
  int r = PALFILE_Save(p, f);
  std::fclose(f);
  PALETTE Back{};
  if (r || PALFILE_Decode(reinterpret_cast<unsigned char*>(pBuf), n, &Back)) abort();
  if (Back.NumEntries != Pal.NumEntries || std::memcmp(Back.aColor, Pal.aColor, 4 * Pal.NumEntries)) abort();
  std::free(pBuf);
  IMAGE_Delete(p);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  ERR_SetMessageHandler(_Quiet);
  PALETTE Pal{};
  if (PALFILE_Decode(pData, Size, &Pal) == 0) {
    if (Pal.NumEntries < 2 || Pal.NumEntries > 256) abort();
    _CheckMap(Pal);
    _RoundTrip(Pal);
  }
  // The file reader must agree with the decoder.
  static const std::string Name = "/tmp/pictor_palfile_fuzz_" + std::to_string(getpid()) + ".GUIPal";
  FILE* f = std::fopen(Name.c_str(), "wb");
  if (f) {
    std::fwrite(pData, 1, Size, f);
    std::fclose(f);
    PALETTE Before = CUSTOM_Pal;
    int r = PALFILE_Load(Name.c_str());
    bool DecodeOk = PALFILE_Decode(pData, Size, &Pal) == 0;
    if ((r == 0) != DecodeOk) abort();
    if (r && std::memcmp(&Before, &CUSTOM_Pal, sizeof Before)) abort();  // a failed load changes nothing
    std::remove(Name.c_str());
  }
  return 0;
}
