// The Glyvex window offscreen: menus, accelerators and enabled states, the views' keys and
// pictures against FreeType, the dialogs against the command line's output.
#include "support/GlyvexTest.h"

#include "BDF.h"
#include "CMDLINE.h"
#include "DIALOGS.h"
#include "EDIT.h"
#include "ERR.h"
#include "FONT.h"
#include "GEN.h"
#include "GLYVEX.h"
#include "MAINWIN.h"
#include "RANGES.h"
#include "SAVE.h"
#include "SETTINGS.h"
#include "UNI.h"
#include "XBF.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusTipEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>

#include <fstream>
#include <functional>
#include <set>
#include <zlib.h>

using namespace gxtest;

namespace {

// The application on a 1600 x 1000 offscreen screen that reports frame margins, as a desktop
// with a window manager does.
QApplication* App() {
  static int argc = 1;
  static char name[] = "glyvex_window_test";
  static char* argv[] = {name, nullptr};
  static TempDir screenDir;
  static QApplication* app = [] {
    std::string config = (screenDir / "screen.json").string();
    std::ofstream(config) << R"({"windowFrameMargins": true, "screens": [{"name": "S", "x": 0, "y": 0, )"
                             R"("width": 1600, "height": 1000, "logicalDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    auto* a = new QApplication(argc, argv);
    GEN_InitTables();
    UNI_Init();
    return a;
  }();
  return app;
}

std::string Corpus(const std::string& rel) { return std::string(NUVEL_CORPUS_DIR) + "/" + rel; }
const std::string k6x13 = "bdf/xorg-misc-misc/6x13.bdf";

// Runs f on the next modal dialog that appears (other than Skip).
void OnModal(std::function<void(QWidget*)> f, QWidget* Skip = nullptr) {
  auto* t = new QTimer;
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, [t, f, Skip] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w == Skip || !w->isVisible()) return;
    t->stop();
    t->deleteLater();
    f(w);
  });
  t->start();
}

// A window whose file choosers answer from a queue and which records every command.
class TestWindow : public MainWindow {
 public:
  QStringList Answers;
  std::vector<int> Commands;
  std::set<int> Swallow;  // recorded but not run (modal dialogs)
  using MainWindow::dropEvent;  // a drop without a drag in progress (QApplication drops those)
  void Command(int Id) override {
    Commands.push_back(Id);
    if (!Swallow.count(Id)) MainWindow::Command(Id);
  }
  QString AskFileName(int, const QString&, const QStringList&, int* pSel, const QString&) override {
    if (Answers.isEmpty()) return {};
    QString a = Answers.takeFirst();
    // "name|filter index"
    int bar = a.lastIndexOf('|');
    if (bar >= 0 && pSel) *pSel = a.mid(bar + 1).toInt(), a = a.left(bar);
    return a;
  }
};

// A font of a type made by hand: 'A'-'C' enabled, 5 x rows, a diagonal of ink.
FONT_DATA* MakeFont(int Type, int Height = 10) {
  FONT_DATA* f = FONT_Create();
  f->Type = Type;
  f->Height = Height;
  f->MaxWidth = 5;
  f->NumGroups = 4096;
  f->HasUnicodeMap = 1;
  f->Baseline = Height - 2;
  std::strcpy(f->LogFont.FaceName, "Hand");
  for (unsigned c = 0x41; c <= 0x43; c++) {
    int rows = FONT_IsExtType(Type) ? 6 : Height;
    FONT_AllocChar(f, c, 5, rows);
    if (FONT_IsExtType(Type)) f->aChar[c].YSize = rows, f->aChar[c].YPos = 7, f->aChar[c].XDist = 6;
    f->aChar[c].Loaded = f->aChar[c].Available = 1;
    for (int i = 0; i < 5; i++) FONT_SetPixel(f, c, i, i, 1);
    FONT_EnableChar(f, c, 1);
  }
  FONT_AssignBlocks(f);
  FONT_SetCurrentChar(f, 0x41);
  return f;
}

struct WindowTest : ::testing::Test {
  void SetUp() override {
    App();
    CMDLINE_Reset();
    ERR_Reset();
    LogClear();
    SETTINGS d = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    WriteSettings(&d);
    win = std::make_unique<TestWindow>();
    GUI_Attach(win.get());
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  }
  void TearDown() override {
    GUI_Detach();
    win.reset();
    CMDLINE_Reset();
  }
  void SetFont(FONT_DATA* f) {
    FONT_Delete(CMDLINE_pFont);
    CMDLINE_pFont = f;
    win->FontReplaced();
  }
  bool Enabled(int Id) {
    win->UpdateActions();
    return win->Action(Id)->isEnabled();
  }
  std::unique_ptr<TestWindow> win;
};

// FreeType's picture of a glyph of a BDF file: ink pixels in cell coordinates (row from the
// top of the font cell, column from the glyph's first ink column).
struct FtGlyph {
  std::set<std::pair<int, int>> ink;  // (column, cell row)
  int top = 0, bottom = -1, width = 0;
};
FtGlyph FreeTypeGlyph(const std::string& File, unsigned Code) {
  FtGlyph g;
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib)) return g;
  if (FT_New_Face(lib, File.c_str(), 0, &face) == 0) {
    if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    if (FT_Load_Char(face, Code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
      FT_Bitmap& b = face->glyph->bitmap;
      int minx = 1 << 20, maxx = -1;
      g.top = 1 << 20;
      std::vector<std::pair<int, int>> px;
      for (unsigned y = 0; y < b.rows; y++)
        for (unsigned x = 0; x < b.width; x++)
          if (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x % 8))) {
            int row = ascent - face->glyph->bitmap_top + static_cast<int>(y);
            px.push_back({static_cast<int>(x), row});
            minx = std::min(minx, static_cast<int>(x));
            maxx = std::max(maxx, static_cast<int>(x));
            g.top = std::min(g.top, row);
            g.bottom = std::max(g.bottom, row);
          }
      for (auto& p : px) g.ink.insert({p.first - minx, p.second});
      g.width = maxx - minx + 1;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return g;
}

TEST_F(WindowTest, MenuTextsHelpTextsAndAccelerators) {
  struct ROW {
    int id;
    const char* text;
    const char* help;
    const char* keys;
  };
  const ROW rows[] = {
      {520, "&New\tCtrl+N", "Open font dialog", "Ctrl+N"},
      {521, "&Save\tCtrl+S", "Save the font data", "Ctrl+S"},
      {522, "Save &As...", "Save the font data to a different file", ""},
      {525, "&Merge 'C' file...", "Merges a font 'C' file", ""},
      {527, "Load '&BDF' file...", "Load a 'BDF' font file", ""},
      {528, "E&xit\tAlt+F4", "Ends the program", "Alt+F4"},
      {541, "&Left\tCtrl+L", "Insert a column at the left side of the current character", "Ctrl+L"},
      {563, "&Bottom\tShift+B", "Delete a row from the bottom of the font/character", "Shift+B"},
      {582, "&Up\tCtrl+Shift+U", "Shift pixel data up", "Ctrl+Shift+U"},
      {603, "&Down\tShift+Alt+D", "Move the character one pixel down", "Shift+Alt+D"},
      {640, "&Insert top", "Insert a row at the top of the font", ""},
      {621, "&Decrease", "Decrease cursor distance", ""},
      {660, "&Toggle character\tSpace", "Toggle the activation of the current character", ""},
      {682, "In&vert index\tSpace", "Invert the index of the current pixel", ""},
      {709, "Set index to &9\t9", "Set the current pixel to index 9", ""},
      {710, "Set index to 10\t&A", "Set the current pixel to index 10", ""},
      {715, "Set index to 15\t&F", "Set the current pixel to index 15", ""},
      {722, "Disable &all characters", "Disable all characters", ""},
      {741, "Save &pattern file...", "Save the currently enabled characters to a pattern file", ""},
      {760, "&All Characters", "Show enabled characters only", ""},
      {784, "&XBF fonts...", "", ""},
      {800, "&About...", "Show the about box", "F1, Alt+?"},
      {801, "&CMD Options", "Show a list of commands", ""},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.id);
    QAction* a = win->Action(r.id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text().toStdString(), r.text);
    EXPECT_EQ(a->statusTip().toStdString(), r.help);
    QStringList keys;
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString();
    QStringList want;  // in Qt's own spelling ("Alt+Shift+D")
    for (const QString& k : QString(r.keys).split(", ", Qt::SkipEmptyParts)) want << QKeySequence(k).toString();
    EXPECT_EQ(keys, want);
  }
  // The menu bar's popups in order, and the font view's popup.
  QStringList menus;
  for (QAction* a : win->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus.join("|").toStdString(), "&File|&Edit|&View|&Options|&Help");
  QStringList popup;
  for (QAction* a : win->FontPopup()->actions()) popup << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(popup.join("|").toStdString(), "&Toggle character\tSpace|-|&Disable block|&Enable block");
  // Letters, digits and Space are no window-wide shortcuts: they belong to the views.
  for (QAction* a : win->findChildren<QAction*>())
    for (const QKeySequence& k : a->shortcuts())
      EXPECT_TRUE(k[0].keyboardModifiers() != Qt::NoModifier || k[0].key() >= Qt::Key_F1) << a->text().toStdString();
}

