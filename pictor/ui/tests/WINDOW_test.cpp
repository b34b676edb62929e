// The Pictor window, offscreen: menus and their states, saves against the real program's
// batch (byte for byte), commands against their batch options, undo, the view's pixels
// against ImageMagick, the dialogs, drops, recent files and the messages of bad input.
#include "CMD.h"
#include "Dialogs.h"
#include "ERR.h"
#include "IMAGE.h"
#include "MainWindow.h"
#include "OP.h"
#include "PROGRESS.h"
#include "REG.h"
#include "SETTINGS.h"
#include "ShowImage.h"
#include "UI.h"
#include "support/GIF_Build.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QSplitter>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>

#include <functional>
#include <map>

using namespace testutil;

namespace {

const fs::path& kHome = PrivateConfigHome();
const QString kBase = "Pictor (Halcor) for Nuvel V6.10";

QApplication* App() {
  static int argc = 1;
  static char arg0[] = "pictor_window_test";
  static char* argv[] = {arg0, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

void Pump() {
  for (int i = 0; i < 3; i++) QCoreApplication::processEvents();
}

// Dialogs answered by the test: every question is recorded by its title or class.
struct TestWindow : MainWindow {
  QStringList asked;
  std::function<int(QDialog*)> onDialog;  // default: cancel
  QString openAnswer, saveAnswer, saveFilter, proposed;
  int RunDialog(QDialog* d) override {
    asked << d->metaObject()->className();
    return onDialog ? onDialog(d) : QDialog::Rejected;
  }
  QString openDir;
  QString AskOpenFile(const QString& title, const QString& dir, const QString&) override {
    asked << title;
    openDir = dir;
    return openAnswer;
  }
  QString AskSaveFile(const QString& title, const QString& prop, const QStringList&, QString* filter) override {
    asked << title;
    proposed = prop;
    if (filter && !saveFilter.isEmpty()) *filter = saveFilter;
    return saveAnswer;
  }
  // "Save changes?": recorded apart from the dialogs; Discard unless a test says otherwise.
  QStringList changeQuestions;
  int changesAnswer = QMessageBox::Discard;
  int AskSaveChanges(const QString& question) override {
    changeQuestions << question;
    return changesAnswer;
  }
};

// An image's content, to compare before and after (size, flags, palette, pixels).
struct Snap {
  int w = 0, h = 0;
  unsigned colors = 0, trans = 0, alpha = 0;
  std::vector<uint32_t> pal, px;
  bool operator==(const Snap& o) const {
    return w == o.w && h == o.h && colors == o.colors && trans == o.trans && alpha == o.alpha && pal == o.pal && px == o.px;
  }
};
Snap Take(const IMAGE_DATA* p) {
  Snap s;
  if (!p) return s;
  s.w = p->xSize, s.h = p->ySize, s.colors = p->NumColors, s.trans = p->HasTrans, s.alpha = p->HasAlpha;
  for (unsigned i = 0; i < p->NumColors; i++) s.pal.push_back(IMAGE_GetPalEntry(p, i));
  for (int y = 0; y < p->ySize; y++)
    for (int x = 0; x < p->xSize; x++) s.px.push_back(IMAGE_GetPixel(p, x, y));
  return s;
}

class Window : public ::testing::Test {
 protected:
  TempDir dir;
  QStringList messages;
  std::unique_ptr<TestWindow> w;
  void SetUp() override {
    App();
    IMAGE_SetCurrent(nullptr);
    IMAGE_SetSourcePath("");
    UNDO_Clear();
    fs::remove(kHome / "nuvel" / "Pictor.ini");
    fs::create_directories(dir / "img");
    for (auto f : {"pal8.bmp", "pal4.bmp", "rgb24.bmp"}) fs::copy_file(Corpus(std::string("bmpsuite/g/") + f), dir / "img" / f);
    MSG_SetCapture(&messages);
    w = std::make_unique<TestWindow>();
  }
  void TearDown() override {
    w.reset();
    MSG_SetCapture(nullptr);
    IMAGE_SetCurrent(nullptr);
    UNDO_Clear();
  }
  QString Img(const char* name) { return QString::fromStdString((dir / "img" / name).string()); }
  // The title as shown (the "[*]" placeholder stands for the mark of unsaved changes).
  QString Title() const { return w->windowTitle().remove("[*]"); }
  void Open(const char* name) {
    w->OpenFile(Img(name));
    Pump();
    ASSERT_NE(IMAGE_pCurrent, nullptr) << messages.join("|").toStdString();
  }
  RunResult Batch(std::vector<std::string> args, const fs::path& cwd) {
    args.insert(args.begin(), Program("pictor").string());
    return testutil::Run(args, cwd, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  }
  // The current image saved as a bitmap equals the batch's bitmap of image + option.
  bool SameAsBatch(const char* image, const std::string& option, const std::string& tag) {
    fs::path mine = dir / (tag + "_w.bmp"), theirs = dir / (tag + "_b.bmp");
    w->SaveImage(QString::fromStdString(mine.string()), SAVE_TYPE_BMP, 0, 0);
    RunResult r = Batch({(dir / "img" / image).string(), option, "-saveas" + theirs.string() + ",2", "-exit"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return fs::exists(mine) && ReadBytes(mine) == ReadBytes(theirs);
  }
  // The action at a menu path such as {"&Image", "&Flip", "Vertical"}.
  QAction* Find(const std::vector<QString>& path) {
    QList<QAction*> list = w->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& t : path) {
      found = nullptr;
      for (QAction* a : list)
        if (a->text() == t) found = a;
      if (!found) return nullptr;
      if (found->menu()) list = found->menu()->actions();
    }
    return found;
  }
};

}  // namespace

// Every menu with its entries in order ("-" a separator, "[...]" hidden recent slots), the
// shortcuts, and the enabled states without an image, with a palette image and with a
// true-colour image.
TEST_F(Window, MenusShortcutsAndEnabledStates) {
  const std::vector<std::pair<QString, QStringList>> menus = {
      {"&File",
       {"&Open...", "&Save as...", "-", "[recent]", "[recent]", "[recent]", "[recent]", "[recent]", "[recent]", "[recent]",
        "[recent]", "[recent]", "[recent]", "-", "&Create alpha...", "&Load alpha mask...", "-",
        "Create animated sp&rite from GIF", "Create animated c&ursor from GIF", "-", "Save &palette", "-", "Op&tions", "-",
        "&Exit"}},
      {"&Edit", {"&Undo", "&Copy", "&Paste"}},
      {"&View", {"Zoom in", "Zoom out"}},
      {"&Image",
       {"&Transparency...", "&Convert to", "&Dither to", "&Flip", "&Rotate", "&Invert", "&Shrink", "Reduce c&olors", "-",
        "Sc&ale...", "-", "I&nfo"}},
      {"&Help", {"Command line options...", "About..."}},
  };
  const QStringList fixed = {"BW\t\t\t(1 BPP)", "Gray4\t\t\t(2 BPP)", "Gray16\t\t\t(4 BPP)", "Gray64\t\t\t(8 BPP)",
                             "Gray256\t\t\t(8 BPP)", "3 bit Color 111\t\t\t(4 BPP)", "6 bit Color 222\t\t\t(8 BPP)",
                             "8 bit Color 233\t\t\t(8 BPP)", "8 bit Color 323\t\t\t(8 BPP)", "8 bit Color 332\t\t\t(8 BPP)",
                             "8 bit Color 8666\t\t\t(8 BPP)", "12 bit Color 444\t\t\t(16 BPP)",
                             "16 bit Color 555\t\t\t(32k colors)", "16 bit Color 565\t\t\t(64k colors)"};
  const std::map<QString, QStringList> submenus = {
      {"&Convert to", fixed + QStringList{"-", "RGB\t\t\t(24 BPP)", "Best palette", "Best palette + transparency", "-",
                                          "Custom palette..."}},
      {"&Dither to", fixed},
      {"&Flip", {"Horizontally", "Vertical"}},
      {"&Rotate", {QString::fromUtf8("90° CW"), QString::fromUtf8("90° CCW"), QString::fromUtf8("180°")}},
      {"&Invert", {"Indices", "Colors"}},
      {"&Shrink", {"Shrink to 50%"}},
      {"Reduce c&olors", {"Reduce to 4 colors", "Reduce to 16 colors", "Reduce to 256 colors"}},
  };
  auto texts = [](QMenu* m) {
    QStringList l;
    for (QAction* a : m->actions()) l << (a->isSeparator() ? QString("-") : a->isVisible() ? a->text() : QString("[recent]"));
    return l;
  };
  QList<QAction*> top = w->menuBar()->actions();
  ASSERT_EQ(top.size(), int(menus.size()));
  for (size_t i = 0; i < menus.size(); i++) {
    EXPECT_EQ(top[int(i)]->text(), menus[i].first);
    EXPECT_EQ(texts(top[int(i)]->menu()), menus[i].second) << menus[i].first.toStdString();
  }
  for (const auto& [name, entries] : submenus) {
    QAction* a = Find({"&Image", name});
    ASSERT_TRUE(a && a->menu()) << name.toStdString();
    EXPECT_EQ(texts(a->menu()), entries) << name.toStdString();
  }
  const std::map<std::vector<QString>, QString> shortcuts = {
      {{"&File", "&Open..."}, "Ctrl+O"}, {{"&Edit", "&Undo"}, "Ctrl+Z"},     {{"&Edit", "&Copy"}, "Ctrl+C"},
      {{"&Edit", "&Paste"}, "Ctrl+V"},   {{"&View", "Zoom out"}, "Ctrl+-"},
  };
  for (const auto& [path, keys] : shortcuts) EXPECT_EQ(Find(path)->shortcut(), QKeySequence(keys)) << keys.toStdString();
  EXPECT_EQ(Find({"&View", "Zoom in"})->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}));

  // Without an image "&Edit" stays open for "&Paste"; "&Undo" and "&Copy" wait for an image.
  struct State {
    const char* file;  // nullptr: no image
    bool menus, loadAlpha, savePalette, trans;
  } states[] = {
      {nullptr, false, false, false, false},
      {"pal8.bmp", true, true, true, true},
      {"rgb24.bmp", true, true, true, false},  // true colour without HasTrans
  };
  for (const State& s : states) {
    SCOPED_TRACE(s.file ? s.file : "no image");
    if (s.file) Open(s.file);
    for (const char* m : {"&View", "&Image"}) EXPECT_EQ(Find({m})->isEnabled(), s.menus) << m;
    EXPECT_TRUE(Find({"&Edit"})->isEnabled());
    EXPECT_TRUE(Find({"&Edit", "&Paste"})->isEnabled());
    EXPECT_EQ(Find({"&Edit", "&Undo"})->isEnabled(), s.menus);
    EXPECT_EQ(Find({"&Edit", "&Copy"})->isEnabled(), s.menus);
    EXPECT_EQ(Find({"&File", "&Load alpha mask..."})->isEnabled(), s.loadAlpha);
    EXPECT_EQ(Find({"&File", "Save &palette"})->isEnabled(), s.savePalette);
    EXPECT_EQ(Find({"&Image", "&Transparency..."})->isEnabled(), s.trans);
    EXPECT_EQ(Title(), s.file ? kBase + " - " + Img(s.file) : kBase);
  }
  EXPECT_TRUE(Find({"&Image", "&Flip", "Vertical"})->isEnabled());
  EXPECT_EQ(w->View()->sizeHint(), QSize(1500, 800));
  EXPECT_LT(w->View()->minimumSizeHint().width(), 1366);
}

// Shortcuts reach their slots even where the menu is disabled; slots without an image do
// nothing. Zoom: 250 steps in stop at 25.0, steps out stop at 0.1.
TEST_F(Window, ShortcutsAndZoomLimits) {
  w->show();
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  for (auto key : {Qt::Key_Z, Qt::Key_C, Qt::Key_V, Qt::Key_Plus, Qt::Key_Minus}) QTest::keyClick(w.get(), key, Qt::ControlModifier);
  Pump();
  EXPECT_EQ(IMAGE_pCurrent, nullptr);
  EXPECT_TRUE(w->View()->InfoText().contains("No bitmap"));
  Open("pal4.bmp");
  for (int i = 0; i < 250; i++) QTest::keyClick(w.get(), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(w->View()->Zoom(), 25000);
  EXPECT_TRUE(w->View()->InfoText().endsWith("25.0")) << w->View()->InfoText().toStdString();
  for (int i = 0; i < 260; i++) w->OnZoomOut();
  EXPECT_EQ(w->View()->Zoom(), 100);
  EXPECT_TRUE(w->View()->InfoText().endsWith("0.1"));
  const QString info = w->View()->InfoText();
  EXPECT_TRUE(info.contains("Resolution:\n  127 * 64")) << info.toStdString();
  EXPECT_TRUE(info.contains("Colors:\n  12")) << info.toStdString();
  EXPECT_TRUE(info.contains("Transparent\n  -")) << info.toStdString();
  // Undo by shortcut after a command.
  Snap before = Take(IMAGE_pCurrent);
  w->OnFlipV();
  EXPECT_FALSE(Take(IMAGE_pCurrent) == before);
  QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Take(IMAGE_pCurrent) == before);
}

// Every Save of the window writes the same bytes as the same save through the command line;
// BMP, PNG and GIF ask no format question, C and DTA ask it.
TEST_F(Window, SavesEqualTheBatchByteForByte) {
  struct Case {
    const char* image;
    const char* filter;
    const char* name;
    int format, noPalette;
    std::string batch;
  } cases[] = {
      {"pal8.bmp", "C files (*.c)", "out.c", 5, 0, "-saveasOUT,1,5"},
      {"pal8.bmp", "C files (*.c)", "out.c", 8, 0, "-saveasOUT,1,8"},  // made true colour first
      {"pal4.bmp", "C files (*.c)", "out.c", 4, 1, "-saveasOUT,1,4,1"},
      {"pal4.bmp", "C files (*.c)", "out.c", 7, 0, "-saveasOUT,1,7"},
      {"rgb24.bmp", "C files (*.c)", "out.c", 16, 0, "-saveasOUT,1,16"},
      {"rgb24.bmp", "C files (*.c)", "out.c", 99, 0, "-saveasOUT,1,99"},
      {"rgb24.bmp", "DTA files (*.dta)", "out.dta", 8, 0, "-saveasOUT,3,8"},
      {"pal8.bmp", "DTA files (*.dta)", "out.dta", 6, 0, "-saveasOUT,3,7"},  // replaced below
      {"pal8.bmp", "BMP files (*.bmp)", "out.bmp", 0, 0, "-saveasOUT,2"},
      {"rgb24.bmp", "BMP files (*.bmp)", "out.bmp", 0, 0, "-saveasOUT,2"},
      {"pal8.bmp", "PNG files (*.png)", "out.png", 0, 0, "-saveasOUT,5"},
      {"rgb24.bmp", "GIF files (*.gif)", "out.gif", 0, 0, "-saveasOUT,4"},
      {"pal4.bmp", "GIF files (*.gif)", "out.gif", 0, 0, "-saveasOUT,4"},
  };
  cases[7].format = 7;  // RLE8 of a 252-colour palette
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.image) + " " + c.batch);
    fs::path wdir = dir / ("w" + std::to_string(n)), bdir = dir / ("b" + std::to_string(n));
    n++;
    fs::create_directories(wdir);
    fs::create_directories(bdir);
    IMAGE_SetCurrent(nullptr);
    Open(c.image);
    w->asked.clear();
    w->saveFilter = c.filter;
    w->saveAnswer = QString::fromStdString((wdir / c.name).string());
    w->onDialog = [&](QDialog* d) {
      auto* spec = qobject_cast<SpecDlg*>(d);
      if (!spec) return int(QDialog::Rejected);
      for (int i = 0; i < spec->List()->count(); i++)
        if (spec->List()->item(i)->data(Qt::UserRole).toInt() == c.format) spec->List()->setCurrentRow(i);
      spec->NoPaletteBox()->setChecked(c.noPalette != 0);
      return spec->Format() == c.format ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    w->OnSaveAs();
    Pump();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(w->proposed, Img(c.image).replace(".bmp", ".c"));
    EXPECT_EQ(w->asked.contains("SpecDlg"), c.format != 0);
    std::string opt = c.batch;
    opt.replace(opt.find("OUT"), 3, (bdir / c.name).string());
    RunResult r = Batch({(dir / "img" / c.image).string(), opt, "-exit"}, bdir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(wdir / c.name));
    EXPECT_TRUE(ReadBytes(wdir / c.name) == ReadBytes(bdir / c.name));
  }
}

