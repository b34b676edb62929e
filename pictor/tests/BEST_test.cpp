// Octree quantiser, nearest-colour search and the best-palette conversions; colour counts
// against ImageMagick.
#include "BEST.h"

#include "OCTREE.h"
#include "PAL.h"
#include "SETTINGS.h"
#include "support/PAL_TestImage.h"
#include "support/STREAM_Reader.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

IMAGE_DATA* TrueColor(int w, int h, const std::vector<COLOR>& px) {
  IMAGE_DATA* p = IMAGE_Create(w, h, 0);
  for (int i = 0; i < w * h; i++) IMAGE_SetPixel(p, i % w, i / w, px[size_t(i)]);
  return p;
}

std::vector<COLOR> Palette(const IMAGE_DATA* p) {
  std::vector<COLOR> v;
  for (unsigned i = 0; i < p->NumColors; i++) v.push_back(IMAGE_GetPalEntry(p, i));
  return v;
}

/* Lowest index at the smallest squared RGB distance, by plain search. */
int BruteNearest(COLOR c, const std::vector<COLOR>& pal) {
  int best = -1;
  long bestD = 0;
  for (size_t i = 0; i < pal.size(); i++) {
    long dr = long(c & 0xFF) - long(pal[i] & 0xFF), dg = long((c >> 8) & 0xFF) - long((pal[i] >> 8) & 0xFF),
         db = long((c >> 16) & 0xFF) - long((pal[i] >> 16) & 0xFF);
    long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < bestD) {
      best = int(i);
      bestD = d;
    }
  }
  return best;
}

struct PreserveGuard {
  uint32_t saved = SETTINGS.PreserveTrans;
  explicit PreserveGuard(uint32_t v) { SETTINGS.PreserveTrans = v; }
  ~PreserveGuard() { SETTINGS.PreserveTrans = saved; }
};

}  // namespace

TEST(Octree, MergesTheNewestInnerNodeOfTheDeepestLevel) {
  OCTREE* t = OCTREE_Create(2, 8);
  OCTREE_AddColor(t, 0, 0, 0);
  OCTREE_AddColor(t, 0, 0, 1);  // same level-7 node as black
  EXPECT_EQ(OCTREE_GetNumLeaves(t), 2u);
  // White makes 3 leaves: its own level-7 node (newest) merges first without gain, then black's.
  OCTREE_AddColor(t, 255, 255, 255);
  ASSERT_EQ(OCTREE_GetNumLeaves(t), 2u);
  COLOR c[2];
  uint32_t n[2];
  ASSERT_EQ(OCTREE_GetColors(t, c, n), 2u);
  EXPECT_EQ(c[0], 0x000000u);  // mean of (0,0,0) and (0,0,1), truncated
  EXPECT_EQ(n[0], 2u);
  EXPECT_EQ(c[1], 0xFFFFFFu);
  EXPECT_EQ(n[1], 1u);
  OCTREE_Delete(t);

  // A leaf limit of 1 ends with the root as the only leaf, holding the mean.
  t = OCTREE_Create(1, 8);
  OCTREE_AddColor(t, 10, 20, 30);
  OCTREE_AddColor(t, 30, 40, 50);
  OCTREE_AddColor(t, 200, 0, 100);
  ASSERT_EQ(OCTREE_GetColors(t, c, n), 1u);
  EXPECT_EQ(c[0], COLOR_Make(80, 20, 60, 0));
  EXPECT_EQ(n[0], 3u);
  OCTREE_Delete(t);
}