TEST_F(WindowTest, AcceleratorsRunTheirCommandsOnlyWithAFont) {
  struct KEY {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int id;
    bool needsExt;
  };
  const KEY keys[] = {
      {Qt::Key_R, Qt::ControlModifier, 540, false},
      {Qt::Key_B, Qt::ControlModifier, 543, false},
      {Qt::Key_L, Qt::ShiftModifier, 561, false},
      {Qt::Key_T, Qt::ShiftModifier, 562, false},
      {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, 583, false},
      {Qt::Key_U, Qt::ShiftModifier | Qt::AltModifier, 602, true},
      {Qt::Key_S, Qt::ControlModifier, 521, false},
      {Qt::Key_N, Qt::ControlModifier, 520, false},
      {Qt::Key_F1, Qt::NoModifier, 800, false},
  };
  win->Swallow = {520, 521, 800};
  for (int phase = 0; phase < 3; phase++) {
    // 0: no font, 1: a standard font, 2: an extended one.
    if (phase) SetFont(MakeFont(phase == 1 ? FONT_TYPE_STD : FONT_TYPE_EXT));
    for (const KEY& k : keys) {
      SCOPED_TRACE(::testing::Message() << "phase " << phase << " command " << k.id);
      win->Commands.clear();
      QTest::keyClick(win->Fonts(), k.key, k.mods);
      bool expect = k.id == 520 || k.id == 800 || (phase >= 1 && !k.needsExt) || phase == 2;
      EXPECT_EQ(win->Commands == std::vector<int>{k.id}, expect);
    }
  }
  // Shift+B in the character view deletes the bottom row; 'B' alone sets index 11 (ignored
  // for 1 bpp), so the letter keys stay with the view.
  SetFont(MakeFont(FONT_TYPE_EXT));
  QTest::keyClick(win->Fonts(), Qt::Key_Tab);
  win->Commands.clear();
  QTest::keyClick(win->Chars(), Qt::Key_B, Qt::ShiftModifier);
  EXPECT_EQ(win->Commands, std::vector<int>{563});
  EXPECT_EQ(CMDLINE_pFont->aChar[0x41].YSize, 5);
}

TEST_F(WindowTest, EnabledStatesFollowFontTypeAndFocus) {
  // Without a font: New, Load, Options and Help only.
  for (int id : {520, 523, 524, 527, 528, 780, 784, 800, 801}) EXPECT_TRUE(Enabled(id)) << id;
  for (int id : {521, 522, 525, 526, 540, 563, 583, 600, 620, 640, 660, 680, 700, 715, 720, 722, 740, 741, 760})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_FALSE(win->ToolbarAllChars()->isEnabled());
  struct TYPE {
    int type;
    bool ext;
    int maxIndex;
  };
  const TYPE types[] = {{FONT_TYPE_STD, false, 1},    {FONT_TYPE_AA2, false, 3},     {FONT_TYPE_AA4, false, 15},
                        {FONT_TYPE_EXT, true, 1},     {FONT_TYPE_EXT_FRM, true, 1},  {FONT_TYPE_EXT_AA2, true, 3},
                        {FONT_TYPE_EXT_AA4, true, 15}};
  for (const TYPE& t : types) {
    SetFont(MakeFont(t.type));
    for (int focus = 0; focus < 2; focus++) {
      SCOPED_TRACE(::testing::Message() << "type " << t.type << " focus " << focus);
      (focus ? static_cast<QWidget*>(win->Chars()) : win->Fonts())->setFocus();
      QApplication::processEvents();
      ASSERT_EQ(win->State()->Focus, focus);
      for (int id : {521, 522, 525, 526, 540, 543, 560, 563, 580, 583, 720, 721, 722, 740, 741, 760})
        EXPECT_TRUE(Enabled(id)) << id;
      for (int id : {600, 603, 620, 621, 640, 643}) EXPECT_EQ(Enabled(id), t.ext) << id;
      EXPECT_EQ(Enabled(660), focus == 0);
      for (int id : {680, 681, 682}) EXPECT_EQ(Enabled(id), focus == 1) << id;
      for (int i = 0; i < 16; i++) EXPECT_EQ(Enabled(700 + i), focus == 1 && i <= t.maxIndex) << 700 + i;
    }
  }
  // All Characters: the menu item is checked while on, the toolbar button pressed while off.
  EXPECT_TRUE(win->Action(760)->isChecked());
  EXPECT_FALSE(win->ToolbarAllChars()->isChecked());
  win->Command(760);
  EXPECT_FALSE(win->Action(760)->isChecked());
  EXPECT_TRUE(win->ToolbarAllChars()->isChecked());
}

TEST_F(WindowTest, FontViewKeysSkipHiddenGroupsAndWrap) {
  FONT_DATA* f = MakeFont(FONT_TYPE_EXT);
  FONT_EnableChar(f, 0x3005, 1);
  FONT_EnableChar(f, 0xFF0A, 1);
  SetFont(f);
  win->Fonts()->setFocus();
  int page = win->Fonts()->VisibleRows();
  struct KEY {
    bool all;
    unsigned from;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    unsigned to;
  };
  const KEY keys[] = {
      {true, 0x0000, Qt::Key_Left, Qt::NoModifier, 0xFFFF},
      {true, 0xFFFF, Qt::Key_Right, Qt::NoModifier, 0x0000},
      {true, 0xFFF5, Qt::Key_Down, Qt::NoModifier, 0x0005},
      {true, 0x0005, Qt::Key_Up, Qt::NoModifier, 0xFFF5},
      {true, 0x0041, Qt::Key_Home, Qt::NoModifier, 0x0040},
      {true, 0x0041, Qt::Key_End, Qt::NoModifier, 0x004F},
      {true, 0x1234, Qt::Key_Home, Qt::ControlModifier, 0x0000},
      {true, 0x1234, Qt::Key_End, Qt::ControlModifier, 0xFFFF},
      {true, 0x0003, Qt::Key_PageDown, Qt::NoModifier, static_cast<unsigned>(16 * page + 3)},
      {true, 0x0003, Qt::Key_PageUp, Qt::NoModifier, static_cast<unsigned>(0x10000 - 16 * page + 3)},
      // Only the groups in use: 0x0040, 0x3000 and 0xFF00 are shown.
      {false, 0xFF01, Qt::Key_Down, Qt::NoModifier, 0x0041},
      {false, 0x0041, Qt::Key_Up, Qt::NoModifier, 0xFF01},
      {false, 0x004F, Qt::Key_Right, Qt::NoModifier, 0x3000},
      {false, 0x0040, Qt::Key_Left, Qt::NoModifier, 0xFF0F},
      {false, 0x3007, Qt::Key_Home, Qt::ControlModifier, 0x0040},
      {false, 0x3007, Qt::Key_End, Qt::ControlModifier, 0xFF0F},
  };
  for (const KEY& k : keys) {
    SCOPED_TRACE(::testing::Message() << std::hex << k.from << " key " << k.key);
    if (win->State()->AllChars != static_cast<int>(k.all)) win->Command(760);
    FONT_SetCurrentChar(f, k.from);
    QTest::keyClick(win->Fonts(), k.key, k.mods);
    EXPECT_EQ(f->CurrentChar, k.to);
    // The current character stays visible.
    QRect cell = win->Fonts()->CellRect(f->CurrentChar);
    EXPECT_TRUE(win->Fonts()->viewport()->rect().intersects(cell));
  }
  // Space toggles the current character and logs it.
  if (!win->State()->AllChars) win->Command(760);
  FONT_SetCurrentChar(f, 0x42);
  LogClear();
  QTest::keyClick(win->Fonts(), Qt::Key_Space);
  EXPECT_FALSE(f->aChar[0x42].Enabled);
  EXPECT_EQ(std::string(LogGet()).substr(0, 33), "* Character disabled:  0x42 (66) ");
}