// A GIF save makes the reduced image current and can be undone; a failed save destroys
// nothing and changes nothing.
TEST_F(Window, GifSaveUndoAndFailedSave) {
  Open("rgb24.bmp");
  Snap before = Take(IMAGE_pCurrent);
  w->SaveImage(QString::fromStdString((dir / "a.gif").string()), SAVE_TYPE_GIF, 0, 0);
  EXPECT_GT(IMAGE_pCurrent->NumColors, 0u);
  w->OnUndo();
  EXPECT_TRUE(Take(IMAGE_pCurrent) == before);
  // The target is a folder that cannot be replaced: message, the folder and image stay.
  fs::create_directories(dir / "busy.bmp" / "inside");
  w->SaveImage(QString::fromStdString((dir / "busy.bmp").string()), SAVE_TYPE_BMP, 0, 0);
  Pump();
  EXPECT_EQ(messages.size(), 1);
  EXPECT_TRUE(fs::is_directory(dir / "busy.bmp" / "inside"));
  EXPECT_TRUE(Take(IMAGE_pCurrent) == before);
  // A writer that fails (no identifier can be made of "+++") leaves the old file as it was.
  messages.clear();
  WriteText(dir / "+++.c", "keep me");
  w->SaveImage(QString::fromStdString((dir / "+++.c").string()), SAVE_TYPE_C, 16, 0);
  Pump();
  EXPECT_EQ(messages, QStringList{"Illegal identifier"});
  EXPECT_EQ(ReadText(dir / "+++.c"), "keep me");
  // A path longer than the model holds is refused, not cut.
  messages.clear();
  w->SaveImage(QString::fromStdString((dir / std::string(300, 'x')).string()) + ".bmp", SAVE_TYPE_BMP, 0, 0);
  EXPECT_EQ(messages.size(), 1);
  EXPECT_FALSE(fs::exists(dir / std::string(255, 'x')));
}