TEST(Octree, ShallowMergeStopsAtTheLimit) {
  // Five colours in five octants of the root with a limit of 4: the root merge would leave one
  // colour for good. Only the nearest pair (black and dark blue) is joined.
  OCTREE* t = OCTREE_Create(4, 8);
  const unsigned in[5][3] = {{0, 0, 0}, {0, 0, 128}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
  for (auto& c : in) OCTREE_AddColor(t, c[0], c[1], c[2]);
  COLOR c[4];
  uint32_t n[4];
  ASSERT_EQ(OCTREE_GetNumLeaves(t), 4u);
  ASSERT_EQ(OCTREE_GetColors(t, c, n), 4u);
  EXPECT_EQ(c[0], COLOR_Make(0, 0, 64, 0));
  EXPECT_EQ(n[0], 2u);
  EXPECT_EQ(c[1], COLOR_Make(0, 255, 0, 0));
  EXPECT_EQ(c[2], COLOR_Make(255, 0, 0, 0));
  EXPECT_EQ(c[3], COLOR_Make(255, 255, 255, 0));
  // A colour in the merged octant joins the shared leaf; a sixth octant forces one more join.
  OCTREE_AddColor(t, 0, 0, 192);
  EXPECT_EQ(OCTREE_GetNumLeaves(t), 4u);
  OCTREE_AddColor(t, 255, 255, 0);
  ASSERT_EQ(OCTREE_GetColors(t, c, n), 4u);
  EXPECT_EQ(n[0] + n[1] + n[2] + n[3], 7u);
  OCTREE_Delete(t);
}

// A plain model of the colour tree, one node object per node, for comparison. A merge that
// would leave at most half the limit joins the nearest sibling leaves instead (by the growth of
// the squared error), until the limit is reached; joined siblings share one node.
namespace model {
struct Node {
  bool leaf = false;
  uint64_t n = 0, r = 0, g = 0, b = 0;
  std::shared_ptr<Node> child[8];
};
struct Tree {
  std::shared_ptr<Node> root;
  unsigned leaves = 0, limit;
  std::vector<Node*> reducible[8];  // back = most recent
  explicit Tree(unsigned l) : limit(l) {}
  static std::vector<std::shared_ptr<Node>> Distinct(Node* n) {
    std::vector<std::shared_ptr<Node>> v;
    for (auto& c : n->child)
      if (c && std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
    return v;
  }
  void Add(unsigned r, unsigned g, unsigned b) {
    std::shared_ptr<Node>* slot = &root;
    for (int level = 0;; level++) {
      if (!*slot) {
        *slot = std::make_shared<Node>();
        if (level == 8) {
          (*slot)->leaf = true;
          leaves++;
        } else {
          reducible[level].push_back(slot->get());
        }
      }
      Node* n = slot->get();
      if (n->leaf) {
        n->n++, n->r += r, n->g += g, n->b += b;
        break;
      }
      int s = 7 - level;
      slot = &n->child[((r >> s) & 1) << 2 | ((g >> s) & 1) << 1 | ((b >> s) & 1)];
    }
    while (leaves > limit) {
      int level = 7;
      while (reducible[level].empty()) level--;
      Node* n = reducible[level].back();
      auto kids = Distinct(n);
      unsigned after = leaves + 1 - unsigned(kids.size());
      if (kids.size() >= 2 && 2 * after <= limit) {
        while (leaves > limit) {
          kids = Distinct(n);
          double best = -1;
          size_t bi = 0, bj = 0;
          for (size_t i = 0; i < kids.size(); i++)
            for (size_t j = i + 1; j < kids.size(); j++) {
              const Node &x = *kids[i], &y = *kids[j];
              double nx = double(x.n), ny = double(y.n);
              double d = 0;
              for (auto [sx, sy] : {std::pair{x.r, y.r}, std::pair{x.g, y.g}, std::pair{x.b, y.b}})
                d += (double(sx) / nx - double(sy) / ny) * (double(sx) / nx - double(sy) / ny);
              double cost = nx * ny / (nx + ny) * d;
              if (best < 0 || cost < best) best = cost, bi = i, bj = j;
            }
          Node& x = *kids[bi];
          x.n += kids[bj]->n, x.r += kids[bj]->r, x.g += kids[bj]->g, x.b += kids[bj]->b;
          for (auto& c : n->child)
            if (c == kids[bj]) c = kids[bi];
          leaves--;
        }
        continue;
      }
      reducible[level].pop_back();
      for (auto& c : kids) n->n += c->n, n->r += c->r, n->g += c->g, n->b += c->b;
      for (auto& c : n->child) c.reset();
      n->leaf = true;
      leaves = after;
    }
  }
  void Colors(const Node* n, std::vector<std::pair<COLOR, uint32_t>>* out) const {
    if (!n) return;
    if (n->leaf) {
      out->push_back({COLOR_Make(uint32_t(n->r / n->n), uint32_t(n->g / n->n), uint32_t(n->b / n->n), 0), uint32_t(n->n)});
      return;
    }
    for (int i = 0; i < 8; i++) {
      bool seen = false;
      for (int k = 0; k < i; k++) seen |= n->child[k] == n->child[i];
      if (!seen) Colors(n->child[i].get(), out);
    }
  }
};
}  // namespace model

TEST(Octree, EqualsAPlainModelOfTheTree) {
  std::mt19937 rng(11);
  for (unsigned limit : {1u, 2u, 3u, 4u, 8u, 12u, 16u, 255u, 256u, 5000u}) {
    OCTREE* t = OCTREE_Create(limit, 8);
    model::Tree m(limit);
    COLOR c = 0;
    for (int i = 0; i < 20000; i++) {
      // Runs, small steps and jumps, as in pictures.
      int kind = int(rng() % 4);
      if (kind == 1) c ^= rng() & 0x070707;
      else if (kind == 2) c = rng() & 0xFFFFFF;
      unsigned run = 1 + rng() % 3;
      for (unsigned k = 0; k < run; k++) m.Add(COLOR_R(c), COLOR_G(c), COLOR_B(c));
      if (run == 1) OCTREE_AddColor(t, COLOR_R(c), COLOR_G(c), COLOR_B(c));
      else OCTREE_AddColors(t, COLOR_R(c), COLOR_G(c), COLOR_B(c), run);
    }
    std::vector<std::pair<COLOR, uint32_t>> expect;
    m.Colors(m.root.get(), &expect);
    ASSERT_EQ(OCTREE_GetNumLeaves(t), expect.size()) << limit;
    std::vector<COLOR> colors(expect.size());
    std::vector<uint32_t> counts(expect.size());
    ASSERT_EQ(OCTREE_GetColors(t, colors.data(), counts.data()), expect.size());
    for (size_t i = 0; i < expect.size(); i++) {
      ASSERT_EQ(colors[i], expect[i].first) << limit << " leaf " << i;
      ASSERT_EQ(counts[i], expect[i].second) << limit << " leaf " << i;
    }
    OCTREE_Delete(t);
  }
}

TEST(Octree, SumsDoNotOverflowForLargeImages) {
  // 20 million white pixels: the red sum (5.1e9) does not fit 32 bits.
  OCTREE* t = OCTREE_Create(256, 8);
  OCTREE_AddColors(t, 255, 254, 253, 20000000u);
  OCTREE_AddColors(t, 255, 254, 253, 20000000u);
  COLOR c;
  uint32_t n;
  ASSERT_EQ(OCTREE_GetColors(t, &c, &n), 1u);
  EXPECT_EQ(c, COLOR_Make(255, 254, 253, 0));
  EXPECT_EQ(n, 40000000u);
  OCTREE_Delete(t);
}

TEST(Nearest, EqualsBruteForceOnRandomPalettes) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60; round++) {
    PALETTE pal{};
    pal.NumEntries = 1 + rng() % 256;
    std::vector<COLOR> v;
    for (uint32_t i = 0; i < pal.NumEntries; i++) {
      // Small channel ranges in some rounds give many exact ties.
      uint32_t mask = round % 3 == 0 ? 0x030303 : 0xFFFFFF;
      pal.aColor[i] = (rng() & mask) | (rng() & 0xFF000000u);
      v.push_back(pal.aColor[i]);
    }
    PAL_SEARCH s;
    PAL_InitSearch(&s, &pal);
    for (int k = 0; k < 400; k++) {
      COLOR c = rng() & (round % 3 == 0 ? 0x070707 : 0xFFFFFF);
      int expect = BruteNearest(c, v);
      ASSERT_EQ(PAL_FindNearest(c, &pal), expect) << round << " " << k;
      ASSERT_EQ(PAL_Search(&s, c), expect) << round << " " << k;
      ASSERT_EQ(PAL_SearchFrom(&s, c, int(rng() % pal.NumEntries)), expect) << round << " " << k;
    }
  }
  // Exactly equal to entries 3 and 7: the lower index.
  PALETTE pal{};
  pal.NumEntries = 8;
  for (int i = 0; i < 8; i++) pal.aColor[i] = 0x101010u * uint32_t(i);
  pal.aColor[3] = pal.aColor[7] = 0x00ABCDEF;
  EXPECT_EQ(PAL_FindNearest(0x00ABCDEF, &pal), 3);
  EXPECT_EQ(PAL_FindNearest(0xFFABCDEF, &pal), 3);  // transparency ignored
}

