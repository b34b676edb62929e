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

#include "SAFEFILE.h"

// Turns a text file into C string literals in pieces of 64 KiB, so memory use does not follow the
// file's size. TEXTOR_ConvertFile looks for the byte order mark, scans an unmarked file completely
// and rewinds it, then passes each piece through TEXTOR_ConvertPiece to the SAFEFILE writer. What
// must survive from one piece to the next is held in TEXTOR_STATE and TEXTOR_UTF8_CHECK. Callers
// recognise a failure by a non-empty text from TEXTOR_Message, so a new failure code needs its own
// case here.
const char* TEXTOR_Message(TEXTOR_RESULT r) {
  switch (r) {
    case TEXTOR_NOT_FOUND: return "File not found";
    case TEXTOR_BAD_HANDLE: return "Invalid file handle";
    case TEXTOR_READ_ERROR: return "Error reading file";
    case TEXTOR_NOT_UTF8: return "Source file is not a UTF8 file";
    case TEXTOR_WRITE_ERROR: return "Error writing file";
    case TEXTOR_CREATE_ERROR: return "Could not create";
    default: return "";
  }
}

// Gives the index of the last dot in the base name, or the length if there is none. In
// "/d/x.y/readme" the dot at 4 lies before the base name at 7, so it does not count.
static size_t ExtensionStart(const std::string& s) {
  size_t slash = s.find_last_of('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = s.find_last_of('.');
  return dot == std::string::npos || dot < base ? s.size() : dot;
}

std::string TEXTOR_OutputName(const std::string& source) { return source.substr(0, ExtensionStart(source)) + ".c"; }

// A ".c" source would be its own output name, which is why TEXTOR_ConvertFile asks this before
// anything else.
bool TEXTOR_IsCSource(const std::string& source) {
  std::string ext = source.substr(ExtensionStart(source));
  return ext == ".c" || ext == ".C";
}

static bool IsHexDigit(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void TEXTOR_ConvertPiece(TEXTOR_STATE* st, const uint8_t* text, size_t size, std::string* out) {
  for (size_t i = 0; i < size && !st->Ended; ++i) {
    uint8_t c = text[i];
    // Saved before the flag is overwritten, because the line feed test below needs to know about
    // the previous byte.
    bool afterCR = st->AfterCR;
    st->AfterCR = c == 0x0D;
    if (c == 0) {
      st->Ended = true;
    } else if (c == '?' && st->Last == '?') {  // "??" would start a trigraph in standard C
      *out += "\\?";
      st->Hex = false;
    } else if (c == 0x0D || (c == 0x0A && !afterCR)) {
      *out += "\"\n\"";
      st->Hex = false;
    } else if (c >= 0x80) {
      static const char acHex[] = "0123456789abcdef";
      *out += "\\x";
      *out += acHex[c >> 4];
      *out += acHex[c & 15];
      // A hexadecimal escape in C takes in every hex digit that follows, so "\x84" and then "b"
      // would be read as one escape. The flag makes the next such digit start a new literal: C3 84
      // 62 becomes \xc3\x84""b.
      st->Hex = true;
    } else if (c < 0x20) {
      // The line feed of a CR LF pair also ends up here. Last stays too, so two question marks
      // with a tab between them still count as neighbours.
      continue;  // dropped; the flag keeps its value
    } else {
      if (st->Hex && IsHexDigit(c)) *out += "\"\"";
      if (c == '"' || c == '\\') *out += '\\';
      *out += char(c);
      st->Hex = false;
    }
    if (!out->empty()) st->Last = out->back();
  }
}

bool TEXTOR_CheckUtf8(TEXTOR_UTF8_CHECK* k, const uint8_t* text, size_t size) {
  for (size_t i = 0; i < size && !k->Bad; ++i) {
    uint8_t c = text[i];
    if (k->Need) {
      if (c < k->Lo || c > k->Hi) {
        k->Bad = true;
      } else {
        --k->Need;
        // Only the byte right after the lead can have a narrowed range. Ordinary lead bytes do not
        // set Lo and Hi, so they rely on this reset.
        k->Lo = 0x80;
        k->Hi = 0xBF;
      }
    } else if (c == 0) {
      k->Bad = true;
    } else if (c < 0x80) {
    } else if (c >= 0xC2 && c <= 0xDF) {
      k->Need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      k->Need = 2;
      if (c == 0xE0) k->Lo = 0xA0;  // no overlong forms
      // ED A0 80 fails at its second byte, as A0 is above 9F.
      if (c == 0xED) k->Hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      k->Need = 3;
      if (c == 0xF0) k->Lo = 0x90;
      if (c == 0xF4) k->Hi = 0x8F;  // nothing beyond U+10FFFF
    } else {
      k->Bad = true;  // a stray continuation byte, C0, C1 or F5 upward
    }
  }
  return !k->Bad;
}

// A text that breaks off after C3 passes TEXTOR_CheckUtf8 with Need at 1 and is caught only here.
bool TEXTOR_Utf8Complete(const TEXTOR_UTF8_CHECK* k) { return !k->Bad && k->Need == 0; }

std::string TEXTOR_Convert(const uint8_t* text, size_t size) {
  std::string out = "\"";
  TEXTOR_STATE st;
  TEXTOR_ConvertPiece(&st, text, size, &out);
  out += "\"";
  return out;
}

static TEXTOR_RESULT OpenError(int err) { return err == ENOENT ? TEXTOR_NOT_FOUND : TEXTOR_BAD_HANDLE; }

// An err of 0 leaves out the system's reason.
static TEXTOR_RESULT Fail(TEXTOR_RESULT r, const std::string& file, int err, std::string* text) {
  if (text) {
    *text = std::string(TEXTOR_Message(r)) + " \"" + file + "\"";
    if (err) *text += std::string(": ") + std::strerror(err);
  }
  return r;
}

/* Reads up to size bytes (fewer only at the end of the file); -1 with errno on failure. */
static ssize_t ReadSome(int fd, uint8_t* buf, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, buf + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += size_t(n);
  }
  // A count below size means the end of the file; the loops in TEXTOR_ConvertFile stop on that.
  return ssize_t(got);
}

TEXTOR_RESULT TEXTOR_ConvertFile(const std::string& source, TEXTOR_ASK ask, void* ctx, std::string* text) {
  if (TEXTOR_IsCSource(source)) return TEXTOR_SKIPPED;
  int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    return Fail(OpenError(err), source, err == ENOENT ? 0 : err, text);
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat st;
  if (fstat(fd, &st) != 0) return Fail(TEXTOR_READ_ERROR, source, errno, text);
  if (S_ISDIR(st.st_mode)) return Fail(TEXTOR_READ_ERROR, source, EISDIR, text);
  uint8_t bom[3];
  ssize_t n = ReadSome(fd, bom, 3);
  if (n < 0) return Fail(TEXTOR_READ_ERROR, source, errno, text);
  std::vector<uint8_t> buf(64 * 1024);
  // With a mark the file position is already behind it, so the conversion starts at the text
  // itself.
  if (n < 3 || bom[0] != 0xEF || bom[1] != 0xBB || bom[2] != 0xBF) {
    // No mark: the text is taken when all of it is UTF-8, checked before anything is written.
    TEXTOR_UTF8_CHECK check;
    if (!TEXTOR_CheckUtf8(&check, bom, size_t(n))) return Fail(TEXTOR_NOT_UTF8, source, 0, text);
    // Fewer than three bytes mean the file has ended. A file that exactly fills the last buffer
    // costs one more read, which returns 0.
    for (bool more = n == 3; more;) {
      ssize_t got = ReadSome(fd, buf.data(), buf.size());
      if (got < 0) return Fail(TEXTOR_READ_ERROR, source, errno, text);
      if (!TEXTOR_CheckUtf8(&check, buf.data(), size_t(got))) return Fail(TEXTOR_NOT_UTF8, source, 0, text);
      more = size_t(got) == buf.size();
    }
    if (!TEXTOR_Utf8Complete(&check)) return Fail(TEXTOR_NOT_UTF8, source, 0, text);
    // The check has used up the file, so an unmarked source must be seekable to be read again.
    if (lseek(fd, 0, SEEK_SET) != 0) return Fail(TEXTOR_READ_ERROR, source, errno, text);
  }

  std::string output = TEXTOR_OutputName(source);
  // Asked before the output is opened, so declining leaves it untouched.
  if (ask && access(output.c_str(), F_OK) == 0 && !ask(ctx, output)) return TEXTOR_DECLINED;
  std::string error;
  SAFEFILE* out = SAFEFILE_Open(output.c_str(), &error);
  if (!out) {
    if (text) *text = error;
    return TEXTOR_CREATE_ERROR;
  }
  std::string piece = "\"";
  TEXTOR_STATE state;
  while (!state.Ended) {
    n = ReadSome(fd, buf.data(), buf.size());
    if (n < 0) {
      // Kept before the discard, which may change errno.
      int err = errno;
      SAFEFILE_Discard(out);
      return Fail(TEXTOR_READ_ERROR, source, err, text);
    }
    TEXTOR_ConvertPiece(&state, buf.data(), size_t(n), &piece);
    // The tail stays in piece and is written together with the closing quote.
    if (size_t(n) < buf.size()) break;
    SAFEFILE_Write(out, piece.data(), piece.size());
    piece.clear();
  }
  piece += "\"";
  SAFEFILE_Write(out, piece.data(), piece.size());
  if (SAFEFILE_Commit(out, &error) != 0) {
    // error reads 'Could not write "<output>": <reason>'; the message keeps its own text
    static const char sPrefix[] = "Could not write";
    // 'Could not write "b.c": File too large' becomes 'Error writing file "b.c": File too large';
    // the - 1 leaves out the prefix's terminating zero.
    if (text) {
      *text = TEXTOR_Message(TEXTOR_WRITE_ERROR);
      *text += error.rfind(sPrefix, 0) == 0 ? error.substr(sizeof sPrefix - 1) : ": " + error;
    }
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
  // An empty pair of quotes or nothing but blanks gives an empty name and so false.
  return !name->empty();
}