// Each command leaves the image its batch option leaves (compared as saved bitmaps), and
// undo after every changing command restores the image exactly.
TEST_F(Window, CommandsEqualBatchAndUndoRestores) {
  // A custom palette file: 4 colours.
  fs::path pal = dir / "four.GUIPal";
  WriteBytes(pal, {'N', 'u', 'v', 'e', 'l', 'P', 'a', 'l', 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0,
                   255, 0, 0, 0, 0, 0, 255, 0});
  struct Case {
    void (MainWindow::*slot)();
    std::string batch;  // empty: no batch option of that meaning
    const char* image = "rgb24.bmp";
  } cases[] = {
      {&MainWindow::OnCvtBW, "-convertintobw"},
      {&MainWindow::OnCvtGray4, "-convertintogray4"},
      {&MainWindow::OnCvtGray16, "-convertintogray16"},
      {&MainWindow::OnCvtGray64, "-convertintogray64"},
      {&MainWindow::OnCvtGray256, "-convertintogray256"},
      {&MainWindow::OnCvt111, "-convertinto111"},
      {&MainWindow::OnCvt222, "-convertinto222"},
      {&MainWindow::OnCvt233, "-convertinto233"},
      {&MainWindow::OnCvt323, "-convertinto323"},
      {&MainWindow::OnCvt332, "-convertinto332"},
      {&MainWindow::OnCvt8666, "-convertinto8666"},
      {&MainWindow::OnCvtRGB, "-convertintorgb", "pal8.bmp"},
      {&MainWindow::OnCvt444, ""},
      {&MainWindow::OnCvt555, ""},
      {&MainWindow::OnCvt565, ""},
      {&MainWindow::OnCvtBestPal, "-convertintobestpalette"},
      {&MainWindow::OnCvtBestPalTrans, "-convertintotranspalette"},
      {&MainWindow::OnCvtCustPal, "-convertintocustompalette" + pal.string()},
      {&MainWindow::OnDithBW, ""},
      {&MainWindow::OnDith8666, ""},
      {&MainWindow::OnDith565, ""},
      {&MainWindow::OnFlipH, "-fliph", "pal8.bmp"},
      {&MainWindow::OnFlipV, "-flipv"},
      {&MainWindow::OnRotateCW, "-rotate90cw"},
      {&MainWindow::OnRotateCCW, "-rotate90ccw", "pal8.bmp"},
      {&MainWindow::OnRotate180, "-rotate180"},
      {&MainWindow::OnInvertIndices, "-invertindices", "pal4.bmp"},
      {&MainWindow::OnInvertColor, "-invertpalette", "pal4.bmp"},
      {&MainWindow::OnShrink, "-scale64,32"},  // (127 + 1) / 2, (64 + 1) / 2
      {&MainWindow::OnReduce4, "-reducecolors4"},
      {&MainWindow::OnReduce16, "-reducecolors16"},
      {&MainWindow::OnReduce256, "-reducecolors256", "pal8.bmp"},
  };
  w->openAnswer = QString::fromStdString(pal.string());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch + " on " + c.image);
    IMAGE_SetCurrent(nullptr);
    UNDO_Clear();
    Open(c.image);
    Snap before = Take(IMAGE_pCurrent);
    (w.get()->*c.slot)();
    Pump();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_FALSE(Take(IMAGE_pCurrent) == before);
    if (!c.batch.empty()) {
      fs::path mine = dir / ("w" + std::to_string(n) + ".bmp"), theirs = dir / ("b" + std::to_string(n) + ".bmp");
      w->SaveImage(QString::fromStdString(mine.string()), SAVE_TYPE_BMP, 0, 0);
      RunResult r = Batch({(dir / "img" / c.image).string(), c.batch, "-saveas" + theirs.string() + ",2", "-exit"}, dir.path());
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(ReadBytes(mine) == ReadBytes(theirs));
    }
    n++;
    w->OnUndo();
    EXPECT_TRUE(Take(IMAGE_pCurrent) == before);
    EXPECT_EQ(UNDO_GetSlot(0), nullptr);
  }
}

