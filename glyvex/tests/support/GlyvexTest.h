/*
 * Test helpers of Glyvex: a private settings folder (XDG_CONFIG_HOME is pointed at a fresh
 * temporary folder before any test runs), temporary folders, running programs, compiling C,
 * and a reference renderer written straight against FreeType.
 */
#ifndef GLYVEXTEST_H
#define GLYVEXTEST_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gxtest {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return dir_; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  fs::path dir_;
};

std::string ReadText(const fs::path& file);
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes);

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};
/* Runs argv (no shell) in cwd with extra "NAME=value" environment entries. */
RunResult Exec(const std::vector<std::string>& argv, const fs::path& cwd = {},
              const std::vector<std::string>& extraEnv = {});

fs::path Program(const std::string& name);
fs::path Source(const std::string& rel);

/* gcc -std=c99 -Wall -Wextra -Werror -I<GUI.h dir> sources -o exe. Returns gcc's output. */
std::string CompileC(const std::vector<fs::path>& sources, const fs::path& exe, const std::vector<std::string>& defines,
                     bool* ok);

/* The font file fontconfig's own fc-match tool picks for a pattern such as "DejaVu Sans". */
std::string FcMatchFile(const std::string& pattern);

/* A glyph as FreeType renders it (hinted, mono or 8-bit grey 0-255). */
struct RefGlyph {
  int width = 0, rows = 0, left = 0, top = 0, advance = 0;
  std::vector<uint8_t> px;  /* width * rows; mono: 0/1, grey: 0-255 */
};
struct RefFont {
  RefFont(const std::string& file, int cellHeight);
  ~RefFont();
  bool ok() const { return face_ != nullptr; }
  int ppem = 0, ascent = 0;
  bool Render(unsigned code, bool mono, RefGlyph* out);
  unsigned GlyphIndex(unsigned code) const;  /* FreeType's glyph index of a character code */

 private:
  void* lib_ = nullptr;
  void* face_ = nullptr;
};

}  // namespace gxtest

#endif
