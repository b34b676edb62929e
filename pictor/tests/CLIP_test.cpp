/* Clipboard copy and paste through the toolkit's clipboard (offscreen platform). */
#include "CLIP.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <memory>

namespace {

class Clip : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char arg0[] = "pictor_CLIP_test";
    static char* argv[] = {arg0, nullptr};
    app_ = new QGuiApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static QGuiApplication* app_;
};
QGuiApplication* Clip::app_;

}  // namespace

/* A palette image with alpha goes out as ARGB (red where the toolkit keeps red) and comes
   back with the same colours and transparency. */
TEST_F(Clip, CopyThenPasteKeepsColours) {
  IMAGE_DATA* img = IMAGE_Create(3, 2, 3);
  IMAGE_SetPalEntry(img, 0, COLOR_Make(255, 0, 0, 0));
  IMAGE_SetPalEntry(img, 1, COLOR_Make(1, 2, 3, 255));
  IMAGE_SetPalEntry(img, 2, COLOR_Make(10, 200, 30, 55));
  const unsigned px[6] = {0, 1, 2, 2, 1, 0};
  for (int i = 0; i < 6; i++) IMAGE_SetPixel(img, i % 3, i / 3, px[i]);
  img->HasAlpha = 1;
  ASSERT_EQ(CLIP_Copy(img), 0);
  QImage q = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(q.width(), 3);
  EXPECT_EQ(qRed(q.pixel(0, 0)), 255);
  EXPECT_EQ(qBlue(q.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(q.pixel(1, 0)), 0);
  EXPECT_EQ(qAlpha(q.pixel(2, 0)), 200);
  IMAGE_DATA* back = CLIP_Paste();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(IMAGE_pCurrent, back);
  EXPECT_EQ(back->NumColors, 0u);
  EXPECT_TRUE(back->HasAlpha);
  for (int i = 0; i < 6; i++) {
    COLOR want = IMAGE_GetColor(img, i % 3, i / 3);
    COLOR got = IMAGE_GetColor(back, i % 3, i / 3);
    EXPECT_EQ(COLOR_T(got), COLOR_T(want)) << i;
    if (COLOR_T(want) != 255) {
      EXPECT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << i;
    }
  }
  IMAGE_SetCurrent(nullptr);
  IMAGE_Delete(img);
}

/* Without HasAlpha the transparency bytes are ignored: the picture is opaque, and so is the
   pasted image. No picture on the clipboard: nothing. */
TEST_F(Clip, OpaqueImagesAndEmptyClipboard) {
  IMAGE_DATA* img = IMAGE_Create(2, 1, 0);
  IMAGE_SetPixel(img, 0, 0, 0x80112233u);
  IMAGE_SetPixel(img, 1, 0, 0x00445566u);
  ASSERT_EQ(CLIP_Copy(img), 0);
  IMAGE_DATA* back = CLIP_Paste();
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->HasAlpha);
  EXPECT_EQ(IMAGE_GetColor(back, 0, 0), 0x00112233u);
  EXPECT_EQ(IMAGE_GetColor(back, 1, 0), 0x00445566u);
  QGuiApplication::clipboard()->setText("no picture");
  EXPECT_EQ(CLIP_Paste(), nullptr);
  EXPECT_EQ(IMAGE_pCurrent, back);  /* kept */
  IMAGE_SetCurrent(nullptr);
  IMAGE_Delete(img);
}