// Transparency, scale, alpha and paste go through their dialogs; each pushes undo only when
// it changes the image.
TEST_F(Window, DialogCommandsAndUndo) {
  Open("pal4.bmp");
  const COLOR entry5 = IMAGE_GetPalEntry(IMAGE_pCurrent, 5);
  Snap original = Take(IMAGE_pCurrent);
  // Transparency: entry 5, then "No transparency": entry 5's colour stays at index 0.
  w->onDialog = [](QDialog* d) {
    auto* t = qobject_cast<TransDlg*>(d);
    EXPECT_EQ(t->List()->item(0)->text(), "No transparency");
    EXPECT_EQ(t->List()->count(), 13);
    t->List()->setCurrentRow(6);
    return int(QDialog::Accepted);
  };
  w->OnTrans();
  EXPECT_TRUE(IMAGE_pCurrent->HasTrans);
  EXPECT_EQ(IMAGE_GetPalEntry(IMAGE_pCurrent, 0), entry5);
  QString hex = QString::number(entry5 & 0xFFFFFF, 16).rightJustified(6, '0').toUpper();
  EXPECT_TRUE(w->View()->InfoText().contains("Yes, Color: 0x" + hex)) << w->View()->InfoText().toStdString();
  EXPECT_TRUE(SameAsBatch("pal4.bmp", "-transparency" + hex.toStdString(), "trans"));
  w->onDialog = [](QDialog* d) {
    qobject_cast<TransDlg*>(d)->List()->setCurrentRow(0);
    return int(QDialog::Accepted);
  };
  w->OnTrans();
  EXPECT_FALSE(IMAGE_pCurrent->HasTrans);
  EXPECT_EQ(IMAGE_GetPalEntry(IMAGE_pCurrent, 0), entry5);
  w->OnUndo();
  w->OnUndo();
  EXPECT_TRUE(Take(IMAGE_pCurrent) == original);

  // Scale: Ok without a change and Cancel push nothing; 0 % and too large sizes are refused
  // with "Illegal size."; 200 % doubles and can be undone.
  struct ScaleCase {
    bool percent;
    const char* width;
    int accept;
    int wantW, wantH;  // 0: unchanged
    int messages;
  } scales[] = {
      {false, "127", QDialog::Accepted, 0, 0, 0},
      {false, "50", QDialog::Rejected, 0, 0, 0},
      {true, "0", QDialog::Accepted, 0, 0, 1},
      {true, "99999", QDialog::Accepted, 0, 0, 1},
      {false, "254", QDialog::Accepted, 254, 128, 0},  // height follows with the proportions
      {true, "50", QDialog::Accepted, 63, 32, 0},  // 50 % of 127 by integer division
  };
  for (const ScaleCase& s : scales) {
    SCOPED_TRACE(s.width);
    messages.clear();
    UNDO_Clear();
    Snap before = Take(IMAGE_pCurrent);
    w->onDialog = [&](QDialog* d) {
      auto* dlg = qobject_cast<ScaleDlg*>(d);
      if (s.percent) dlg->pPercent->setChecked(true);
      dlg->pWidth->selectAll();
      QTest::keyClicks(dlg->pWidth, s.width);  // typed: the height follows
      return s.accept;
    };
    w->OnScale();
    Pump();
    EXPECT_EQ(messages.size(), s.messages);
    if (s.messages) {
      EXPECT_EQ(messages.value(0), "Illegal size.");
    }
    if (!s.wantW) {
      EXPECT_TRUE(Take(IMAGE_pCurrent) == before);
      EXPECT_EQ(UNDO_GetSlot(0), nullptr);
      continue;
    }
    EXPECT_EQ(IMAGE_pCurrent->xSize, s.wantW);
    EXPECT_EQ(IMAGE_pCurrent->ySize, s.wantH);
    if (s.percent) {
      EXPECT_TRUE(SameAsBatch("pal4.bmp", std::string("-scale") + s.width + "%," + s.width + "%", "scale"));
    }
    w->OnUndo();
    EXPECT_TRUE(Take(IMAGE_pCurrent) == before);
  }

  // Alpha: create alpha from two bitmaps and load an alpha mask, both undoable.
  Rgba white{127, 64, std::vector<uint8_t>(127 * 64 * 4, 255)};
  ASSERT_TRUE(MagickWrite(white, dir / "white.bmp", "-alpha off -type TrueColor -define bmp:format=bmp3"));
  Snap plain = Take(IMAGE_pCurrent);
  w->onDialog = [&](QDialog* d) {
    auto* a = qobject_cast<AlphaDlg*>(d);
    a->pfBrowse = [&](const QString& title, const QString& filter) {
      EXPECT_EQ(title, "Select first image");
      EXPECT_EQ(filter, "BMP files (*.bmp)");
      return QString::fromStdString((dir / "white.bmp").string());
    };
    a->findChild<QPushButton*>("browse0")->click();
    return int(QDialog::Accepted);
  };
  w->OnLoadAlpha();
  Pump();
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
  EXPECT_TRUE(IMAGE_pCurrent->HasAlpha);
  EXPECT_EQ(COLOR_T(IMAGE_GetPixel(IMAGE_pCurrent, 3, 3)), 255u);  // white mask: transparent
  EXPECT_EQ(w->View()->InfoText().contains("ARGB"), true);
  w->OnUndo();
  EXPECT_TRUE(Take(IMAGE_pCurrent) == plain);
  w->onDialog = [&](QDialog* d) {
    auto* a = qobject_cast<AlphaDlg*>(d);
    a->apEdit[0]->setText(Img("pal4.bmp"));
    a->apEdit[1]->setText(Img("pal4.bmp"));
    return int(QDialog::Accepted);
  };
  w->OnFlipH();
  Snap flipped = Take(IMAGE_pCurrent);
  w->OnCreateAlpha();
  EXPECT_TRUE(IMAGE_pCurrent->HasAlpha);
  w->OnUndo();
  EXPECT_TRUE(Take(IMAGE_pCurrent) == flipped);

  // Copy puts the image on the clipboard.
  w->OnCopy();
  QImage copied = QApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(127, 64));
  COLOR c00 = IMAGE_GetColor(IMAGE_pCurrent, 0, 0);
  EXPECT_EQ(copied.pixel(0, 0), qRgb(int(COLOR_R(c00)), int(COLOR_G(c00)), int(COLOR_B(c00))));
  // Paste replaces the image and can be undone; with nothing on the clipboard nothing changes.
  QImage red(3, 2, QImage::Format_ARGB32);
  red.fill(qRgba(255, 0, 0, 255));
  QApplication::clipboard()->setImage(red);
  w->OnPaste();
  EXPECT_EQ(IMAGE_pCurrent->xSize, 3);
  EXPECT_EQ(IMAGE_GetColor(IMAGE_pCurrent, 1, 1) & 0xFFFFFF, 0x0000FFu);
  w->OnUndo();
  EXPECT_TRUE(Take(IMAGE_pCurrent) == flipped);
  QApplication::clipboard()->clear();
  UNDO_Clear();
  w->OnPaste();
  EXPECT_TRUE(Take(IMAGE_pCurrent) == flipped);
  EXPECT_EQ(UNDO_GetSlot(0), nullptr);
}

// The view's pixels equal the image as ImageMagick reads it, composed over the background
// colour, at zoom 1 and 3; the tile views show the tiles where the image is transparent.
TEST_F(Window, ViewGrabsEqualImageMagick) {
  // 7 x 5 pixels with every kind of alpha, written by ImageMagick as PNG without gamma.
  Rgba src{7, 5, {}};
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) {
      uint8_t a = uint8_t(x == 0 ? 0 : x == 6 ? 255 : 40 * x);
      src.px.insert(src.px.end(), {uint8_t(30 * x), uint8_t(50 * y), uint8_t(200 - 20 * x), a});
    }
  fs::path png = dir / "img" / "alpha.png";
  ASSERT_TRUE(MagickWrite(src, png, "-define png:exclude-chunks=gAMA,cHRM,sRGB,bKGD -define png:color-type=6"));
  Rgba truth;
  ASSERT_TRUE(MagickRead(png, &truth));
  SETTINGS.ViewOption = 2;
  SETTINGS.BkColor = 0x3366CC;  // red 0x33, green 0x66, blue 0xCC
  SETTINGS_Write();
  w = std::make_unique<TestWindow>();
  w->resize(1500, 800);
  w->show();
  Open("alpha.png");
  for (int zoom : {1000, 3000}) {
    SCOPED_TRACE(zoom);
    w->View()->SetZoom(zoom);
    QImage g = w->View()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int z = zoom / 1000;
    int worst = 0;
    for (int y = 0; y < 5 * z; y++)
      for (int x = 0; x < 7 * z; x++) {
        uint32_t t = truth.At(x / z, y / z);
        int a = int(t >> 24);
        int want[3] = {int(t & 0xFF), int((t >> 8) & 0xFF), int((t >> 16) & 0xFF)}, bk[3] = {0x33, 0x66, 0xCC};
        QRgb got = g.pixel(x, y);
        int have[3] = {qRed(got), qGreen(got), qBlue(got)};
        for (int k = 0; k < 3; k++) worst = std::max(worst, std::abs(have[k] - (want[k] * a + bk[k] * (255 - a) + 127) / 255));
      }
    EXPECT_LE(worst, 1);  // rounding of premultiplied blending
    // Past the image: not the image.
    EXPECT_NE(g.pixel(7 * z + 2, 2), qRgb(0x33, 0x66, 0xCC));
  }
  // Tiles: a fully transparent pixel shows tile colours; the alternating view changes them.
  auto at = [&] { return w->View()->viewport()->grab().toImage().pixel(0, 0); };
  w->View()->SetZoom(1000);
  w->View()->SetViewOption(1, 0);
  QRgb fixed = at();
  EXPECT_TRUE(fixed == qRgb(0xC0, 0xC0, 0xC0) || fixed == qRgb(255, 255, 255));
  w->View()->SetViewOption(0, 0);
  int phase = w->View()->TilePhase();
  QRgb first = at();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->View()->TilePhase() != phase; }, 1500));
  EXPECT_NE(at(), first);
}

// At zoom 25 on a 4000 x 4000 image the view shows the right part after scrolling.
TEST_F(Window, Zoom25ShowsTheScrolledPart) {
  IMAGE_DATA* big = IMAGE_Create(4000, 4000, 0);
  ASSERT_NE(big, nullptr);
  auto colour = [](int x, int y) { return COLOR_Make(x & 0xFF, y & 0xFF, ((x >> 8) | (y >> 8) << 4) & 0xFF, 0); };
  for (int y = 0; y < 4000; y++)
    for (int x = 0; x < 4000; x++) IMAGE_SetPixel(big, x, y, colour(x, y));
  IMAGE_SetCurrent(big);
  w->resize(1500, 800);
  w->show();
  w->ShowCurrent();
  w->View()->SetZoom(25000);
  const int h = 61234, v = 43210;
  w->View()->horizontalScrollBar()->setValue(h);
  w->View()->verticalScrollBar()->setValue(v);
  QImage g = w->View()->viewport()->grab().toImage();
  ASSERT_GT(g.width(), 500);
  int bad = 0;
  for (int y = 0; y < g.height(); y += 7)
    for (int x = 0; x < g.width(); x += 7) {
      COLOR c = colour((h + x) / 25, (v + y) / 25);
      if (g.pixel(x, y) != qRgb(int(COLOR_R(c)), int(COLOR_G(c)), int(COLOR_B(c)))) bad++;
    }
  EXPECT_EQ(bad, 0);
}

