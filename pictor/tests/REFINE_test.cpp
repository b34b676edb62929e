// Refined best palettes: never worse than the octree's palette they start from (squared error
// over the pixels, computed here by plain search), the transparent entry 0 and its rules kept,
// and the batch option and the stored setting.
#include "BEST.h"

#include "REG.h"
#include "SETTINGS.h"
#include "support/STREAM_Reader.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct RefineGuard {
  USER_SETTINGS saved = SETTINGS;
  RefineGuard(uint32_t refine, uint32_t preserve) {
    SETTINGS.RefinePalette = refine;
    SETTINGS.PreserveTrans = preserve;
  }
  ~RefineGuard() { SETTINGS = saved; }
};

/* A photo-like true-colour image: smooth gradients, a few flat areas and noise. */
IMAGE_DATA* RandomImage(unsigned seed, int w, int h, bool alpha) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-12, 12), coin(0, 9);
  IMAGE_DATA* p = IMAGE_Create(w, h, 0);
  int cx = int(rng() % unsigned(w)), cy = int(rng() % unsigned(h));
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      int r = (x * 255) / w + noise(rng), g = (y * 255) / h + noise(rng);
      int b = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) % 256;
      if ((x / 8 + y / 8) % 5 == 0) r = g = b = 40 * int(seed % 6);
      COLOR c = COLOR(std::clamp(r, 0, 255)) | COLOR(std::clamp(g, 0, 255)) << 8 | COLOR(b) << 16;
      if (alpha && coin(rng) == 0) c |= 0xFF000000u;  // fully transparent
      IMAGE_SetPixel(p, x, y, c);
    }
  }
  p->HasAlpha = alpha;
  return p;
}

/* Squared RGB error of a palette image against its source, transparent source pixels left
   out; every pixel's index must also be a nearest entry (checked by plain search). */
uint64_t Error(const IMAGE_DATA* src, const IMAGE_DATA* res, unsigned firstEntry) {
  uint64_t sum = 0;
  for (int y = 0; y < src->ySize; y++) {
    for (int x = 0; x < src->xSize; x++) {
      COLOR s = IMAGE_GetPixel(src, x, y);
      if (s > 0xFEFFFFFFu) continue;
      unsigned best = ~0u;
      for (unsigned i = firstEntry; i < res->NumColors; i++) {
        COLOR p = IMAGE_GetPalEntry(res, i);
        int dr = int(s & 0xFF) - int(p & 0xFF), dg = int((s >> 8) & 0xFF) - int((p >> 8) & 0xFF),
            db = int((s >> 16) & 0xFF) - int((p >> 16) & 0xFF);
        best = std::min(best, unsigned(dr * dr + dg * dg + db * db));
      }
      COLOR p = IMAGE_GetPalEntry(res, IMAGE_GetRow(res, y)[x]);
      int dr = int(s & 0xFF) - int(p & 0xFF), dg = int((s >> 8) & 0xFF) - int((p >> 8) & 0xFF),
          db = int((s >> 16) & 0xFF) - int((p >> 16) & 0xFF);
      unsigned d = unsigned(dr * dr + dg * dg + db * db);
      EXPECT_EQ(d, best) << "pixel " << x << "," << y << " is not on a nearest entry";
      sum += d;
    }
  }
  return sum;
}

enum Cmd { BEST, TRANS, REDUCE };

IMAGE_DATA* Convert(Cmd cmd, IMAGE_DATA* img, int n) {
  switch (cmd) {
    case BEST: return BEST_Convert(img);
    case TRANS: return BEST_ConvertTrans(img, 0xFFFFFF);
    default: return BEST_Reduce(img, n);
  }
}

}  // namespace