TEST(BestPalette, ThreeColoursByFrequency) {
  const COLOR A = 0x00336699, B = 0x00FF0000, C = 0x000000FF;
  IMAGE_DATA* p = TrueColor(3, 2, {A, B, C, C, C, B});
  IMAGE_DATA* r = BEST_Convert(p);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Palette(r), (std::vector<COLOR>{C, B, A}));
  EXPECT_EQ(IMAGE_GetPixel(r, 0, 0), 2u);
  EXPECT_EQ(IMAGE_GetPixel(r, 1, 0), 1u);
  EXPECT_EQ(IMAGE_GetPixel(r, 2, 0), 0u);
  EXPECT_EQ(r->HasTrans, 0);
  IMAGE_Delete(r);

  // Equal counts keep the tree order: blue (child 1 at the root) before red (child 4), even
  // though red comes first in the image.
  p = TrueColor(2, 1, {C, B});
  r = BEST_Convert(p);
  EXPECT_EQ(Palette(r), (std::vector<COLOR>{B, C}));
  IMAGE_Delete(r);
}

TEST(BestPalette, ReduceKeepsFewerColoursAndLimitsHold) {
  IMAGE_DATA* p = TrueColor(5, 1, {0x010203, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF});
  IMAGE_DATA* r = BEST_Reduce(p, 16);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->NumColors, 5u);
  for (int x = 0; x < 5; x++) EXPECT_EQ(IMAGE_GetColor(r, x, 0), std::vector<COLOR>({0x010203, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF})[size_t(x)]);
  IMAGE_Delete(r);

  // A noisy image of many colours: the limits hold and every pixel sits on its nearest entry.
  std::mt19937 rng(3);
  const int W = 64, H = 48;
  std::vector<COLOR> px;
  for (int i = 0; i < W * H; i++) px.push_back(rng() & 0xFFFFFF);
  struct { const char* name; int limit; } cases[] = {{"best", 256}, {"reduce 2", 2}, {"reduce 4", 4}, {"reduce 5", 5}, {"reduce 16", 16}, {"reduce 256", 256}, {"trans", 256}};
  for (auto& c : cases) {
    IMAGE_DATA* src = TrueColor(W, H, px);
    if (std::string(c.name) == "trans") {
      src->HasAlpha = 1;
      IMAGE_SetPixel(src, 0, 0, 0xFF000000);
    }
    IMAGE_DATA* out = std::string(c.name) == "best"    ? BEST_Convert(src)
                      : std::string(c.name) == "trans" ? BEST_ConvertTrans(src, 0xFFFFFF)
                                                       : BEST_Reduce(src, c.limit);
    ASSERT_NE(out, nullptr) << c.name;
    EXPECT_LE(out->NumColors, unsigned(c.limit)) << c.name;
    // Thousands of colours: a merge never leaves the palette at half the limit or less.
    EXPECT_GT(2 * out->NumColors, unsigned(c.limit)) << c.name;
    std::vector<COLOR> pal = Palette(out);
    bool trans = std::string(c.name) == "trans";
    std::vector<COLOR> search(pal.begin() + (trans ? 1 : 0), pal.end());
    for (int i = 0; i < W * H; i++) {
      if (trans && i == 0) continue;
      int expect = BruteNearest(px[size_t(i)], search) + (trans ? 1 : 0);
      if (int(IMAGE_GetPixel(out, i % W, i / W)) != expect) {
        ADD_FAILURE() << c.name << " pixel " << i;
        break;
      }
    }
    IMAGE_Delete(out);
  }
}