// Drops, recent files and bad input: a dropped file is File1; a folder, an unreadable file, a
// non-image and a file that vanished from the list each give a message and change nothing;
// the list keeps working; a path with '&' is opened from the action's data.
TEST_F(Window, DropsRecentFilesAndBadInput) {
  auto drop = [&](const fs::path& p) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(p.string()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent ev(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &ev);
    Pump();
  };
  auto file1 = [] {
    REG_KEY* k = REG_CreateKey("Software\\Tarvex\\Pictor\\RecentFileList");
    char buf[256] = {0};
    REG_QueryString(k, "File1", buf, sizeof buf);
    REG_CloseKey(k);
    return std::string(buf);
  };
  // First start: the Open dialog starts without a directory; the chosen file's folder is
  // remembered for the next time.
  w->openAnswer = Img("pal8.bmp");
  w->OnOpen();
  EXPECT_EQ(w->openDir, "");
  w->OnOpen();
  EXPECT_EQ(w->openDir, QString::fromStdString((dir / "img").string()));
  EXPECT_EQ(file1(), (dir / "img" / "pal8.bmp").string());
  drop(dir / "img" / "pal4.bmp");
  EXPECT_EQ(file1(), (dir / "img" / "pal4.bmp").string());
  EXPECT_EQ(IMAGE_pCurrent->NumColors, 12u);
  Snap shown = Take(IMAGE_pCurrent);
  const QString title = w->windowTitle();

  fs::copy_file(dir / "img" / "pal8.bmp", dir / "img" / "gone.bmp");
  w->OpenFile(Img("gone.bmp"));
  fs::remove(dir / "img" / "gone.bmp");
  w->OpenFile(Img("pal4.bmp"));
  WriteText(dir / "img" / "text.bmp", "not a bitmap at all");
  WriteText(dir / "img" / "notes.txt", "plain text");
  fs::create_directories(dir / "img" / "folder.bmp");
  messages.clear();
  struct Bad {
    std::function<void()> act;
  } bad[] = {
      {[&] { drop(dir / "img" / "folder.bmp"); }},
      {[&] { drop(dir / "img" / "text.bmp"); }},
      {[&] { drop(dir / "img" / "notes.txt"); }},
      {[&] { w->OpenFile(Img("missing.bmp")); }},
      {[&] { w->OpenFile(QString::fromStdString((dir / std::string(300, 'p')).string()) + ".bmp"); }},
  };
  int expected = 0;
  for (auto& b : bad) {
    b.act();
    Pump();
    EXPECT_EQ(messages.size(), ++expected) << messages.join("|").toStdString();
    EXPECT_TRUE(Take(IMAGE_pCurrent) == shown);
    EXPECT_EQ(w->windowTitle(), title);
  }
  EXPECT_TRUE(messages.contains("\"" + Img("notes.txt") + "\": Unsupported file type"));
  EXPECT_TRUE(messages.contains("\"" + Img("missing.bmp") + "\": File not found. (No such file or directory)"));
  EXPECT_TRUE(messages.contains("\"" + Img("folder.bmp") + "\": A folder, not an image file."));
  // The vanished file, from its recent action: a message, and the list goes on working.
  auto recent = [&](const QString& path) -> QAction* {
    for (QAction* a : w->menuBar()->actions().first()->menu()->actions())
      if (a->isVisible() && a->data().toString() == path) return a;
    return nullptr;
  };
  QAction* vanished = recent(Img("gone.bmp"));
  ASSERT_NE(vanished, nullptr);
  messages.clear();
  vanished->trigger();
  Pump();
  EXPECT_EQ(messages, QStringList{"\"" + Img("gone.bmp") + "\": File not found. (No such file or directory)"});
  fs::copy_file(dir / "img" / "pal8.bmp", dir / "img" / "a&b.bmp");
  w->OpenFile(Img("a&b.bmp"));
  w->OpenFile(Img("pal4.bmp"));
  QAction* amp = recent(Img("a&b.bmp"));
  ASSERT_NE(amp, nullptr);
  EXPECT_EQ(amp->text(), Img("a&&b.bmp"));
  amp->trigger();
  EXPECT_EQ(IMAGE_pCurrent->NumColors, 252u);
  EXPECT_EQ(file1(), (dir / "img" / "a&b.bmp").string());
}

// Options: the dialog starts with the settings, "Ok" stores all six (with "Refine best
// palette"), a cancelled colour dialog keeps the colour, Cancel changes nothing.
TEST_F(Window, OptionsDialog) {
  SETTINGS = USER_SETTINGS{0x112233, 2, 0, 1, 0, 0};
  w->onDialog = [](QDialog* d) {
    auto* o = qobject_cast<OptionsDialog*>(d);
    EXPECT_TRUE(o->apView[2]->isChecked());
    EXPECT_TRUE(o->pBigEndian->isChecked());
    EXPECT_TRUE(o->pChoose->isEnabled());
    o->pfChooseColor = [](const QColor&, QWidget*) { return QColor(); };  // cancelled
    o->OnChooseColor();
    o->pRefine->setChecked(true);
    o->pPreserve->setChecked(true);
    return int(QDialog::Accepted);
  };
  w->OnOptions();
  REG_KEY* k = REG_CreateKey("Software\\Tarvex\\Pictor\\Settings");
  std::map<std::string, uint32_t> want = {{"BkColor", 0x112233}, {"ViewOption", 2},    {"PreserveTrans", 1},
                                          {"BigEndianMode", 1},  {"UseARGB", 0},       {"RefinePalette", 1}};
  for (auto& [name, value] : want) {
    uint32_t v = 0xDEAD;
    EXPECT_TRUE(REG_QueryDword(k, name.c_str(), &v)) << name;
    EXPECT_EQ(v, value) << name;
  }
  w->onDialog = [](QDialog* d) {
    auto* o = qobject_cast<OptionsDialog*>(d);
    o->pfChooseColor = [](const QColor&, QWidget*) { return QColor(0xAB, 0xCD, 0xEF); };
    o->OnChooseColor();
    o->apView[0]->setChecked(true);
    EXPECT_FALSE(o->pChoose->isEnabled());
    return int(QDialog::Accepted);
  };
  w->OnOptions();
  uint32_t bk = 0, view = 9;
  REG_QueryDword(k, "BkColor", &bk);
  REG_QueryDword(k, "ViewOption", &view);
  EXPECT_EQ(bk, 0xABCDEFu);
  EXPECT_EQ(view, 0u);
  EXPECT_EQ(w->View()->ViewOption(), 0u);
  w->onDialog = [](QDialog* d) {
    qobject_cast<OptionsDialog*>(d)->pRefine->setChecked(false);
    return int(QDialog::Rejected);
  };
  w->OnOptions();
  EXPECT_EQ(SETTINGS.RefinePalette, 1u);
  REG_CloseKey(k);
}

// The save dialog replaces the proposed suffix when the filter changes.
TEST_F(Window, SaveDialogSuffixFollowsFilter) {
  const QStringList filters = {"C files (*.c)", "DTA files (*.dta)", "BMP files (*.bmp)", "PNG files (*.png)",
                               "GIF files (*.gif)"};
  SaveFileDialog d(nullptr, "Save file as", QString::fromStdString((dir / "img" / "pic.c").string()), filters);
  EXPECT_EQ(d.TypedName(), "pic.c");
  const std::pair<QString, QString> steps[] = {
      {"PNG files (*.png)", "pic.png"}, {"DTA files (*.dta)", "pic.dta"}, {"GIF files (*.gif)", "pic.gif"}};
  for (auto& [filter, name] : steps) {
    emit d.filterSelected(filter);
    EXPECT_EQ(d.TypedName(), name);
    EXPECT_EQ(d.defaultSuffix(), QFileInfo(name).suffix());
  }
  struct { const char *name, *filter, *want; } names[] = {
      {"a.b.c", "BMP files (*.bmp)", "a.b.bmp"}, {"noext", "C files (*.c)", "noext.c"}, {".hidden", "C files (*.c)", ".hidden.c"}};
  for (auto& n : names) EXPECT_EQ(SaveFileDialog::WithSuffixOf(n.name, n.filter), n.want);
}

// Messages: library texts become message boxes after the command; texts reported before the
// window existed are shown when it opens. Info counts the colours as ImageMagick does.
TEST_F(Window, MessagesAndInfo) {
  ERR_Report("first");
  EXPECT_TRUE(messages.isEmpty());  // queued: shown once the command has returned
  Pump();
  EXPECT_EQ(messages, QStringList{"first"});
  w.reset();
  messages.clear();
  ERR_Report("before the window");
  w = std::make_unique<TestWindow>();
  Pump();
  EXPECT_EQ(messages, QStringList{"before the window"});

  Open("pal8.bmp");
  RunResult r = testutil::Run({"/usr/bin/identify", "-format", "%k", (dir / "img" / "pal8.bmp").string()});
  ASSERT_EQ(r.exitCode, 0);
  w->onDialog = [&](QDialog* d) {
    EXPECT_EQ(qobject_cast<InfoDlg*>(d)->pText->text(), QString("Number of colors in image: ") + r.out.c_str());
    return int(QDialog::Accepted);
  };
  w->OnInfo();
  EXPECT_EQ(w->asked, QStringList{"InfoDlg"});
}

