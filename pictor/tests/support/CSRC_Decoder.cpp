/*
 * Turns the C source text of a bitmap back into sizes, palette and pixel values without compiling
 * it. Preprocess removes comments and resolves #if branches, the tokenizer splits the rest, and
 * Decode finds the GUI_BITMAP record and follows the names in it to the pixel and colour arrays.
 * The drawing method in the last member selects how pixels are read: run-length forms share one
 * stream reader, and 16-bit forms share one table of channel positions. The first mismatch is
 * described in *err and ends the decoding with false, when *out may already be partly filled.
 */
#include "support/CSRC_Decoder.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace csrcdec {

namespace {

// Removes both comment styles but copies string literals whole, so comment signs inside quotes are
// not taken for comments. An unterminated comment or string reaches to the end of the text.
std::string StripComments(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "/*") == 0) {
      size_t e = s.find("*/", i + 2);
      i = e == std::string::npos ? s.size() : e + 2;
      out += ' ';
    } else if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') i++;
    } else if (s[i] == '"') {  // string literals stay whole
      size_t e = s.find('"', i + 1);
      e = e == std::string::npos ? s.size() : e + 1;
      out.append(s, i, e - i);
      i = e;
    } else {
      out += s[i++];
    }
  }
  return out;
}

// The casts are needed because isspace() is undefined for negative char values. Text of blanks
// alone gives an empty string.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) a++;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) b--;
  return s.substr(a, b - a);
}

}  // namespace

// Returns the lines that remain active for the given useArgb value. It evaluates the few
// conditions it knows and does not expand macros.
std::string Preprocess(const std::string& text, int useArgb) {
  std::string src = StripComments(text);
  std::istringstream in(src);
  std::string line, out;
  std::vector<std::pair<bool, bool>> stack;  // (this branch active, parent active)
  // Looking at the top entry is enough, because each entry also records whether everything around
  // it was active.
  auto active = [&] { return stack.empty() || (stack.back().first && stack.back().second); };
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (!t.empty() && t[0] == '#') {
      // Taken before the push, so that a branch nested in an inactive one stays inactive whatever
      // its own condition says.
      bool parent = active();
      // "#if" is also the beginning of "#ifdef" and "#ifndef", which are therefore excluded here
      // and handled below.
      if (t.rfind("#if", 0) == 0 && t.rfind("#ifndef", 0) != 0 && t.rfind("#ifdef", 0) != 0) {
        std::string cond = Trim(t.substr(3));
        // A condition that is not recognised keeps its branch.
        bool v = true;
        if (cond == "0") v = false;
        else if (cond == "1") v = true;
        else if (cond.find("GUI_USE_ARGB") != std::string::npos) {
          size_t eq = cond.find("==");
          // atoi() skips the blank and stops at a closing parenthesis, so "(GUI_USE_ARGB == 1)"
          // gives 1, and the branch is kept when useArgb is 1.
          int n = eq == std::string::npos ? 0 : std::atoi(cond.c_str() + eq + 2);
          v = useArgb == n;
        }
        stack.push_back({v, parent});
      } else if (t.rfind("#ifndef", 0) == 0 || t.rfind("#ifdef", 0) == 0) {
        stack.push_back({true, parent});  // include guards and defaults: keep
      } else if (t.rfind("#else", 0) == 0) {
        // Flips the branch's own flag and leaves the parent flag alone, so #else cannot activate
        // text inside an inactive block.
        if (!stack.empty()) stack.back().first = !stack.back().first;
      } else if (t.rfind("#endif", 0) == 0) {
        if (!stack.empty()) stack.pop_back();
      }
      continue;  // #include, #define: not data
    }
    if (active()) out += line + "\n";
  }
  return out;
}

namespace {

// A run of letters, digits and underscores is one token, any other non-blank character a token of
// its own. "&_Pal1," gives "&", "_Pal1" and ",".
std::vector<std::string> Tokenize(const std::string& s) {
  std::vector<std::string> t;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      i++;
    } else if (std::isalnum(c) || c == '_') {
      size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) j++;
      t.push_back(s.substr(i, j - i));
      i = j;
    } else {
      t.push_back(std::string(1, char(c)));
      i++;
    }
  }
  return t;
}