TEST(BestPalette, TransparencyEntryZero) {
  // 4 x 3 with alpha, fully transparent border columns.
  const COLOR T = 0xFF123456, X = 0x00000080, Y = 0x40008000;
  IMAGE_DATA* p = TrueColor(4, 3, {T, X, X, T, T, X, Y, T, T, Y, Y, T});
  p->HasAlpha = 1;
  IMAGE_DATA* r = BEST_ConvertTrans(p, 0xFFFFFF);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->HasTrans, 1);
  ASSERT_EQ(r->NumColors, 4u);  // white + the pixel colours (transparent RGB included), sorted
  EXPECT_EQ(IMAGE_GetPalEntry(r, 0), 0xFFFFFFu);
  EXPECT_EQ(IMAGE_GetPalEntry(r, 1), 0x123456u);
  for (int y = 0; y < 3; y++) {
    EXPECT_EQ(IMAGE_GetPixel(r, 0, y), 0u);
    EXPECT_EQ(IMAGE_GetPixel(r, 3, y), 0u);
    for (int x = 1; x < 3; x++) EXPECT_NE(IMAGE_GetPixel(r, x, y), 0u);
  }
  EXPECT_EQ(IMAGE_GetColor(r, 1, 0), X & 0xFFFFFF);
  EXPECT_EQ(IMAGE_GetColor(r, 1, 2), Y & 0xFFFFFF);
  IMAGE_Delete(r);

  // Without alpha: the same as the best palette, no transparent entry.
  std::vector<COLOR> px = {0x10, 0x20, 0x20, 0x30};
  IMAGE_DATA* a = BEST_ConvertTrans(TrueColor(2, 2, px), 0xFFFFFF);
  IMAGE_DATA* b = BEST_Convert(TrueColor(2, 2, px));
  EXPECT_EQ(Palette(a), Palette(b));
  EXPECT_EQ(a->HasTrans, 0);
  EXPECT_EQ(std::vector<uint8_t>(a->pData, a->pData + 8), std::vector<uint8_t>(b->pData, b->pData + 8));
  IMAGE_Delete(a);
  IMAGE_Delete(b);
}