TEST_F(WindowTest, TabSwitchesFocusAndTheCommandsThatGoWithIt) {
  SetFont(MakeFont(FONT_TYPE_AA2));
  win->Fonts()->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Enabled(660));
  EXPECT_FALSE(Enabled(680));
  QTest::keyClick(win->Fonts(), Qt::Key_Tab);
  EXPECT_TRUE(win->Chars()->hasFocus());
  EXPECT_EQ(win->State()->Focus, 1);
  EXPECT_FALSE(Enabled(660));
  EXPECT_TRUE(Enabled(680));
  EXPECT_TRUE(Enabled(703));
  EXPECT_FALSE(Enabled(704));
  EXPECT_EQ(win->StatusText().toStdString(), "Index of pixel [ 0, 0 ] = 1");
  QTest::keyClick(win->Chars(), Qt::Key_Right);
  EXPECT_EQ(win->StatusText().toStdString(), "Index of pixel [ 1, 0 ] = 0");
  QTest::keyClick(win->Chars(), Qt::Key_Tab);
  EXPECT_TRUE(win->Fonts()->hasFocus());
  EXPECT_EQ(win->StatusText().toStdString(), "Ready");
}

TEST_F(WindowTest, ClicksChooseTheCharacterAndThePixel) {
  SetFont(MakeFont(FONT_TYPE_EXT));
  FONT_DATA* f = CMDLINE_pFont;
  win->Chars()->setFocus();
  // A left click on a cell makes it current and focuses the font view; a right click opens
  // the font view's popup.
  QRect cell = win->Fonts()->CellRect(0x43);
  QTest::mouseClick(win->Fonts()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(f->CurrentChar, 0x43);
  EXPECT_EQ(win->State()->Focus, 0);
  QTest::mouseClick(win->Fonts()->viewport(), Qt::RightButton, Qt::NoModifier, win->Fonts()->CellRect(0x42).center());
  EXPECT_EQ(f->CurrentChar, 0x42);
  EXPECT_TRUE(win->FontPopup()->isVisible());
  win->FontPopup()->hide();
  // A click into the character view focuses it and puts the pixel cursor on the pixel
  // (column 3, bitmap row 2; the bitmap starts at cell row baseline - YPos = 1).
  int cs = win->Chars()->CellSize();
  ASSERT_GT(cs, 0);
  QTest::mouseClick(win->Chars(), Qt::LeftButton, Qt::NoModifier, win->Chars()->CellRect(3, 1 + 2).center());
  EXPECT_EQ(win->State()->Focus, 1);
  EXPECT_EQ(win->State()->Cursor.x, 3);
  EXPECT_EQ(win->State()->Cursor.y, 2);
  EXPECT_EQ(win->StatusText().toStdString(), "Index of pixel [ 3, 2 ] = 0");
  // Outside the bitmap's rows the cursor stays.
  QTest::mouseClick(win->Chars(), Qt::LeftButton, Qt::NoModifier, win->Chars()->CellRect(0, 0).center());
  EXPECT_EQ(win->State()->Cursor.y, 2);
}

TEST_F(WindowTest, RowHeightAndCellWidth) {
  SetFont(MakeFont(FONT_TYPE_STD, 10));
  EXPECT_EQ(win->Fonts()->RowHeight(), 17);
  EXPECT_EQ(win->Fonts()->CellWidth(), 5 + 21);
  SetFont(MakeFont(FONT_TYPE_STD, 20));
  EXPECT_EQ(win->Fonts()->RowHeight(), 21);
}

// Loads a file through the menu command with the chooser answering Name.
bool LoadThroughMenu(TestWindow* w, int Id, const std::string& Name) {
  w->Answers = {QString::fromStdString(Name)};
  w->Command(Id);
  return CMDLINE_pFont != nullptr;
}

TEST_F(WindowTest, FontViewCellAndCharacterViewShowFreeTypesGlyph) {
  ASSERT_TRUE(LoadThroughMenu(win.get(), 527, Corpus(k6x13)));
  FtGlyph ft = FreeTypeGlyph(Corpus(k6x13), 'A');
  ASSERT_FALSE(ft.ink.empty());
  FONT_DATA* f = CMDLINE_pFont;
  EXPECT_EQ(f->CurrentChar, 0x41);
  EXPECT_EQ(win->windowTitle().toStdString(), std::string(GLYVEX_GetTitle()) + " - 6x13");
  // The current cell with the font view focused is black with the glyph inverted; with the
  // character view focused it is drawn normally. Both show FreeType's ink.
  for (int focus = 0; focus < 2; focus++) {
    SCOPED_TRACE(focus);
    (focus ? static_cast<QWidget*>(win->Chars()) : win->Fonts())->setFocus();
    QApplication::processEvents();
    QImage img = win->Fonts()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect cell = win->Fonts()->CellRect(0x41);
    ASSERT_TRUE(img.rect().contains(cell));
    QRgb ink = focus ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    std::set<std::pair<int, int>> got;
    int minx = 1 << 20;
    for (int y = 0; y < cell.height(); y++)
      for (int x = 0; x < cell.width(); x++)
        if (img.pixel(cell.x() + x, cell.y() + y) == ink) got.insert({x, y}), minx = std::min(minx, x);
    std::set<std::pair<int, int>> shifted;
    for (auto& p : got) shifted.insert({p.first - minx, p.second});
    EXPECT_EQ(shifted, ft.ink);
    // The glyph starts 10 pixels right of the cell's left edge (the cell's line is at x - 1).
    EXPECT_EQ(minx + 1, 10);
  }
  // The information view: the glyph's name and FreeType's ink box.
  QStringList info = win->Info()->Lines();
  for (const QString& want : {QString("Code:         65 (0x0041)"), QString("Character:    LATIN CAPITAL LETTER A"),
                              QString::asprintf("Width:        %d", ft.width),
                              QString::asprintf("Height:       %d", ft.bottom - ft.top + 1),
                              QString::asprintf("Y-Position:   %d", ft.top), QString("Disabled:     No")})
    EXPECT_TRUE(info.contains(want)) << want.toStdString() << "\n" << info.join("\n").toStdString();
  // The character view at three zooms: each square is FreeType's pixel; rows outside the
  // trimmed bitmap are light yellow.
  for (int zoom : {3, 7, 12}) {
    SCOPED_TRACE(zoom);
    win->Chars()->setFocus();
    GUI_STATE st;
    st.Focus = 0;  // no cursor frames
    CharView cv(&st, win.get());
    cv.resize(6 * zoom + 10, 13 * zoom + 2 * cv.frameWidth());
    ASSERT_EQ(cv.CellSize(), zoom);
    QImage img = cv.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < 13; row++) {
      for (int x = 0; x < ft.width; x++) {
        QPoint c = cv.CellRect(x, row).center();
        QRgb want = row < ft.top || row > ft.bottom ? qRgb(0xFF, 0xFF, 0x80)
                    : ft.ink.count({x, row})        ? qRgb(0, 0, 0)
                                                    : qRgb(0xFF, 0xFF, 0xFF);
        EXPECT_EQ(img.pixel(c), want) << "column " << x << " row " << row;
      }
    }
  }
}

TEST_F(WindowTest, StandardTypesDrawRowIAtCellRowI) {
  // A standard character's YPos (here left at 7) does not move it: row 0 is the cell's top row.
  FONT_DATA* f = MakeFont(FONT_TYPE_STD, 10);
  f->aChar[0x41].YPos = 7;
  SetFont(f);
  win->Chars()->setFocus();
  QApplication::processEvents();
  QImage img = win->Fonts()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QRect cell = win->Fonts()->CellRect(0x41);
  for (int i = 0; i < 5; i++) EXPECT_EQ(img.pixel(cell.x() + 9 + i, cell.y() + i), qRgb(0, 0, 0)) << i;
}