/* Elements of the initializer that begins at the "{" at position i: each a token list. */
std::vector<std::vector<std::string>> Initializer(const std::vector<std::string>& t, size_t i) {
  std::vector<std::vector<std::string>> el(1);
  // Stops at the first "}", so an initializer must not contain nested braces.
  for (i++; i < t.size() && t[i] != "}"; i++) {
    if (t[i] == ",") el.emplace_back();
    else el.back().push_back(t[i]);
  }
  // Drops the empty element after a trailing comma; "{ }" thus gives no elements at all. An empty
  // element in the middle is kept and later fails as a number.
  if (!el.empty() && el.back().empty()) el.pop_back();
  return el;
}

/* Position of the "{" after "<name> [ ] = {" or "<name> = {", npos when absent. */
size_t FindInit(const std::vector<std::string>& t, const std::string& name) {
  for (size_t i = 0; i + 2 < t.size(); i++) {
    if (t[i] != name) continue;
    size_t j = i + 1;
    if (j + 1 < t.size() && t[j] == "[" && t[j + 1] == "]") j += 2;
    // Places where the name is merely used, such as a pointer member in the record, lack the "= {"
    // and are passed over.
    if (j + 1 < t.size() && t[j] == "=" && t[j + 1] == "{") return j + 1;
  }
  return std::string::npos;
}

// Accepts hexadecimal, decimal and the eight-character picture form of X and _, and returns false
// for anything else.
bool Number(const std::string& s, uint64_t* v) {
  if (s.empty()) return false;
  if (s.size() == 8 && s.find_first_not_of("X_") == std::string::npos) {
    uint64_t r = 0;
    // The first character is the highest bit: "XX__X___" gives 0xC8.
    for (char c : s) r = r << 1 | (c == 'X');
    *v = r;
    return true;
  }
  char* end = nullptr;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) *v = std::strtoull(s.c_str() + 2, &end, 16);
  else if (std::isdigit(static_cast<unsigned char>(s[0]))) *v = std::strtoull(s.c_str(), &end, 10);
  else return false;
  // The whole token has to be consumed, so "12u" is refused.
  return end && *end == 0;
}

// Each element must be a single numeric token. A cast or a minus sign adds tokens and makes it
// fail; *out then holds the values before that element.
bool Values(const std::vector<std::vector<std::string>>& el, std::vector<uint64_t>* out) {
  out->clear();
  for (auto& e : el) {
    uint64_t v;
    if (e.size() != 1 || !Number(e[0], &v)) return false;
    out->push_back(v);
  }
  return true;
}

// Joining without blanks makes comparisons independent of spacing: "(const unsigned char *)_ac1"
// becomes "(constunsignedchar*)_ac1".
std::string Join(const std::vector<std::string>& e) {
  std::string s;
  for (auto& x : e) s += x;
  return s;
}

/* Field of a 16-bit word. */
unsigned Field(uint32_t w, int shift, int bits) { return (w >> shift) & ((1u << bits) - 1); }

// Each shift is the position of the channel's lowest bit in the word, and Bits is its width.
struct Layout {
  int rShift, rBits, gShift, gBits, bShift, bBits;
};

// A name with M has red and blue exchanged against the same name without it. The map is static, so
// references into it stay valid after the call.
const std::map<std::string, Layout>& Layouts() {
  static const std::map<std::string, Layout> m = {
    {"565", {0, 5, 5, 6, 11, 5}},     {"M565", {11, 5, 5, 6, 0, 5}},    {"555", {0, 5, 5, 5, 10, 5}},
    {"M555", {10, 5, 5, 5, 0, 5}},    {"444_12", {0, 4, 4, 4, 8, 4}},   {"M444_12", {8, 4, 4, 4, 0, 4}},
    {"444_12_1", {4, 4, 8, 4, 12, 4}}, {"M444_12_1", {12, 4, 8, 4, 4, 4}}, {"444_16", {1, 4, 6, 4, 11, 4}},
    {"M444_16", {11, 4, 6, 4, 1, 4}},
  };
  return m;
}

// The channels keep their own range and are not scaled to 8 bits: 0xFFFF in 565 gives 31, 63, 31.
Pixel FromWord(uint32_t w, const Layout& l) {
  Pixel p;
  p.r = Field(w, l.rShift, l.rBits);
  p.g = Field(w, l.gShift, l.gBits);
  p.b = Field(w, l.bShift, l.bBits);
  return p;
}

/* Byte stream of a run-length array. Each item: count n > 0 then one value of vb bytes, or
   0, n and n literal values; a lone 0 ends the stream. Emit(bytes) receives one value. */