TEST(BestPalette, PreservedTransparencyNeverLandsOnAnOpaqueColour) {
  PreserveGuard g(1);
  // The most frequent colour is opaque grey; two pixels are fully transparent.
  const COLOR G = 0x00808080, T = 0xFF808080, R = 0x000000FF;
  for (int reduce : {0, 4}) {
    IMAGE_DATA* p = TrueColor(3, 2, {G, G, G, T, R, T});
    IMAGE_DATA* r = reduce ? BEST_Reduce(p, reduce) : BEST_Convert(p);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->HasTrans, 1);
    EXPECT_LE(r->NumColors, reduce ? 4u : 256u);
    EXPECT_EQ(IMAGE_GetPixel(r, 0, 1), 0u);
    EXPECT_EQ(IMAGE_GetPixel(r, 2, 1), 0u);
    for (int x = 0; x < 3; x++) {
      EXPECT_NE(IMAGE_GetPixel(r, x, 0), 0u);
      EXPECT_EQ(IMAGE_GetColor(r, x, 0), G & 0xFFFFFF);
    }
    EXPECT_EQ(IMAGE_GetColor(r, 1, 1), R);
    IMAGE_Delete(r);
  }
  // One colour cannot keep transparent pixels apart from opaque ones: refused, input kept.
  IMAGE_DATA* one = TrueColor(2, 1, {G, T});
  EXPECT_EQ(BEST_Reduce(one, 1), nullptr);
  EXPECT_EQ(IMAGE_GetPixel(one, 0, 0), G);
  IMAGE_Delete(one);
  // Without transparent pixels nothing is reserved.
  IMAGE_DATA* r = BEST_Convert(TrueColor(2, 1, {G, R}));
  EXPECT_EQ(r->NumColors, 2u);
  EXPECT_EQ(r->HasTrans, 0);
  IMAGE_Delete(r);
}

