/*
 * Shared test helpers: temporary folders, files as bytes, running a command (the real
 * binaries, gcc, ImageMagick) and reading images through ImageMagick as independent truth.
 */
#ifndef TESTUTIL_H
#define TESTUTIL_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testutil {

namespace fs = std::filesystem;

/* A fresh folder under /tmp, removed when the object dies. */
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

std::vector<uint8_t> ReadBytes(const fs::path& file);
std::string ReadText(const fs::path& file);
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes);
void WriteText(const fs::path& file, const std::string& text);

struct RunResult {
  int exitCode = -1;   /* exit status, or 128 + signal */
  std::string out;     /* stdout */
  std::string err;     /* stderr */
};
/* Runs argv[0] with the arguments in folder cwd (empty: current), no shell involved. */
RunResult Run(const std::vector<std::string>& argv, const fs::path& cwd = {},
              const std::vector<std::string>& extraEnv = {});

/* Points XDG_CONFIG_HOME at a private folder for this test program, so no test reads or
   writes the user's settings. Made at the first call, removed when the program ends. */
const fs::path& PrivateConfigHome();

/* Path of a host program of this build (pictor, glyvex, ...). */
fs::path Program(const std::string& name);
/* Path of a file of the public test data (testdata/<rel> of the repository). */
fs::path Corpus(const std::string& rel);
/* Path inside the repository. */
fs::path Source(const std::string& rel);

/* An image as 8-bit RGBA rows, top row first. */
struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> px;  /* width * height * 4: r, g, b, a */
  uint32_t At(int x, int y) const;  /* r | g << 8 | b << 16 | a << 24 */
};
/* Reads any image file through ImageMagick (/usr/bin/convert), frame `frame`.
   Returns false when ImageMagick cannot read it. */
bool MagickRead(const fs::path& file, Rgba* out, int frame = 0);
/* Writes RGBA pixels to a file through ImageMagick (format from the extension). */
bool MagickWrite(const Rgba& img, const fs::path& file, const std::string& extraArgs = "");

/* Compiles C sources with gcc -std=c99 -Wall -Wextra -Werror against target/corelib and
   links them into exe (object only when exe is empty). Returns gcc's output; ok set. */
std::string CompileC(const std::vector<fs::path>& sources, const fs::path& exe, bool* ok);

}  // namespace testutil

#endif