// Picks type, encoding and method in the options dialog, then face, style and pixel height in
// the font dialog, and accepts both.
void AnswerNewDialogs(int Type, int Encoding, const char* Face, int StyleIndex, int Height) {
  OnModal([=](QWidget* w) {
    auto* d = qobject_cast<GenOptionsDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->EncodingRadio(Encoding)->click();
    d->TypeList()->setCurrentRow(Type);
    OnModal(
        [=](QWidget* w2) {
          auto* fd = qobject_cast<FontDialog*>(w2);
          ASSERT_NE(fd, nullptr);
          auto items = fd->FaceList()->findItems(Face, Qt::MatchExactly);
          ASSERT_FALSE(items.isEmpty());
          fd->FaceList()->setCurrentItem(items.first());
          fd->StyleBox()->setCurrentIndex(StyleIndex);
          fd->PixelsRadio()->click();
          fd->PixelEdit()->setText(QString::number(Height));
          fd->accept();
        },
        d);
    d->accept();
  });
}

std::string MaskCompiled(std::string s) {
  size_t p = s.find("Compiled ");
  if (p != std::string::npos) s.erase(p, s.find('\n', p) - p);
  return s;
}

TEST_F(WindowTest, NewDialogMakesTheSameFilesAsCreate) {
  TempDir dir;
  // The command line: DejaVu Sans, regular, 16 pixels, EXT, Unicode, ASCII only.
  RunResult r = Exec({Program("glyvex").string(), "-createDejaVu Sans,REGULAR,16,EXT,UC16", "-enable0-FFFF,0,20-7E,1",
                      "-saveascmd.xbf,XBF", "-saveascmd.c,C", "-exit"},
                     dir.path(), {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  AnswerNewDialogs(FONT_TYPE_EXT, FONT_ENC_UC16, "DejaVu Sans", 6, 16);
  win->Command(520);
  ASSERT_NE(CMDLINE_pFont, nullptr);
  EXPECT_EQ(win->windowTitle().toStdString(), std::string(GLYVEX_GetTitle()) + " - Untitled");
  EXPECT_EQ(CMDLINE_pFont->CurrentChar, 0x41);
  win->Command(722);
  // The range dialog: 20 to 7E.
  OnModal([](QWidget* w) {
    auto* d = qobject_cast<ValueDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->Edit(0)->setText("20");
    d->Edit(1)->setText("7E");
    d->accept();
  });
  win->Command(720);
  fs::create_directories(dir / "win");
  win->Answers = {QString::fromStdString((dir / "win" / "cmd.xbf").string()) + "|2"};
  win->Command(522);
  win->Answers = {QString::fromStdString((dir / "win" / "cmd.c").string()) + "|0"};
  win->Command(522);
  EXPECT_EQ(win->windowTitle().toStdString(), std::string(GLYVEX_GetTitle()) + " - cmd");
  std::string a = ReadText(dir / "cmd.xbf"), b = ReadText(dir / "win" / "cmd.xbf");
  ASSERT_GT(a.size(), 100u);
  EXPECT_TRUE(a == b) << a.size() << " " << b.size();
  std::string ca = ReadText(dir / "cmd.c"), cb = ReadText(dir / "win" / "cmd.c");
  ASSERT_GT(ca.size(), 1000u);
  EXPECT_EQ(MaskCompiled(ca), MaskCompiled(cb));
}

TEST_F(WindowTest, EditingThroughTheWindowMatchesTheCommandLine) {
  TempDir dir;
  RunResult r = Exec({Program("glyvex").string(), Corpus(k6x13), "-editINS,TOP,2", "-editDEL,BOTTOM", "-saveasedit.xbf,XBF",
                      "-exit"},
                     dir.path(), {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(LoadThroughMenu(win.get(), 527, Corpus(k6x13)));
  for (int id : {640, 640, 643}) win->Command(id);
  EXPECT_EQ(std::string(LogGet()),
            "* Edit/Increase/Top     of font.                                     *\r\n"
            "* Edit/Increase/Top     of font.                                     *\r\n"
            "* Edit/Decrease/Bottom  of font.                                     *\r\n");
  fs::create_directories(dir / "win");
  win->Answers = {QString::fromStdString((dir / "win" / "edit.xbf").string()) + "|2"};
  win->Command(522);
  std::string a = ReadText(dir / "edit.xbf");
  ASSERT_GT(a.size(), 100u);
  EXPECT_TRUE(a == ReadText(dir / "win" / "edit.xbf"));

  // Keys on 'A': Ctrl+R inserts a column, then in the character view the cursor moves to
  // column 2, row 5 and '0' clears that pixel of FreeType's glyph.
  FtGlyph ft = FreeTypeGlyph(Corpus(k6x13), 'A');
  FONT_DATA* f = CMDLINE_pFont;
  LogClear();
  QTest::keyClick(win->Fonts(), Qt::Key_R, Qt::ControlModifier);
  QTest::keyClick(win->Fonts(), Qt::Key_Tab);
  for (int i = 0; i < 2; i++) QTest::keyClick(win->Chars(), Qt::Key_Right);
  for (int i = 0; i < 5; i++) QTest::keyClick(win->Chars(), Qt::Key_Down);
  int top = f->Baseline - f->aChar[0x41].YPos;  // cell row of bitmap row 0
  bool wasInk = ft.ink.count({2, 5 + top - 2}) > 0;  // two rows were inserted at the top
  EXPECT_EQ(FONT_GetPixel(f, 0x41, 2, 5), wasInk ? 1 : 0);
  QTest::keyClick(win->Chars(), Qt::Key_Space);
  EXPECT_EQ(FONT_GetPixel(f, 0x41, 2, 5), wasInk ? 0 : 1);
  EXPECT_EQ(f->aChar[0x41].XSize, ft.width + 1);
  std::string pixel = std::string("* Pixel index of character 0x41 (65) at 2/5 set to ") + (wasInk ? "0" : "1");
  EXPECT_EQ(std::string(LogGet()), "* Edit/Insert/Right     at character 0x41 (65)                       *\r\n" + pixel +
                                       std::string(69 - pixel.size(), ' ') + "*\r\n");
  EXPECT_EQ(win->StatusText().toStdString(), std::string("Index of pixel [ 2, 5 ] = ") + (wasInk ? "0" : "1"));
}

TEST_F(WindowTest, SaveKeepsTheFormatOfTheFileAndNeverOverwritesAReadBdf) {
  TempDir dir;
  // A loaded BDF font: Save asks for a name (the chooser is asked) and leaves the BDF alone.
  fs::copy_file(Corpus(k6x13), dir / "f.bdf");
  std::string bdf = ReadText(dir / "f.bdf");
  ASSERT_TRUE(LoadThroughMenu(win.get(), 527, (dir / "f.bdf").string()));
  win->Answers = {QString::fromStdString((dir / "f.xbf").string()) + "|2"};
  QTest::keyClick(win->Fonts(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(win->Answers.isEmpty());
  EXPECT_EQ(ReadText(dir / "f.bdf"), bdf);
  std::string xbf = ReadText(dir / "f.xbf");
  ASSERT_GT(xbf.size(), 4u);
  EXPECT_EQ(xbf.substr(0, 4), "GUIX");
  // Loaded again from the XBF file and saved with Ctrl+S (no chooser): still an XBF file,
  // not C text, even though Save As last chose nothing else in this window.
  TestWindow w2;
  GUI_Attach(&w2);
  ASSERT_TRUE(LoadThroughMenu(&w2, 524, (dir / "f.xbf").string()));
  FONT_EnableChar(CMDLINE_pFont, 0x41, 0);
  w2.Command(521);
  std::string again = ReadText(dir / "f.xbf");
  EXPECT_EQ(again.substr(0, 4), "GUIX");
  EXPECT_LT(again.size(), xbf.size());
  GUI_Attach(win.get());
}

TEST_F(WindowTest, SaveAsNamesTheFaceAndHeightAndFollowsTheFilter) {
  // The real file dialog: the name box starts as face + height with the filter's extension;
  // choosing another filter replaces the extension. An AA4 font offers no XBF filter.
  for (int type : {FONT_TYPE_EXT, FONT_TYPE_AA4}) {
    SCOPED_TRACE(type);
    SetFont(MakeFont(type));
    std::string first, second;
    QStringList filters;
    OnModal([&](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->windowTitle().toStdString(), "Save font as");
      filters = d->nameFilters();
      auto* name = d->findChild<QLineEdit*>("fileNameEdit");
      auto* combo = d->findChild<QComboBox*>("fileTypeCombo");
      ASSERT_TRUE(name && combo);
      first = name->text().toStdString();
      combo->setCurrentIndex(1);
      emit combo->activated(1);
      second = name->text().toStdString();
      d->reject();
    });
    MainWindow w;  // the window's own chooser
    w.Command(522);
    EXPECT_EQ(first, "Hand10.c");
    EXPECT_EQ(second, "Hand10.sif");
    EXPECT_EQ(filters.size(), type == FONT_TYPE_EXT ? 3 : 2);
  }
}

TEST_F(WindowTest, RangeDialogRefusesValuesOutOfRangeAndReversedRanges) {
  SetFont(MakeFont(FONT_TYPE_EXT));
  std::string box;
  // 10000 is above FFFF: the warning, then the box keeps the focus; 50 > 40: the message,
  // the dialog again with the values entered; then 41-42.
  OnModal([&](QWidget* w) {
    auto* d = qobject_cast<ValueDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->Edit(0)->setText("10000");
    OnModal(
        [&, d](QWidget* m) {
          auto* mb = qobject_cast<QMessageBox*>(m);
          ASSERT_NE(mb, nullptr);
          box = mb->windowTitle().toStdString() + "|" + mb->text().toStdString();
          mb->accept();
          QTimer::singleShot(0, [&, d] {
            EXPECT_TRUE(d->isVisible());
            d->Edit(0)->setText("50");
            d->Edit(1)->setText("40");
            OnModal([&](QWidget* m2) {
              box += "|" + qobject_cast<QMessageBox*>(m2)->text().toStdString();
              qobject_cast<QMessageBox*>(m2)->accept();
              OnModal([&](QWidget* w3) {
                auto* d3 = qobject_cast<ValueDialog*>(w3);
                ASSERT_NE(d3, nullptr);
                box += "|" + d3->Edit(0)->text().toStdString() + "-" + d3->Edit(1)->text().toStdString();
                d3->Edit(0)->setText("41");
                d3->Edit(1)->setText("42");
                d3->accept();
              });
            }, d);
            d->accept();
          });
        },
        d);
    d->accept();
  });
  win->Command(721);
  EXPECT_EQ(box,
            "Value out of range|\"&First character\" exceeds maximum value.\nMaximum value is: FFFF|"
            "First character has to be <= last character!|50-40");
  FONT_DATA* f = CMDLINE_pFont;
  EXPECT_FALSE(f->aChar[0x41].Enabled);
  EXPECT_FALSE(f->aChar[0x42].Enabled);
  EXPECT_TRUE(f->aChar[0x43].Enabled);
}

TEST_F(WindowTest, ValueDialogTakesOnlyDigitsOfItsRadix) {
  std::vector<VALUE_ROW> rows = {{"&First character", 0x41, 0, 0xFFFF, 16}, {"&Offset", -2, -5, 5, 10}};
  ValueDialog d("Values", &rows, win.get());
  EXPECT_EQ(d.Edit(0)->text().toStdString(), "41");
  EXPECT_EQ(d.Edit(1)->text().toStdString(), "-2");
  d.Edit(0)->clear();
  QTest::keyClicks(d.Edit(0), "1g-a9");  // 'g' and '-' refused, 'a' upper-cased
  EXPECT_EQ(d.Edit(0)->text().toStdString(), "1A9");
  d.Edit(1)->clear();
  QTest::keyClicks(d.Edit(1), "-3-a");  // '-' only first, and only where the minimum is negative
  EXPECT_EQ(d.Edit(1)->text().toStdString(), "-3");
  d.accept();
  EXPECT_EQ(rows[0].Value, 0x1A9);
  EXPECT_EQ(rows[1].Value, -3);
}

TEST_F(WindowTest, GenerationOptionsDialogRules) {
  GenOptionsDialog d(FONT_TYPE_EXT_FRM, FONT_ENC_UC16, FONT_AA_OS, win.get());
  EXPECT_EQ(d.TypeList()->count(), 7);
  EXPECT_FALSE(d.MethodRadio(1)->isEnabled());
  d.EncodingRadio(FONT_ENC_JIS)->click();
  EXPECT_EQ(d.TypeList()->count(), 3);
  EXPECT_EQ(d.Type(), FONT_TYPE_STD);
  d.TypeList()->setCurrentRow(FONT_TYPE_AA2);
  EXPECT_TRUE(d.MethodRadio(1)->isEnabled());
  d.EncodingRadio(FONT_ENC_UC16)->click();
  EXPECT_EQ(d.TypeList()->count(), 7);
  EXPECT_EQ(d.TypeList()->item(6)->text().toStdString(), "Extended, antialiased, 4bpp");
  // A preset extended type with an 8-bit encoding opens as Standard.
  GenOptionsDialog d2(FONT_TYPE_EXT, FONT_ENC_ISO8859, FONT_AA_OS, win.get());
  EXPECT_EQ(d2.TypeList()->count(), 3);
  EXPECT_EQ(d2.Type(), FONT_TYPE_STD);
}

TEST_F(WindowTest, FontDialogHeightRulesAndPointMode) {
  struct CASE {
    int type;
    bool points;
    int entered;
    int wantHeight;
    int wantMethod;
  };
  // EXT_FRM from 20 pixels gives 18; points give the negative character height (12 pt = 16
  // pixels at 96 dpi), which EXT_FRM keeps; EXT_AA4 always uses the system's method.
  const CASE cases[] = {{FONT_TYPE_EXT, false, 20, 20, FONT_AA_OS},
                        {FONT_TYPE_EXT_FRM, false, 20, 18, FONT_AA_OS},
                        {FONT_TYPE_EXT_FRM, true, 12, -16, FONT_AA_OS},
                        {FONT_TYPE_AA2, false, 16, 16, FONT_AA_INTERNAL},
                        {FONT_TYPE_EXT_AA4, false, 16, 16, FONT_AA_OS}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.type);
    OnModal([c](QWidget* w) {
      auto* d = qobject_cast<GenOptionsDialog*>(w);
      ASSERT_NE(d, nullptr);
      d->TypeList()->setCurrentRow(FONT_TYPE_AA2);
      d->MethodRadio(1)->click();
      d->TypeList()->setCurrentRow(c.type);
      OnModal(
          [c](QWidget* w2) {
            auto* fd = qobject_cast<FontDialog*>(w2);
            ASSERT_NE(fd, nullptr);
            (c.points ? fd->PointsRadio() : fd->PixelsRadio())->click();
            EXPECT_EQ(fd->PixelEdit()->isVisibleTo(fd), !c.points);
            EXPECT_EQ(fd->PointBox()->isVisibleTo(fd), c.points);
            if (c.points) fd->PointBox()->setCurrentText(QString::number(c.entered));
            else fd->PixelEdit()->setText(QString::number(c.entered));
            fd->accept();
          },
          d);
      d->accept();
    });
    SYSFONT_LOGFONT lf = {};
    std::strcpy(lf.FaceName, "DejaVu Sans");
    int type = FONT_TYPE_EXT, enc = 0, method = 0;
    ASSERT_TRUE(GUI_AskNewFont(win.get(), &lf, &type, &enc, &method, 0));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(lf.Height, c.wantHeight);
    EXPECT_EQ(method, c.wantMethod);
    SETTINGS_Forget();
    EXPECT_EQ(ReadSettings().PointMode, c.points ? 1 : 0);
  }
}

TEST_F(WindowTest, MessagesGoToABoxWithTheProgramName) {
  std::string seen;
  OnModal([&](QWidget* w) {
    auto* mb = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(mb, nullptr);
    seen = mb->windowTitle().toStdString() + "|" + mb->text().toStdString();
    EXPECT_EQ(mb->icon(), QMessageBox::Warning);
    mb->accept();
  });
  ERR_Report("Nothing to save!");
  EXPECT_EQ(seen, std::string(GLYVEX_NAME) + "|Nothing to save!");
  // A dropped file of another kind is refused through the same channel.
  seen.clear();
  OnModal([&](QWidget* w) {
    seen = qobject_cast<QMessageBox*>(w)->text().toStdString();
    qobject_cast<QMessageBox*>(w)->accept();
  });
  QMimeData md;
  md.setUrls({QUrl::fromLocalFile("/tmp/some.txt")});
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
  win->dropEvent(&drop);
  EXPECT_EQ(seen, "File extension must be 'XBF', 'C' or 'BDF'");
  EXPECT_EQ(CMDLINE_pFont, nullptr);
  // A dropped BDF font is loaded.
  QMimeData md2;
  md2.setUrls({QUrl::fromLocalFile(QString::fromStdString(Corpus(k6x13)))});
  QDropEvent drop2(QPointF(100, 100), Qt::CopyAction, &md2, Qt::LeftButton, Qt::NoModifier);
  win->dropEvent(&drop2);
  ASSERT_NE(CMDLINE_pFont, nullptr);
  EXPECT_EQ(CMDLINE_pFont->Type, FONT_TYPE_EXT);
}

TEST_F(WindowTest, OverwriteQuestionAndXbfTypeQuestion) {
  TempDir dir;
  SetFont(MakeFont(FONT_TYPE_EXT_FRM));
  fs::path file = dir / "f.xbf";
  WriteBytes(file, {'k', 'e', 'e', 'p'});
  // No keeps the file.
  OnModal([](QWidget* w) {
    auto* mb = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(mb, nullptr);
    EXPECT_EQ(mb->windowTitle().toStdString(), "Question");
    EXPECT_EQ(mb->text().toStdString(), "Overwrite existing file?");
    mb->button(QMessageBox::No)->click();
  });
  win->Answers = {QString::fromStdString(file.string()) + "|2"};
  win->Command(522);
  EXPECT_EQ(ReadText(file), "keep");
  EXPECT_EQ(win->windowTitle().toStdString(), std::string(GLYVEX_GetTitle()) + " - Untitled");
  // Yes writes it.
  OnModal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
  win->Answers = {QString::fromStdString(file.string()) + "|2"};
  win->Command(522);
  std::string x = ReadText(file);
  ASSERT_GT(x.size(), 22u);
  ASSERT_EQ(x.substr(x.size() - 4, 3), "XBF");
  EXPECT_EQ(x.back(), FONT_TYPE_EXT_FRM);
  // The same file without its type trailer, with detection suppressed: the question appears
  // with the stored preset; the answer is stored.
  fs::path old = dir / "old.xbf";
  x.resize(x.size() - 4);
  WriteBytes(old, std::vector<uint8_t>(x.begin(), x.end()));
  SETTINGS s = ReadSettings();
  s.SuppressDetectXBF = 1;
  s.GetTypeXBF = 3;
  WriteSettings(&s);
  std::string preset;
  OnModal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle().toStdString(), "Type of XBF-font to be read");
    for (auto* r : w->findChildren<QRadioButton*>())
      if (r->isChecked()) preset = r->text().toStdString();
    w->findChild<QRadioButton*>("122")->click();  // "Extended, framed"
    qobject_cast<QDialog*>(w)->accept();
  });
  ASSERT_TRUE(LoadThroughMenu(win.get(), 524, old.string()));
  EXPECT_EQ(preset, "Extended");
  EXPECT_EQ(CMDLINE_pFont->Type, FONT_TYPE_EXT_FRM);
  EXPECT_EQ(ReadSettings().GetTypeXBF, FONT_TYPE_EXT_FRM);
  EXPECT_EQ(win->windowTitle().toStdString(), std::string(GLYVEX_GetTitle()) + " - old");
}

TEST_F(WindowTest, OptionDialogsStoreTheirSettings) {
  struct CASE {
    int cmd;
    const char* caption;
    const char* control;
    int SETTINGS::*field;
    int want;
  };
  const CASE cases[] = {
      {780, "Compatibility options", "121", &SETTINGS::V350_Compatibility, 1},
      {781, "Magnification factor", "100", &SETTINGS::MagX, 3},
      {782, "Logging", "111", &SETTINGS::SuppressMessage, 1},
      {783, "Antialiasing (for standard fonts)", "111", &SETTINGS::EnableGamma, 1},
      {784, "XBF font options", "110", &SETTINGS::SuppressDetectXBF, 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.cmd);
    for (bool ok : {false, true}) {
      QDialog* d = GUI_CreateOptionsDialog(c.cmd, win.get());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->windowTitle().toStdString(), c.caption);
      QWidget* w = d->findChild<QWidget*>(c.control);
      ASSERT_NE(w, nullptr);
      if (auto* r = qobject_cast<QRadioButton*>(w)) r->click();
      if (auto* b = qobject_cast<QCheckBox*>(w)) b->click();
      if (auto* cb = qobject_cast<QComboBox*>(w)) cb->setCurrentIndex(2);
      ok ? d->accept() : d->reject();
      delete d;
      SETTINGS_Forget();
      EXPECT_EQ(ReadSettings().*c.field, ok ? c.want : (c.cmd == 781 ? 1 : 0));
    }
  }
}