// Save palette, animated sprite and cursor from a GIF, and a custom palette file that is
// refused: the dialogs they ask, the files they write, and the image kept on failure.
TEST_F(Window, PaletteSpriteAndCustomPaletteFiles) {
  Open("pal4.bmp");
  w->asked.clear();
  w->saveAnswer = QString::fromStdString((dir / "out" / "pal4_Palette.GUIPal").string());
  w->OnSavePalette();
  EXPECT_EQ(w->asked, QStringList{"Save palette file"});
  EXPECT_EQ(w->proposed, Img("pal4_Palette.GUIPal"));
  std::vector<uint8_t> pal = ReadBytes(dir / "out" / "pal4_Palette.GUIPal");
  ASSERT_EQ(pal.size(), 16u + 12 * 4);  // signature, NumColors, reserved, 12 colours
  EXPECT_EQ(std::string(pal.begin(), pal.begin() + 8), "NuvelPal");
  EXPECT_EQ(pal[8], 12);
  COLOR c3 = IMAGE_GetPalEntry(IMAGE_pCurrent, 3);
  EXPECT_EQ(pal[16 + 12], COLOR_R(c3));
  EXPECT_EQ(pal[16 + 14], COLOR_B(c3));

  // Two frames with delays 0 and 5 (100 and 50 ms).
  gifbuild::Frame f0, f1;
  f0.w = f1.w = 2, f0.h = f1.h = 2;
  f0.px = {0, 1, 1, 0}, f1.px = {1, 1, 0, 0};
  f0.delay = 0, f1.delay = 5;
  WriteBytes(dir / "img" / "anim.gif", gifbuild::Build(2, 2, {0xFF0000, 0x0000FF}, {f0, f1}));
  struct Kind {
    void (MainWindow::*slot)();
    const char* title;
    const char* expect;
  } kinds[] = {
      {&MainWindow::OnCreateAnimSprite, "Saving animated sprite.", "const GUI_BITMAP * apbmsprite[] = {"},
      {&MainWindow::OnCreateAnimCursor, "Saving animated cursor.", "const GUI_CURSOR_ANIM Cursorcursor = {"},
  };
  for (const Kind& k : kinds) {
    w->asked.clear();
    w->openAnswer = Img("anim.gif");
    std::string name = k.slot == &MainWindow::OnCreateAnimSprite ? "sprite.c" : "cursor.c";
    w->saveAnswer = QString::fromStdString((dir / name).string());
    (w.get()->*k.slot)();
    Pump();
    EXPECT_EQ(w->asked, (QStringList{"Select GIF to convert", k.title}));
    EXPECT_EQ(w->proposed, Img("anim.c"));
    std::string text = ReadText(dir / name);
    EXPECT_NE(text.find(k.expect), std::string::npos) << name;
    EXPECT_NE(text.find("100, 50"), std::string::npos) << name;
  }
  // A GIF that is no GIF: its message, and no save question.
  WriteText(dir / "img" / "fake.gif", "GIF00a not really");
  w->asked.clear();
  w->openAnswer = Img("fake.gif");
  messages.clear();
  w->OnCreateAnimSprite();
  Pump();
  EXPECT_EQ(w->asked, QStringList{"Select GIF to convert"});
  EXPECT_EQ(messages.size(), 1);

  // A palette file with a lower-case signature is refused with its explanation.
  WriteBytes(dir / "bad.GUIPal", {'n', 'u', 'v', 'e', 'l', 'p', 'a', 'l', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0});
  Snap before = Take(IMAGE_pCurrent);
  messages.clear();
  w->openAnswer = QString::fromStdString((dir / "bad.GUIPal").string());
  w->OnCvtCustPal();
  Pump();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Illegal file header\nExcpecting the following:")) << messages[0].toStdString();
  EXPECT_TRUE(Take(IMAGE_pCurrent) == before);
  EXPECT_EQ(UNDO_GetSlot(0), nullptr);
}

TEST_F(Window, ClipboardTextIsHandedOverAsPlainTextAtExit) {
  QClipboard* pClip = QGuiApplication::clipboard();
  // Longer than the hand-over keeps, with a character beyond 8 bits.
  QString sLong = QString(5000, QChar('x'));
  sLong[0] = QChar(0x00E9);
  sLong[1] = QChar(0x263A);
  pClip->setText(sLong);
  UI_HandOverClipboard();
  const QString sKept = pClip->text();
  ASSERT_EQ(sKept.size(), 4095);
  EXPECT_EQ(sKept[0], QChar(0x00E9));  // 8-bit text: Latin-1 survives ...
  EXPECT_EQ(sKept[1], QChar('?'));     // ... a character beyond it does not
  EXPECT_EQ(sKept.mid(2), QString(4093, QChar('x')));
  // No text: nothing is put there.
  pClip->clear();
  UI_HandOverClipboard();
  EXPECT_TRUE(pClip->text().isEmpty());
}

// Every menu (and the two dialogs with mnemonics) gives each mnemonic letter to one entry only,
// and the texts read as the fixed labels once the "&" is taken away.
TEST_F(Window, MnemonicsAreDistinctInEveryMenu) {
  auto letter = [](const QString& text) -> QChar {
    for (int i = 0; i + 1 < text.size(); i++) {
      if (text[i] != '&') continue;
      if (text[i + 1] == '&') {
        i++;
        continue;
      }
      return text[i + 1].toLower();
    }
    return QChar();
  };
  auto check = [&](const QString& where, const QStringList& texts) {
    std::map<QChar, QString> seen;
    for (const QString& t : texts) {
      QChar c = letter(t);
      if (c.isNull()) continue;
      auto [it, fresh] = seen.emplace(c, t);
      EXPECT_TRUE(fresh) << where.toStdString() << ": '" << QString(c).toStdString() << "' in \"" << it->second.toStdString()
                         << "\" and \"" << t.toStdString() << "\"";
    }
  };
  // A recent file whose path holds '&' must not become a mnemonic either.
  fs::copy_file(dir / "img" / "pal8.bmp", dir / "img" / "x&o.bmp");
  w->OpenFile(Img("x&o.bmp"));
  int menus = 0;
  std::vector<std::pair<QString, QMenu*>> todo;
  QStringList top;
  for (QAction* a : w->menuBar()->actions()) {
    top << a->text();
    todo.push_back({a->text(), a->menu()});
  }
  check("menu bar", top);
  while (!todo.empty()) {
    auto [name, m] = todo.back();
    todo.pop_back();
    menus++;
    QStringList texts;
    for (QAction* a : m->actions()) {
      if (a->isSeparator()) continue;
      texts << a->text();
      if (a->menu()) todo.push_back({a->text(), a->menu()});
    }
    check(name, texts);
  }
  EXPECT_EQ(menus, 12);  // five menus and the seven submenus of "&Image"
  // The visible labels are the fixed ones.
  const QStringList visible = {"Create animated sprite from GIF", "Create animated cursor from GIF", "Options",
                               "Reduce colors", "Scale...", "Info"};
  for (const QString& v : visible) {
    bool found = false;
    std::vector<QMenu*> all;
    for (QAction* a : w->menuBar()->actions()) all.push_back(a->menu());
    for (QMenu* m : all)
      for (QAction* a : m->actions()) found |= QString(a->text()).remove('&') == v;
    EXPECT_TRUE(found) << v.toStdString();
  }
  // Dialogs: their buttons' mnemonics.
  auto buttons = [](QDialog* d) {
    QStringList l;
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) l << b->text();
    return l;
  };
  OptionsDialog options({0, 0, 0, 0, 0, 0});
  check("Options", buttons(&options));
  ScaleDlg scale(10, 10);
  check("Scale Image", buttons(&scale));
  EXPECT_EQ(scale.pPercent->text().remove('&'), "Percent");
}