TEST(BestPalette, PaletteInputAndErrors) {
  IMAGE_DATA* p = IMAGE_Create(4, 1, 8);
  for (unsigned i = 0; i < 8; i++) IMAGE_SetPalEntry(p, i, 0x111111u * i);
  IMAGE_SetPalEntry(p, 5, 0x222222);  // same colour as entry 2
  for (int x = 0; x < 4; x++) IMAGE_SetPixel(p, x, 0, x < 2 ? 5 : 2);
  IMAGE_DATA* r = BEST_Convert(p);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Palette(r), (std::vector<COLOR>{0x222222}));
  IMAGE_Delete(r);

  testing::internal::CaptureStderr();
  EXPECT_EQ(BEST_Convert(nullptr), nullptr);
  EXPECT_EQ(BEST_Reduce(nullptr, 4), nullptr);
  EXPECT_EQ(PAL_MapImage(&BEST_Pal, nullptr, 4, 1), nullptr);
  EXPECT_EQ(IMAGE_CountColors(nullptr), 0u);
  std::string msg = testing::internal::GetCapturedStderr();
  size_t n = 0;
  for (size_t at = 0; (at = msg.find("Internal error : pBitmapOrg == NULL", at)) != std::string::npos; at++) n++;
  EXPECT_EQ(n, 4u) << msg;
}

TEST(CountColors, EqualsImageMagick) {
  // Files without gamma chunks: ImageMagick counts the stored values, and hands out the same.
  const char* files[] = {"pngsuite/f04n2c08.png", "pngsuite/z09n2c08.png", "pngsuite/s39n3p04.png",
                         "bmpsuite/g/rgb24.bmp",  "bmpsuite/g/pal8.bmp",   "bmpsuite/g/rgb16.bmp",
                         "bmp-imagemagick/rose_pal4.bmp", "jpeg/libjpeg-turbo/testorig.jpg"};
  for (const char* f : files) {
    auto path = testutil::Corpus(f);
    auto id = testutil::Run({"/usr/bin/identify", "-format", "%k %A", path.string()});
    ASSERT_EQ(id.exitCode, 0) << f;
    std::istringstream is(id.out);
    unsigned expect = 0;
    std::string alpha;
    is >> expect >> alpha;
    ASSERT_EQ(alpha, "False") << f << " is not opaque";
    IMAGE_DATA* p = paltest::Load(path);
    ASSERT_NE(p, nullptr) << f;
    EXPECT_EQ(IMAGE_CountColors(p), expect) << f;
    EXPECT_EQ(p->NumColorsUsed, expect);
    IMAGE_Delete(p);
  }
  // Pixels that differ only in transparency are one colour; palette entries count once.
  IMAGE_DATA* t = TrueColor(3, 1, {0x00123456, 0x80123456, 0xFF123456});
  EXPECT_EQ(IMAGE_CountColors(t), 1u);
  IMAGE_Delete(t);
  IMAGE_DATA* p = IMAGE_Create(3, 1, 4);
  IMAGE_SetPalEntry(p, 1, 0x00FF00);
  IMAGE_SetPalEntry(p, 2, 0x00FF00);
  IMAGE_SetPalEntry(p, 3, 0x0000FF);  // unused
  IMAGE_SetPixel(p, 0, 0, 1);
  IMAGE_SetPixel(p, 1, 0, 2);
  EXPECT_EQ(IMAGE_CountColors(p), 2u);  // black (pixel 2) and green
  IMAGE_Delete(p);
}

