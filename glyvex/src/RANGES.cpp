/*
 * RANGES: range commands and pattern files.
 */
#include "RANGES.h"

#include "ERR.h"
#include "FILEOUT.h"
#include "SETTINGS.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <unordered_set>

// Switches characters of a font on and off, by code range or by the text of a pattern file, and
// writes the enabled ones back as such a file. ReadPattern maps the file and passes its bytes to
// _Decode, which works out the text encoding and hands over one code at a time; codes the font has
// are enabled, the others are listed in a note. SavePattern writes a form that _Decode recognises:
// UTF-16 with a byte order mark, or Shift-JIS bytes for a JIS font.
void ApplyRange(FONT_DATA* pFont, int OnOff, unsigned First, unsigned Last) {
  FONT_EnableRange(pFont, First, Last, OnOff);
  LogAddf(OnOff ? "* Range enabled:        %04X - %04X" : "* Range disabled:       %04X - %04X", First, Last);
  if (FONT_pfRepaint) FONT_pfRepaint();
}

void DisableAllChars(FONT_DATA* pFont) { ApplyRange(pFont, 0, 0, static_cast<unsigned>(FONT_GetNumCodes(pFont) - 1)); }

/* Length of the UTF-8 sequence at p (1-4) with its code point, 0 when it is not valid
   (overlong forms, surrogates and codes above 0x10FFFF are not). */
static int _Utf8(const uint8_t* p, const uint8_t* e, uint32_t* pCode) {
  // Needs p < e, as the first byte is read before any length check. E2 82 AC starts with c = 2,
  // becomes 0x82 and then 0x20AC.
  uint8_t b = p[0];
  int n;
  uint32_t c, min;
  if (b < 0x80) {
    *pCode = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, c = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (e - p < n) return 0;
  for (int i = 1; i < n; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // min is the smallest code that needs n bytes, so C0 80, which decodes to 0, is rejected.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *pCode = c;
  return n;
}

static bool _IsUtf8Text(const uint8_t* p, size_t n) {
  const uint8_t* e = p + n;
  while (p < e) {
    uint32_t c;
    int k = _Utf8(p, e, &c);
    // UTF-16 text in Latin letters has a zero byte in every unit and would otherwise pass as
    // UTF-8; the zero sends it to the UTF-16 branch.
    if (!k || c == 0) return false;
    p += k;
  }
  return true;
}

/* Hands every code of the pattern bytes (at least 0x20) to Add, in file order. */
template <class ADD>
static void _Decode(const uint8_t* p, size_t n, int Encoding, ADD Add) {
  auto put = [&](uint32_t c) {
    if (c >= 0x20) Add(c);  /* line breaks and tabs name no character */
  };
  if (Encoding == FONT_ENC_JIS) {
    for (size_t i = 0; i < n; i++) {
      uint8_t b = p[i];
      // ASCII and the half-width katakana A1 to DF are single bytes; any other byte leads a pair,
      // so 82 A0 becomes 0x82A0.
      if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
        put(b);
      } else {
        if (i + 1 >= n) break;  /* a lead byte without its second byte ends the file */
        put(static_cast<uint32_t>(b) << 8 | p[++i]);
      }
    }
    return;
  }
  // Text without a mark that is not valid UTF-8 is read as little-endian UTF-16.
  bool le = true;
  size_t i = 0;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    i = 2;
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    le = false;
    i = 2;
  } else if ((n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) || _IsUtf8Text(p, n)) {
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) i = 3;
    const uint8_t* e = p + n;
    for (const uint8_t* q = p + i; q < e;) {
      uint32_t c;
      int k = _Utf8(q, e, &c);
      if (!k) {
        q++;  /* a byte that starts no valid sequence after a mark is skipped */
        continue;
      }
      put(c);
      q += k;
    }
    return;
  }
  uint32_t high = 0;  /* a pending high surrogate */
  // An odd last byte is ignored.
  for (; i + 1 < n; i += 2) {
    uint32_t u = le ? (p[i] | p[i + 1] << 8) : (p[i] << 8 | p[i + 1]);
    if (high && u >= 0xDC00 && u <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      put(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
      high = 0;
      continue;
    }
    // A high surrogate without its partner is passed on as a code of its own, ahead of the unit
    // that follows it.
    if (high) put(high);
    high = 0;
    if (u >= 0xD800 && u <= 0xDBFF) high = u;
    else put(u);
  }
  if (high) put(high);
}

