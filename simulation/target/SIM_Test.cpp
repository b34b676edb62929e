/*
 * SIM_Test: see SIM_Test.h. After every step the runtime runs until it has nothing left to do
 * (variables delivered, windows painted); time moves only by the steps' own waits and the
 * 10 ms of each pointer move.
 */
#include "SIM_Test.h"
#include "SIM.h"
#include "SIM_Screens.h"

#include "GUI_PID.h"
#include "GUI_Timer.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Alternates the two loops until GUI_Exec has no work left, since handling on either side can give
// the other more to do. The cap of 1000 passes keeps a screen that invalidates itself again and
// again from hanging the run.
void Settle() {
  for (int i = 0; i < 1000; i++) {
    KIVO_Exec();
    if (!GUI_Exec()) break;
  }
  WM_Exec();  /* painted into the layer; SIM_Exec is not called: it would move the clock with
                 real time and take the pointer from the viewer's fields */
}

// Splits a wait into slices of at most 10 ms and settles after each, so timers and animations run
// at the times between and not only at the end: 25 ms become 10, 10 and 5. Zero or a negative wait
// does nothing.
void Advance(int ms) {
  for (int t = 0; t < ms; t += 10) {
    GUI_X_Delay(ms - t < 10 ? ms - t : 10);
    Settle();
  }
}

// Leaves the clock alone; a caller that wants time to pass after the move calls Advance.
void Pointer(int x, int y, int Pressed) {
  GUI_PID_STATE s = {};
  s.x = x;
  s.y = y;
  s.Pressed = (U8)Pressed;
  GUI_PID_StoreState(&s);
  Settle();
}

/* The window of an object of the screen shown, or 0. */
WM_HWIN Object(const std::string& Name) {
  const std::string Screen = SIM_ScreensCurrent();
  const int si = SIM_ScreensScreenIndex(Screen.c_str());
  KIVO_ROOT_INFO* pRoot = KIVO_GetRootInfoByIndex(si);
  const int Id = SIM_ScreensObjectId(Screen.c_str(), Name.c_str());
  return pRoot && pRoot->hWin && Id >= 0 ? WM_GetDialogItem(pRoot->hWin, Id) : 0;
}

// Writes *px and *py only when it returns true. A hidden object counts as missing here, because a
// user could not press it. The edges are inclusive, so x from 200 to 299 gives 249.
bool Centre(const std::string& Name, int* px, int* py) {
  WM_HWIN h = Object(Name);
  GUI_RECT r;
  if (!h || !WM_IsVisible(h)) return false;
  WM_GetWindowRectEx(h, &r);
  *px = (r.x0 + r.x1) / 2;
  *py = (r.y0 + r.y1) / 2;
  return true;
}

// Source rows are Stride bytes apart, which need not be W * 4, so each row is addressed by Stride
// and packed to W * 3 bytes.
bool Dump(const std::string& Path) {
  int Stride = 0;
  const unsigned char* p = SIM_GetLayerPixels(0, &Stride);
  const int W = LCD_GetXSize(), H = LCD_GetYSize();
  if (!p) return false;
  std::ofstream f(Path, std::ios::binary);
  f << "NVRGB " << W << " " << H << "\n";
  std::vector<char> Row((size_t)W * 3);
  for (int y = 0; y < H; y++) {
    const unsigned char* q = p + (size_t)y * Stride;
    for (int x = 0; x < W; x++) {
      // The layer holds blue, green, red and a fourth byte; the file wants red first and drops the
      // fourth.
      Row[x * 3] = (char)q[x * 4 + 2];
      Row[x * 3 + 1] = (char)q[x * 4 + 1];
      Row[x * 3 + 2] = (char)q[x * 4];
    }
    f.write(Row.data(), (std::streamsize)Row.size());
  }
  // A failed open also ends up here, as the stream keeps its error state through the writes.
  return (bool)f;
}

}  // namespace

