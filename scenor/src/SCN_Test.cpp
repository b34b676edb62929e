/*
 * SCN_Test: scenor test. The description's binary form and a script of its tests' steps go to
 * a private temporary folder; the simulation program runs them headless (its --test mode, see
 * simulation/target/SIM_Test.h; started without a shell, with its own section names) and
 * answers what failed and the layer's pictures; the pictures are compared here with the PNG
 * files the tests name (Pictor's PNG reader), and a picture that differs is saved beside the
 * expected one as NAME.got.png. One line per test, then the counts.
 */
#include "SCN_Res.h"

#include "ERR.h"
#include "IMAGE.h"
#include "IMAGEIO.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// SCN_RunTests copies this list for the child, leaving out one entry and adding its own, so the
// environment of scenor itself stays unchanged.
extern char** environ;

namespace {

// Rgb holds W * H * 3 bytes without padding between rows; the pixel at x, y starts at (y * W + x)
// * 3, in the order red, green, blue.
struct PICTURE {
  int W = 0, H = 0;
  std::vector<uint8_t> Rgb;
};

bool ReadDump(const std::string& Path, PICTURE* p) {
  std::ifstream f(Path, std::ios::binary);
  std::string Magic;
  f >> Magic >> p->W >> p->H;
  // Takes the single byte that separates the height from the pixels; without it the whole picture
  // would be shifted by one byte.
  f.get();
  // The limits come before the resize, so a damaged header cannot ask for more than 8192 * 8192 *
  // 3 = 201326592 bytes.
  if (!f || Magic != "NVRGB" || p->W <= 0 || p->H <= 0 || p->W > 8192 || p->H > 8192) return false;
  p->Rgb.resize((size_t)p->W * p->H * 3);
  f.read((char*)p->Rgb.data(), (std::streamsize)p->Rgb.size());
  // A read that ends early sets the stream's fail bit, so a dump with too few pixels gives false.
  return (bool)f;
}

// Shared by successive calls of Compare. Capture keeps the first message and drops later ones
// until the string is cleared.
std::string s_Message;
void Capture(const char* sText) {
  if (s_Message.empty()) s_Message = sText;
}

/* "" when the PNG equals the picture within the tolerance, else what differs. */
std::string Compare(const std::string& Png, const PICTURE& Got, int Tolerance) {
  // Without the clear, a message from an earlier picture would stay and be reported for this one.
  s_Message.clear();
  ERR_SetMessageHandler(Capture);
  FILE* f = std::fopen(Png.c_str(), "rb");
  IMAGE_DATA* pImage = f ? PNG_Load(f) : nullptr;
  if (f) std::fclose(f);
  ERR_SetMessageHandler(nullptr);
  if (!pImage) return f ? "the expected picture " + Png + " cannot be read" + (s_Message.empty() ? "" : ": " + s_Message)
                        : "there is no expected picture " + Png;
  std::string r;
  if (pImage->xSize != Got.W || pImage->ySize != Got.H) {
    r = "the expected picture is " + std::to_string(pImage->xSize) + " x " + std::to_string(pImage->ySize) +
        ", the layer " + std::to_string(Got.W) + " x " + std::to_string(Got.H);
  } else {
    long long NumOff = 0;
    int MaxDiff = 0, xFirst = -1, yFirst = -1;
    for (int y = 0; y < Got.H; y++) {
      for (int x = 0; x < Got.W; x++) {
        const COLOR c = IMAGE_GetColor(pImage, x, y);
        const uint8_t* q = &Got.Rgb[((size_t)y * Got.W + x) * 3];
        // The difference of a pixel is that of its worst channel; alpha takes no part. Expected
        // #336699 against red #FF0000 gives 204, 102 and 153, so d is 204.
        const int d = std::max({std::abs((int)COLOR_R(c) - q[0]), std::abs((int)COLOR_G(c) - q[1]), std::abs((int)COLOR_B(c) - q[2])});
        // A difference equal to the tolerance still passes.
        if (d > Tolerance) {
          // Rows are the outer loop, so the first pixel reported is the leftmost one of the
          // topmost row that differs.
          if (!NumOff) xFirst = x, yFirst = y;
          NumOff++;
        }
        MaxDiff = std::max(MaxDiff, d);
      }
    }
    if (NumOff) {
      r = std::to_string(NumOff) + " pixels differ by more than " + std::to_string(Tolerance) + " (at most " +
          std::to_string(MaxDiff) + ", the first at " + std::to_string(xFirst) + ", " + std::to_string(yFirst) + ")";
    }
  }
  IMAGE_Delete(pImage);
  return r;
}

/* Saves the picture as PNG; "" or why not. */
std::string Save(const std::string& Path, const PICTURE& p) {
  IMAGE_DATA* pImage = IMAGE_Create(p.W, p.H, 0);
  if (!pImage) return "no memory for the picture";
  for (int y = 0; y < p.H; y++) {
    for (int x = 0; x < p.W; x++) {
      const uint8_t* q = &p.Rgb[((size_t)y * p.W + x) * 3];
      IMAGE_SetPixel(pImage, x, y, COLOR_Make(q[0], q[1], q[2], 0));
    }
  }
  // The PNG is written under a temporary name and renamed when complete, so a picture saved by an
  // earlier run is not replaced by half a file.
  const std::string Tmp = Path + ".tmp";
  FILE* f = std::fopen(Tmp.c_str(), "wb");
  IMAGE_DATA* pSaved = f ? PNG_Save(pImage, f) : nullptr;
  // The result of fclose counts too, because buffered bytes may fail to reach the disk only then;
  // the rename comes last for that reason.
  bool Ok = f && pSaved && std::fclose(f) == 0 && std::rename(Tmp.c_str(), Path.c_str()) == 0;
  if (!Ok) unlink(Tmp.c_str());
  IMAGE_Delete(pSaved && pSaved != pImage ? pSaved : pImage);
  return Ok ? "" : "the picture cannot be saved as " + Path;
}

// Replaces the last four characters: "wrong.png" becomes "wrong.got.png". The name must therefore
// end in a dot and three letters, which is not checked here.
std::string GotName(const std::string& Png) { return Png.substr(0, Png.size() - 4) + ".got.png"; }

}  // namespace

