/*
 * Runs outside programs for the tests and exchanges data with them through files in temporary
 * folders. Run is the core: it spawns one command, waits for it and reads its output files back.
 * The ImageMagick helpers and CompileC build an argument list, hand it to Run and judge by the
 * exit code. PrivateConfigHome changes this process's environment, which Run copies for its
 * children, so it has to be called before the first command that should see it.
 */
#include "support/TestUtil.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testutil {

TempDir::TempDir() {
  // mkdtemp overwrites the X characters in place, so the name needs a writable array.
  char tmpl[] = "/tmp/nuvel-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  // Each folder gets its rights back before the iterator steps into it on the next increment, so
  // one that a test left unreadable can still be emptied. The error codes stand in for exceptions,
  // which must not leave a destructor.
  for (auto& e : fs::recursive_directory_iterator(dir_, ec))
    if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& file) {
  auto b = ReadBytes(file);
  return std::string(b.begin(), b.end());
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

RunResult Run(const std::vector<std::string>& argv, const fs::path& cwd, const std::vector<std::string>& extraEnv) {
  RunResult r;
  TempDir io;
  // Output goes to files, not pipes, so a child that writes a lot cannot block on a full pipe
  // while waitpid waits.
  fs::path outFile = io / "out", errFile = io / "err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStore;
  // An extra "NAME=value" replaces the inherited value of NAME.
  auto overridden = [&](const char* e) {
    for (auto& x : extraEnv) {
      size_t eq = x.find('=');
      // The comparison includes the '=', so an extra HOME= does not drop an inherited HOMEDIR=.
      if (eq != std::string::npos && std::strncmp(e, x.c_str(), eq + 1) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e; e++)
    if (!overridden(*e)) envStore.emplace_back(*e);
  for (auto& e : extraEnv) envStore.push_back(e);
  // Pointers are taken only once envStore is full, as its growth could move the strings.
  std::vector<char*> env;
  for (auto& e : envStore) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    // exitCode stays -1 here, which tells a failed start from a program that ran.
    r.err = std::string("spawn failed: ") + std::strerror(rc);
    return r;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 9 gives 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadText(outFile);
  r.err = ReadText(errFile);
  return r;
}

const fs::path& PrivateConfigHome() {
  struct Home {
    fs::path dir;
    Home() {
      char tmpl[] = "/tmp/nuvel-test-cfg-XXXXXX";
      if (!mkdtemp(tmpl)) std::abort();  // never fall back to the user's own settings
      dir = tmpl;
      setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~Home() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  };
  static const Home home;
  return home.dir;
}

fs::path Program(const std::string& name) { return fs::path(NUVEL_BIN_DIR) / name; }
fs::path Corpus(const std::string& rel) { return fs::path(NUVEL_CORPUS_DIR) / rel; }
fs::path Source(const std::string& rel) { return fs::path(NUVEL_SOURCE_DIR) / rel; }

uint32_t Rgba::At(int x, int y) const {
  const uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool MagickRead(const fs::path& file, Rgba* out, int frame) {
  // The suffix picks one frame, so an animated file yields a single image, as in pic.gif[0].
  std::string src = file.string() + "[" + std::to_string(frame) + "]";
  RunResult id = Run({"/usr/bin/identify", "-format", "%w %h", src});
  if (id.exitCode != 0) return false;
  std::istringstream is(id.out);
  int w = 0, h = 0;
  if (!(is >> w >> h) || w <= 0 || h <= 0) return false;
  TempDir tmp;
  fs::path raw = tmp / "px.rgba";
  RunResult cv = Run({"/usr/bin/convert", src, "-depth", "8", ("rgba:" + raw.string())});
  if (cv.exitCode != 0) return false;
  auto bytes = ReadBytes(raw);
  // Raw RGBA has no header, so the size comes from identify and the length must agree with it: 3 x
  // 2 pixels need 24 bytes. out is written only after this test.
  if (bytes.size() != size_t(w) * size_t(h) * 4) return false;
  out->width = w;
  out->height = h;
  out->px = std::move(bytes);
  return true;
}

bool MagickWrite(const Rgba& img, const fs::path& file, const std::string& extraArgs) {
  TempDir tmp;
  fs::path raw = tmp / "px.rgba";
  WriteBytes(raw, img.px);
  std::vector<std::string> argv = {"/usr/bin/convert", "-size",
                                   std::to_string(img.width) + "x" + std::to_string(img.height), "-depth", "8",
                                   "rgba:" + raw.string()};
  // The text is split at white space, so no argument can contain a blank. The arguments follow the
  // input, where ImageMagick applies them to the image just read.
  std::istringstream is(extraArgs);
  for (std::string a; is >> a;) argv.push_back(a);
  argv.push_back(file.string());
  return Run(argv).exitCode == 0;
}

std::string CompileC(const std::vector<fs::path>& sources, const fs::path& exe, bool* ok) {
  std::vector<std::string> base = {"gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-I", NUVEL_GUI_H_DIR};
  std::string log;
  *ok = true;
  // gcc accepts -c with -o for one source at a time, so each source gets its own run and the
  // outputs are joined.
  if (exe.empty()) {  // compile each source on its own, keep no object
    for (auto& s : sources) {
      auto argv = base;
      argv.insert(argv.end(), {"-c", s.string(), "-o", "/dev/null"});
      RunResult r = Run(argv);
      log += r.out + r.err;
      if (r.exitCode != 0) *ok = false;
    }
    return log;
  }
  auto argv = base;
  for (auto& s : sources) argv.push_back(s.string());
  argv.insert(argv.end(), {"-o", exe.string()});
  RunResult r = Run(argv);
  *ok = r.exitCode == 0;
  return r.out + r.err;
}

}  // namespace testutil
