/*
 * BDF: reader of BDF fonts. The text is parsed line by line from memory (a mapped file or the
 * inflated stream); each glyph's rows are decoded into a scratch bitmap in the model's 1-bit
 * layout, its ink box is found once, and only that box is stored.
 */
#include "BDF.h"

#include "ERR.h"
#include "PROGRESS.h"
#include "SETTINGS.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

/* Bit order of one byte reversed: BDF rows put the first pixel in the highest bit, the model
   in the lowest. */
struct REVERSE {
  // Indexed by the byte as the file has it: 0xC1 (1100 0001) gives 0x83 (1000 0011), so the two
  // leftmost pixels land in bits 0 and 1 and the last one in bit 7.
  uint8_t a[256];
  REVERSE() {
    for (int i = 0; i < 256; i++) {
      int r = 0;
      for (int b = 0; b < 8; b++) r |= ((i >> b) & 1) << (7 - b);
      a[i] = static_cast<uint8_t>(r);
    }
  }
};
const REVERSE _Reverse;

int _HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The carriage return counts as blank, so that lines ending in CR LF parse like those ending in
// LF: Next() cuts at the LF and leaves the CR in the line.
bool _IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool _IsKeywordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool _IsSeparator(char c) { return _IsSpace(c) || std::strchr(".,:;[]{}()+-/*^|&=", c) != nullptr; }

// A line of the text without its LF: b is its first character, e one past its last. Both point
// into the caller's buffer, where no zero ends the line, so a scan has to stop at e.
struct LINE {
  const char* b;
  const char* e;
};

/* Ink box of a 1-bit bitmap in the model's layout (pixel x in bit x % 8 of byte x / 8). */
struct BOX {
  int x0, y0, w, h;
};