int SIM_TestRun(const char* sBinary, const char* sScript, const char* sOutDir, FILE* pOut) {
  std::ifstream fb(sBinary, std::ios::binary), fs(sScript);
  if (!fb || !fs) return 1;
  std::stringstream ss;
  ss << fb.rdbuf();
  const std::string Bin = ss.str();
  SIM_SetFramePacing(0);
  std::string Line;
  int Test = -1, Step = 0;
  // Captures by reference, so each line carries the test and step current at the call. It only
  // reports; the script goes on.
  auto Fail = [&](const std::string& Why) { std::fprintf(pOut, "fail %d %d %s\n", Test, Step, Why.c_str()); };
  while (std::getline(fs, Line)) {
    std::istringstream in(Line);
    std::string w;
    in >> w;
    if (w == "test") {
      in >> Test;
      Step = 0;
      std::string Error;
      SIM_SCREENS* p = SIM_ScreensLoad(Bin.data(), Bin.size(), &Error);
      // Clock and pointer go back to a fixed start before the screens are created, so nothing
      // carries over from the test before.
      GUI_X_SetTime(0);
      Pointer(-1, -1, 0);
      if (!p || SIM_ScreensInstall(p, nullptr)) {
        Fail(p ? "the first screen cannot be created" : Error);
        // Ownership passes to the installed state only on success; a refused set is freed here.
        if (p) SIM_ScreensFree(p);
      }
      Settle();
      continue;
    }
    if (w == "end") {
      std::fprintf(pOut, "done %d\n", Test);
      std::fflush(pOut);
      SIM_ScreensUninstall();
      Settle();
      continue;
    }
    int x = 0, y = 0, x1 = 0, y1 = 0;
    long long v = 0;
    std::string Name;
    if (w == "press" || w == "release" || w == "click") {
      in >> x >> y;
    } else if (w == "presso" || w == "releaseo" || w == "clicko") {
      in >> Name;
      if (!Centre(Name, &x, &y)) {
        Fail("the screen " + SIM_ScreensCurrent() + " shows no object " + Name);
        // The continue skips the count at the loop's end, so it is made here to keep later step
        // numbers in line with the script.
        Step++;
        continue;
      }
      // Without its last letter "clicko" is "click", and the found centre takes the coordinate
      // path below.
      w.pop_back();
    }
    if (w == "press" || w == "click") {
      Pointer(x, y, 0);  /* the pointer comes over the point first: no motion from elsewhere */
      Pointer(x, y, 1);
      Advance(10);
    }
    // Starts a chain of its own, so a click passes through both blocks: press, 10 ms, release, 10
    // ms.
    if (w == "release" || w == "click") {
      Pointer(x, y, 0);
      Advance(10);
    } else if (w == "drag") {
      in >> x >> y >> x1 >> y1;
      Pointer(x, y, 0);
      Pointer(x, y, 1);
      Advance(10);
      for (int i = 1; i <= 10; i++) {
        // Multiplying before dividing makes the tenth move land exactly on the end point: from 280
        // to 60 the moves go 258, 236 and so on to 60.
        Pointer(x + (x1 - x) * i / 10, y + (y1 - y) * i / 10, 1);
        Advance(10);
      }
      Pointer(x1, y1, 0);
      Advance(10);
    } else if (w == "wait") {
      in >> v;
      Advance((int)v);
    } else if (w == "set") {
      in >> Name >> v;
      if (KIVO_SetVarData(SIM_ScreensVarId(Name.c_str()), (I32)v)) Fail("no variable " + Name);
      Settle();
    } else if (w == "screen") {
      in >> Name;
      if (SIM_ScreensCurrent() != Name) Fail("the screen shown is " + SIM_ScreensCurrent() + ", expected " + Name);
    } else if (w == "var") {
      in >> Name >> v;
      const I32 Got = KIVO_GetVarData(SIM_ScreensVarId(Name.c_str()));
      if (Got != v) Fail("variable " + Name + " is " + std::to_string(Got) + ", expected " + std::to_string(v));
    } else if (w == "rect") {
      in >> Name >> x >> y >> x1 >> y1;
      WM_HWIN h = Object(Name);
      GUI_RECT r = {0, 0, -1, -1};
      if (!h) {
        Fail("the screen " + SIM_ScreensCurrent() + " shows no object " + Name);
      } else {
        // Unlike the steps that press by name, this also accepts a hidden object. Right and bottom
        // edges are inclusive: a width of 100 at 200 ends at 299.
        WM_GetWindowRectEx(h, &r);
        if (r.x0 != x || r.y0 != y || r.x1 != x1 || r.y1 != y1) {
          char ac[160];
          std::snprintf(ac, sizeof ac, "%s is at [%d, %d, %d, %d], expected [%d, %d, %d, %d]", Name.c_str(), r.x0, r.y0,
                        r.x1, r.y1, x, y, x1, y1);
          Fail(ac);
        }
      }
    } else if (w == "picture") {
      // Test and step number make the name unique within a run: step 3 of test 2 gives t2_s3.rgb.
      const std::string Path = std::string(sOutDir) + "/t" + std::to_string(Test) + "_s" + std::to_string(Step) + ".rgb";
      if (Dump(Path)) std::fprintf(pOut, "picture %d %d %s\n", Test, Step, Path.c_str());
      else Fail("the layer cannot be read");
    }
    Step++;
  }
  return 0;
}