TEST_F(WindowTest, CmdHelpWindowDisablesTheMainWindowUntilEscape) {
  win->Command(801);
  QWidget* help = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "CMD Help" && w->isVisible()) help = w;
  ASSERT_NE(help, nullptr);
  EXPECT_FALSE(win->isEnabled());
  auto* text = help->findChild<QPlainTextEdit*>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isEnabled());
  EXPECT_TRUE(text->toPlainText().startsWith("Valid command line options:\n\n-exit"));
  QTest::keyClick(text, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(win->isEnabled());
}

TEST_F(WindowTest, MenuHighlightShowsHelpAndClosingShowsReady) {
  QStatusTipEvent tip("Load a 'BDF' font file");
  QApplication::sendEvent(win.get(), &tip);
  EXPECT_EQ(win->StatusText().toStdString(), "Load a 'BDF' font file");
  QStatusTipEvent none("");
  QApplication::sendEvent(win.get(), &none);
  EXPECT_EQ(win->StatusText().toStdString(), "Ready");
}

TEST(WindowBatch, CommandLineLoadShowsTheBaseNameAndBatchesNeedNoDisplay) {
  App();
  CMDLINE_Reset();
  ERR_Reset();
  std::string file = Corpus(k6x13);
  char* argv[] = {file.data()};
  ASSERT_EQ(CMDLINE_Execute(1, argv), 0);
  ERR_SetCmdLineMode(0);
  ASSERT_NE(CMDLINE_pFont, nullptr);
  MainWindow w;
  w.FontReplaced();
  EXPECT_EQ(w.windowTitle().toStdString(), std::string(GLYVEX_GetTitle()) + " - 6x13");
  CMDLINE_Reset();
  // A batch that ends through -exit opens no display: with a display that cannot be reached
  // and the X11 platform forced, it still succeeds.
  TempDir dir;
  RunResult r = Exec({Program("glyvex").string(), file, "-saveasa.xbf,XBF", "-exit"}, dir.path(),
                     {"QT_QPA_PLATFORM=xcb", "DISPLAY=:4711", "WAYLAND_DISPLAY="});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "a.xbf"));
}