TEST(Refine, NeverRaisesTheOctreeError) {
  struct Case { Cmd cmd; int colors; bool alpha; uint32_t preserve; } cases[] = {
      {BEST, 256, false, 0}, {REDUCE, 16, false, 0}, {REDUCE, 4, false, 0}, {REDUCE, 64, true, 1},
      {TRANS, 255, true, 0}, {BEST, 256, true, 1},
  };
  int improved = 0;
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 3; seed++) {
      SCOPED_TRACE(testing::Message() << "case " << int(c.cmd) << "/" << c.colors << " seed " << seed);
      IMAGE_DATA* src = RandomImage(seed, 64, 48, c.alpha);
      IMAGE_DATA* plain;
      IMAGE_DATA* refined;
      {
        RefineGuard g(0, c.preserve);
        plain = Convert(c.cmd, IMAGE_Copy(src), c.colors);
      }
      {
        RefineGuard g(1, c.preserve);
        refined = Convert(c.cmd, IMAGE_Copy(src), c.colors);
      }
      ASSERT_TRUE(plain && refined);
      bool entry0 = plain->HasTrans != 0;
      EXPECT_EQ(refined->HasTrans, plain->HasTrans);
      EXPECT_LE(refined->NumColors, unsigned(c.colors) + (entry0 ? 1u : 0u));
      if (entry0) {
        // Entry 0 stays the transparent entry: white, and exactly the transparent pixels on it.
        EXPECT_EQ(IMAGE_GetPalEntry(refined, 0) & 0xFFFFFF, 0xFFFFFFu);
        for (int y = 0; y < src->ySize; y++)
          for (int x = 0; x < src->xSize; x++)
            ASSERT_EQ(IMAGE_GetRow(refined, y)[x] == 0, IMAGE_GetPixel(src, x, y) > 0xFEFFFFFFu);
      }
      uint64_t e0 = Error(src, plain, entry0 ? 1 : 0), e1 = Error(src, refined, entry0 ? 1 : 0);
      EXPECT_LE(e1, e0);
      if (e1 < e0) improved++;
      IMAGE_Delete(src);
      IMAGE_Delete(plain);
      IMAGE_Delete(refined);
    }
  }
  EXPECT_GT(improved, 9) << "refinement should usually improve an octree palette of a photo";
}