// Save as: a typed name with a known extension chooses the type whatever the filter; another
// extension, or none, gets the filter's appended. The files equal the batch's of that type.
TEST_F(Window, SaveAsTypeFollowsTheTypedExtension) {
  struct Case {
    const char* filter;
    const char* typed;
    const char* written;  // name of the file that must appear
    int format;           // C and DTA: the format answered; 0: no format question
    const char* batch;    // the batch save of the same type
  } cases[] = {
      {"C files (*.c)", "x.dta", "x.dta", 8, ",3,8"},
      {"C files (*.c)", "x.PNG", "x.PNG", 0, ",5"},
      {"PNG files (*.png)", "x.c", "x.c", 8, ",1,8"},
      {"GIF files (*.gif)", "x.Bmp", "x.Bmp", 0, ",2"},
      {"PNG files (*.png)", "x.foo", "x.foo.png", 0, ",5"},
      {"BMP files (*.bmp)", "noext", "noext.bmp", 0, ",2"},
      {"DTA files (*.dta)", ".hidden", ".hidden.dta", 8, ",3,8"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " + " + c.typed);
    fs::path wdir = dir / ("w" + std::to_string(n)), bdir = dir / ("b" + std::to_string(n));
    n++;
    fs::create_directories(wdir);
    fs::create_directories(bdir);
    IMAGE_SetCurrent(nullptr);
    Open("rgb24.bmp");
    w->asked.clear();
    w->saveFilter = c.filter;
    w->saveAnswer = QString::fromStdString((wdir / c.typed).string());
    bool asC = false;
    w->onDialog = [&](QDialog* d) {
      auto* spec = qobject_cast<SpecDlg*>(d);
      if (!spec) return int(QDialog::Rejected);
      for (int i = 0; i < spec->List()->count(); i++) {
        asC |= spec->List()->item(i)->data(Qt::UserRole).toInt() == 99;  // offered only for C files
        if (spec->List()->item(i)->data(Qt::UserRole).toInt() == c.format) spec->List()->setCurrentRow(i);
      }
      return int(QDialog::Accepted);
    };
    w->OnSaveAs();
    Pump();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(w->asked.contains("SpecDlg"), c.format != 0);
    EXPECT_EQ(asC, std::string(c.batch).rfind(",1,", 0) == 0);
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(wdir)) files.push_back(e.path().filename().string());
    ASSERT_EQ(files, std::vector<std::string>{c.written});
    // The batch, told the type explicitly, writes the same bytes under the same name.
    RunResult r = Batch({(dir / "img" / "rgb24.bmp").string(), "-saveas" + (bdir / c.written).string() + c.batch, "-exit"}, bdir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(bdir / c.written));
    EXPECT_TRUE(ReadBytes(wdir / c.written) == ReadBytes(bdir / c.written));
  }
}

// Ctrl+V pastes into an empty window; after a paste the title names no file, and a later paste
// over an opened file drops that file's name.
TEST_F(Window, PasteIntoAnEmptyWindowAndTheTitle) {
  w->show();
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QImage pic(5, 3, QImage::Format_ARGB32);
  pic.fill(qRgba(10, 200, 30, 255));
  pic.setPixel(4, 2, qRgba(250, 0, 0, 255));
  QApplication::clipboard()->setImage(pic);
  ASSERT_EQ(IMAGE_pCurrent, nullptr);
  QTest::keyClick(w.get(), Qt::Key_V, Qt::ControlModifier);
  Pump();
  ASSERT_NE(IMAGE_pCurrent, nullptr);
  EXPECT_EQ(IMAGE_pCurrent->xSize, 5);
  EXPECT_EQ(IMAGE_pCurrent->ySize, 3);
  EXPECT_EQ(IMAGE_GetColor(IMAGE_pCurrent, 4, 2) & 0xFFFFFF, 0x0000FAu);  // red in bits 0-7
  EXPECT_EQ(Title(), kBase);
  EXPECT_TRUE(w->IsModified());
  Open("pal4.bmp");
  EXPECT_EQ(Title(), kBase + " - " + Img("pal4.bmp"));
  QTest::keyClick(w.get(), Qt::Key_V, Qt::ControlModifier);
  Pump();
  EXPECT_EQ(IMAGE_pCurrent->xSize, 5);
  EXPECT_EQ(Title(), kBase);
  EXPECT_FALSE(Title().contains("pal4"));
  // The save proposal of a pasted image names no old file either.
  w->saveAnswer.clear();
  w->OnSaveAs();
  EXPECT_FALSE(w->proposed.contains("pal4")) << w->proposed.toStdString();
  EXPECT_TRUE(w->proposed.endsWith("/image.c")) << w->proposed.toStdString();
}

// Unsaved changes are asked about before the window closes (Exit and the window's close
// button alike) and before another image replaces them: Cancel keeps everything, Discard goes
// on, Save saves first and goes on only when the save happened.
TEST_F(Window, UnsavedChangesAreAskedAbout) {
  w->show();
  Open("pal4.bmp");
  // Nothing changed: no question.
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(w->changeQuestions.isEmpty());
  w->show();
  w->OnFlipH();
  ASSERT_TRUE(w->IsModified());
  EXPECT_TRUE(w->windowTitle().contains("[*]") && w->isWindowModified());
  struct Step {
    std::function<bool()> act;  // true: the window closed / the new image came
    int answer;
    const char* saveTo;  // the save dialog's answer ("" cancels it)
    bool goesOn;
  } steps[] = {
      {[&] { return w->close(); }, QMessageBox::Cancel, "", false},
      {[&] { w->OnExit(); return !w->isVisible(); }, QMessageBox::Cancel, "", false},
      {[&] { return w->close(); }, QMessageBox::Save, "", false},  // save cancelled: stays
      {[&] { w->OpenFile(Img("pal8.bmp")); return IMAGE_pCurrent->NumColors == 252; }, QMessageBox::Cancel, "", false},
      {[&] { return w->close(); }, QMessageBox::Save, "saved.bmp", true},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.answer);
    w->show();
    w->changeQuestions.clear();
    w->changesAnswer = st.answer;
    w->saveFilter = "BMP files (*.bmp)";
    w->saveAnswer = *st.saveTo ? QString::fromStdString((dir / st.saveTo).string()) : QString();
    EXPECT_EQ(st.act(), st.goesOn);
    EXPECT_EQ(w->changeQuestions.size(), 1);
  }
  ASSERT_TRUE(fs::exists(dir / "saved.bmp"));
  EXPECT_FALSE(w->IsModified());
  // Saved: no question any more; a change and Discard lets the next image in.
  w->show();
  w->changeQuestions.clear();
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(w->changeQuestions.isEmpty());
  w->show();
  w->OnRotate180();
  w->changesAnswer = QMessageBox::Discard;
  w->OpenFile(Img("pal8.bmp"));
  EXPECT_EQ(w->changeQuestions.size(), 1);
  EXPECT_EQ(IMAGE_pCurrent->NumColors, 252u);
  EXPECT_FALSE(w->IsModified());
}

// Zoom: Ctrl++ and Ctrl+= step along a multiplicative ladder (1.0 to 25.0 in 28 steps, each
// at most 13 % larger); Ctrl+wheel zooms about the mouse, the keys about the centre; the
// wheel without Ctrl scrolls.
TEST_F(Window, ZoomKeysWheelAndAnchor) {
  w->resize(1200, 700);
  w->show();
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  Open("rgb24.bmp");  // 127 x 64
  ShowImage* v = w->View();
  int steps = 0, prev = v->Zoom();
  while (v->Zoom() < 25000 && steps < 100) {
    QTest::keyClick(w.get(), steps % 2 ? Qt::Key_Equal : Qt::Key_Plus, Qt::ControlModifier);
    steps++;
    EXPECT_GT(v->Zoom(), prev);
    EXPECT_LE(v->Zoom(), prev * 113 / 100 + 1) << prev;
    prev = v->Zoom();
  }
  EXPECT_EQ(v->Zoom(), 25000);
  EXPECT_GE(steps, 25);
  EXPECT_LE(steps, 32);
  for (int i = 0; i < steps; i++) QTest::keyClick(w.get(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(v->Zoom(), 1000);  // the ladder passes through 1.0 both ways
  // The image point under a position, in source pixels.
  auto under = [&](QPointF p) {
    return QPointF((v->horizontalScrollBar()->value() + p.x()) * 1000.0 / v->Zoom(),
                   (v->verticalScrollBar()->value() + p.y()) * 1000.0 / v->Zoom());
  };
  auto wheel = [&](QPointF pos, int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent e(pos, v->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->viewport(), &e);
  };
  v->SetZoom(16000);  // on the ladder: three steps in and three out come back to it
  v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum() / 2);
  v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum() / 2);
  const QPointF mouse(300.5, 200.5);
  for (int i = 0; i < 6; i++) {
    QPointF before = under(mouse);
    wheel(mouse, i < 3 ? 120 : -120, Qt::ControlModifier);
    QPointF after = under(mouse);
    EXPECT_NEAR(after.x(), before.x(), 1000.0 / v->Zoom()) << i;
    EXPECT_NEAR(after.y(), before.y(), 1000.0 / v->Zoom()) << i;
  }
  EXPECT_EQ(v->Zoom(), 16000);
  // Half notches add up.
  wheel(mouse, 60, Qt::ControlModifier);
  EXPECT_EQ(v->Zoom(), 16000);
  wheel(mouse, 60, Qt::ControlModifier);
  EXPECT_GT(v->Zoom(), 16000);
  // The keys keep the centre.
  const QPointF centre(v->viewport()->width() / 2.0, v->viewport()->height() / 2.0);
  QPointF before = under(centre);
  w->OnZoomIn();
  EXPECT_NEAR(under(centre).x(), before.x(), 1000.0 / v->Zoom());
  EXPECT_NEAR(under(centre).y(), before.y(), 1000.0 / v->Zoom());
  // Without Ctrl the wheel scrolls and the zoom stays.
  const int zoom = v->Zoom(), top = v->verticalScrollBar()->value();
  wheel(mouse, -120, Qt::NoModifier);
  EXPECT_EQ(v->Zoom(), zoom);
  EXPECT_GT(v->verticalScrollBar()->value(), top);
}