// ---- What a user meets first: placement, dialogs that show their texts, the views' data from
// the first paint, the question before unsaved changes are lost.

// Every label, button and group box shows its whole text, an "&" is a mnemonic (a label's has a
// buddy), and no two visible controls of one parent overlap.
void ExpectTextsShown(QWidget* d, const std::string& name) {
  static const QRegularExpression mnemonic("&[^&]");
  for (QLabel* l : d->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty()) continue;
    std::string t = l->text().toStdString();
    if (l->text().contains(mnemonic)) {
      EXPECT_NE(l->buddy(), nullptr) << name << ": \"" << t << "\" shows its &";
    }
    EXPECT_LE(l->sizeHint().width(), l->width()) << name << ": \"" << t << "\" cut";
    EXPECT_LE(l->sizeHint().height(), l->height()) << name << ": \"" << t << "\" cut";
  }
  for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || b->text().isEmpty()) continue;
    EXPECT_LE(b->sizeHint().width(), b->width()) << name << ": \"" << b->text().toStdString() << "\" cut";
    EXPECT_LE(b->sizeHint().height(), b->height()) << name << ": \"" << b->text().toStdString() << "\" cut";
  }
  for (QGroupBox* g : d->findChildren<QGroupBox*>()) {
    if (!g->isVisible()) continue;
    EXPECT_LE(g->minimumSizeHint().width(), g->width()) << name << ": group \"" << g->title().toStdString() << "\"";
  }
  QList<QWidget*> parents = {d};
  for (QGroupBox* g : d->findChildren<QGroupBox*>()) parents << g;
  for (QWidget* p : parents) {
    QList<QWidget*> kids;
    for (QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisible() && !w->isWindow()) kids << w;
    for (int i = 0; i < kids.size(); i++) {
      EXPECT_TRUE(p->rect().contains(kids[i]->geometry())) << name << ": " << kids[i]->metaObject()->className()
                                                            << " outside its parent";
      for (int j = i + 1; j < kids.size(); j++)
        EXPECT_FALSE(kids[i]->geometry().intersects(kids[j]->geometry()))
            << name << ": " << kids[i]->metaObject()->className() << " overlaps " << kids[j]->metaObject()->className();
    }
  }
}