// ORing the rows together into cols lets one scan over the columns find the left and right edges.
// Bits beyond w must be zero in the input: ink found only there would set y0 but leave x0 at -1.
BOX _InkBox(const uint8_t* p, int Bpl, int w, int h) {
  int y0 = -1, y1 = -1;
  std::vector<uint8_t> cols(static_cast<size_t>(Bpl), 0);
  for (int y = 0; y < h; y++) {
    const uint8_t* row = p + static_cast<size_t>(y) * Bpl;
    uint8_t any = 0;
    for (int i = 0; i < Bpl; i++) {
      cols[i] |= row[i];
      any |= row[i];
    }
    if (any) {
      if (y0 < 0) y0 = y;
      y1 = y;
    }
  }
  if (y0 < 0) return BOX{0, 0, 1, 1};  /* no ink: row 0 and column 0 stay */
  int x0 = -1, x1 = -1;
  for (int x = 0; x < w; x++) {
    if ((cols[x / 8] >> (x % 8)) & 1) {
      if (x0 < 0) x0 = x;
      x1 = x;
    }
  }
  return BOX{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

/* Copies the box out of a bitmap of Bpl bytes per row into rows of (box width + 7) / 8. */
void _CopyBox(const uint8_t* p, int Bpl, const BOX& b, uint8_t* pOut) {
  int obpl = (b.w + 7) / 8;
  for (int y = 0; y < b.h; y++) {
    const uint8_t* row = p + static_cast<size_t>(b.y0 + y) * Bpl;
    uint8_t* out = pOut + static_cast<size_t>(y) * obpl;
    for (int j = 0; j < obpl; j++) {
      // Output byte j starts at source pixel x0 + 8 * j and may straddle two source bytes. With x0
      // = 3, the first one takes bits 3 to 7 of byte 0 and, as its upper three bits, bits 0 to 2
      // of byte 1. The last source byte has no successor, hence the test against Bpl.
      int bit = b.x0 + 8 * j, k = bit / 8, s = bit % 8;
      unsigned v = row[k] >> s;
      if (s && k + 1 < Bpl) v |= static_cast<unsigned>(row[k + 1]) << (8 - s);
      out[j] = static_cast<uint8_t>(v);
    }
    // Keeps the padding zero whatever lies to the right of the box: for a box 7 columns wide the
    // mask is 0x7F.
    if (b.w % 8) out[obpl - 1] &= static_cast<uint8_t>((1u << (b.w % 8)) - 1);
  }
}

// Run() reads the header up to CHARS, calls Glyph() once per announced glyph and then wants
// ENDFONT. The methods share one cursor that only moves forward, so a line must be dealt with by
// the method that fetched it. The first failure ends the run.
class PARSER {
 public:
  PARSER(const uint8_t* pData, size_t Size, char* acMsg, size_t MsgSize)
      : p_(reinterpret_cast<const char*>(pData)), end_(p_ + Size), msg_(acMsg), msgSize_(MsgSize) {}
  FONT_DATA* Run();

 private:
  bool Next(LINE* l);
  bool NextSignificant(LINE* l);
  bool Fail(const char* sFormat, ...) __attribute__((format(printf, 2, 3)));
  bool Glyph(FONT_DATA* f);
  bool Numbers(LINE l, size_t Len, long* pv, int n);

  const char* p_;
  const char* end_;
  char* msg_;
  size_t msgSize_;
  // Number of the line fetched last, counted from 1, for the messages.
  long line_ = 0;
  // Bitmap of the current glyph at its full BBX size; a member, so that its memory is reused from
  // glyph to glyph.
  std::vector<uint8_t> bits_;
};

// Returns false in every case, so that a parsing method can report and leave in one statement. The
// message names line_, which is the line fetched last unless the caller has set it back. Without a
// message buffer the text is dropped, but the failure still counts.
bool PARSER::Fail(const char* sFormat, ...) {
  char ac[300];
  va_list ap;
  va_start(ap, sFormat);
  std::vsnprintf(ac, sizeof ac, sFormat, ap);
  va_end(ap);
  if (msg_ && msgSize_) std::snprintf(msg_, msgSize_, "Line %ld: %s", line_, ac);
  return false;
}

bool PARSER::Next(LINE* l) {
  if (p_ >= end_) return false;
  // A last line without LF is still delivered: it runs to end_, and the call after it returns
  // false.
  const char* nl = static_cast<const char*>(std::memchr(p_, '\n', static_cast<size_t>(end_ - p_)));
  l->b = p_;
  l->e = nl ? nl : end_;
  p_ = nl ? nl + 1 : end_;
  line_++;
  return true;
}

/* Length of the keyword that starts the line, 0 when there is none (a keyword is at most 256
   letters, digits and '_', followed by a separator or the end of the line). */
size_t _Keyword(const LINE& l) {
  const char* q = l.b;
  while (q < l.e && _IsKeywordChar(*q)) q++;
  size_t n = static_cast<size_t>(q - l.b);
  if (n == 0 || n > 256 || (q < l.e && !_IsSeparator(*q))) return 0;
  return n;
}

// Len is the length that _Keyword() found. Comparing the lengths first keeps memcmp inside the
// line and stops CHARS from matching a longer word that begins with it.
bool _Is(const LINE& l, size_t Len, const char* sWord) {
  return Len == std::strlen(sWord) && std::memcmp(l.b, sWord, Len) == 0;
}

bool _IsBlank(const LINE& l) {
  for (const char* q = l.b; q < l.e; q++) {
    if (!_IsSpace(*q)) return false;
  }
  return true;
}

/* The next line that is neither blank nor a comment. */
bool PARSER::NextSignificant(LINE* l) {
  while (Next(l)) {
    if (_IsBlank(*l)) continue;
    size_t n = _Keyword(*l);
    if (n && _Is(*l, n, "COMMENT")) continue;
    return true;
  }
  return false;
}

/* n decimal numbers after the keyword, each optionally preceded by blanks and one ','. */
bool PARSER::Numbers(LINE l, size_t Len, long* pv, int n) {
  const char* q = l.b + Len;
  for (int i = 0; i < n; i++) {
    while (q < l.e && _IsSpace(*q)) q++;
    if (q < l.e && *q == ',') {
      q++;
      while (q < l.e && _IsSpace(*q)) q++;
    }
    bool neg = q < l.e && *q == '-';
    if (neg) q++;
    long v = 0;
    int digits = 0;
    while (q < l.e && *q >= '0' && *q <= '9') {
      v = v * 10 + (*q++ - '0');
      // At most nine digits, leading zeros included. The sum of two such values, as Run() forms
      // for the baseline, then still fits into 32 bits (1999999998 at most).
      if (++digits > 9) return Fail("number out of range");
    }
    // The digits must be followed by a blank, a comma or the end of the line, so "12x" and "1.5"
    // fail. Further text after the n-th number is not read, which lets DWIDTH carry a second
    // value.
    if (!digits || (q < l.e && !_IsSpace(*q) && *q != ',')) {
      return Fail("%.*s: number %d missing or malformed", static_cast<int>(Len), l.b, i + 1);
    }
    pv[i] = neg ? -v : v;
  }
  return true;
}

// Reads one glyph from STARTCHAR to ENDCHAR and stores it under its code. The properties before
// BITMAP may come in any order, and a repeated one overrides the earlier. After false the font is
// incomplete, and Run() deletes it.
bool PARSER::Glyph(FONT_DATA* f) {
  LINE l;
  if (!NextSignificant(&l)) return Fail("unexpected end of file: STARTCHAR expected");
  size_t n = _Keyword(l);
  if (!n || !_Is(l, n, "STARTCHAR")) {
    if (n && _Is(l, n, "ENDFONT")) return Fail("ENDFONT before the last glyph that CHARS announces");
    return Fail("STARTCHAR expected");
  }
  long enc = 0, dwidth = 0, bbx[4] = {0, 0, 0, 0};
  bool haveEnc = false, haveDw = false, haveBbx = false;
  long bbxLine = 0;
  for (;;) {
    if (!Next(&l)) return Fail("unexpected end of file: BITMAP expected");
    n = _Keyword(l);
    if (!n) continue;
    if (_Is(l, n, "ENCODING")) {
      if (!Numbers(l, n, &enc, 1)) return false;
      haveEnc = true;
    } else if (_Is(l, n, "DWIDTH")) {
      if (!Numbers(l, n, &dwidth, 1)) return false;
      haveDw = true;
    } else if (_Is(l, n, "BBX")) {
      if (!Numbers(l, n, bbx, 4)) return false;
      haveBbx = true;
      bbxLine = line_;
    } else if (_Is(l, n, "BITMAP")) {
      break;
    } else if (_Is(l, n, "ENDCHAR") || _Is(l, n, "STARTCHAR") || _Is(l, n, "ENDFONT")) {
      // Stops here instead of running on into the next glyph, whose BITMAP would otherwise be
      // taken for this one's.
      return Fail("BITMAP expected");
    }
  }
  if (!haveEnc || !haveDw || !haveBbx) return Fail("BITMAP before ENCODING, DWIDTH and BBX");
  long w = bbx[0], h = bbx[1];
  if (w < 0 || h < 0 || w > BDF_MAX_SIDE || h > BDF_MAX_SIDE) {
    // The size is tested only once BITMAP is reached; setting the number back makes the message
    // name the BBX line.
    line_ = bbxLine;
    if (w < 0 || h < 0) return Fail("negative BBX size %ld x %ld", w, h);
    return Fail("BBX size %ld x %ld exceeds %d", w, h, BDF_MAX_SIDE);
  }
  int bpl = static_cast<int>((w + 7) / 8);
  // Clears what the previous glyph left, which rows shorter than the width rely on. The extra byte
  // keeps the buffer from being empty when the box has no columns or no rows.
  bits_.assign(static_cast<size_t>(bpl) * h + 1, 0);
  for (long y = 0; y < h; y++) {
    // Next() rather than NextSignificant(), because each line is a row here: a blank one is a row
    // without ink and must not be skipped.
    if (!Next(&l)) return Fail("unexpected end of file in the bitmap");
    const char* b = l.b;
    const char* e = l.e;
    while (b < e && _IsSpace(*b)) b++;
    while (e > b && _IsSpace(e[-1])) e--;
    n = _Keyword(l);
    if (n && _Is(l, n, "ENDCHAR")) return Fail("the bitmap has %ld rows, BBX says %ld", y, h);
    uint8_t* row = bits_.data() + static_cast<size_t>(y) * bpl;
    int j = 0;
    for (const char* q = b; q < e; q += 2, j++) {
      // A single digit at the end is the upper half of its byte. Bytes beyond the row's width are
      // still checked for hexadecimal digits, then dropped.
      int hi = _HexDigit(q[0]), lo = q + 1 < e ? _HexDigit(q[1]) : 0;
      if (hi < 0 || lo < 0) return Fail("not a hexadecimal bitmap row");
      // With a width of 5, "C8" (1100 1000) becomes 0x13, and the mask 0x1F below leaves it so:
      // pixels 0, 1 and 4.
      if (j < bpl) row[j] = _Reverse.a[(hi << 4) | lo];
    }
    // _InkBox() depends on this, as it needs the bits outside the width to be zero. With w = 0
    // there is no last byte, and the test skips the line.
    if (w % 8) row[bpl - 1] &= static_cast<uint8_t>((1u << (w % 8)) - 1);  /* pixels beyond the width */
  }
  if (!NextSignificant(&l)) return Fail("unexpected end of file: ENDCHAR expected");
  n = _Keyword(l);
  if (!n || !_Is(l, n, "ENDCHAR")) {
    // Only chooses the message: a line of nothing but hexadecimal digits and blanks is reported as
    // a surplus row.
    bool hex = l.b < l.e;
    for (const char* q = l.b; q < l.e; q++) hex = hex && (_HexDigit(*q) >= 0 || _IsSpace(*q));
    return Fail(hex ? "the bitmap has more rows than BBX says (%ld)" : "ENDCHAR expected", h);
  }
  /* Unencoded glyphs and codes beyond 16 bits are counted but not kept. */
  if (enc < 0 || enc > 0xFFFF) return true;
  unsigned code = static_cast<unsigned>(enc);
  /* A blank BBX (0 columns or rows) gives the 1 x 1 blank glyph. */
  BOX box = w && h ? _InkBox(bits_.data(), bpl, static_cast<int>(w), static_cast<int>(h)) : BOX{0, 0, 0, 0};
  FONT_FreeChar(f, code);  /* a repeated ENCODING replaces the earlier glyph */
  if (FONT_AllocReadChar(f, code, box.w, box.h)) return Fail("out of memory");
  CHAR_DATA* c = &f->aChar[code];
  if (box.w) _CopyBox(bits_.data(), bpl, box, c->pPixels);
  // The stored box starts x0 columns to the right of the BBX corner and y0 rows below it, and the
  // position moves along, so the ink stays where it was. BBX 8 16 0 -4 with three empty rows at
  // the top gives YPos = 16 - 4 - 3 = 9.
  c->XPos = static_cast<int32_t>(bbx[2] + box.x0);
  c->YPos = static_cast<int32_t>(h + bbx[3] - box.y0);
  c->XDist = static_cast<int32_t>(dwidth);
  c->BytesPerLine = (c->XSize + 7) / 8;
  c->Loaded = 1;
  c->Available = 1;
  FONT_EnableChar(f, code, 1);
  return true;
}

// The caller owns the font returned. On nullptr the reason has gone through Fail(), and a font
// begun by then has been deleted.
FONT_DATA* PARSER::Run() {
  long fbb[4];
  bool haveFbb = false;
  long count = -1;
  LINE l;
  // count stays at -1 until CHARS has been read, and that ends the loop. Lines with other
  // keywords, such as properties, are passed over.
  while (count < 0) {
    if (!Next(&l)) {
      Fail("end of file before CHARS");
      return nullptr;
    }
    size_t n = _Keyword(l);
    if (!n) continue;
    if (_Is(l, n, "FONTBOUNDINGBOX")) {
      if (!Numbers(l, n, fbb, 4)) return nullptr;
      if (fbb[1] < 1) {
        Fail("font height %ld (FONTBOUNDINGBOX) is below 1", fbb[1]);
        return nullptr;
      }
      haveFbb = true;
    } else if (_Is(l, n, "CHARS")) {
      if (!haveFbb) {
        Fail("CHARS before FONTBOUNDINGBOX");
        return nullptr;
      }
      if (!Numbers(l, n, &count, 1)) return nullptr;
      if (count < 0) {
        Fail("negative CHARS count");
        return nullptr;
      }
    }
  }
  FONT_DATA* f = FONT_Create();
  if (!f) {
    Fail("out of memory");
    return nullptr;
  }
  f->Type = FONT_TYPE_EXT;
  f->Encoding = FONT_ENC_UC16;
  f->HasUnicodeMap = 1;
  f->NumGroups = FONT_NUM_GROUPS;
  f->Height = static_cast<int>(fbb[1]);
  // Rows from the top of the font down to the baseline: a bounding box 16 high with Y offset -4
  // gives 12.
  f->Baseline = static_cast<int>(fbb[1] + fbb[3]);
  f->MaxWidth = fbb[0] > 0 ? static_cast<int>(fbb[0]) : 0;
  // The destructor ends the progress display on each way out of the function, the error returns
  // included.
  struct Scope {
    Scope(long Count) { PROGRESS_Begin("Reading BDF font", uint64_t(Count)); }
    ~Scope() { PROGRESS_End(); }
  } Progress(count);
  for (long i = 0; i < count; i++) {
    if (!PROGRESS_Step(uint64_t(i))) {
      Fail("cancelled");
      FONT_Delete(f);
      return nullptr;
    }
    // The division is defined because count is at least 1 inside the loop. CHARS 0 skips the loop
    // and gives a font without glyphs, provided ENDFONT follows.
    if ((i % 20) == 0 && FONT_pfStatus) {
      char ac[60];
      std::snprintf(ac, sizeof ac, "Reading characters, %i%% done.", static_cast<int>(100 * i / count));
      FONT_pfStatus(ac);
    }
    if (!Glyph(f)) {
      FONT_Delete(f);
      return nullptr;
    }
  }
  // ENDFONT is required, so a file cut off right after its last glyph is refused. Text after that
  // line is not read.
  size_t n = NextSignificant(&l) ? _Keyword(l) : 0;
  if (!n || !_Is(l, n, "ENDFONT")) {
    if (n && _Is(l, n, "STARTCHAR")) Fail("more glyphs than CHARS announces (%ld)", count);
    else Fail("ENDFONT expected");
    FONT_Delete(f);
    return nullptr;
  }
  FONT_AssignBlocks(f);
  FONT_SetCurrentChar(f, 0x41);
  return f;
}

/* Inflates a gzip stream (every member) into Out, at most BDF_MAX_BYTES. 0 or 1 with acMsg. */
int _Inflate(const uint8_t* p, size_t n, std::vector<uint8_t>* pOut, char* acMsg, size_t MsgSize) {
  z_stream z = {};
  // 15 is zlib's largest window size; adding 32 makes it recognise a gzip or zlib header by
  // itself.
  if (inflateInit2(&z, 15 + 32) != Z_OK) {
    std::snprintf(acMsg, MsgSize, "out of memory");
    return 1;
  }
  std::vector<uint8_t>& out = *pOut;
  // A first guess that saves reallocations: 1 MB for input below 256 KB, otherwise four times the
  // input. The loop doubles the buffer whenever it is full, up to the limit.
  size_t first = n < (1u << 18) ? (1u << 20) : 4 * n;
  out.resize(first > BDF_MAX_BYTES ? BDF_MAX_BYTES : first);
  size_t used = 0;
  z.next_in = const_cast<Bytef*>(p);
  int rc = Z_OK;
  size_t left = n;
  for (;;) {
    if (used == out.size()) {
      if (out.size() >= BDF_MAX_BYTES) {
        inflateEnd(&z);
        std::snprintf(acMsg, MsgSize, "the decompressed file is larger than %llu MB", BDF_MAX_BYTES >> 20);
        return 1;
      }
      out.resize(out.size() * 2 > BDF_MAX_BYTES ? BDF_MAX_BYTES : out.size() * 2);
    }
    // zlib counts in uInt, so input and output are handed over in portions of at most 1 GB.
    // next_in advances by itself, but next_out is set on each turn because resize() may have moved
    // the buffer.
    uInt inChunk = left > (1u << 30) ? (1u << 30) : static_cast<uInt>(left);
    size_t room = out.size() - used;
    z.avail_in = inChunk;
    z.next_out = out.data() + used;
    z.avail_out = room > (1u << 30) ? (1u << 30) : static_cast<uInt>(room);
    uInt availOut = z.avail_out;
    rc = inflate(&z, Z_NO_FLUSH);
    left -= inChunk - z.avail_in;
    used += availOut - z.avail_out;
    if (rc == Z_STREAM_END) {
      if (left == 0) break;
      inflateReset(&z);  /* a further member */
      continue;
    }
    if (rc == Z_BUF_ERROR && left == 0) break;  /* truncated: parse what came out */
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      inflateEnd(&z);
      std::snprintf(acMsg, MsgSize, "corrupt gzip data");
      return 1;
    }
  }
  inflateEnd(&z);
  // The parser takes the vector's size as the end of the text, so the unused room has to go.
  out.resize(used);
  return 0;
}

}  // namespace

