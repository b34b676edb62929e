/*
 * Test helpers of Glyvex.
 */
#include "support/GlyvexTest.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Isolates tests in temporary folders, runs child programs with their output captured, and renders
// reference glyphs. CompileC and FcMatchFile only build an argument list and pass it to Exec,
// which collects the output through a TempDir and ReadText. RefFont opens and sizes its face once
// in the constructor; Render and GlyphIndex then work on that face.
extern char** environ;

namespace gxtest {

namespace {
// The namespace-scope instance below sets the variable during static initialization, so programs
// started by Exec inherit it too. The folder goes when the test process exits normally.
struct PrivateSettings {
  PrivateSettings() {
    char tmpl[] = "/tmp/glyvex-cfg-XXXXXX";
    if (mkdtemp(tmpl)) {
      dir = tmpl;
      setenv("XDG_CONFIG_HOME", tmpl, 1);
    }
  }
  ~PrivateSettings() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::string dir;
};
PrivateSettings g_settings;
}  // namespace

TempDir::TempDir() {
  char tmpl[] = "/tmp/glyvex-test-XXXXXX";
  dir_ = mkdtemp(tmpl);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadText(const fs::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream f(file, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Output goes to files, not pipes, so a child can write any amount while the parent just waits.
RunResult Exec(const std::vector<std::string>& argv, const fs::path& cwd, const std::vector<std::string>& extraEnv) {
  RunResult r;
  TempDir tmp;
  fs::path outFile = tmp / "out", errFile = tmp / "err";
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    dup2(o, 1);
    dup2(e, 2);
    dup2(in, 0);
    // putenv keeps the pointer it is given, hence the copy.
    for (const auto& kv : extraEnv) putenv(strdup(kv.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips static destructors; with exit, the child would delete the settings folder its
    // parent still uses.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 11 reports 139, as in a shell.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadText(outFile);
  r.err = ReadText(errFile);
  return r;
}

fs::path Program(const std::string& name) { return fs::path(NUVEL_BIN_DIR) / name; }
fs::path Source(const std::string& rel) { return fs::path(NUVEL_SOURCE_DIR) / rel; }

std::string CompileC(const std::vector<fs::path>& sources, const fs::path& exe, const std::vector<std::string>& defines,
                     bool* ok) {
  std::vector<std::string> argv = {"gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-I", NUVEL_GUI_H_DIR};
  for (const auto& d : defines) argv.push_back("-D" + d);
  for (const auto& s : sources) argv.push_back(s.string());
  // Without an exe name the sources are only compiled, and the object files land in the caller's
  // working directory.
  if (exe.empty()) argv.push_back("-c");
  else argv.insert(argv.end(), {"-o", exe.string()});
  RunResult r = Exec(argv, exe.empty() ? fs::path() : exe.parent_path());
  *ok = r.exitCode == 0;
  return r.out + r.err;
}

std::string FcMatchFile(const std::string& pattern) {
  RunResult r = Exec({"fc-match", "-f", "%{file}", pattern});
  return r.exitCode == 0 ? r.out : "";
}

RefFont::RefFont(const std::string& file, int cellHeight) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return;
  lib_ = lib;
  FT_Face face;
  if (FT_New_Face(lib, file.c_str(), 0, &face)) return;
  face_ = face;
  /* A cell height is usWinAscent + usWinDescent in font units; the em size is whole pixels. */
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // With 1000 units per em, ascent 900 and descent 300, a cell height of 24 gives ppem 24 * 1000 /
  // 1200 = 20 and ascent 18. The fallback subtracts because FreeType's descender is normally
  // negative.
  double cell = os2 ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
  ppem = static_cast<int>(std::floor(cellHeight * face->units_per_EM / cell + 0.5));
  ascent = static_cast<int>(std::floor((os2 ? os2->usWinAscent : face->ascender) * static_cast<double>(ppem) /
                                       face->units_per_EM + 0.5));
  FT_Set_Pixel_Sizes(face, 0, ppem);
}

RefFont::~RefFont() {
  // The face must go first, as closing the library also frees its open faces.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (lib_) FT_Done_FreeType(static_cast<FT_Library>(lib_));
}

unsigned RefFont::GlyphIndex(unsigned code) const {
  return face_ ? FT_Get_Char_Index(static_cast<FT_Face>(face_), code) : 0;
}

// Call only when ok() is true. A code the font lacks still renders, as glyph 0; GlyphIndex tells
// the difference.
bool RefFont::Render(unsigned code, bool mono, RefGlyph* out) {
  FT_Face face = static_cast<FT_Face>(face_);
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL))) return false;
  FT_GlyphSlot g = face->glyph;
  out->width = static_cast<int>(g->bitmap.width);
  out->rows = static_cast<int>(g->bitmap.rows);
  out->left = g->bitmap_left;
  out->top = g->bitmap_top;
  // The advance is in 1/64 pixel and is rounded: 620 gives 652 >> 6 = 10.
  out->advance = static_cast<int>((g->advance.x + 32) >> 6);
  out->px.assign(static_cast<size_t>(out->width) * out->rows, 0);
  for (int y = 0; y < out->rows; y++) {
    const uint8_t* row = g->bitmap.buffer + y * g->bitmap.pitch;
    for (int x = 0; x < out->width; x++) {
      // Mono rows hold 8 pixels per byte, leftmost in the top bit: x = 10 is byte 1, shift 5.
      out->px[y * out->width + x] = mono ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
    }
  }
  return true;
}

}  // namespace gxtest