TEST_F(WindowTest, DialogsShowTheirWholeTextsAndNoLiteralAmpersand) {
  SetFont(MakeFont(FONT_TYPE_EXT, 16));
  struct CASE {
    std::string name;
    std::function<QDialog*()> make;
    QSize least;  // the size the dialog always had: a minimum now
  };
  SYSFONT_LOGFONT lf = {};
  std::strcpy(lf.FaceName, "DejaVu Sans");
  lf.Height = 16;
  std::vector<VALUE_ROW> rows = {{"&First character", 0x20, 0, 0xFFFF, 16}, {"&Last character", 0x7E, 0, 0xFFFF, 16}};
  QWidget* parent = win.get();
  std::vector<CASE> cases = {
      {"generation options", [&] { return new GenOptionsDialog(FONT_TYPE_EXT, FONT_ENC_UC16, 0, parent); }, {294, 270}},
      {"font (pixels)", [&] { return new FontDialog(lf, FONT_ENC_UC16, 16, parent); }, {430, 300}},
      {"font (points)",
       [&] {
         SETTINGS s = ReadSettings();
         s.PointMode = 1;
         WriteSettings(&s);
         return new FontDialog(lf, FONT_ENC_UC16, 16, parent);
       },
       {430, 300}},
      {"range", [&] { return new ValueDialog("Select range of characters", &rows, parent); }, {288, 150}},
      {"compatibility", [&] { return GUI_CreateOptionsDialog(780, parent); }, {294, 115}},
      {"magnification", [&] { return GUI_CreateOptionsDialog(781, parent); }, {294, 120}},
      {"logging", [&] { return GUI_CreateOptionsDialog(782, parent); }, {394, 120}},
      {"antialiasing", [&] { return GUI_CreateOptionsDialog(783, parent); }, {294, 200}},
      {"xbf options", [&] { return GUI_CreateOptionsDialog(784, parent); }, {314, 120}},
      {"about", [&] { return new AboutDialog(parent); }, {338, 264}},
  };
  for (const CASE& c : cases) {
    std::unique_ptr<QDialog> d(c.make());
    ASSERT_NE(d, nullptr) << c.name;
    d->show();
    QApplication::processEvents();
    ExpectTextsShown(d.get(), c.name);
    EXPECT_GE(d->width(), c.least.width()) << c.name;
    EXPECT_GE(d->height(), c.least.height()) << c.name;
    // over the main window and inside the screen
    EXPECT_TRUE(d->screen()->availableGeometry().contains(d->frameGeometry())) << c.name;
  }
  // The XBF type question is modal: looked at while it is open.
  bool seen = false;
  OnModal([&](QWidget* w) {
    ExpectTextsShown(w, "xbf type");
    EXPECT_GE(w->width(), 324);
    seen = true;
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_EQ(GUI_AskXbfType(win.get()), -1);
  EXPECT_TRUE(seen);
}

// The option list in columns: option names, their texts and the values' descriptions each start
// in one column, no tab is left, and the window is wide enough not to scroll sideways.
TEST_F(WindowTest, CmdHelpListsTheOptionsInColumnsThatFit) {
  win->Command(801);
  QWidget* help = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "CMD Help" && w->isVisible()) help = w;
  ASSERT_NE(help, nullptr);
  auto* text = help->findChild<QPlainTextEdit*>();
  QApplication::processEvents();
  QStringList lines = text->toPlainText().split('\n');
  EXPECT_FALSE(text->toPlainText().contains('\t'));
  // Every option of the table, in order, with its text in one column.
  const char* const options[] = {"-exit", "-create", "-edit", "-enable", "-hide", "-merge", "-readpattern",
                                 "-saveas", "-nomessages", "-?"};
  std::set<int> column;
  size_t next = 0;
  for (const QString& l : lines) {
    if (next < std::size(options) && l.startsWith(QString(options[next]) + " ")) {
      int c = static_cast<int>(l.indexOf(QRegularExpression("\\S"), static_cast<int>(std::strlen(options[next]))));
      column.insert(c);
      next++;
    }
  }
  EXPECT_EQ(next, std::size(options));
  EXPECT_EQ(column.size(), 1u) << "option texts start in " << column.size() << " columns";
  // The STYLE values: 18 names, their descriptions in one column.
  std::set<int> desc;
  int styles = 0;
  for (const QString& l : lines) {
    if (!l.contains("- Creates a")) continue;
    styles++;
    desc.insert(static_cast<int>(l.indexOf("- Creates a")));
  }
  EXPECT_EQ(styles, 18);
  EXPECT_EQ(desc.size(), 1u);
  EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0) << "the widest line does not fit";
  EXPECT_TRUE(help->screen()->availableGeometry().contains(help->frameGeometry()));
  help->close();
}

// The information view shows the current character's data from the first paint, as the font
// holds it once the character is rendered (before: a character not yet rendered showed width 0).
TEST_F(WindowTest, InfoViewShowsTheCharacterDataFromTheFirstPaint) {
  char arg[] = "-createDejaVu Sans,REGULAR,16,EXT,UC16";
  char* argv[] = {arg};
  ASSERT_EQ(CMDLINE_Execute(1, argv), 0);
  ERR_SetCmdLineMode(0);
  ASSERT_NE(CMDLINE_pFont, nullptr);
  win->FontReplaced();
  QStringList first = win->Info()->Lines();  // nothing painted yet
  // The truth: the same font made again, its 'A' rendered.
  SYSFONT_LOGFONT lf = CMDLINE_pFont->LogFont;
  FONT_DATA* ref = GEN_CreateFont(&lf, FONT_TYPE_EXT, FONT_ENC_UC16, FONT_AA_OS);
  ASSERT_NE(ref, nullptr);
  FONT_LoadChar(ref, 0x41);
  const CHAR_DATA& a = ref->aChar[0x41];
  ASSERT_GT(a.XSize, 0);
  QStringList want = {QString::asprintf("Width:        %i", a.XSize), QString::asprintf("Height:       %i", FONT_GetRows(ref, 0x41)),
                      QString::asprintf("X-Position:   %i", a.XPos),
                      QString::asprintf("Y-Position:   %i", ref->Baseline - a.YPos),
                      QString::asprintf("Cursor dist:  %i", a.XDist)};
  for (const QString& w : want) EXPECT_TRUE(first.contains(w)) << w.toStdString() << "\n" << first.join('\n').toStdString();
  // Right then Left comes back to the same data.
  QTest::keyClick(win->Fonts(), Qt::Key_Right);
  QTest::keyClick(win->Fonts(), Qt::Key_Left);
  EXPECT_EQ(win->Info()->Lines(), first);
  FONT_Delete(ref);
}

// The question before changes are lost: Exit, New and closing the window; Save, Discard and
// Cancel; no question without changes.
TEST_F(WindowTest, UnsavedChangesAreNotLostWithoutAQuestion) {
  TempDir dir;
  enum { kExit, kNew, kClose };
  struct CASE {
    int how;
    QMessageBox::StandardButton answer;
    bool goesOn;  // the window closes / the New dialog opens
  } cases[] = {
      {kExit, QMessageBox::Cancel, false}, {kExit, QMessageBox::Discard, true}, {kExit, QMessageBox::Save, true},
      {kNew, QMessageBox::Cancel, false},  {kNew, QMessageBox::Discard, true},  {kNew, QMessageBox::Save, true},
      {kClose, QMessageBox::Cancel, false}, {kClose, QMessageBox::Discard, true}, {kClose, QMessageBox::Save, true},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.how) + " answer " + std::to_string(c.answer));
    win->show();
    SetFont(MakeFont(FONT_TYPE_EXT, 10));
    EXPECT_FALSE(win->Modified());
    // Tab, then 1: a pixel of 'A' set in the character view.
    QTest::keyClick(win->Fonts(), Qt::Key_Tab);
    QTest::keyClick(win->Chars(), Qt::Key_Right);
    QTest::keyClick(win->Chars(), Qt::Key_1);
    ASSERT_TRUE(win->Modified());
    std::string file = (dir / ("f" + std::to_string(n++) + ".c")).string();
    win->Answers = {QString::fromStdString(file) + "|0"};
    QString asked;
    bool newDialog = false;
    OnModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      asked = box->text();
      ASSERT_NE(box->button(QMessageBox::Save), nullptr);
      ASSERT_NE(box->button(QMessageBox::Discard), nullptr);
      ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
      if (c.how == kNew && c.answer != QMessageBox::Cancel) {
        OnModal([&](QWidget* d) {  // then the generation options: not wanted here
          newDialog = qobject_cast<GenOptionsDialog*>(d) != nullptr;
          static_cast<QDialog*>(d)->reject();
        }, w);
      }
      box->button(c.answer)->click();
    });
    if (c.how == kExit) win->Command(528);
    else if (c.how == kNew) win->Command(520);
    else win->close();
    QApplication::processEvents();
    EXPECT_TRUE(asked.contains("Save changes?")) << asked.toStdString();
    bool closed = !win->isVisible();
    if (c.how == kNew) EXPECT_EQ(newDialog, c.goesOn);
    else EXPECT_EQ(closed, c.goesOn);
    EXPECT_EQ(fs::exists(file), c.answer == QMessageBox::Save);
    EXPECT_EQ(win->Modified(), c.answer != QMessageBox::Save);  // Discard drops nothing by itself
  }
  // Without changes (or after Save) nothing asks.
  win->show();
  SetFont(MakeFont(FONT_TYPE_EXT, 10));
  bool asked = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) asked = true, static_cast<QDialog*>(w)->reject();
  });
  watch.start();
  win->Command(528);
  QApplication::processEvents();
  EXPECT_FALSE(win->isVisible());
  EXPECT_FALSE(asked);
}

