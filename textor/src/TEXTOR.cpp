/*
 * TEXTOR: UTF-8 to C string literals. See TEXTOR.h.
 */
#include "TEXTOR.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char* TEXTOR_Message(TEXTOR_RESULT r) {
  switch (r) {
    case TEXTOR_NOT_FOUND: return "File not found";
    case TEXTOR_BAD_HANDLE: return "Invalid file handle";
    case TEXTOR_READ_ERROR: return "Error reading file";
    case TEXTOR_NOT_UTF8: return "Source file is not a UTF8 file";
    case TEXTOR_WRITE_ERROR: return "Error writing file";
    default: return "";
  }
}

static size_t ExtensionStart(const std::string& s) {
  size_t slash = s.find_last_of('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = s.find_last_of('.');
  return dot == std::string::npos || dot < base ? s.size() : dot;
}

std::string TEXTOR_OutputName(const std::string& source) { return source.substr(0, ExtensionStart(source)) + ".c"; }

bool TEXTOR_IsCSource(const std::string& source) {
  std::string ext = source.substr(ExtensionStart(source));
  return ext == ".c" || ext == ".C";
}

static bool IsHexDigit(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string TEXTOR_Convert(const uint8_t* text, size_t size) {
  std::string out = "\"";
  bool hex = false;
  for (size_t i = 0; i < size && text[i]; ++i) {
    uint8_t c = text[i];
    if (c == '?' && out.back() == '?') {  // "??" would start a trigraph in standard C
      out += "\\?";
      hex = false;
      continue;
    }
    if (c == 0x0D) {
      out += "\"\n\"";
      hex = false;
    } else if (c >= 0x80) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%.2x", c);
      out += buf;
      hex = true;
    } else if (c < 0x20) {
      // dropped; the flag keeps its value
    } else {
      if (hex && IsHexDigit(c)) out += "\"\"";
      if (c == '"' || c == '\\') out += '\\';
      out += char(c);
      hex = false;
    }
  }
  out += "\"";
  return out;
}

static TEXTOR_RESULT OpenError(int err) { return err == ENOENT ? TEXTOR_NOT_FOUND : TEXTOR_BAD_HANDLE; }

TEXTOR_RESULT TEXTOR_ConvertFile(const std::string& source, TEXTOR_ASK ask, void* ctx) {
  if (TEXTOR_IsCSource(source)) return TEXTOR_SKIPPED;
  int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OpenError(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return TEXTOR_READ_ERROR;
  }
  std::vector<uint8_t> text(size_t(st.st_size) + 1, 0);
  size_t got = 0;
  while (got < size_t(st.st_size)) {
    ssize_t n = read(fd, text.data() + got, size_t(st.st_size) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  if (got < size_t(st.st_size)) return TEXTOR_READ_ERROR;
  if (got < 3 || text[0] != 0xEF || text[1] != 0xBB || text[2] != 0xBF) return TEXTOR_NOT_UTF8;

  std::string output = TEXTOR_OutputName(source);
  if (ask && access(output.c_str(), F_OK) == 0 && !ask(ctx, output)) return TEXTOR_DECLINED;
  std::string body = TEXTOR_Convert(text.data() + 3, got - 3);

  std::string tmp = output + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int out = mkstemp(name.data());
  if (out < 0) return OpenError(errno);
  fchmod(out, 0644 & ~[] { mode_t m = umask(0); umask(m); return m; }());
  size_t done = 0;
  bool ok = true;
  while (done < body.size()) {
    ssize_t n = write(out, body.data() + done, body.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += size_t(n);
  }
  if (close(out) != 0) ok = false;
  if (ok && rename(name.data(), output.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(name.data());
    return TEXTOR_WRITE_ERROR;
  }
  return TEXTOR_OK;
}

bool TEXTOR_ParseArgument(const char* arg, std::string* name) {
  if (!arg) return false;
  while (*arg == ' ' || *arg == '\t') ++arg;
  if (*arg == '"') {
    const char* end = std::strchr(arg + 1, '"');
    if (!end) return false;
    *name = std::string(arg + 1, end);
  } else {
    *name = arg;
  }
  return !name->empty();
}
