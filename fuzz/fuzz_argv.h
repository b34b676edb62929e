/*
 * An argument vector decoded from fuzz input: the words are separated by zero bytes, the
 * program name comes first. Words with '/' or '\' after their first character are dropped, so
 * that whatever a command line names (files to read, outputs to write) lies in the private
 * folder the target works in.
 */
#ifndef FUZZ_ARGV_H
#define FUZZ_ARGV_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

struct FuzzArgv {
  std::vector<std::string> words;
  std::vector<char*> argv;
  FuzzArgv(const char* program, const uint8_t* data, size_t size, size_t maxWords) {
    words.push_back(program);
    std::string w;
    for (size_t i = 0; i <= size && words.size() < maxWords; ++i) {
      if (i < size && data[i]) {
        w += char(data[i]);
        continue;
      }
      if (w.find_first_of("/\\", 1) == std::string::npos) words.push_back(w);
      w.clear();
    }
    for (auto& s : words) argv.push_back(s.data());
    argv.push_back(nullptr);
  }
  int argc() const { return int(argv.size()) - 1; }
};

/* Makes and enters a private folder (and points the settings there) once; empties it again
   before every input, removes it at exit. Corpus folders must be given as absolute paths. */
inline void FuzzPrivateFolder() {
  static std::filesystem::path dir = [] {
    char tmpl[] = "/tmp/nuvel-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    setenv("XDG_CONFIG_HOME", tmpl, 1);
    if (chdir(tmpl) != 0) std::abort();
    static std::string made = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return std::filesystem::path(tmpl);
  }();
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
}

#endif