FONT_DATA* BDF_Parse(const uint8_t* pData, size_t Size, char* acMsg, size_t MsgSize) {
  if (acMsg && MsgSize) acMsg[0] = 0;
  PARSER p(pData, Size, acMsg, MsgSize);
  return p.Run();
}

void BDF_TrimGlyph(FONT_DATA* pFont, unsigned Code) {
  CHAR_DATA* c = &pFont->aChar[Code & 0xFFFF];
  int w = c->XSize, h = FONT_GetRows(pFont, Code);
  // Only 1-bit glyphs that have pixels are trimmed; others stay as they are.
  if (!c->pPixels || w <= 0 || h <= 0 || FONT_GetBpp(pFont->Type) != 1) return;
  int bpl = (w + 7) / 8;
  BOX b = _InkBox(c->pPixels, bpl, w, h);
  if (b.w == w && b.h == h) return;
  // The old buffers stay with keep while the glyph gets new ones. A failed allocation thus
  // restores the glyph unchanged, and after a successful one they are freed only when the box has
  // been copied out of them.
  CHAR_DATA keep = *c;
  c->pPixels = c->pFrame = nullptr;
  c->PlaneSize = 0;
  if (FONT_AllocChar(pFont, Code, b.w, b.h)) {
    *c = keep;
    return;
  }
  _CopyBox(keep.pPixels, bpl, b, c->pPixels);
  std::free(keep.pPixels);
  std::free(keep.pFrame);
  c->YSize = b.h;
  c->XPos += b.x0;
  c->YPos -= b.y0;
}