void RANGES_DecodePattern(const uint8_t* p, size_t n, int Encoding, std::vector<uint32_t>* pCodes) {
  pCodes->clear();
  _Decode(p, n, Encoding, [pCodes](uint32_t c) { pCodes->push_back(c); });
}

int ReadPattern(FONT_DATA* pFont, const char* sFileName) {
  LogAddf("* Read pattern file: %s", sFileName);
  int fd = open(sFileName, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = fd < 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : EINVAL;
    if (fd >= 0) close(fd);
    ERR_ReportName("Could not open file!", sFileName, err);
    return 1;
  }
  /* The codes the font lacks, each once; the message shows fewer than 200 of them. */
  std::vector<uint32_t> missing;
  std::unordered_set<uint32_t> seen;
  unsigned limit = static_cast<unsigned>(FONT_GetNumCodes(pFont));
  auto add = [&](uint32_t c) {
    // The limit test must come first: decoded codes can reach 0x10FFFF, far beyond the slots of
    // aChar.
    if (c < limit && pFont->aChar[c].Available) FONT_EnableChar(pFont, c, 1);
    else if (missing.size() < 200 && seen.insert(c).second) missing.push_back(c);
  };
  size_t size = static_cast<size_t>(st.st_size);
  // mmap refuses a length of 0, so an empty file is skipped and counts as read, enabling nothing.
  if (size > 0) {
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      int err = errno;
      close(fd);
      ERR_ReportName("Could not open file!", sFileName, err);
      return 1;
    }
    _Decode(static_cast<const uint8_t*>(map), size, pFont->Encoding, add);
    munmap(map, size);
  }
  close(fd);
  if (FONT_pfRepaint) FONT_pfRepaint();
  if (!missing.empty()) {
    std::string s = "The following character codes found in the pattern file\r\nare not part of the current font:\r\n";
    char ac[16];
    for (size_t k = 0; k < missing.size(); k++) {
      // Keeps the message short: with four-digit codes, 145 of them fit before the dots.
      if (s.size() > 960) {
        s += "...";
        break;
      }
      std::snprintf(ac, sizeof ac, "%s%04X", k % 10 == 0 ? "\r\n" : ", ", missing[k]);
      s += ac;
    }
    /* A note, not an error: the characters that are there are enabled, and a batch goes on. */
    ERR_Note(s.c_str());
  }
  return 0;
}

int SavePattern(FONT_DATA* pFont, const char* sFileName) {
  LogAddf("* Save pattern file: %s", sFileName);
  FILEOUT* o = FILEOUT_Create(sFileName);
  if (!o) return 1;
  bool jis = pFont->Encoding == FONT_ENC_JIS;
  // The mark lets _Decode pick UTF-16 without guessing; a JIS pattern is recognised by the font's
  // encoding and has none.
  if (!jis) FILEOUT_U16(o, 0xFEFF);
  int n = FONT_GetNumCodes(pFont), lastGroup = -1;
  for (int code = 0; code < n; code++) {
    if (!pFont->aChar[code].Enabled) continue;
    int group = code >> 4;
    // Starts a new line whenever the group of 16 changes. Reading drops codes below 0x20, so these
    // breaks do not come back as characters.
    if (lastGroup >= 0 && group != lastGroup) {
      if (jis) FILEOUT_Write(o, "\r\n", 2);
      else FILEOUT_U16(o, 0x0D), FILEOUT_U16(o, 0x0A);
    }
    lastGroup = group;
    if (!jis) FILEOUT_U16(o, static_cast<unsigned>(code));
    else if (code < 0x100) FILEOUT_U8(o, static_cast<unsigned>(code));
    else FILEOUT_U8(o, static_cast<unsigned>(code) >> 8), FILEOUT_U8(o, static_cast<unsigned>(code) & 0xFF);
  }
  return FILEOUT_Close(o, 1);
}
