/* Conversions between ImageMagick's RGBA pixels and the image model, for the palette and
   operation tests. */
#ifndef PAL_TESTIMAGE_H
#define PAL_TESTIMAGE_H

#include "IMAGE.h"
#include "support/TestUtil.h"

namespace paltest {

/* A true-colour image of the pixels (transparency = 255 - alpha); HasAlpha set when any
   alpha is below 255. */
IMAGE_DATA* FromRgba(const testutil::Rgba& img);
/* The image's colours (through the palette) as RGBA, alpha = 255 - transparency. */
testutil::Rgba ToRgba(const IMAGE_DATA* p);
/* Reads a file through ImageMagick into a true-colour image; nullptr when it cannot. */
IMAGE_DATA* Load(const testutil::fs::path& file);

}  // namespace paltest

#endif
