/*
 * "cmap" parsing on hand-built tables (big-endian, laid out from the TrueType format).
 */
#include "CMAP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Table {
  std::vector<uint8_t> b;
  void U16(unsigned v) { b.push_back(static_cast<uint8_t>(v >> 8)), b.push_back(static_cast<uint8_t>(v)); }
  void U32(uint32_t v) { U16(v >> 16), U16(v & 0xFFFF); }
};

/* A table with the given encoding records, all pointing at one format-`fmt` subtable with
   the segments; segX2 overrides the segment count field. */
Table Make(const std::vector<std::pair<unsigned, unsigned>>& recs, const std::vector<std::pair<unsigned, unsigned>>& segs,
           unsigned fmt = 4, int segX2 = -1) {
  Table t;
  t.U16(0);
  t.U16(static_cast<unsigned>(recs.size()));
  uint32_t off = 4 + 8 * static_cast<uint32_t>(recs.size());
  for (const auto& r : recs) t.U16(r.first), t.U16(r.second), t.U32(off);
  unsigned n = static_cast<unsigned>(segs.size());
  t.U16(fmt);
  t.U16(16 + 8 * n);
  t.U16(0);
  t.U16(segX2 >= 0 ? static_cast<unsigned>(segX2) : 2 * n);
  t.U16(0), t.U16(0), t.U16(0);
  for (const auto& s : segs) t.U16(s.second);
  t.U16(0);
  for (const auto& s : segs) t.U16(s.first);
  for (unsigned i = 0; i < 2 * n; i++) t.U16(0);  /* deltas and range offsets */
  return t;
}

TEST(Cmap, ReadsSegmentsOfTheUnicodeRecord) {
  struct Case {
    const char* what;
    Table t;
    int result;
    int segments;
  } cases[] = {
      {"3/1", Make({{0, 3}, {3, 1}}, {{0x20, 0x7E}, {0xA0, 0xFF}, {0xFFFF, 0xFFFF}}), 0, 3},
      {"3/0 only", Make({{3, 0}}, {{0xF020, 0xF0FF}}), 0, 1},
      {"no Windows record", Make({{1, 0}}, {{0x20, 0x7E}}), 1, 0},
      {"format 6", Make({{3, 1}}, {{0x20, 0x7E}}, 6), 1, 0},
      {"segment count beyond the table", Make({{3, 1}}, {{0x20, 0x7E}}, 4, 2000), 1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    int n = -1;
    uint16_t *s = nullptr, *e = nullptr;
    EXPECT_EQ(CMAP_Parse(c.t.b.data(), c.t.b.size(), &n, &s, &e), c.result);
    EXPECT_EQ(n, c.segments);
    if (c.result == 0 && n == 3) {
      EXPECT_EQ(s[0], 0x20);
      EXPECT_EQ(e[0], 0x7E);
      EXPECT_EQ(s[1], 0xA0);
      EXPECT_EQ(e[2], 0xFFFF);
    }
    std::free(s);
    std::free(e);
  }
}

TEST(Cmap, RejectsTooManyRecordsAndTruncation) {
  std::vector<std::pair<unsigned, unsigned>> many(33, {3, 1});
  Table t = Make(many, {{0x20, 0x7E}});
  int n;
  uint16_t *s, *e;
  EXPECT_EQ(CMAP_Parse(t.b.data(), t.b.size(), &n, &s, &e), 1);
  Table ok = Make({{3, 1}}, {{0x20, 0x7E}});
  for (size_t len = 0; len < ok.b.size() - 4; len++) {
    /* Everything up to the start codes is needed; the deltas after them are not read. */
    EXPECT_EQ(CMAP_Parse(ok.b.data(), len, &n, &s, &e), 1) << len;
  }
  EXPECT_EQ(CMAP_Parse(nullptr, 0, &n, &s, &e), 1);
}

}  // namespace

/* Which codes map to a real glyph, on a table laid out by hand: a segment through idDelta, one
   through idRangeOffset into the glyph array (one entry 0), and the closing 0xFFFF segment,
   which maps to glyph 0. Glyph 0 is the ".notdef" box: no character. */
TEST(Cmap, MappedCodesFollowDeltaAndRangeOffset) {
  Table t;
  t.U16(0), t.U16(1);
  t.U16(3), t.U16(1), t.U32(12);
  const unsigned n = 3;
  t.U16(4), t.U16(0), t.U16(0), t.U16(2 * n), t.U16(0), t.U16(0), t.U16(0);
  for (unsigned e : {0x43u, 0x63u, 0xFFFFu}) t.U16(e);
  t.U16(0);
  for (unsigned s : {0x41u, 0x61u, 0xFFFFu}) t.U16(s);
  for (unsigned d : {0x10000u - 0x40u, 0u, 1u}) t.U16(d);  /* 0x41 -> 1; 0xFFFF + 1 -> 0 */
  /* segment 1: from its idRangeOffset entry (2 bytes before the last one) to the glyph array */
  for (unsigned r : {0u, 4u, 0u}) t.U16(r);
  for (unsigned g : {5u, 0u, 7u}) t.U16(g);
  static uint8_t has[0x10000];
  ASSERT_EQ(CMAP_MappedCodes(t.b.data(), t.b.size(), has), 0);
  std::vector<unsigned> mapped;
  for (unsigned c = 0; c < 0x10000; c++)
    if (has[c]) mapped.push_back(c);
  EXPECT_EQ(mapped, (std::vector<unsigned>{0x41, 0x42, 0x43, 0x61, 0x63}));
  /* The glyph array cut off: codes reaching past the table map to nothing. */
  t.b.resize(t.b.size() - 2);
  ASSERT_EQ(CMAP_MappedCodes(t.b.data(), t.b.size(), has), 0);
  EXPECT_FALSE(has[0x63]);
  EXPECT_TRUE(has[0x61]);
  EXPECT_EQ(CMAP_MappedCodes(t.b.data(), 3, has), 1);
}
