/*
 * PNG: reading and writing through libpng. Reading works on a memory copy of the file and
 * always gives a true-colour image (16-bit channels stripped to 8, palettes, low depths and
 * grey expanded to RGB, tRNS expanded to alpha, gamma corrected for a screen gamma of 2.2).
 * Writing stores 8-bit RGBA, not interlaced.
 */
#include "IMAGEIO.h"

#include "ERR.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#define PNG_MIN_FILE_BYTES 14
#define PNG_SCREEN_GAMMA 2.2

namespace {

struct MEMSRC {
  const uint8_t* p;
  size_t n;
  size_t pos;
};

void _Read(png_structp png, png_bytep pDest, png_size_t k) {
  MEMSRC* s = static_cast<MEMSRC*>(png_get_io_ptr(png));
  if (s->n - s->pos < k) png_error(png, "Read Error");
  std::memcpy(pDest, s->p + s->pos, k);
  s->pos += k;
}

void _LoadError(png_structp png, png_const_charp sMsg) {
  ERR_Reportf("libpng error: %s\n", sMsg);
  png_longjmp(png, 1);
}

void _SaveError(png_structp png, png_const_charp sMsg) {
  ERR_Reportf("Error writing PNG: %s\n", sMsg);
  png_longjmp(png, 1);
}

void _Warning(png_structp, png_const_charp) {}

void _Write(png_structp png, png_bytep p, png_size_t k) {
  FILE* f = static_cast<FILE*>(png_get_io_ptr(png));
  if (!f) png_error(png, "WriteFile() returns NULL");
  if (std::fwrite(p, 1, k, f) != k) png_error(png, "Not all data could be writen");
}

void _Flush(png_structp png) {
  FILE* f = static_cast<FILE*>(png_get_io_ptr(png));
  if (f && std::fflush(f) != 0) png_error(png, "Not all data could be writen");
}

/* Decoding state kept outside the setjmp frame. */
struct LOADSTATE {
  png_structp png = nullptr;
  png_infop info = nullptr;
  IMAGE_DATA* pImage = nullptr;
  std::vector<png_bytep> aRows;
};

bool _Decode(LOADSTATE* st, MEMSRC* src) {
  png_structp png = st->png;
  png_infop info = st->info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, src, _Read);
  /* Bound what a hostile header can make us allocate. */
  png_set_user_limits(png, 65535, 65535);
  png_set_chunk_malloc_max(png, 64u * 1024u * 1024u);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  int ColorType = png_get_color_type(png, info);
  int Depth = png_get_bit_depth(png, info);
  bool HasTRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  bool FileAlpha = (ColorType & PNG_COLOR_MASK_ALPHA) || HasTRNS;
  if (Depth == 16) png_set_strip_16(png);
  if (ColorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (ColorType == PNG_COLOR_TYPE_GRAY && Depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (HasTRNS) png_set_tRNS_to_alpha(png);
  if (ColorType == PNG_COLOR_TYPE_GRAY || ColorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  /* An image without alpha needs no composition onto its bKGD colour: it is opaque. */
  double FileGamma;
  if (png_get_gAMA(png, info, &FileGamma) && FileGamma > 0) png_set_gamma(png, PNG_SCREEN_GAMMA, FileGamma);
  /* Rows come out in the stored byte order: blue, green, red, transparency (255 - alpha). */
  png_set_bgr(png);
  if (FileAlpha) png_set_invert_alpha(png);
  else png_set_filler(png, 0x00, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");
  IMAGE_DATA* pImage = IMAGE_Create(int32_t(w), int32_t(h), 0);  /* reports a size it refuses */
  if (!pImage) return false;
  st->pImage = pImage;
  st->aRows.resize(h);
  for (png_uint_32 y = 0; y < h; y++) st->aRows[y] = IMAGE_GetRow(pImage, int(y));
  png_read_image(png, st->aRows.data());
  png_read_end(png, nullptr);
  bool AnyTrans = false;
  for (png_uint_32 y = 0; y < h && !AnyTrans; y++) {
    const uint8_t* p = st->aRows[y];
    for (png_uint_32 x = 0; x < w; x++) {
      if (p[4 * x + 3]) {
        AnyTrans = true;
        break;
      }
    }
  }
  pImage->HasAlpha = (FileAlpha || AnyTrans) ? 1 : 0;
  st->pImage = pImage;
  return true;
}

}  // namespace

IMAGE_DATA* PNG_Decode(const uint8_t* pData, size_t NumBytes) {
  if (NumBytes < PNG_MIN_FILE_BYTES) {
    ERR_Report("File too short (truncated ?)");
    return nullptr;
  }
  if (png_sig_cmp(pData, 0, 8)) {
    ERR_Report("No Bitmap");
    return nullptr;
  }
  LOADSTATE st;
  st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, _LoadError, _Warning);
  if (!st.png) {
    ERR_Report("libpng error: out of memory\n");
    return nullptr;
  }
  st.info = png_create_info_struct(st.png);
  MEMSRC src{pData, NumBytes, 0};
  bool Ok = st.info && _Decode(&st, &src);
  png_destroy_read_struct(&st.png, st.info ? &st.info : nullptr, nullptr);
  if (!Ok) {
    IMAGE_Delete(st.pImage);
    return nullptr;
  }
  return st.pImage;
}

IMAGE_DATA* PNG_Load(FILE* pFile) {
  std::vector<uint8_t> Bytes;
  if (!pFile || !IMAGE_ReadFile(pFile, &Bytes, IMAGE_MAX_BYTES, "Could not read file!")) return nullptr;
  return PNG_Decode(Bytes.data(), Bytes.size());
}

namespace {

bool _Encode(png_structp png, png_infop info, const IMAGE_DATA* pImage, FILE* pFile, std::vector<uint8_t>* pRow) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, pFile, _Write, _Flush);
  png_set_compression_level(png, 9);
  png_set_compression_mem_level(png, 8);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_set_compression_window_bits(png, 15);
  png_set_compression_method(png, 8);
  png_set_compression_buffer_size(png, 8192);
  png_set_IHDR(png, info, png_uint_32(pImage->xSize), png_uint_32(pImage->ySize), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  pRow->resize(size_t(pImage->xSize) * 4);
  for (int y = 0; y < pImage->ySize; y++) {
    const uint8_t* s = IMAGE_GetRow(pImage, y);
    uint8_t* d = pRow->data();
    for (int x = 0; x < pImage->xSize; x++, s += 4, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = uint8_t(255 - s[3]);
    }
    png_write_row(png, pRow->data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

IMAGE_DATA* PNG_Save(IMAGE_DATA* pImage, FILE* pFile) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return nullptr;
  }
  if (pImage == IMAGE_pCurrent) UNDO_Push();
  /* Work on a copy so that a failure leaves the caller's image as it was. */
  bool HadAlpha = pImage->HasAlpha != 0;
  bool HadTrans = pImage->NumColors && pImage->HasTrans;
  IMAGE_DATA* pCopy = IMAGE_Copy(pImage);
  if (!pCopy) return nullptr;
  IMAGE_DATA* pTrue = IMAGE_ToTrueColor(pCopy);
  if (!pTrue) {
    IMAGE_Delete(pCopy);
    return nullptr;
  }
  /* The transparency bytes become meaningful: opaque unless the image carried alpha, and the
     transparent index of a palette image stays transparent. */
  for (int y = 0; y < pTrue->ySize; y++) {
    uint8_t* d = IMAGE_GetRow(pTrue, y);
    for (int x = 0; x < pTrue->xSize; x++) {
      if (HadTrans && IMAGE_GetPixel(pImage, x, y) == 0) d[4 * x + 3] = 255;
      else if (!HadAlpha) d[4 * x + 3] = 0;
    }
  }
  pTrue->HasAlpha = 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, _SaveError, _Warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> Row;
  bool Ok = info && _Encode(png, info, pTrue, pFile, &Row);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!Ok) {
    IMAGE_Delete(pTrue);
    return nullptr;
  }
  IMAGE_Delete(pImage);
  return pTrue;
}
