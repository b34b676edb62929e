/* CONV: fixed colour formats (descriptors), plain conversion and Floyd-Steinberg dithering. */
#ifndef CONV_H
#define CONV_H

#include "IMAGE.h"

struct CONV_FORMAT {
  const char* sName;
  uint32_t (*pfColor2Index)(COLOR Color);
  COLOR (*pfIndex2Color)(uint32_t Index);
  uint32_t IndexMask;
};

/* Menu order of the fixed formats. */
enum {
  CONV_BW, CONV_GRAY4, CONV_GRAY16, CONV_GRAY64, CONV_GRAY256, CONV_111, CONV_222, CONV_233,
  CONV_323, CONV_332, CONV_8666, CONV_444, CONV_555, CONV_565, CONV_RGB, CONV_NUM_FORMATS
};
/* Descriptor of fixed format No (0..14), nullptr otherwise. */
const CONV_FORMAT* CONV_GetFormat(int No);

/* Plain conversion; consumes pImage. nullptr on failure (pImage kept unless it was converted). */
IMAGE_DATA* CONV_ToFormat(IMAGE_DATA* pImage, const CONV_FORMAT* pFormat);
/* Error diffusion, then CONV_ToFormat; consumes pImage on success. nullptr on failure or
   when cancelled through PROGRESS (pImage then unchanged). */
IMAGE_DATA* CONV_Dither(IMAGE_DATA* pImage, const CONV_FORMAT* pFormat);

#endif