// Writes the inputs, runs the simulation once for the whole description, then sorts its answers by
// test index and compares the pictures. Returns 0 when no test failed, else 1, which main uses as
// the exit code.
int SCN_RunTests(const SCN_APP& App, const std::string& Sim, FILE* pOut) {
  if (App.aTest.empty()) {
    std::fprintf(pOut, "%s: no tests ([[tests]])\n0 passed, 0 failed\n", App.File.c_str());
    return 0;
  }
  // A writable array, because mkdtemp puts the name it chose in place of the X's.
  char aDir[] = "/tmp/scenor_ui_XXXXXX";
  if (!mkdtemp(aDir)) {
    std::fprintf(stderr, "scenor: error: no temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string Dir = aDir, Bin = Dir + "/screens.scnb", Script = Dir + "/steps.txt", Out = Dir + "/out.txt";
  {
    const std::vector<uint8_t> b = SCN_EmitBinary(App);
    std::ofstream(Bin, std::ios::binary).write((const char*)b.data(), (std::streamsize)b.size());
    // Both output files are closed at the latest at the end of this block, before the simulation
    // starts; otherwise the end of the script could still sit in the buffer.
    std::ofstream s(Script);
    for (size_t t = 0; t < App.aTest.size(); t++) {
      // The index written here comes back in each answer line and is the key of the maps below.
      s << "test " << t << "\n";
      for (auto& p : App.aTest[t].aStep) {
        // Indexed by Kind - SCN_PRESS, so the three kinds must stay consecutive and in this order.
        static const char* const asWord[] = {"press", "release", "click"};
        switch (p.Kind) {
          case SCN_PRESS:
          case SCN_RELEASE:
          case SCN_CLICK:
            s << asWord[p.Kind - SCN_PRESS];
            // The letter o is joined to the word: "clicko red" clicks the object red, "click 300
            // 200" a point.
            if (p.AtObject) s << "o " << p.Name << "\n";
            else s << " " << p.x0 << " " << p.y0 << "\n";
            break;
          case SCN_DRAG: s << "drag " << p.x0 << " " << p.y0 << " " << p.x1 << " " << p.y1 << "\n"; break;
          case SCN_WAIT: s << "wait " << p.Value << "\n"; break;
          case SCN_SET: s << "set " << p.Name << " " << p.Value << "\n"; break;
          case SCN_EXPECT_SCREEN: s << "screen " << p.Name << "\n"; break;
          case SCN_EXPECT_VAR: s << "var " << p.Name << " " << p.Value << "\n"; break;
          case SCN_EXPECT_RECT:
            s << "rect " << p.Name << " " << p.x0 << " " << p.y0 << " " << p.x1 << " " << p.y1 << "\n";
            break;
          case SCN_EXPECT_PICTURE: s << "picture\n"; break;
        }
      }
      s << "end\n";
    }
  }
  /* the simulation, with section names of its own */
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> aArg = {Sim, "--test", Bin, Script, Dir};
  std::vector<char*> apArg;
  // The pointers lead into the strings of aArg, which must not change until the spawn.
  for (auto& a : aArg) apArg.push_back(a.data());
  apArg.push_back(nullptr);
  std::vector<std::string> aEnv;
  for (char** e = environ; *e; e++) {
    // 17 is the length of "NUVEL_SIM_PREFIX=". An inherited entry is dropped so that the one added
    // below is the sole one.
    if (std::strncmp(*e, "NUVEL_SIM_PREFIX=", 17)) aEnv.push_back(*e);
  }
  // The process id keeps two scenor runs at the same time from using the same section names.
  aEnv.push_back("NUVEL_SIM_PREFIX=scenortest" + std::to_string(getpid()) + "_");
  std::vector<char*> apEnv;
  // Taken after the last push_back to aEnv, since a growing vector moves its strings and would
  // leave these pointers dangling.
  for (auto& e : aEnv) apEnv.push_back(e.data());
  apEnv.push_back(nullptr);
  pid_t Pid;
  // Returns an error number instead of setting errno; rc is kept for the message further down.
  int rc = posix_spawnp(&Pid, Sim.c_str(), &fa, nullptr, apArg.data(), apEnv.data());
  posix_spawn_file_actions_destroy(&fa);
  int Status = 0;
  if (rc == 0) {
    // A signal may interrupt the wait, which is then repeated. The exit status is not evaluated: a
    // simulation that ended early shows by its missing "done" lines.
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
  }
  /* the findings per test */
  std::map<int, std::vector<std::string>> Fails;
  // Per test, the index of the picture step and the path of the dump the simulation wrote for it.
  std::map<int, std::vector<std::pair<int, std::string>>> Pictures;
  std::map<int, bool> Done;
  std::ifstream in(Out);
  std::string Line;
  // The answers are "done TEST", "fail TEST STEP text" and "picture TEST STEP path".
  while (std::getline(in, Line)) {
    std::istringstream ls(Line);
    std::string w;
    int t = -1, st = -1;
    ls >> w >> t;
    if (w == "done") {
      Done[t] = true;
      continue;
    }
    ls >> st;
    std::string Rest;
    std::getline(ls, Rest);
    // Removes just the separating space, so spaces inside a message or path survive.
    if (!Rest.empty() && Rest[0] == ' ') Rest.erase(0, 1);
    if (t < 0 || t >= (int)App.aTest.size()) continue;
    const auto& aStep = App.aTest[t].aStep;
    std::string Where = App.File + ":" + std::to_string(App.aTest[t].Line);
    // A finding points at its step when the step index is valid, else at the line of its test.
    if (st >= 0 && st < (int)aStep.size()) Where = App.File + ":" + std::to_string(aStep[st].Line) + ":" + std::to_string(aStep[st].Column);
    if (w == "fail") Fails[t].push_back(Where + ": " + Rest);
    if (w == "picture" && st >= 0 && st < (int)aStep.size()) Pictures[t].push_back({st, Rest});
  }
  int NumPassed = 0, NumFailed = 0;
  for (size_t t = 0; t < App.aTest.size(); t++) {
    std::vector<std::string>& f = Fails[(int)t];
    for (auto& p : Pictures[(int)t]) {
      const SCN_STEP& s = App.aTest[t].aStep[p.first];
      PICTURE Got;
      std::string Why = ReadDump(p.second, &Got) ? Compare(s.Path, Got, s.Tolerance) : "the layer's picture is missing";
      if (!Why.empty()) {
        std::string Saved = Got.W ? Save(GotName(s.Path), Got) : "";
        f.push_back(App.File + ":" + std::to_string(s.Line) + ":" + std::to_string(s.Column) + ": " + Why +
                    (Saved.empty() && Got.W ? "; the layer is saved as " + GotName(s.Path) : Saved.empty() ? "" : "; " + Saved));
      }
    }
    // A test without its "done" line fails even when nothing else was found, so a crash or a
    // failed start cannot count as passed.
    if (!Done[(int)t]) {
      f.push_back(App.File + ":" + std::to_string(App.aTest[t].Line) + ": the simulation " +
                  (rc ? "cannot be started (" + Sim + ": " + std::strerror(rc) + ")" : "ended before the test did"));
    }
    if (f.empty()) {
      std::fprintf(pOut, "ok     %s\n", App.aTest[t].Name.c_str());
      NumPassed++;
    } else {
      // The first finding stands on the line of the test; further ones follow indented.
      std::fprintf(pOut, "FAILED %s: %s\n", App.aTest[t].Name.c_str(), f[0].c_str());
      for (size_t i = 1; i < f.size(); i++) std::fprintf(pOut, "       %s\n", f[i].c_str());
      NumFailed++;
    }
  }
  std::fprintf(pOut, "%d passed, %d failed\n", NumPassed, NumFailed);
  // Comes last, since the comparisons above still read from what the simulation left behind.
  std::system(("rm -rf '" + Dir + "'").c_str());
  return NumFailed ? 1 : 0;
}