// A fresh start: the default window centred on the screen (its frame inside), the font view
// holding all 16 columns; Ctrl+End keeps the current cell fully visible; placement and
// splitter positions come back in the next run.
TEST_F(WindowTest, DefaultWindowHolds16ColumnsAndPlacementComesBack) {
  char arg[] = "-createDejaVu Sans,REGULAR,24,EXT,UC16";
  char* argv[] = {arg};
  ASSERT_EQ(CMDLINE_Execute(1, argv), 0);
  ERR_SetCmdLineMode(0);
  auto fresh = std::make_unique<TestWindow>();
  fresh->FontReplaced();
  fresh->RestorePlacement();
  fresh->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fresh.get()));
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
  QRect avail = fresh->screen()->availableGeometry(), f = fresh->frameGeometry();
  EXPECT_TRUE(avail.contains(f));
  EXPECT_GT(f.top(), avail.top());  // not at (0, 0): centred
  EXPECT_LE(std::abs((f.left() - avail.left()) - (avail.right() - f.right())), 2);
  FontView* v = fresh->Fonts();
  int cells = 50 + 16 * v->CellWidth() + 1;
  EXPECT_GE(v->viewport()->width(), cells) << "the 16th column is cut";
  for (auto key : {QKeyCombination(Qt::ControlModifier, Qt::Key_End), QKeyCombination(Qt::ControlModifier, Qt::Key_Home),
                   QKeyCombination(Qt::NoModifier, Qt::Key_End), QKeyCombination(Qt::NoModifier, Qt::Key_PageUp)}) {
    QTest::keyClick(v, key.key(), key.keyboardModifiers());
    QApplication::processEvents();
    EXPECT_TRUE(v->viewport()->rect().contains(v->CellRect(CMDLINE_pFont->CurrentChar)))
        << "cell of " << std::hex << CMDLINE_pFont->CurrentChar << " not fully visible";
  }
  // A narrow window: the cell still comes into view sideways.
  fresh->resize(500, 600);
  QApplication::processEvents();
  QTest::keyClick(v, Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(v->viewport()->rect().contains(v->CellRect(CMDLINE_pFont->CurrentChar)));
  // Moved, resized, splitter dragged: the next window opens the same way.
  fresh->resize(900, 700);
  fresh->move(120, 90);
  auto* top = qobject_cast<QSplitter*>(fresh->centralWidget());
  ASSERT_NE(top, nullptr);
  top->setSizes({150, 450});
  QApplication::processEvents();
  QList<int> sizes = top->sizes();
  fresh->close();
  auto again = std::make_unique<TestWindow>();
  again->FontReplaced();
  again->RestorePlacement();
  again->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(again.get()));
  QApplication::processEvents();
  EXPECT_EQ(again->pos(), QPoint(120, 90));
  EXPECT_EQ(again->size(), QSize(900, 700));
  EXPECT_EQ(qobject_cast<QSplitter*>(again->centralWidget())->sizes(), sizes);
}

// After any read the status bar is back on "Ready"; a BDF font's name is its FAMILY_NAME.
TEST_F(WindowTest, LoadsLeaveTheStatusBarAndNameTheFont) {
  TempDir dir;
  std::ofstream(dir / "bad.bdf") << "STARTFONT 2.1\nFONT x\nSIZE 8 75 75\nCHARS 1\nSTARTCHAR a\nBITMAP\nZZ\n";
  std::ofstream(dir / "bad.c") << "/* not a font */\nint x;\n";
  struct CASE {
    std::string file;
    bool good;
    std::string font;  // the "Font:" line's name
  } cases[] = {
      {(dir / "bad.bdf").string(), false, ""},
      {(dir / "bad.c").string(), false, ""},
      {Corpus(k6x13), true, "Fixed"},  // FAMILY_NAME "Fixed" in the file's header
  };
  for (const CASE& c : cases) {
    win->statusBar()->showMessage("Searching font identifier...");
    QString message;
    if (!c.good) {
      OnModal([&](QWidget* w) {  // the reader's message
        message = static_cast<QMessageBox*>(w)->text();
        static_cast<QDialog*>(w)->accept();
      });
    }
    bool ok = win->LoadFile(QString::fromStdString(c.file));
    EXPECT_EQ(message.isEmpty(), c.good) << c.file;
    EXPECT_EQ(ok, c.good) << c.file;
    EXPECT_EQ(win->StatusText().toStdString(), "Ready") << c.file;
    if (c.good) {
      EXPECT_TRUE(win->Info()->Lines().contains(QString::fromStdString("Font:         " + c.font)))
          << win->Info()->Lines().join('\n').toStdString();
    }
  }
  // gzip-compressed: the same name.
  std::string gz = (dir / "6x13.bdf.gz").string();
  {
    std::string text = ReadText(Corpus(k6x13));
    gzFile g = gzopen(gz.c_str(), "wb");
    gzwrite(g, text.data(), static_cast<unsigned>(text.size()));
    gzclose(g);
  }
  EXPECT_EQ(GUI_BdfFamily(QString::fromStdString(gz)).toStdString(), "Fixed");
}


// Paging a generated font: a paint renders what fits one frame and the rest follows at once, so
// no cell stays empty; idle time renders the next page ahead.
TEST_F(WindowTest, PagingRendersGlyphsAheadAndLeavesNoCellEmpty) {
  char arg[] = "-createDejaVu Sans,REGULAR,24,EXT,UC16";
  char* argv[] = {arg};
  ASSERT_EQ(CMDLINE_Execute(1, argv), 0);
  ERR_SetCmdLineMode(0);
  win->FontReplaced();
  FontView* v = win->Fonts();
  auto settle = [&] {
    QElapsedTimer t;
    t.start();
    do QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < 300 || (!v->PaintComplete() && t.elapsed() < 5000));
  };
  auto pageLoaded = [&](int firstRow) {
    int n = 0;
    for (int k = 0; k < v->VisibleRows() - 1; k++)
      for (int i = 0; i < 16; i++) {
        const CHAR_DATA& c = CMDLINE_pFont->aChar[v->Rows()[firstRow + k] * 16 + i];
        if (c.Available && !c.Loaded) n++;
      }
    return n;
  };
  // 0x0100 on: Latin Extended, Greek, Cyrillic, dense pages of glyphs.
  FONT_SetCurrentChar(CMDLINE_pFont, 0x100);
  win->CurrentCharChanged();
  settle();
  int top = v->verticalScrollBar()->value();
  EXPECT_TRUE(v->PaintComplete());
  EXPECT_EQ(pageLoaded(top), 0) << "cells of the shown page without their glyph";
  EXPECT_EQ(pageLoaded(top + v->VisibleRows()), 0) << "the next page was not rendered ahead";
  QTest::keyClick(v, Qt::Key_PageDown);
  settle();
  EXPECT_EQ(pageLoaded(v->verticalScrollBar()->value()), 0);
}

}  // namespace