FONT_DATA* ReadBDF(const char* sFileName) {
  int fd = open(sFileName, O_RDONLY | O_CLOEXEC);
  struct stat st;
  // open() with O_RDONLY succeeds on a directory, so that case is tested separately and reported
  // as EISDIR. The error code is taken before close(), which may change errno.
  if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int err = fd < 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : errno;
    if (fd >= 0) close(fd);
    ERR_ReportName("Could not open file!", sFileName, err);
    return nullptr;
  }
  char msg[400] = "";
  FONT_DATA* f = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  void* map = MAP_FAILED;
  std::vector<uint8_t> buf;
  bool ok = true;
  // A regular file is mapped; a pipe or the like has no size known beforehand and is collected in
  // buf. An empty file is not mapped, since mmap() refuses length 0, and the parser then reports
  // the end of file before CHARS.
  if (S_ISREG(st.st_mode)) {
    if (static_cast<unsigned long long>(st.st_size) > BDF_MAX_BYTES) {
      std::snprintf(msg, sizeof msg, "the file is larger than %llu MB", BDF_MAX_BYTES >> 20);
      ok = false;
    } else if (st.st_size > 0) {
      map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (map == MAP_FAILED) {
        std::snprintf(msg, sizeof msg, "the file cannot be read");
        ok = false;
      } else {
        data = static_cast<const uint8_t*>(map);
        size = static_cast<size_t>(st.st_size);
      }
    }
  } else {
    uint8_t chunk[65536];
    ssize_t n;
    while (ok && (n = read(fd, chunk, sizeof chunk)) > 0) {
      if (buf.size() + static_cast<size_t>(n) > BDF_MAX_BYTES) {
        std::snprintf(msg, sizeof msg, "the file is larger than %llu MB", BDF_MAX_BYTES >> 20);
        ok = false;
        break;
      }
      buf.insert(buf.end(), chunk, chunk + n);
    }
    data = buf.data();
    size = buf.size();
  }
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  std::vector<uint8_t> inflated;
  // The first two bytes decide, not the file name. From here on data may point into inflated
  // instead of the mapping.
  if (ok && size >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
    ok = _Inflate(data, size, &inflated, msg, sizeof msg) == 0;
    data = inflated.data();
    size = inflated.size();
  }
  if (ok) f = BDF_Parse(data, size, msg, sizeof msg);
  // Has to come after BDF_Parse(), which reads straight from the mapping when the file is not
  // compressed.
  if (map != MAP_FAILED) munmap(map, static_cast<size_t>(st.st_size));
  // Replaces the last percentage shown, after a failure too.
  if (FONT_pfStatus) FONT_pfStatus("Ready");
  if (!f) {
    ERR_Reportf("Could not create font! \"%s\"%s%s", sFileName, *msg ? ": " : "", msg);
    return nullptr;
  }
  FONT_SetFileName(f, sFileName);
  LogClear();
  return f;
}