/* A smooth gradient: the octree often ends with fewer leaves than its limit. */
IMAGE_DATA* Gradient(int w, int h) {
  IMAGE_DATA* p = IMAGE_Create(w, h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      IMAGE_SetPixel(p, x, y, COLOR(x * 255 / (w - 1)) | COLOR(y * 255 / (h - 1)) << 8 | COLOR((x + y) * 64 / (w + h)) << 16);
  return p;
}

// Every entry asked for is there and is the nearest entry of some pixel, where the image has
// that many colours; with fewer colours, each colour gets its own entry.
TEST(Refine, EveryEntryAskedForIsUsed) {
  struct Case {
    const char* name;
    Cmd cmd;
    int colors;
    int image;  /* 0 photo-like, 1 gradient, 2 ten colours */
    bool alpha;
    unsigned want;  /* palette entries of the result */
  } cases[] = {
      {"photo 256", BEST, 256, 0, false, 256}, {"photo 64", REDUCE, 64, 0, false, 64},
      {"photo 16", REDUCE, 16, 0, false, 16},  {"gradient 256", BEST, 256, 1, false, 256},
      {"gradient 64", REDUCE, 64, 1, false, 64}, {"gradient 16", REDUCE, 16, 1, false, 16},
      {"gradient 5", REDUCE, 5, 1, false, 5},  {"trans 255 + 1", TRANS, 255, 0, true, 256},
      {"ten colours", REDUCE, 16, 2, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMAGE_DATA* src = c.image == 0 ? RandomImage(5, 160, 120, c.alpha) : Gradient(200, 150);
    if (c.image == 2)
      for (int y = 0; y < src->ySize; y++)
        for (int x = 0; x < src->xSize; x++) IMAGE_SetPixel(src, x, y, 0x101010u * COLOR((x * 7 + y) % 10));
    IMAGE_DATA* plain;
    IMAGE_DATA* refined;
    {
      RefineGuard g(0, 0);
      plain = Convert(c.cmd, IMAGE_Copy(src), c.colors);
    }
    {
      RefineGuard g(1, 0);
      refined = Convert(c.cmd, IMAGE_Copy(src), c.colors);
    }
    ASSERT_TRUE(plain && refined);
    EXPECT_EQ(refined->NumColors, c.want);
    std::vector<bool> used(refined->NumColors, false);
    for (int y = 0; y < refined->ySize; y++)
      for (int x = 0; x < refined->xSize; x++) used[IMAGE_GetRow(refined, y)[x]] = true;
    for (unsigned i = c.cmd == TRANS ? 1 : 0; i < refined->NumColors; i++) EXPECT_TRUE(used[i]) << "entry " << i;
    /* and still never worse than the octree's palette */
    unsigned first = c.cmd == TRANS ? 1 : 0;
    EXPECT_LE(Error(src, refined, first), Error(src, plain, first));
    IMAGE_Delete(src);
    IMAGE_Delete(plain);
    IMAGE_Delete(refined);
  }
}

// The refinement's threads change nothing: one thread and three give the same file.
TEST(RefineBatch, ThreadsGiveTheSameResult) {
  testutil::TempDir d;
  IMAGE_DATA* src = RandomImage(9, 400, 300, false);  // enough colours for the threaded paths
  testutil::Rgba rgba;
  rgba.width = src->xSize;
  rgba.height = src->ySize;
  for (int y = 0; y < src->ySize; y++)
    for (int x = 0; x < src->xSize; x++) {
      COLOR c = IMAGE_GetPixel(src, x, y);
      rgba.px.insert(rgba.px.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255});
    }
  IMAGE_Delete(src);
  ASSERT_TRUE(testutil::MagickWrite(rgba, d / "in.png"));
  std::vector<std::vector<uint8_t>> outs;
  for (const char* threads : {"1", "3"}) {
    std::string out = std::string("t") + threads;
    auto r = testutil::Run({testutil::Program("pictor").string(), "in.png", "-refinepalette1", "-convertintobestpalette",
                            "-saveas" + out + ",2", "-exit"},
                           d.path(), {std::string("NUVEL_THREADS=") + threads});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    outs.push_back(testutil::ReadBytes(d / (out + ".bmp")));
  }
  EXPECT_FALSE(outs[0].empty());
  EXPECT_TRUE(outs[0] == outs[1]);
}

TEST(Refine, ExactPalettesStayAsTheyAre) {
  // Three colours fit any limit: the octree is exact and refinement keeps it, sorted by count.
  RefineGuard g(1, 0);
  IMAGE_DATA* p = IMAGE_Create(4, 2, 0);
  const COLOR px[8] = {0x0000FF, 0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00, 0xFF0000, 0x0000FF, 0x00FF00};
  for (int i = 0; i < 8; i++) IMAGE_SetPixel(p, i % 4, i / 4, px[i]);
  IMAGE_DATA* r = BEST_Convert(p);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->NumColors, 3u);
  EXPECT_EQ(IMAGE_GetPalEntry(r, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(IMAGE_GetPalEntry(r, 1) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(IMAGE_GetPalEntry(r, 2) & 0xFFFFFF, 0xFF0000u);
  IMAGE_Delete(r);
}

namespace {
const testutil::fs::path& kConfig = testutil::PrivateConfigHome();
}

TEST(RefineBatch, OptionAndStoredSetting) {
  testutil::TempDir d;
  testutil::fs::copy_file(testutil::Corpus("bmpsuite/g/rgb24.bmp"), d / "rgb24.bmp");
  (void)kConfig;
  auto pictor = [&](std::vector<std::string> args) {
    args.insert(args.begin(), testutil::Program("pictor").string());
    return testutil::Run(args, d.path());
  };
  auto r = pictor({"rgb24.bmp", "-reducecolors16", "-saveasplain,3", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = pictor({"rgb24.bmp", "-refinepalette0", "-reducecolors16", "-saveasoff,3", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = pictor({"rgb24.bmp", "-refinepalette1", "-reducecolors16", "-saveason,3", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto plain = testutil::ReadBytes(d / "plain.dta"), off = testutil::ReadBytes(d / "off.dta"),
       on = testutil::ReadBytes(d / "on.dta");
  EXPECT_EQ(plain, off);
  EXPECT_NE(plain, on);

  // The stored setting turns it on; the option of a run overrides it and is not stored.
  REG_KEY* k = REG_CreateKey("Software\\Tarvex\\Pictor\\Settings");
  ASSERT_TRUE(k);
  ASSERT_TRUE(REG_SetDword(k, "RefinePalette", 1));
  r = pictor({"rgb24.bmp", "-reducecolors16", "-saveasstored,3", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testutil::ReadBytes(d / "stored.dta"), on);
  r = pictor({"rgb24.bmp", "-refinepalette0", "-reducecolors16", "-saveasstoredoff,3", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testutil::ReadBytes(d / "storedoff.dta"), plain);
  uint32_t v = 0;
  EXPECT_TRUE(REG_QueryDword(k, "RefinePalette", &v));
  EXPECT_EQ(v, 1u);
  REG_DeleteValue(k, "RefinePalette");
  REG_CloseKey(k);

  r = pictor({"rgb24.bmp", "-refinepalette2", "-exit"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("refinepalette"), std::string::npos) << r.err;
  r = pictor({"rgb24.bmp", "-refinepalette", "-exit"});
  EXPECT_EQ(r.exitCode, 25) << "Missing value.";
  EXPECT_NE(pictor({"-help"}).out.find("-refinepalette"), std::string::npos);
}