// The scroll bars belong to the image area: the information panel stands beside the view,
// right of its vertical scroll bar; the splitter between them keeps its place across runs, as
// the window keeps its size.
TEST_F(Window, ScrollBarsAtTheImageAndRememberedLayout) {
  w->resize(1200, 700);
  w->show();
  Open("rgb24.bmp");
  w->View()->SetZoom(25000);
  Pump();
  QScrollBar* bar = w->View()->verticalScrollBar();
  QWidget* info = w->View()->InfoPanel();
  ASSERT_TRUE(bar->isVisible());
  ASSERT_TRUE(info->isVisible());
  const int barRight = bar->mapTo(w.get(), QPoint(bar->width(), 0)).x();
  const int infoLeft = info->mapTo(w.get(), QPoint(0, 0)).x();
  EXPECT_LE(barRight, infoLeft);
  EXPECT_LE(infoLeft - barRight, 12);  // only the splitter's handle between them
  EXPECT_EQ(bar->mapTo(w.get(), QPoint(0, 0)).x() + bar->width(),
            w->View()->mapTo(w.get(), QPoint(w->View()->width(), 0)).x());  // at the view's right edge
  EXPECT_TRUE(w->View()->InfoText().contains("Zoom:\n  25.0"));
  // A new layout (within the small screen of the offscreen platform), kept for the next window.
  w->resize(700, 450);
  w->Splitter()->setSizes({400, 290});
  Pump();
  const QList<int> sizes = w->Splitter()->sizes();
  const QSize size = w->size();
  w->close();
  w = std::make_unique<TestWindow>();
  w->show();
  Pump();
  EXPECT_EQ(w->size(), size);
  EXPECT_EQ(w->Splitter()->sizes(), sizes);
}

// Messages for bad files name the file and keep the fixed texts; the window shows them in a
// message box with an icon; the batch writes them to its log and stderr.
TEST_F(Window, MessagesNameTheBadFile) {
  WriteText(dir / "img" / "short.png", "hello world\n");  // 12 bytes of text
  WriteBytes(dir / "img" / "empty.bmp", {});
  std::string text;
  while (text.size() < 3000) text += "Just some text that is not a picture at all.\n";
  WriteText(dir / "img" / "text.png", text);
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"short.png", "File too short (truncated ?)"},
      {"empty.bmp", "File too short (truncated ?)"},
      {"text.png", "No Bitmap"},
      {"nonexist.png", "File not found. (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    messages.clear();
    w->OpenFile(Img(c.file));
    Pump();
    EXPECT_EQ(messages, QStringList{"\"" + Img(c.file) + "\": " + c.message});
    // The batch: the same text with the name as given.
    fs::remove(dir / "img" / "Pictor.log");
    RunResult r = Batch({c.file, "-exit"}, dir / "img");
    EXPECT_EQ(r.err, "\"" + std::string(c.file) + "\": " + c.message + "\n");
    EXPECT_EQ(ReadText(dir / "img" / "Pictor.log"), "\"" + std::string(c.file) + "\": " + c.message);
    EXPECT_EQ(r.exitCode, std::string(c.file) == "nonexist.png" ? 21 : 1);
  }
  // Shown for real: a warning box with the text.
  MSG_SetCapture(nullptr);
  w->show();
  QString shown;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int width = 0;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    shown = box->text();
    icon = box->icon();
    width = box->width();
    box->accept();
    poll.stop();
  });
  poll.start();
  w->OpenFile(Img("text.png"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000)) << "no message box";
  EXPECT_EQ(shown, "\"" + Img("text.png") + "\": No Bitmap");
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_GE(width, 600);
}

// Long work runs off the window's thread: after the delay a modal progress dialog shows how
// far the work is; Cancel stops it and leaves the image, the undo history and the saved state
// as they were. Work that ends normally replaces the image as before.
TEST_F(Window, LongWorkShowsProgressAndCancelKeepsTheImage) {
  w->show();
  Open("pal8.bmp");
  const Snap before = Take(IMAGE_pCurrent);
  w->SetProgressDelay(100);
  // Work that reports its steps and stops when cancelled, as the long operations do.
  std::atomic<bool> stopped{false};
  auto slow = [&](IMAGE_DATA* p) -> IMAGE_DATA* {
    PROGRESS_Begin("Slow step", 1000);
    for (int i = 0; i < 1000; i++) {
      OP_FlipH(p);  // changes the image it got on every step
      if (!PROGRESS_Step(uint64_t(i))) {
        stopped = true;
        PROGRESS_End();
        return nullptr;
      }
      QThread::msleep(5);
    }
    PROGRESS_End();
    return p;
  };
  int ticks = 0, permille = -1;
  bool modal = false;
  QString text, heading;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ticks++;  // the window's own thread goes on running
    ProgressDlg* d = w->Progress();
    if (!d || !d->isVisible()) return;
    modal = d->isModal() || d->windowModality() != Qt::NonModal;
    permille = d->Permille();
    text = d->Text();
    if (!d->WasCancelled()) heading = d->Heading();
    if (permille > 50) QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
  });
  poll.start();
  QElapsedTimer t;
  t.start();
  w->RunOperation("Slow work", slow);
  poll.stop();
  EXPECT_TRUE(stopped);
  EXPECT_LT(t.elapsed(), 4000);  // cancelled well before the 5 s the work would take
  EXPECT_GT(permille, 50);
  EXPECT_EQ(text, "Slow step");
  EXPECT_EQ(heading, "Slow work...");
  EXPECT_TRUE(modal);
  EXPECT_GT(ticks, 5);
  EXPECT_TRUE(Take(IMAGE_pCurrent) == before);
  EXPECT_EQ(UNDO_GetSlot(0), nullptr);
  EXPECT_FALSE(w->IsModified());
  EXPECT_EQ(w->Progress(), nullptr);

  // Cancelled as the work was about to end: its result is dropped all the same.
  auto quick = [&](IMAGE_DATA* p) -> IMAGE_DATA* {
    QThread::msleep(400);
    return OP_FlipV(p);
  };
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (w->Progress() && w->Progress()->isVisible()) w->Progress()->Cancel();
  });
  poll.start();
  w->RunOperation("Quick work", quick);
  poll.stop();
  EXPECT_TRUE(Take(IMAGE_pCurrent) == before);
  EXPECT_EQ(UNDO_GetSlot(0), nullptr);

  // A real command on a big image (dithering 4 million pixels): cancelled as soon as its
  // dialog shows, the image stays; run to its end, the result comes with undo.
  IMAGE_DATA* noise = IMAGE_Create(2000, 2000, 0);
  ASSERT_NE(noise, nullptr);
  uint32_t seed = 12345;
  for (int y = 0; y < 2000; y++)
    for (int x = 0; x < 2000; x++) {
      seed = seed * 1103515245u + 12345u;
      IMAGE_SetPixel(noise, x, y, (seed >> 8) & 0xFFFFFF);
    }
  IMAGE_SetCurrent(noise);
  w->ShowCurrent();
  UNDO_Clear();
  const Snap big = Take(IMAGE_pCurrent);
  w->SetProgressDelay(0);
  bool sawDialog = false;
  poll.disconnect();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (w->Progress() && w->Progress()->isVisible()) {
      sawDialog = true;
      w->Progress()->Cancel();
    }
  });
  poll.start();
  w->OnDithGray4();
  poll.stop();
  EXPECT_TRUE(sawDialog);
  EXPECT_TRUE(Take(IMAGE_pCurrent) == big);
  EXPECT_EQ(UNDO_GetSlot(0), nullptr);
  poll.disconnect();
  sawDialog = false;
  QObject::connect(&poll, &QTimer::timeout, [&] { sawDialog |= w->Progress() && w->Progress()->isVisible(); });
  poll.start();
  w->OnDithGray4();
  poll.stop();
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(IMAGE_pCurrent->NumColors, 4u);
  ASSERT_NE(UNDO_GetSlot(0), nullptr);
  EXPECT_TRUE(Take(UNDO_GetSlot(0)) == big);
  EXPECT_TRUE(w->IsModified());
}
