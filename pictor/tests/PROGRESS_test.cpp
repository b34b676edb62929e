// Progress of the long image operations: a cancelled palette, refinement, mapping, dithering
// or scaling returns nothing, reports nothing and leaves the image byte for byte as it was;
// in a batch on a terminal the progress line appears on stderr and is erased, and nothing
// appears when stderr is no terminal or with -quiet / --quiet.
#include "BEST.h"
#include "CONV.h"
#include "ERR.h"
#include "OP.h"
#include "PAL.h"
#include "PROGRESS.h"
#include "PROGRESS_TerminalRun.h"
#include "SETTINGS.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testutil;

namespace {

IMAGE_DATA* Gradient(int w, int h) {
  IMAGE_DATA* p = IMAGE_Create(w, h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      IMAGE_SetPixel(p, x, y, COLOR(x * 255 / w) | COLOR(y * 255 / h) << 8 | COLOR((x ^ y) & 0xFF) << 16);
  return p;
}

std::vector<uint8_t> Bytes(const IMAGE_DATA* p) {
  std::vector<uint8_t> v;
  for (int y = 0; y < p->ySize; y++) {
    const uint8_t* r = IMAGE_GetRow(p, y);
    v.insert(v.end(), r, r + size_t(p->xSize) * (p->NumColors ? 1 : 4));
  }
  for (uint32_t i = 0; i < p->NumColors; i++) {
    COLOR c = IMAGE_GetPalEntry(p, i);
    v.insert(v.end(), reinterpret_cast<uint8_t*>(&c), reinterpret_cast<uint8_t*>(&c) + 4);
  }
  return v;
}

/* Cancels at the first step of the operation named Target ("" = of any operation). */
struct CANCELLER {
  std::string Target, Current;
  std::vector<std::string> Begun;
  bool Cancelled = false;
};
void CBegin(void* p, const char* what, uint64_t) {
  auto* c = static_cast<CANCELLER*>(p);
  c->Current = what;
  c->Begun.push_back(what);
}
bool CStep(void* p, uint64_t) {
  auto* c = static_cast<CANCELLER*>(p);
  if (!c->Target.empty() && c->Current != c->Target) return true;
  c->Cancelled = true;
  return false;
}
void CEnd(void*) {}

TEST(PictorProgress, CancelledOperationsLeaveTheImageAndReportNothing) {
  USER_SETTINGS saved = SETTINGS;
  unsigned messages = 0;
  ERR_SetMessageHandler([](const char*) {});
  struct Case {
    const char* name;
    const char* target;  /* the operation whose first step cancels */
    bool palette;        /* input is a palette image */
    bool refine;
    std::function<IMAGE_DATA*(IMAGE_DATA*)> op;
  } cases[] = {
      {"best palette", "Best palette", false, false, BEST_Convert},
      {"refinement", "Refining palette", false, true, BEST_Convert},
      {"mapping after refinement", "Mapping colours", false, true, BEST_Convert},
      {"reduce, refined", "Refining palette", false, true, [](IMAGE_DATA* p) { return BEST_Reduce(p, 16); }},
      {"trans palette", "Mapping colours", false, false, [](IMAGE_DATA* p) { return BEST_ConvertTrans(p, 0xFFFFFF); }},
      {"dither true colour", "Dithering", false, false,
       [](IMAGE_DATA* p) { return CONV_Dither(p, CONV_GetFormat(CONV_8666)); }},
      {"dither palette image", "Dithering", true, false,
       [](IMAGE_DATA* p) { return CONV_Dither(p, CONV_GetFormat(CONV_111)); }},
      {"scale", "Scaling", false, false, [](IMAGE_DATA* p) { return OP_Scale(p, 123, 77); }},
      {"scale palette image", "Scaling", true, false, [](IMAGE_DATA* p) { return OP_Scale(p, 500, 300); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SETTINGS.RefinePalette = c.refine;
    SETTINGS.PreserveTrans = 0;
    IMAGE_DATA* img = Gradient(320, 200);
    if (c.palette) img = CONV_ToFormat(img, CONV_GetFormat(CONV_GRAY16));
    ASSERT_NE(img, nullptr);
    std::vector<uint8_t> before = Bytes(img);
    CANCELLER can;
    can.Target = c.target;
    PROGRESS_SINK sink = {CBegin, CStep, CEnd, &can};
    PROGRESS_SetSink(&sink);
    messages = ERR_GetCount();
    IMAGE_DATA* res = c.op(img);
    EXPECT_TRUE(can.Cancelled) << "no step of " << c.target;
    EXPECT_EQ(res, nullptr);
    EXPECT_EQ(ERR_GetCount(), messages);
    EXPECT_TRUE(Bytes(img) == before);
    /* Without cancelling, the same operation works with the sink installed. */
    can.Target = "never";
    res = c.op(img);
    ASSERT_NE(res, nullptr);
    EXPECT_FALSE(PROGRESS_Cancelled());
    IMAGE_Delete(res);
    PROGRESS_SetSink(nullptr);
  }
  SETTINGS = saved;
}

/* pictor's stderr as a user sees it: on a pseudo-terminal, or a pipe. */
RunResult OnTerminal(const std::vector<std::string>& args, const fs::path& cwd, bool pty) {
  RunResult r;
  r.out = PROGRESS_RunOnTerminal(Program("pictor").string(), args, cwd.string(), pty,
                                 {{"XDG_CONFIG_HOME", PrivateConfigHome().string()}}, &r.exitCode);
  return r;
}

TEST(PictorProgress, BatchShowsAProgressLineOnlyOnATerminal) {
  TempDir t;
  IMAGE_DATA* img = Gradient(600, 400);
  Rgba rgba;
  rgba.width = img->xSize;
  rgba.height = img->ySize;
  for (int y = 0; y < img->ySize; y++)
    for (int x = 0; x < img->xSize; x++) {
      COLOR c = IMAGE_GetPixel(img, x, y);
      rgba.px.insert(rgba.px.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255});
    }
  IMAGE_Delete(img);
  ASSERT_TRUE(MagickWrite(rgba, t / "in.png"));
  std::vector<std::string> batch = {"in.png", "-refinepalette1", "-convertintobestpalette", "-saveasout,2", "-exit"};
  RunResult tty = OnTerminal(batch, t.path(), true);
  EXPECT_EQ(tty.exitCode, 0) << tty.out;
  for (const char* what : {"\rBest palette: ", "\rRefining palette: ", "\rMapping colours: "})
    EXPECT_NE(tty.out.find(what), std::string::npos) << what << " in " << tty.out.substr(0, 300);
  /* Every line drawn is erased again: the output ends with the erase, nothing after it. */
  ASSERT_GE(tty.out.size(), 4u);
  EXPECT_EQ(tty.out.substr(tty.out.size() - 4), "\r\033[K");
  EXPECT_TRUE(fs::exists(t / "out.bmp"));

  /* The same batch with an error after it: the message starts on a clean line. */
  batch.insert(batch.end() - 1, "-convertintocustompalettemissing.GUIPal");
  tty = OnTerminal(batch, t.path(), true);
  size_t erase = tty.out.rfind("\r\033[K");
  ASSERT_NE(erase, std::string::npos);
  std::string after = tty.out.substr(erase + 4);
  EXPECT_FALSE(after.empty());
  EXPECT_EQ(after.find('\r'), after.size() - 2) << after;  /* one message line, ended by the terminal's CR LF */
  batch.erase(batch.end() - 2);

  for (const char* quiet : {"-quiet", "--quiet"}) {
    std::vector<std::string> q = batch;
    q.insert(q.begin() + 1, quiet);
    RunResult r = OnTerminal(q, t.path(), true);
    EXPECT_EQ(r.exitCode, 0) << quiet << ": " << r.out;
    EXPECT_EQ(r.out, "") << quiet;
  }
  RunResult piped = OnTerminal(batch, t.path(), false);
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.out, "");
}

}  // namespace