template <class EMIT>
bool RunLength(const std::vector<uint64_t>& a, int vb, bool nibbles, size_t numPixels, size_t* counted,
               std::string* err, EMIT emit) {
  // i is the read position, pixels the number of values delivered, and bytes the encoded size
  // without the end marker. For 0, 2, 1, 2, 4, 3, 0 the result is 6 pixels and 6 bytes.
  size_t i = 0, pixels = 0, bytes = 0;
  auto need = [&](size_t n) { return i + n <= a.size(); };
  while (true) {
    if (!need(1)) { *err = "stream without end marker"; return false; }
    uint64_t n = a[i++];
    if (n == 0) {
      // A 0 ends the stream only as the very last element; with anything behind it, it opens a
      // literal block.
      if (i == a.size()) break;  // end marker
      uint64_t m = a[i++];
      bytes += 2;
      // A single pixel has to be stored as a run of 1, so a literal of 0 or 1 values is an error.
      if (m < 2) { *err = "literal block shorter than 2"; return false; }
      if (nibbles) {
        // Two pixels per byte, rounded up: 3 pixels take 2 bytes.
        size_t nb = (m + 1) / 2;
        if (!need(nb)) { *err = "short literal"; return false; }
        for (uint64_t k = 0; k < m; k++) {
          uint64_t byte = a[i + k / 2];
          // Even positions are in the high nibble, so 0x12, 0x30 with m = 3 gives 1, 2, 3.
          uint8_t v = uint8_t(k % 2 ? byte & 15 : byte >> 4);
          emit(&v);
        }
        if (m % 2 && (a[i + nb - 1] & 15)) { *err = "odd literal with a non-zero low nibble"; return false; }
        i += nb;
        bytes += nb;
      } else {
        if (!need(size_t(m) * vb)) { *err = "short literal"; return false; }
        for (uint64_t k = 0; k < m; k++) {
          uint8_t v[4];
          for (int b = 0; b < vb; b++) v[b] = uint8_t(a[i++]);
          emit(v);
        }
        bytes += size_t(m) * vb;
      }
      pixels += m;
    } else {
      if (!need(vb)) { *err = "short run"; return false; }
      // Four bytes are enough for the widest value used here, the 32-bit one.
      uint8_t v[4];
      for (int b = 0; b < vb; b++) v[b] = uint8_t(a[i++]);
      if (nibbles && v[0] > 15) { *err = "RLE4 run value above 15"; return false; }
      for (uint64_t k = 0; k < n; k++) emit(v);
      pixels += n;
      bytes += 1 + vb;
    }
  }
  // Only the total is checked, so runs and literals may cross row ends. The values have already
  // been emitted when this fails.
  if (pixels != numPixels) { *err = "stream holds " + std::to_string(pixels) + " pixels"; return false; }
  *counted = bytes;
  return true;
}

}  // namespace

