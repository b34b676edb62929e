/*
 * GUI_JPEG_Turbo: the hosted builds' JPEG decoder, libjpeg-turbo (Debian libjpeg62-turbo-dev;
 * i386 multiarch for the 32-bit tree). Contract in GUI_JPEG_Decode.h.
 *
 * libjpeg reports errors by calling error_exit, which must not return. Ours jumps back into
 * the one function below that holds the setjmp, across libjpeg's own frames only: no frame of
 * ours with anything to clean up lies between, and the state that the error path frees lives
 * in volatile locals. Warnings (corrupt data that libjpeg would paper over with grey) are
 * errors here.
 */
#ifndef NUVEL_ON_BOARD

#include "GUI_JPEG_Decode.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

namespace {

/* Progressive files can carry any number of scans, each a pass over the whole picture. */
const int kMaxScans = 256;
/* What libjpeg may allocate for one picture (coefficient buffers of progressive files). */
const long kMaxMemory = 64L << 20;

struct ERROR_JUMP {
  struct jpeg_error_mgr Pub;
  jmp_buf Jump;
};

void _ErrorExit(j_common_ptr pInfo) { longjmp(((ERROR_JUMP *)pInfo->err)->Jump, 1); }

void _EmitMessage(j_common_ptr pInfo, int Level) {
  if (Level < 0) {
    longjmp(((ERROR_JUMP *)pInfo->err)->Jump, 1);
  }
}

void _OutputMessage(j_common_ptr) {}

void _Progress(j_common_ptr pInfo) {
  j_decompress_ptr p = (j_decompress_ptr)pInfo;
  if (p->input_scan_number > kMaxScans) {
    longjmp(((ERROR_JUMP *)pInfo->err)->Jump, 1);
  }
}

/* Reads the headers; with ppRGB also decodes. */
int _Run(const U8 *pData, int DataSize, U8 **ppRGB, int *pxSize, int *pySize) {
  struct jpeg_decompress_struct Info;
  ERROR_JUMP Err;
  struct jpeg_progress_mgr Progress;
  U8 *volatile pRGB = NULL;
  volatile bool Created = false;
  if (!pData || DataSize <= 0) {
    return 1;
  }
  Info.err = jpeg_std_error(&Err.Pub);
  Err.Pub.error_exit = _ErrorExit;
  Err.Pub.emit_message = _EmitMessage;
  Err.Pub.output_message = _OutputMessage;
  if (setjmp(Err.Jump)) {
    if (Created) {
      jpeg_destroy_decompress(&Info);
    }
    free(pRGB);
    return 1;
  }
  jpeg_create_decompress(&Info);
  Created = true;
  Info.mem->max_memory_to_use = kMaxMemory;
  Progress.progress_monitor = _Progress;
  Info.progress = &Progress;
  jpeg_mem_src(&Info, pData, (unsigned long)DataSize);
  if (jpeg_read_header(&Info, TRUE) != JPEG_HEADER_OK || Info.image_width == 0 ||
      Info.image_height == 0 ||
      (long long)Info.image_width * Info.image_height > GUI_JPEG__MAX_PIXELS) {
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  *pxSize = (int)Info.image_width;
  *pySize = (int)Info.image_height;
  if (!ppRGB) {
    jpeg_destroy_decompress(&Info);
    return 0;
  }
  Info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&Info);
  if (Info.output_components != 3 || (int)Info.output_width != *pxSize ||
      (int)Info.output_height != *pySize) {
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  size_t Stride = (size_t)*pxSize * 3;
  pRGB = (U8 *)malloc(Stride * (size_t)*pySize);
  if (!pRGB) {
    jpeg_destroy_decompress(&Info);
    return 1;
  }
  while (Info.output_scanline < Info.output_height) {
    JSAMPROW Row = pRGB + Stride * Info.output_scanline;
    if (jpeg_read_scanlines(&Info, &Row, 1) != 1) {
      longjmp(Err.Jump, 1);  /* suspended: the data ended */
    }
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  *ppRGB = pRGB;
  return 0;
}

}  // namespace

extern "C" {

int GUI_JPEG__TurboInfo(const U8 *pData, int DataSize, int *pxSize, int *pySize) {
  return _Run(pData, DataSize, NULL, pxSize, pySize);
}

int GUI_JPEG__TurboDecode(const U8 *pData, int DataSize, U8 **ppRGB, int *pxSize, int *pySize) {
  *ppRGB = NULL;
  return _Run(pData, DataSize, ppRGB, pxSize, pySize);
}

}  // extern "C"

#endif  // NUVEL_ON_BOARD
