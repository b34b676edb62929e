// Language texts of the stand-in core on their own: texts read through get-data functions that
// deliver any piece size (into the caller's buffer or from their own bytes), line ends, the
// buffer limit, replacing a language, allocation failure and the release at GUI_Exit.
#include "GUI.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SOURCE {
  std::string Text;
  unsigned Piece;   // at most this many bytes per call
  bool Own;         // point at its own bytes instead of filling the caller's buffer
  int Calls = 0;
};

int GetData(void *p, const U8 **ppData, unsigned NumBytes, U32 Off) {
  SOURCE *s = (SOURCE *)p;
  s->Calls++;
  if (Off >= s->Text.size()) return 0;
  unsigned n = NumBytes < s->Piece ? NumBytes : s->Piece;
  if (n > s->Text.size() - Off) n = (unsigned)(s->Text.size() - Off);
  if (s->Own) {
    *ppData = (const U8 *)s->Text.data() + Off;
  } else {
    memcpy((void *)*ppData, s->Text.data() + Off, n);
  }
  return (int)n;
}

std::string Get(int Id, int Max = 100) {
  char ac[100];
  GUI_LANG_GetTextBuffered(Id, ac, Max);
  return ac;
}

TEST(CoreLang, TextsLoadThroughAnyPieceSizeAndLineEnd) {
  const int Live = GUI_ALLOC_GetNumLiveBlocks();
  const std::string Text = "First\r\n\nThird line is long enough to need several pieces\nlast";
  for (unsigned Piece : {1u, 7u, 300u}) {
    for (bool Own : {false, true}) {
      SCOPED_TRACE(std::to_string(Piece) + (Own ? " own" : " caller's"));
      SOURCE s = {Text, Piece, Own};
      ASSERT_EQ(4, GUI_LANG_LoadTextEx(GetData, &s, 2));
      EXPECT_EQ(4, GUI_LANG_GetNumItems(2));
      GUI_LANG_SetLang(2);
      EXPECT_EQ(2, GUI_LANG_GetLang());
      EXPECT_EQ("First", Get(0));
      EXPECT_EQ("", Get(1));
      EXPECT_EQ("Third line is long enough to need several pieces", Get(2));
      EXPECT_EQ("last", Get(3));
      EXPECT_EQ("", Get(4));
      EXPECT_EQ("", Get(-1));
      EXPECT_EQ("Thi", Get(2, 4));  // the buffer's size with the terminator
    }
  }
  // Out of range languages are refused; the current one stays.
  SOURCE s = {"x\n", 10, false};
  EXPECT_EQ(0, GUI_LANG_LoadTextEx(GetData, &s, GUI_LANG_MAX_LANGUAGES));
  EXPECT_EQ(0, GUI_LANG_LoadTextEx(GetData, &s, -1));
  EXPECT_EQ(2, GUI_LANG_SetLang(-1));
  EXPECT_EQ(2, GUI_LANG_GetLang());
  // Without memory the old texts stay.
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(0, GUI_LANG_LoadTextEx(GetData, &s, 2));
  GUI_ALLOC_FailNth(0);
  EXPECT_EQ("last", Get(3));
  // Replacing frees the old texts; GUI_Exit frees the rest.
  EXPECT_EQ(1, GUI_LANG_LoadTextEx(GetData, &s, 2));
  EXPECT_EQ("x", Get(0));
  EXPECT_EQ(Live + 1, GUI_ALLOC_GetNumLiveBlocks());
  GUI_Exit();
  EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
  EXPECT_EQ(0, GUI_LANG_GetNumItems(2));
}

}  // namespace