bool Decode(const std::string& text, int useArgb, Bitmap* out, std::string* err) {
  *out = Bitmap();
  std::vector<std::string> t = Tokenize(Preprocess(text, useArgb));
  // The bitmap record: GUI_BITMAP bm<id> = {
  size_t rec = std::string::npos;
  // The "= {" is required, so a mere declaration of the bitmap is skipped. The name behind "bm"
  // becomes the id from which the names of the pixel, palette and colour arrays are built.
  for (size_t i = 0; i + 3 < t.size(); i++) {
    if (t[i] == "GUI_BITMAP" && t[i + 1].rfind("bm", 0) == 0 && t[i + 2] == "=" && t[i + 3] == "{") {
      out->id = t[i + 1].substr(2);
      rec = i + 3;
      break;
    }
  }
  if (rec == std::string::npos) { *err = "no GUI_BITMAP record"; return false; }
  auto el = Initializer(t, rec);
  if (el.size() != 7) { *err = "record has " + std::to_string(el.size()) + " members"; return false; }
  uint64_t v;
  if (!Number(Join(el[0]), &v)) { *err = "xSize"; return false; }
  out->xSize = int(v);
  if (!Number(Join(el[1]), &v)) { *err = "ySize"; return false; }
  out->ySize = int(v);
  if (!Number(Join(el[2]), &v)) { *err = "BytesPerLine"; return false; }
  out->bytesPerLine = int(v);
  // Kept as text because it is a number for plain palette data but a macro name such as
  // GUI_COMPRESS_RLE8 for compressed data.
  out->bitsPerPixel = Join(el[3]);
  const std::string data = Join(el[4]), pal = Join(el[5]);
  out->method = Join(el[6]);
  // The pointer must name the array with the same id; otherwise the data of another bitmap could
  // be decoded unnoticed.
  if (data != "(constunsignedchar*)_ac" + out->id) { *err = "data pointer " + data; return false; }
  size_t arr = FindInit(t, "_ac" + out->id);
  if (arr == std::string::npos) { *err = "no pixel array"; return false; }
  std::vector<uint64_t> a;
  if (!Values(Initializer(t, arr), &a)) { *err = "pixel array holds a non-number"; return false; }
  const size_t numPixels = size_t(out->xSize) * size_t(out->ySize);

  if (pal != "NULL") {
    if (pal != "&_Pal" + out->id) { *err = "palette pointer " + pal; return false; }
    out->hasPalette = true;
    size_t p = FindInit(t, "_Pal" + out->id);
    if (p == std::string::npos) { *err = "no palette record"; return false; }
    auto pe = Initializer(t, p);
    if (pe.size() != 3 || !Number(Join(pe[0]), &v)) { *err = "palette record"; return false; }
    out->numEntries = int(v);
    if (!Number(Join(pe[1]), &v)) { *err = "HasTrans"; return false; }
    out->hasTrans = v != 0;
    std::string ptr = Join(pe[2]);
    // A palette record without colours is valid. Its entry count is kept, and colors stays empty.
    if (ptr == "NULL") {
      out->paletteIsNull = true;
    } else {
      if (ptr != "(constLCD_COLOR*)&_Colors" + out->id + "[0]") { *err = "colour pointer " + ptr; return false; }
      size_t c = FindInit(t, "_Colors" + out->id);
      std::vector<uint64_t> cols;
      if (c == std::string::npos || !Values(Initializer(t, c), &cols)) { *err = "colour array"; return false; }
      for (auto x : cols) out->colors.push_back(uint32_t(x));
      if (int(cols.size()) != out->numEntries) { *err = "colour count differs from NumEntries"; return false; }
    }
  }

  const std::string& m = out->method;
  // No drawing method means uncompressed indices, which need a palette to have a meaning.
  if (m == "NULL") {
    if (!out->hasPalette) { *err = "palette data without palette"; return false; }
    int bpp = std::atoi(out->bitsPerPixel.c_str());
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) { *err = "BitsPerPixel " + out->bitsPerPixel; return false; }
    // Rows are padded to whole bytes: 10 pixels at 2 bits give (20 + 7) / 8 = 3.
    if (out->bytesPerLine != (out->xSize * bpp + 7) / 8 || a.size() != size_t(out->bytesPerLine) * out->ySize) {
      *err = "array size does not match BytesPerLine";
      return false;
    }
    for (int y = 0; y < out->ySize; y++)
      for (int x = 0; x < out->xSize; x++) {
        int bit = x * bpp;
        uint64_t byte = a[size_t(y) * out->bytesPerLine + bit / 8];
        // The first pixel is in the highest bits. For bpp 2 and x = 5 the bit offset is 10, so
        // byte 1 is shifted right by 8 - 2 - 2 = 4.
        out->indices.push_back(unsigned(byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1));
      }
    return true;
  }
  if (m == "GUI_DRAW_RLE4" || m == "GUI_DRAW_RLE8") {
    bool four = m == "GUI_DRAW_RLE4";
    if (!out->hasPalette) { *err = "palette RLE without palette"; return false; }
    if (out->bitsPerPixel != (four ? "GUI_COMPRESS_RLE4" : "GUI_COMPRESS_RLE8")) { *err = "BitsPerPixel"; return false; }
    return RunLength(a, 1, four, numPixels, &out->rleBytes, err, [&](const uint8_t* b) { out->indices.push_back(b[0]); });
  }
  if (m == "GUI_DRAW_RLEALPHA") {
    out->alpha = true;
    // One byte per pixel holds the transparency; the colour channels keep the defaults of Pixel.
    return RunLength(a, 1, false, numPixels, &out->rleBytes, err, [&](const uint8_t* b) {
      Pixel p;
      p.t = b[0];
      out->pixels.push_back(p);
    });
  }
  if (m == "GUI_DRAW_RLE16" || m == "GUI_DRAW_RLEM16") {
    const Layout& l = Layouts().at(m == "GUI_DRAW_RLE16" ? "565" : "M565");
    out->rBits = 5, out->gBits = 6, out->bBits = 5;
    // The two value bytes come low byte first, so 0x02, 0x31 is the word 0x3102.
    return RunLength(a, 2, false, numPixels, &out->rleBytes, err,
                     [&](const uint8_t* b) { out->pixels.push_back(FromWord(uint32_t(b[0]) | uint32_t(b[1]) << 8, l)); });
  }
  if (m == "GUI_DRAW_RLE32") {
    out->alpha = true;
    return RunLength(a, 4, false, numPixels, &out->rleBytes, err, [&](const uint8_t* b) {
      Pixel p;
      p.r = b[0], p.g = b[1], p.b = b[2], p.t = b[3];
      out->pixels.push_back(p);
    });
  }
  const std::string prefix = "GUI_DRAW_BMP";
  if (m.rfind(prefix, 0) != 0) { *err = "unknown method " + m; return false; }
  const std::string enc = m.substr(prefix.size());
  auto it = Layouts().find(enc);
  if (it != Layouts().end()) {
    const Layout& l = it->second;
    out->rBits = l.rBits, out->gBits = l.gBits, out->bBits = l.bBits;
    // Each array element is a whole 16-bit word, so there is one element per pixel while
    // bytesPerLine still counts two bytes.
    if (out->bytesPerLine != 2 * out->xSize || a.size() != numPixels) { *err = "16-bit array size"; return false; }
    for (auto w : a) {
      if (w > 0xFFFF) { *err = "word above 16 bits"; return false; }
      Pixel p = FromWord(uint32_t(w), l);
      // bits outside the channel fields must be 0
      uint32_t used = ((1u << l.rBits) - 1) << l.rShift | ((1u << l.gBits) - 1) << l.gShift | ((1u << l.bBits) - 1) << l.bShift;
      if (uint32_t(w) & ~used) { *err = "bits set outside the channels"; return false; }
      out->pixels.push_back(p);
    }
    return true;
  }
  if (enc == "24") {
    // Here each byte is an element of its own, in the order red, green, blue.
    if (out->bytesPerLine != 3 * out->xSize || a.size() != 3 * numPixels) { *err = "24-bit array size"; return false; }
    for (size_t i = 0; i < numPixels; i++) {
      Pixel p;
      p.r = unsigned(a[3 * i]), p.g = unsigned(a[3 * i + 1]), p.b = unsigned(a[3 * i + 2]);
      out->pixels.push_back(p);
    }
    return true;
  }
  if (enc == "A555" || enc == "AM555" || enc == "A565" || enc == "AM565") {
    // Without the leading A the name is that of the colour layout: "AM565" uses "M565".
    const Layout& l = Layouts().at(enc.substr(1));
    out->rBits = l.rBits, out->gBits = l.gBits, out->bBits = l.bBits;
    out->alpha = true;
    if (out->bytesPerLine != 3 * out->xSize || a.size() != 3 * numPixels) { *err = "alpha 16-bit array size"; return false; }
    for (size_t i = 0; i < numPixels; i++) {
      // The transparency byte comes first, then the colour word with its high byte first, the
      // reverse of the order in the run-length form.
      Pixel p = FromWord(uint32_t(a[3 * i + 1] << 8 | a[3 * i + 2]), l);
      p.t = unsigned(a[3 * i]);
      out->pixels.push_back(p);
    }
    return true;
  }
  if (enc == "8888" || enc == "M8888I") {
    out->alpha = true;
    // One 32-bit element per pixel, while bytesPerLine counts four bytes for it.
    if (out->bytesPerLine != 4 * out->xSize || a.size() != numPixels) { *err = "32-bit array size"; return false; }
    for (auto w : a) {
      Pixel p;
      if (enc == "8888") {
        p.r = unsigned(w & 0xFF), p.g = unsigned(w >> 8 & 0xFF), p.b = unsigned(w >> 16 & 0xFF), p.t = unsigned(w >> 24 & 0xFF);
      } else {
        // The top byte is alpha in this form and is turned into transparency: 0xFF becomes 0,
        // fully opaque.
        p.b = unsigned(w & 0xFF), p.g = unsigned(w >> 8 & 0xFF), p.r = unsigned(w >> 16 & 0xFF), p.t = 255 - unsigned(w >> 24 & 0xFF);
      }
      out->pixels.push_back(p);
    }
    return true;
  }
  *err = "unknown method " + m;
  return false;
}

}  // namespace csrcdec
