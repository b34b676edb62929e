/*
 * Unicode block, character and Shift-JIS tables: sizes, the documented exceptions, and every
 * record against independent sources (Python's unicodedata, glibc's iconv).
 */
#include "UNI.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace gxtest;

namespace {

TEST(UniTables, SizesAndEnds) {
  EXPECT_EQ(UNI_GetNumBlocks(), 163);
  EXPECT_EQ(UNI_GetNumChars(), 13076);
  EXPECT_EQ(SJIS_GetNumChars(), 7037);
  EXPECT_STREQ(UNI_GetBlock(0)->sName, "Basic Latin");
  EXPECT_EQ(UNI_GetBlock(0)->Last, 0x7Fu);
  EXPECT_STREQ(UNI_GetBlock(162)->sName, "Specials");
  EXPECT_EQ(UNI_GetBlock(162)->First, 0xFFF0u);
  EXPECT_EQ(UNI_GetChar(13075)->Code, 0xFFFDu);
  // Index 7037 is one past the last counted character. The lookup must give an end record there
  // with both codes zero and an empty, non-null name.
  const SJIS_CHAR* z = SJIS_GetChar(7037);
  EXPECT_EQ(z->Sjis, 0);
  EXPECT_EQ(z->Unicode, 0);
  EXPECT_STREQ(z->sName, "");
  // A block must start strictly after the previous one ends, so blocks are sorted and cannot
  // overlap. Gaps between them are allowed.
  for (int i = 1; i < UNI_GetNumBlocks(); i++) EXPECT_GT(UNI_GetBlock(i)->First, UNI_GetBlock(i - 1)->Last);
  // The strict comparison also rules out duplicate codes. ASSERT ends the test at the first pair
  // out of order instead of reporting thousands.
  for (int i = 1; i < UNI_GetNumChars(); i++) ASSERT_GT(UNI_GetChar(i)->Code, UNI_GetChar(i - 1)->Code);
}

TEST(UniTables, Lookups) {
  EXPECT_STREQ(UNI_GetName(0x41), "LATIN CAPITAL LETTER A");
  // A code inside the ideograph range has no name of its own. The range's first code, 0x4E00, does
  // have a record.
  EXPECT_EQ(UNI_GetName(0x4E01), nullptr);
  EXPECT_STREQ(UNI_GetName(0x4E00), "<CJK Ideograph, First>");
  EXPECT_STREQ(UNI_GetName(0x0007), "<control>");
  EXPECT_EQ(UNI_GetName(0x0870), nullptr);  /* assigned after the edition of the table */
  EXPECT_EQ(UNI_GetBidiClass(0x41), 2);     /* L */
  EXPECT_EQ(UNI_GetBidiClass(0x064E), 7);   /* NSM */
  EXPECT_EQ(UNI_GetBidiClass(0x0627), 6);   /* AL */
  EXPECT_EQ(UNI_GetBidiClass(0x0870), 0);
  EXPECT_EQ(SJIS_ToUnicode(0x82A0), 0x3042u);
  EXPECT_EQ(SJIS_ToUnicode(0x8740), 0u);
  EXPECT_EQ(SJIS_FromUnicode(0x3042), 0x82A0u);
  EXPECT_STREQ(SJIS_GetName(0x82A0), "HIRAGANA LETTER A");
  EXPECT_STREQ(SJIS_GetName(0x889F), "<CJK>");
  EXPECT_EQ(SJIS_GetName(0x8740), nullptr);
  /* JIS X 0201 / 0208, not code page 932. */
  struct { unsigned sjis, uni; } ex[] = {{0x5C, 0x00A5}, {0x7E, 0x203E}, {0x815F, 0x005C}, {0x8160, 0x301C},
                                         {0x817C, 0x2212}, {0xB1, 0xFF71}, {0x41, 0x41}};
  for (const auto& e : ex) EXPECT_EQ(SJIS_ToUnicode(e.sjis), e.uni) << std::hex << e.sjis;
}

TEST(UniTables, CharactersMatchPythonUnicodedata) {
  TempDir t;
  std::ostringstream codes;
  // Codes go out in decimal, one per line in table order, because the script parses them with
  // int() and output line i is later matched to record i.
  for (int i = 0; i < UNI_GetNumChars(); i++) codes << UNI_GetChar(i)->Code << "\n";
  std::string in = codes.str();
  WriteBytes(t / "codes", std::vector<uint8_t>(in.begin(), in.end()));
  // B translates Python's bidi abbreviations to the numbers of BidiClass, with 0 for an unknown
  // one. The '-' default for a nameless character keeps at least four words on a line.
  const char* script =
      "import sys, unicodedata as u\n"
      "B={'ON':1,'L':2,'R':3,'AN':4,'EN':5,'AL':6,'NSM':7,'CS':8,'ES':9,'ET':10,'BN':11,'S':12,'WS':13,'B':14,"
      "'RLO':15,'RLE':16,'LRO':17,'LRE':18,'PDF':19}\n"
      "for l in open(sys.argv[1]):\n"
      "  c=chr(int(l)); print(u.name(c,'-'), B.get(u.bidirectional(c),0), u.category(c), u.combining(c))\n";
  RunResult r = Exec({"python3", "-c", script, (t / "codes").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  int checked = 0, bidiDiff = 0;
  for (int i = 0; i < UNI_GetNumChars() && std::getline(lines, line); i++) {
    const UNI_CHAR* c = UNI_GetChar(i);
    std::istringstream f(line);
    std::string w, name;
    std::vector<std::string> words;
    while (f >> w) words.push_back(w);
    ASSERT_GE(words.size(), 4u);
    // Names vary in length, so the last three words are the fixed fields and the rest is the name.
    // "LATIN CAPITAL LETTER A 2 Lu 0" has seven words, so k runs from 0 to 3.
    for (size_t k = 0; k + 3 < words.size(); k++) name += (k ? " " : "") + words[k];
    if (c->sName[0] == '<') continue;  /* ranges and controls have no name in unicodedata */
    EXPECT_EQ(name, c->sName) << std::hex << c->Code;
    EXPECT_EQ(words[words.size() - 2], c->sCategory) << std::hex << c->Code;
    EXPECT_EQ(std::stoul(words.back()), c->CombiningClass) << std::hex << c->Code;
    bidiDiff += std::stoi(words[words.size() - 3]) != static_cast<int>(c->BidiClass);
    checked++;
  }
  // The loop also ends when the script's output runs out. Without this minimum, a short output
  // would pass with few characters compared.
  EXPECT_GT(checked, 12000);
  EXPECT_EQ(bidiDiff, 0);
}

TEST(UniTables, ShiftJisMatchesIconv) {
  TempDir t;
  std::vector<uint8_t> bytes;
  for (int i = 0; i < SJIS_GetNumChars(); i++) {
    unsigned s = SJIS_GetChar(i)->Sjis;
    // Codes above 0xFF are written as two bytes, high byte first, and the others as one. 0x82A0
    // becomes 82 A0.
    if (s > 0xFF) bytes.push_back(static_cast<uint8_t>(s >> 8));
    bytes.push_back(static_cast<uint8_t>(s));
  }
  WriteBytes(t / "sjis", bytes);
  RunResult r = Exec({"iconv", "-f", "SHIFT_JIS", "-t", "UTF-16BE", (t / "sjis").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Exactly one 16-bit unit per character is required, because the loop below finds the result of
  // record i at byte 2 * i.
  ASSERT_EQ(r.out.size(), 2u * SJIS_GetNumChars());
  int ones = 0, twos = 0;
  for (int i = 0; i < SJIS_GetNumChars(); i++) {
    const SJIS_CHAR* c = SJIS_GetChar(i);
    // The casts drop the sign of char. Without them a byte such as 0xFF could extend into the
    // upper bits of u.
    unsigned u = static_cast<uint8_t>(r.out[2 * i]) << 8 | static_cast<uint8_t>(r.out[2 * i + 1]);
    (c->Sjis > 0xFF ? twos : ones)++;
    if (c->Sjis == 0x815F) {
      EXPECT_EQ(u, 0xFF3Cu);  /* iconv's code-page reading; the table keeps JIS X 0208's */
      continue;
    }
    EXPECT_EQ(c->Unicode, u) << std::hex << c->Sjis;
  }
  // 158 one-byte codes and 6879 two-byte codes add up to the 7037 records, so the split accounts
  // for the whole table.
  EXPECT_EQ(ones, 95 + 63);
  EXPECT_EQ(twos, 7037 - 158);
}

}  // namespace
