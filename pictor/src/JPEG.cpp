/*
 * JPEG: reading through libjpeg. Accepted are baseline and progressive Huffman-coded files of
 * 8-bit precision with one component (grey) or three (YCbCr) whose luminance sampling is
 * 1x1, 2x1, 1x2 or 2x2 and whose chroma sampling is 1x1; every other kind is refused before
 * decoding. The result is an opaque true-colour image.
 */
#include "IMAGEIO.h"

#include "ERR.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#define JPEG_MAX_MEMORY (512L * 1024L * 1024L)

static void _Refuse(const char* sWhy) {
  ERR_Reportf("Unsupported JPEG file: %s (only baseline and progressive grey or YCbCr JPEG files can be read)", sWhy);
}

/* Checks the frame header. true when the kind is one the reader accepts (reason reported
   otherwise). A file without a frame header is left to the decoder to reject. */
static bool _CheckKind(const uint8_t* p, size_t n) {
  if (n < 2 || p[0] != 0xFF || p[1] != 0xD8) return true;
  size_t pos = 2;
  while (pos + 4 <= n) {
    if (p[pos] != 0xFF) return true;
    unsigned m = p[pos + 1];
    if (m == 0xFF) {
      pos++;
      continue;
    }
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      pos += 2;
      continue;
    }
    size_t len = size_t(p[pos + 2]) << 8 | p[pos + 3];
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      if (m != 0xC0 && m != 0xC1 && m != 0xC2) {
        _Refuse(m == 0xC3 || m == 0xC7 || m == 0xCB || m == 0xCF ? "lossless" :
                m >= 0xC9 ? "arithmetic coding" : "hierarchical");
        return false;
      }
      if (len < 8 || pos + 2 + len > n) return true;
      const uint8_t* f = p + pos + 4;
      unsigned Precision = f[0];
      unsigned NumComp = f[5];
      if (Precision != 8) {
        _Refuse("sample precision is not 8 bits");
        return false;
      }
      if (NumComp != 1 && NumComp != 3) {
        _Refuse("neither one nor three components");
        return false;
      }
      if (len < 8 + 3 * size_t(NumComp)) return true;
      if (NumComp == 3) {
        unsigned s0 = f[7], s1 = f[10], s2 = f[13];
        bool LumaOk = s0 == 0x11 || s0 == 0x21 || s0 == 0x12 || s0 == 0x22;
        if (!LumaOk || s1 != 0x11 || s2 != 0x11) {
          _Refuse("unsupported sampling factors");
          return false;
        }
      }
      return true;
    }
    if (m == 0xDA || m == 0xD9) return true;
    pos += 2 + len;
  }
  return true;
}

namespace {

struct ERRMGR {
  jpeg_error_mgr Pub;
  jmp_buf Jump;
  char acMsg[JMSG_LENGTH_MAX];
};

void _Exit(j_common_ptr cinfo) {
  ERRMGR* e = reinterpret_cast<ERRMGR*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->acMsg);
  std::longjmp(e->Jump, 1);
}

void _Output(j_common_ptr) {}

/* Warnings that mean the entropy-coded data is cut or damaged are decoding errors: the
   decoder would fill the rest of the picture with grey. Other warnings are tolerated. */
void _Message(j_common_ptr cinfo, int Level) {
  if (Level != -1) return;
  int Code = cinfo->err->msg_code;
  if (Code == JWRN_JPEG_EOF || Code == JWRN_HIT_MARKER || Code == JWRN_HUFF_BAD_CODE || Code == JWRN_MUST_RESYNC) {
    _Exit(cinfo);
  }
}

struct DECODE {
  jpeg_decompress_struct Info;
  ERRMGR Err;
  IMAGE_DATA* pImage = nullptr;
  std::vector<uint8_t> Row;
  bool Refused = false;
};

bool _Run(DECODE* d, const uint8_t* p, size_t n) {
  jpeg_decompress_struct* ci = &d->Info;
  if (setjmp(d->Err.Jump)) return false;
  jpeg_create_decompress(ci);
  ci->mem->max_memory_to_use = JPEG_MAX_MEMORY;
  jpeg_mem_src(ci, p, static_cast<unsigned long>(n));
  jpeg_read_header(ci, TRUE);
  if (!(ci->num_components == 1 && ci->jpeg_color_space == JCS_GRAYSCALE) &&
      !(ci->num_components == 3 && ci->jpeg_color_space == JCS_YCbCr)) {
    _Refuse("colour space is neither grey nor YCbCr");
    d->Refused = true;
    return false;
  }
  ci->out_color_space = ci->num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  ci->dct_method = JDCT_ISLOW;
  if (!IMAGE_SizeOk(int32_t(ci->image_width), int32_t(ci->image_height), 32)) {
    d->pImage = IMAGE_Create(int32_t(ci->image_width), int32_t(ci->image_height), 0);  /* reports */
    d->Refused = true;
    return false;
  }
  jpeg_start_decompress(ci);
  IMAGE_DATA* pImage = IMAGE_Create(int32_t(ci->output_width), int32_t(ci->output_height), 0);
  if (!pImage) {
    d->Refused = true;
    return false;
  }
  d->pImage = pImage;
  d->Row.resize(size_t(ci->output_width) * size_t(ci->output_components));
  while (ci->output_scanline < ci->output_height) {
    int y = int(ci->output_scanline);
    JSAMPROW Row = d->Row.data();
    if (jpeg_read_scanlines(ci, &Row, 1) != 1) break;
    uint8_t* dst = IMAGE_GetRow(pImage, y);
    const uint8_t* s = d->Row.data();
    if (ci->output_components == 1) {
      for (unsigned x = 0; x < ci->output_width; x++, dst += 4) {
        dst[0] = dst[1] = dst[2] = s[x];
        dst[3] = 0;
      }
    } else {
      for (unsigned x = 0; x < ci->output_width; x++, dst += 4, s += 3) {
        dst[0] = s[2];
        dst[1] = s[1];
        dst[2] = s[0];
        dst[3] = 0;
      }
    }
  }
  jpeg_finish_decompress(ci);
  return true;
}

}  // namespace

IMAGE_DATA* JPEG_Decode(const uint8_t* p, size_t n) {
  if (n == 0) {
    ERR_Report("Image could not be read (empty file)");
    return nullptr;
  }
  if (!_CheckKind(p, n)) return nullptr;
  DECODE* d = new DECODE;
  d->Info.err = jpeg_std_error(&d->Err.Pub);
  d->Err.Pub.error_exit = _Exit;
  d->Err.Pub.output_message = _Output;
  d->Err.Pub.emit_message = _Message;
  d->Err.acMsg[0] = 0;
  bool Ok = _Run(d, p, n);
  jpeg_destroy_decompress(&d->Info);
  IMAGE_DATA* pImage = d->pImage;
  if (!Ok) {
    if (!d->Refused) ERR_Reportf("Image could not be read (%s)", d->Err.acMsg[0] ? d->Err.acMsg : "JPEG decoding error");
    IMAGE_Delete(pImage);
    pImage = nullptr;
  }
  delete d;
  return pImage;
}

IMAGE_DATA* JPEG_Load(FILE* pFile) {
  std::vector<uint8_t> Bytes;
  if (!pFile || !IMAGE_ReadFile(pFile, &Bytes, IMAGE_MAX_BYTES, "Could not read file!")) return nullptr;
  return JPEG_Decode(Bytes.data(), Bytes.size());
}