// The batch options that run these conversions.
namespace {

const testutil::fs::path& kConfig = testutil::PrivateConfigHome();

struct BatchDir {
  testutil::TempDir d;
  BatchDir() {
    for (auto f : {"bmpsuite/g/pal8.bmp", "bmpsuite/g/rgb24.bmp", "pngsuite/tbbn3p08.png"})
      testutil::fs::copy_file(testutil::Corpus(f), d / testutil::fs::path(f).filename());
  }
  testutil::RunResult Pictor(std::vector<std::string> args) {
    args.insert(args.begin(), testutil::Program("pictor").string());
    return testutil::Run(args, d.path());
  }
  bool Stream(const char* name, int format, streamreader::Stream* s) {
    std::string why = streamreader::Decode(testutil::ReadBytes(d / name), format, s);
    EXPECT_EQ(why, "") << name;
    return why.empty();
  }
};

}  // namespace

TEST(BestBatch, BestAndTransparentPalettes) {
  BatchDir b;
  auto r = b.Pictor({"pal8.bmp", "-convertintobestpalette", "-saveasbest,3,5", "tbbn3p08.png", "-exit"});
  EXPECT_EQ(r.exitCode, 3);  // a second file name is a bad argument: nothing runs
  r = b.Pictor({"pal8.bmp", "-convertintobestpalette", "-saveasbest,3,5", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  testutil::Rgba src;
  ASSERT_TRUE(testutil::MagickRead(b.d / "pal8.bmp", &src));
  streamreader::Stream s;
  ASSERT_TRUE(b.Stream("best.dta", 5, &s));
  EXPECT_EQ(s.H.NumColors, 151u);  // the distinct colours ImageMagick counts
  std::vector<unsigned> count(s.H.NumColors);
  for (size_t i = 0; i < s.Values.size(); i++) {
    count.at(s.Values[i])++;
    ASSERT_EQ(s.Palette[s.Values[i]] & 0xFFFFFF, src.At(int(i % s.H.xSize), int(i / s.H.xSize)) & 0xFFFFFF) << i;
  }
  for (size_t i = 1; i < count.size(); i++) EXPECT_GE(count[i - 1], count[i]) << "sorted by frequency at " << i;

  r = b.Pictor({"tbbn3p08.png", "-convertintotranspalette", "-saveastrans,3,5", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(testutil::MagickRead(b.d / "tbbn3p08.png", &src));
  ASSERT_TRUE(b.Stream("trans.dta", 5, &s));
  EXPECT_EQ(s.H.HasTrans, 1u);
  EXPECT_EQ(s.Palette.at(0), 0x00FFFFFFu);
  EXPECT_LE(s.H.NumColors, 256u);
  for (size_t i = 0; i < s.Values.size(); i++) {
    bool transparent = (src.At(int(i % s.H.xSize), int(i / s.H.xSize)) >> 24) == 0;
    ASSERT_EQ(s.Values[i] == 0, transparent) << i;
  }
}

TEST(BestBatch, ReduceColors) {
  BatchDir b;
  auto r = b.Pictor({"rgb24.bmp", "-reducecolors16", "-saveasred,3", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  testutil::Rgba src;
  ASSERT_TRUE(testutil::MagickRead(b.d / "rgb24.bmp", &src));
  streamreader::Stream s;
  ASSERT_TRUE(b.Stream("red.dta", 4, &s));  // at most 16 colours: FORMAT 4 by default
  EXPECT_LE(s.H.NumColors, 16u);
  std::vector<COLOR> pal(s.Palette.begin(), s.Palette.end());
  for (size_t i = 0; i < s.Values.size(); i++) {
    COLOR c = src.At(int(i % s.H.xSize), int(i / s.H.xSize)) & 0xFFFFFF;
    ASSERT_EQ(int(s.Values[i]), BruteNearest(c, pal)) << i;
  }
  struct { const char* arg; int exitCode; const char* log; } cases[] = {
      {"-reducecolors", 25, "Missing value."},
      {"-reducecolorsx", 24, "Not a decimal value."},
      {"-reducecolors0", 27, "Illegal number of colors."},
      {"-reducecolors257", 27, "Illegal number of colors."},
  };
  for (auto& c : cases) {
    testutil::fs::remove(b.d / "Pictor.log");
    r = b.Pictor({"rgb24.bmp", c.arg, "-exit"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arg;
    EXPECT_EQ(testutil::ReadText(b.d / "Pictor.log"), c.log) << c.arg;
  }
}
