/* MainWindow: menus, commands, title, recent files and drops of the Pictor window. */
#include "MainWindow.h"

#include "BEST.h"
#include "CLIP.h"
#include "CMD.h"
#include "CONV.h"
#include "Dialogs.h"
#include "ERR.h"
#include "IMAGE.h"
#include "IMAGEIO.h"
#include "OP.h"
#include "PALFILE.h"
#include "SETTINGS.h"
#include "PROGRESS.h"
#include "SPRITE.h"
#include "ShowImage.h"
#include "WINSTATE.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <new>
#include <vector>

/* Message box -------------------------------------------------------------------------------- */

static QStringList* _pCapture;
// The window that MSG_Show and the sink work with. The constructor sets it and the destructor
// clears it; while it is null, sink texts go to stderr and a message box has no parent.
static MainWindow* _pMain;

// While a list is set, MSG_Show appends its texts there and opens no box. The list stays the
// caller's: it must live until another list or nullptr is set here.
void MSG_SetCapture(QStringList* pList) { _pCapture = pList; }

// Shows one text in a modal box and returns when the user has closed it, so it belongs on the
// window's thread. Work running under _RunLong reports through the ERR sink instead.
void MSG_Show(const QString& sText) {
  if (_pCapture) {
    _pCapture->append(sText);
    return;
  }
  /* Every text of the channel reports something that went wrong. */
  QMessageBox Box(QMessageBox::Warning, "Pictor", sText, QMessageBox::Ok, _pMain);
  /* A message box sizes itself to its text; its label's minimum makes it 800 wide at least
     (less where the screen is narrower). */
  const int Wide = WINSTATE_Fit(_pMain ? static_cast<QWidget*>(_pMain) : &Box, QSize(800, 200)).width() - 40;
  // If the fit grants the full 800 pixels, the label gets at least 760, which leaves 40 for the
  // rest of the box. The floor of 200 keeps the label usable when the fit returns less than 240.
  Box.setStyleSheet(QString("QLabel#qt_msgbox_label { min-width: %1px; }").arg(std::max(200, Wide)));
  Box.exec();
}

/* The window's sink of the message channel: the text reaches the box through a queued
   signal, so a message raised deep inside a command is shown after the command returns. */
static void _WindowSink(const char* sText, int) {
  if (_pMain) {
    // The text is converted to a QString here, so the queued signal carries its own copy and the
    // caller's buffer may be reused as soon as the sink returns.
    emit _pMain->ErrorMessage(QString::fromLocal8Bit(sText));
  } else {
    std::fprintf(stderr, "%s\n", sText);
  }
}

/* The sink while long work runs on its thread: texts wait until the work ended. */
static std::mutex _HeldMutex;
// Filled by _HoldingSink on the work's thread and emptied by _RunLong on the window's thread; take
// _HeldMutex for each access.
static QStringList _Held;

static void _HoldingSink(const char* sText, int) {
  std::lock_guard<std::mutex> Lock(_HeldMutex);
  _Held.append(QString::fromLocal8Bit(sText));
}

// The constructor restores the geometry from this key and closeEvent saves to it. Both must name
// the same key, or the window forgets its place.
static const char _sWindowKey[] = "Software\\Tarvex\\Pictor\\Window";

/* Window ------------------------------------------------------------------------------------- */

static QImage _Icon(void) {
  /* A small picture of a bitmap: a frame with a checkered corner and two colour bars. */
  QImage Img(32, 32, QImage::Format_ARGB32);
  // A new QImage has undefined pixels; without this fill the two-pixel border around the frame
  // would show garbage.
  Img.fill(Qt::transparent);
  QPainter p(&Img);
  p.fillRect(2, 2, 28, 28, QColor(0x20, 0x30, 0x50));
  p.fillRect(4, 4, 24, 8, QColor(0xE0, 0x40, 0x30));
  p.fillRect(4, 12, 24, 8, QColor(0x40, 0xC0, 0x50));
  // Two rows of six 4 x 4 squares fill the area from (4, 20) to (27, 27) below the bars. A square
  // is white where x + y is odd, so the first one is grey and its right and lower neighbours are
  // white.
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 6; x++) p.fillRect(4 + 4 * x, 20 + 4 * y, 4, 4, ((x + y) & 1) ? Qt::white : QColor(0xB0, 0xB0, 0xB0));
  return Img;
}

// The order matters: the signal is connected before the sink that emits it is installed, the
// settings are read before the view gets its options, and the menus exist before _UpdateRecent and
// ShowCurrent touch their actions.
MainWindow::MainWindow(QWidget* pParent) : QMainWindow(pParent) {
  _pMain = this;
  connect(this, &MainWindow::ErrorMessage, this, &MainWindow::OnErrorMsg, Qt::QueuedConnection);
  ERR_SetSink(_WindowSink);
  /* The image view with its scroll bars, and beside it the information panel. */
  _pSplitter = new QSplitter(Qt::Horizontal, this);
  _pSplitter->setObjectName("splitter");
  _pView = new ShowImage(_pSplitter);
  _pSplitter->addWidget(_pView);
  _pSplitter->addWidget(_pView->InfoPanel());
  _pSplitter->setStretchFactor(0, 1);
  _pSplitter->setStretchFactor(1, 0);
  _pSplitter->setCollapsible(0, false);
  // The panel starts with 220 of 1500 pixels and the view with the other 1280. With the stretch
  // factors above, resizing the window goes to the view, and the user can't collapse the view to
  // nothing.
  _pSplitter->setSizes({1500 - 220, 220});
  setCentralWidget(_pSplitter);
  RECENT_Clear();
  SETTINGS_Read();  // the window starts with the stored settings, whatever the batch changed
  RECENT_Read();
  _pView->SetViewOption(SETTINGS.ViewOption, SETTINGS.BkColor);
  _BuildMenus();
  // The callback captures nothing and finds the window through _pMain, so a change of the recent
  // list after the window is gone does nothing.
  RECENT_pfOnChange = [] {
    if (_pMain) _pMain->_UpdateRecent();
  };
  _UpdateRecent();
  char acVersion[16];
  // The minor number gets at least two digits: major 1 and minor 4 give "1.04".
  std::snprintf(acVersion, sizeof acVersion, "%d.%.2d", PICTOR_VERSION_MAJOR, PICTOR_VERSION_MINOR);
  _sBaseTitle = QString("Pictor (Halcor) for Nuvel V") + acVersion;
  // Qt replaces "[*]" in a title by a star while the window is marked modified, and by nothing
  // otherwise. A title set without it would lose the mark for unsaved changes.
  setWindowTitle(_sBaseTitle + "[*]");
  setAcceptDrops(true);
  setWindowIcon(QIcon(QPixmap::fromImage(_Icon())));
  /* 1500 x 800 at the first start, centred; then as the user left it. Never larger than the
     screen's available geometry. */
  WINSTATE_Restore(this, _sWindowKey, QSize(1500, 800), {_pSplitter});
  // The command line may have loaded an image before the window existed; it is shown now that the
  // view and the menus are ready.
  if (IMAGE_pCurrent) ShowCurrent();
  ERR_FlushHeld();  // texts of the command line that came after its batch (image named alone)
}

// The globals are reset only if they still belong to this window. A window constructed later has
// taken over _pMain, and its sink must stay in place.
MainWindow::~MainWindow() {
  if (_pMain == this) {
    ERR_SetSink(nullptr);
    RECENT_pfOnChange = nullptr;
    _pMain = nullptr;
  }
}

// One row of a menu table: the text of the entry and the slot it calls. The text may be null where
// another table supplies it, as for aDither.
struct ENTRY {
  const char* sText;
  void (MainWindow::*pfSlot)();
};

// Builds the menu bar once, from the constructor, and keeps pointers to those actions that are
// later enabled, disabled or renamed one by one. It ends in the state without an image;
// ShowCurrent enables the rest.
void MainWindow::_BuildMenus() {
  QMenu* pFile = menuBar()->addMenu("&File");
  QAction* a = pFile->addAction("&Open...", this, &MainWindow::OnOpen);
  a->setShortcut(QKeySequence("Ctrl+O"));
  pFile->addAction("&Save as...", this, &MainWindow::OnSaveAs);
  pFile->addSeparator();
  // The recent entries are created hidden at their fixed place in the menu, so _UpdateRecent needs
  // to change only their text, data and visibility. They share the slot OnMRU.
  for (auto*& p : _apRecent) {
    p = pFile->addAction(QString(), this, &MainWindow::OnMRU);
    p->setVisible(false);
  }
  pFile->addSeparator();
  /* One mnemonic per letter in each menu, so Alt+letter acts at once: where two entries
     begin alike the later one marks another of its letters. */
  pFile->addAction("&Create alpha...", this, &MainWindow::OnCreateAlpha);
  _pLoadAlpha = pFile->addAction("&Load alpha mask...", this, &MainWindow::OnLoadAlpha);
  pFile->addSeparator();
  pFile->addAction("Create animated sp&rite from GIF", this, &MainWindow::OnCreateAnimSprite);
  pFile->addAction("Create animated c&ursor from GIF", this, &MainWindow::OnCreateAnimCursor);
  pFile->addSeparator();
  _pSavePalette = pFile->addAction("Save &palette", this, &MainWindow::OnSavePalette);
  pFile->addSeparator();
  pFile->addAction("Op&tions", this, &MainWindow::OnOptions);
  pFile->addSeparator();
  pFile->addAction("&Exit", this, &MainWindow::OnExit);

  _pEdit = menuBar()->addMenu("&Edit");
  _pUndo = _pEdit->addAction("&Undo", this, &MainWindow::OnUndo);
  _pUndo->setShortcut(QKeySequence("Ctrl+Z"));
  _pCopy = _pEdit->addAction("&Copy", this, &MainWindow::OnCopy);
  _pCopy->setShortcut(QKeySequence("Ctrl+C"));
  _pEdit->addAction("&Paste", this, &MainWindow::OnPaste)->setShortcut(QKeySequence("Ctrl+V"));

  /* "+" is Shift+= on most keyboards: Ctrl+= zooms in as well (the keypad's keys match the
     plain ones). */
  _pViewMenu = menuBar()->addMenu("&View");
  _pViewMenu->addAction("Zoom in", this, &MainWindow::OnZoomIn)->setShortcuts({QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")});
  _pViewMenu->addAction("Zoom out", this, &MainWindow::OnZoomOut)->setShortcut(QKeySequence("Ctrl+-"));

  // The part of a text after the first tab is set apart in the menu, in the column for shortcuts.
  // The order of the rows is binding: the "Dither to" menu takes its texts from here by index.
  static const ENTRY aConvert[] = {
      {"BW\t\t\t(1 BPP)", &MainWindow::OnCvtBW},
      {"Gray4\t\t\t(2 BPP)", &MainWindow::OnCvtGray4},
      {"Gray16\t\t\t(4 BPP)", &MainWindow::OnCvtGray16},
      {"Gray64\t\t\t(8 BPP)", &MainWindow::OnCvtGray64},
      {"Gray256\t\t\t(8 BPP)", &MainWindow::OnCvtGray256},
      {"3 bit Color 111\t\t\t(4 BPP)", &MainWindow::OnCvt111},
      {"6 bit Color 222\t\t\t(8 BPP)", &MainWindow::OnCvt222},
      {"8 bit Color 233\t\t\t(8 BPP)", &MainWindow::OnCvt233},
      {"8 bit Color 323\t\t\t(8 BPP)", &MainWindow::OnCvt323},
      {"8 bit Color 332\t\t\t(8 BPP)", &MainWindow::OnCvt332},
      {"8 bit Color 8666\t\t\t(8 BPP)", &MainWindow::OnCvt8666},
      {"12 bit Color 444\t\t\t(16 BPP)", &MainWindow::OnCvt444},
      {"16 bit Color 555\t\t\t(32k colors)", &MainWindow::OnCvt555},
      {"16 bit Color 565\t\t\t(64k colors)", &MainWindow::OnCvt565},
  };
  // Row i is the dithering twin of row i in aConvert. A format added, removed or moved in one
  // table must be changed in the other at the same index, and the count of 14 in the loop below
  // adjusted with them.
  static const ENTRY aDither[] = {
      {nullptr, &MainWindow::OnDithBW},     {nullptr, &MainWindow::OnDithGray4},   {nullptr, &MainWindow::OnDithGray16},
      {nullptr, &MainWindow::OnDithGray64}, {nullptr, &MainWindow::OnDithGray256}, {nullptr, &MainWindow::OnDith111},
      {nullptr, &MainWindow::OnDith222},    {nullptr, &MainWindow::OnDith233},     {nullptr, &MainWindow::OnDith323},
      {nullptr, &MainWindow::OnDith332},    {nullptr, &MainWindow::OnDith8666},    {nullptr, &MainWindow::OnDith444},
      {nullptr, &MainWindow::OnDith555},    {nullptr, &MainWindow::OnDith565},
  };
  _pImage = menuBar()->addMenu("&Image");
  _pTrans = _pImage->addAction("&Transparency...", this, &MainWindow::OnTrans);
  QMenu* pConvert = _pImage->addMenu("&Convert to");
  for (const ENTRY& e : aConvert) pConvert->addAction(e.sText, this, e.pfSlot);
  pConvert->addSeparator();
  pConvert->addAction("RGB\t\t\t(24 BPP)", this, &MainWindow::OnCvtRGB);
  pConvert->addAction("Best palette", this, &MainWindow::OnCvtBestPal);
  pConvert->addAction("Best palette + transparency", this, &MainWindow::OnCvtBestPalTrans);
  pConvert->addSeparator();
  pConvert->addAction("Custom palette...", this, &MainWindow::OnCvtCustPal);
  QMenu* pDither = _pImage->addMenu("&Dither to");
  // Pairs the text of aConvert[i] with the slot of aDither[i], for example i = 0 with "BW" and
  // OnDithBW. RGB and the palette conversions are not in the tables and so have no dithering
  // entry.
  for (size_t i = 0; i < 14; i++) pDither->addAction(aConvert[i].sText, this, aDither[i].pfSlot);
  QMenu* pFlip = _pImage->addMenu("&Flip");
  pFlip->addAction("Horizontally", this, &MainWindow::OnFlipH);
  pFlip->addAction("Vertical", this, &MainWindow::OnFlipV);
  QMenu* pRotate = _pImage->addMenu("&Rotate");
  pRotate->addAction(QString::fromUtf8("90° CW"), this, &MainWindow::OnRotateCW);
  pRotate->addAction(QString::fromUtf8("90° CCW"), this, &MainWindow::OnRotateCCW);
  pRotate->addAction(QString::fromUtf8("180°"), this, &MainWindow::OnRotate180);
  QMenu* pInvert = _pImage->addMenu("&Invert");
  pInvert->addAction("Indices", this, &MainWindow::OnInvertIndices);
  pInvert->addAction("Colors", this, &MainWindow::OnInvertColor);
  _pImage->addMenu("&Shrink")->addAction("Shrink to 50%", this, &MainWindow::OnShrink);
  QMenu* pReduce = _pImage->addMenu("Reduce c&olors");
  pReduce->addAction("Reduce to 4 colors", this, &MainWindow::OnReduce4);
  pReduce->addAction("Reduce to 16 colors", this, &MainWindow::OnReduce16);
  pReduce->addAction("Reduce to 256 colors", this, &MainWindow::OnReduce256);
  _pImage->addSeparator();
  _pImage->addAction("Sc&ale...", this, &MainWindow::OnScale);
  _pImage->addSeparator();
  _pImage->addAction("I&nfo", this, &MainWindow::OnInfo);

  QMenu* pHelp = menuBar()->addMenu("&Help");
  pHelp->addAction("Command line options...", this, &MainWindow::OnCMDOpt);
  pHelp->addAction("About...", this, &MainWindow::OnAbout);

  _EnableImageActions(false);
}

// Called with false once, when the menus are built, and with true by each ShowCurrent. The second
// call also refreshes "Transparency...", whose state depends on the image now shown.
void MainWindow::_EnableImageActions(bool On) {
  // The action is the entry in the menu bar, the menu holds the commands; both are switched
  // together.
  for (QMenu* m : {_pViewMenu, _pImage}) {
    m->menuAction()->setEnabled(On);
    m->setEnabled(On);
  }
  /* "&Edit" stays open for "&Paste", which needs no image; what does need one waits for it. */
  _pUndo->setEnabled(On);
  _pCopy->setEnabled(On);
  _pLoadAlpha->setEnabled(On);
  _pSavePalette->setEnabled(On);
  if (!On) {
    _pTrans->setEnabled(false);
    return;
  }
  /* Once an image is shown every action of the three menus (the submenus' too) is enabled. */
  std::vector<QMenu*> Menus = {_pEdit, _pViewMenu, _pImage};
  // Walks the menu tree with a list of menus still to visit. Submenus are appended when their
  // action is met, so nesting of any depth is covered, and the loop ends because each menu hangs
  // at one place in the tree.
  while (!Menus.empty()) {
    QMenu* m = Menus.back();
    Menus.pop_back();
    for (QAction* a : m->actions()) {
      a->setEnabled(true);
      if (a->menu()) Menus.push_back(a->menu());
    }
  }
  // This must follow the loop, which has just enabled the entry along with the others. It stays on
  // only for an image with a palette or with transparency.
  _pTrans->setEnabled(IMAGE_pCurrent && (IMAGE_pCurrent->NumColors || IMAGE_pCurrent->HasTrans));
}

// Slot i of the recent list belongs to menu entry i. An empty slot hides its entry, and OnMRU
// later opens the path stored as the entry's data.
void MainWindow::_UpdateRecent() {
  for (int i = 0; i < RECENT_NUM_SLOTS; i++) {
    QString sPath = QString::fromLocal8Bit(RECENT_aacSlot[i]);
    QAction* a = _apRecent[i];
    a->setData(sPath);  // the path itself: the text doubles '&' so that it shows as typed
    a->setText(QString(sPath).replace('&', "&&"));
    a->setVisible(!sPath.isEmpty());
  }
}

// The last step of each command that replaces the current image: the view gets the new pointer,
// the menus follow the image, and the title is built anew. Set IMAGE_pCurrent and the source path
// before calling it.
void MainWindow::ShowCurrent() {
  if (!IMAGE_pCurrent) return;
  _EnableImageActions(true);
  _pView->SetImage(IMAGE_pCurrent);
  /* A pasted image has no source path: the title then names no file. */
  /* "[*]" shows as "*" while the image has unsaved changes. */
  setWindowTitle((IMAGE_acSourcePath[0] ? _sBaseTitle + " - " + QString::fromLocal8Bit(IMAGE_acSourcePath) : _sBaseTitle) + "[*]");
}

// _Modified decides whether the user is asked before the image goes; Qt's own flag draws the star
// in the title. Change them only together, through here.
void MainWindow::_SetModified(bool On) {
  _Modified = On;
  setWindowModified(On);
}

bool MainWindow::_HaveImage() { return IMAGE_pCurrent != nullptr; }

// Measures the path in bytes of the local encoding, the form in which it is passed on, not in
// QChars. With UTF-8 an "ä" counts as two, so a path with fewer than Max letters can still be
// refused. Exactly Max bytes pass. A refusal has already been reported, so callers just return.
bool MainWindow::_PathFits(const QString& sPath, int Max) {
  if (sPath.toLocal8Bit().size() <= Max) return true;
  MSG_Show(QString("The path is longer than %1 characters:\n%2").arg(Max).arg(sPath));
  return false;
}

/* Dialog hooks ------------------------------------------------------------------------------- */

int MainWindow::RunDialog(QDialog* pDlg) { return pDlg->exec(); }

// An empty result means that the user cancelled; the callers then stop without a message.
QString MainWindow::AskOpenFile(const QString& sTitle, const QString& sDir, const QString& sFilter) {
  return QFileDialog::getOpenFileName(this, sTitle, sDir, sFilter);
}

/* The question Glyvex asks of its font, asked of the image; sWhy says what is about to happen
   when it is not the end of the program. */
int MainWindow::AskSaveChanges(const QString& sWhy) {
  QMessageBox Box(QMessageBox::Question, "Pictor", "The image has changes that are not saved.\nSave changes?",
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  if (!sWhy.isEmpty()) Box.setInformativeText(sWhy);
  Box.setDefaultButton(QMessageBox::Save);
  // Escape and the close button of the box count as Cancel, so dismissing the question never
  // discards the image.
  Box.setEscapeButton(QMessageBox::Cancel);
  return Box.exec();
}

// True when the current image may be replaced or the window closed. "Discard" leaves _Modified
// set: if the load that follows fails, the old image is still there and still counts as unsaved.
bool MainWindow::_MaySetAside(const QString& sWhy) {
  if (!_Modified || !IMAGE_pCurrent) return true;
  switch (AskSaveChanges(sWhy)) {
  case QMessageBox::Save:
    // OnSaveAs returns nothing. SaveImage clears _Modified only after a successful write, so the
    // flag tells afterwards whether the image was really saved.
    OnSaveAs();
    return !_Modified;  // a cancelled or failed save keeps the image
  case QMessageBox::Discard:
    return true;
  default:
    return false;
  }
}

void MainWindow::closeEvent(QCloseEvent* pEvent) {
  // While work runs, _RunLong is still on the stack with a thread using this window's data, so
  // closing is refused without a question. The window's place is stored only when it really
  // closes.
  if (_Busy || !_MaySetAside(QString())) {
    pEvent->ignore();
    return;
  }
  WINSTATE_Save(this, _sWindowKey, {_pSplitter});
  pEvent->accept();
}

QString MainWindow::AskSaveFile(const QString& sTitle, const QString& sProposed, const QStringList& Filters,
                                QString* pFilter) {
  SaveFileDialog Dlg(this, sTitle, sProposed, Filters);
  // pFilter works both ways: it names the filter selected at the start and receives the one
  // selected at the end. After a cancel it keeps its old value.
  if (pFilter && !pFilter->isEmpty()) Dlg.selectNameFilter(*pFilter);
  if (Dlg.exec() != QDialog::Accepted || Dlg.selectedFiles().isEmpty()) return QString();
  if (pFilter) *pFilter = Dlg.selectedNameFilter();
  return Dlg.selectedFiles().first();
}

/* File commands ------------------------------------------------------------------------------ */

void MainWindow::OpenFile(const QString& sGiven) {
  QString sPath = QDir::toNativeSeparators(sGiven);
  // The length is tested before the question about unsaved changes, so nobody is made to save for
  // a path that is refused anyway.
  if (!_PathFits(sPath, IMAGE_MAX_PATH)) return;
  if (!_MaySetAside("Another image is about to replace it.")) return;
  QByteArray Path = sPath.toLocal8Bit();
  QFileInfo Info(sPath);
  if (Info.isDir()) {
    MSG_Show(QString("\"%1\": A folder, not an image file.").arg(sPath));
  } else {
    // The result starts as a failure. If the work runs out of memory before assigning r, the old
    // image, its modified mark and its title stay as they are.
    int r = 1;
    _RunLong("Loading " + Info.fileName(), [&] { r = CMD_LoadImage(Path.constData()); }, false);
    if (r == 0) {
      _SetModified(false);
      ShowCurrent();
    }
  }
  RECENT_Add(Path.constData());
}

void MainWindow::OnOpen() {
  char acDir[256];
  LASTDIR_Read(acDir);
  QString sFile = AskOpenFile("Add image", QString::fromLocal8Bit(acDir), "Images (*.png *.bmp *.sbmp *.jpg *.jpeg *.gif)");
  if (sFile.isEmpty()) return;
  QByteArray Dir = QDir::toNativeSeparators(QFileInfo(sFile).absolutePath()).toLocal8Bit();
  // 255 bytes and the terminator fill the 256-byte buffer that is read back at the next "Open". A
  // longer folder is not stored, and the one remembered before stays.
  if (Dir.size() <= 255) LASTDIR_Write(Dir.constData());
  OpenFile(sFile);
}

// Serves all recent entries: sender() tells which was chosen. The path comes from the action's
// data, since its text has each "&" doubled.
void MainWindow::OnMRU() {
  auto* a = qobject_cast<QAction*>(sender());
  if (a) OpenFile(a->data().toString());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* pEvent) {
  if (pEvent->mimeData()->hasUrls()) pEvent->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* pEvent) {
  const QList<QUrl> Urls = pEvent->mimeData()->urls();
  if (Urls.isEmpty()) return;
  pEvent->acceptProposedAction();
  // Of several dropped files only the first is opened, as the window shows one image. A URL that
  // is no local file is passed on as its text.
  const QUrl& u = Urls.first();
  OpenFile(u.isLocalFile() ? u.toLocalFile() : u.toString());
}

// Indexed by the position of the chosen filter in the Filters list of OnSaveAs; both lists must
// keep the same order.
static const int _aTypeOfFilter[] = {SAVE_TYPE_C, SAVE_TYPE_STREAM, SAVE_TYPE_BMP, SAVE_TYPE_PNG, SAVE_TYPE_GIF};

// The C and DTA formats for which SaveImage first turns a palette image into true colour.
static bool _NeedsTrueColor(int Format) {
  switch (Format) {
  case 8: case 9: case 10: case 11: case 12: case 13: case 16: case 17:
  case 19: case 20: case 21: case 22: case 23: case 24: case 29: case 99:
    return true;
  }
  return false;
}

void MainWindow::SaveImage(const QString& sGiven, int Type, int Format, int NoPalette) {
  if (!_HaveImage()) return;
  QString sPath = QDir::toNativeSeparators(sGiven);
  if (!_PathFits(sPath, IMAGE_MAX_PATH)) return;
  // Format, NoPalette and Enable99 have a meaning only for C and DTA files; for the other types
  // they stay 0, whatever the caller passed.
  SAVE_REQUEST Request = {Type, 0, 0, 0};
  if (Type == SAVE_TYPE_C || Type == SAVE_TYPE_STREAM) {
    Request.Format = Format;
    Request.NoPalette = NoPalette;
    Request.Enable99 = (Type == SAVE_TYPE_C);
    if (IMAGE_pCurrent->NumColors && _NeedsTrueColor(Format)) {
      // The undo entry is made before the conversion replaces the image. If the conversion fails,
      // the entry is dropped, so Undo offers no step that changed nothing. If only the later write
      // fails, the true-colour image and its entry stay, and the user can undo the conversion.
      UNDO_Push();
      IMAGE_DATA* pTrue = IMAGE_ToTrueColor(IMAGE_pCurrent);
      if (!pTrue) {
        UNDO_Discard();
        return;
      }
      IMAGE_pCurrent = pTrue;
    }
  }
  /* The GIF writer makes its best-palette image current: that change can be undone. */
  const bool Push = (Type == SAVE_TYPE_GIF);
  if (Push) UNDO_Push();
  IMAGE_DATA* pImage = IMAGE_pCurrent;
  QByteArray Path = sPath.toLocal8Bit();
  int r = 1;
  _RunLong("Saving " + QFileInfo(sPath).fileName(), [&] { r = CMD_WriteFile(Path.constData(), &Request, &pImage); }, false);
  // The writer gets the address of pImage and may put another image there. The result is taken
  // over after the work ended, whether or not the write succeeded.
  IMAGE_pCurrent = pImage;
  if (r && Push) UNDO_Discard();
  if (r == 0) _SetModified(false);
  // Needed after a failure too: the image may have been replaced before the write, and the view
  // must not keep the old pointer.
  ShowCurrent();
}

// A known suffix in the typed name wins over the filter: "logo.PNG" under the C filter gives a PNG
// file with its name unchanged. Otherwise the type of the filter holds and its suffix is appended:
// "logo" under the GIF filter becomes "logo.gif", and "logo.v2" under the BMP filter becomes
// "logo.v2.bmp".
QString MainWindow::ResolveSaveName(const QString& sName, int FilterType, int* pType) {
  static const struct {
    const char* sSuffix;
    int Type;
  } aKnown[] = {{"c", SAVE_TYPE_C}, {"dta", SAVE_TYPE_STREAM}, {"bmp", SAVE_TYPE_BMP}, {"png", SAVE_TYPE_PNG}, {"gif", SAVE_TYPE_GIF}};
  // Without a separator Slash is -1. For ".hidden" Dot is 0, which is not above Slash + 1 = 0, so
  // there is no suffix; for "a.c" Dot is 1 and "c" is found. A dot in a folder name lies before
  // the slash and is ignored.
  const int Slash = int(std::max(sName.lastIndexOf('/'), sName.lastIndexOf(QDir::separator())));
  const int Dot = int(sName.lastIndexOf('.'));
  const QString sSuffix = Dot > Slash + 1 ? sName.mid(Dot + 1).toLower() : QString();  // ".hidden" has none
  for (const auto& k : aKnown) {
    if (sSuffix == k.sSuffix) {
      *pType = k.Type;
      return sName;
    }
  }
  *pType = FilterType;
  for (const auto& k : aKnown) {
    if (k.Type == FilterType) return sName + "." + k.sSuffix;
  }
  return sName;
}

void MainWindow::OnSaveAs() {
  if (!_HaveImage()) return;
  static const QStringList Filters = {"C files (*.c)", "DTA files (*.dta)", "BMP files (*.bmp)", "PNG files (*.png)",
                                      "GIF files (*.gif)"};
  QFileInfo Src(QString::fromLocal8Bit(IMAGE_acSourcePath));
  // Only the last suffix is cut off: "logo.v2.png" proposes "logo.v2". An image without a source
  // is proposed as "image".
  QString sBase = Src.completeBaseName().isEmpty() ? QString("image") : Src.completeBaseName();
  char acLastDir[256];
  LASTDIR_Read(acLastDir);
  /* A pasted image has no source: the folder of the last Open, else the current one. */
  QString sDir = IMAGE_acSourcePath[0] ? Src.path() : acLastDir[0] ? QString::fromLocal8Bit(acLastDir) : QDir::currentPath();
  QString sFilter = Filters[0];
  QString sFile = AskSaveFile("Save file as", sDir + "/" + sBase + ".c", Filters, &sFilter);
  if (sFile.isEmpty()) return;
  // The dialog may hand back a filter text that isn't in the list; the index is then -1 and the C
  // type is used.
  int Index = int(Filters.indexOf(sFilter));
  int Type = 0;
  sFile = ResolveSaveName(sFile, _aTypeOfFilter[Index < 0 ? 0 : Index], &Type);
  int Format = 0, NoPalette = 0;
  if (Type == SAVE_TYPE_C || Type == SAVE_TYPE_STREAM) {
    SpecDlg Dlg(IMAGE_pCurrent, Type == SAVE_TYPE_C, this);
    // A format of 0 means that none was chosen: nothing is saved, just as after a cancel.
    if (RunDialog(&Dlg) != QDialog::Accepted || !Dlg.Format()) return;
    Format = Dlg.Format();
    NoPalette = Dlg.NoPalette();
  }
  SaveImage(sFile, Type, Format, NoPalette);
}

// Writes just the palette, so the image keeps its mark for unsaved changes.
void MainWindow::OnSavePalette() {
  if (!_HaveImage()) return;
  QString sProposed = QString::fromStdString(PALFILE_ProposeName(IMAGE_acSourcePath));
  QString sFilter = "Nuvel palette file (*.GUIPal)";
  QString sFile = AskSaveFile("Save palette file", sProposed, {sFilter}, &sFilter);
  if (sFile.isEmpty() || !_PathFits(sFile, IMAGE_MAX_PATH)) return;
  PALFILE_SaveAs(IMAGE_pCurrent, QDir::toNativeSeparators(sFile).toLocal8Bit().constData());
}

void MainWindow::OnCreateAlpha() {
  AlphaDlg Dlg(2, this);
  if (RunDialog(&Dlg) != QDialog::Accepted) return;
  QString s1 = Dlg.Path(0), s2 = Dlg.Path(1);
  if (s1.isEmpty() || s2.isEmpty() || !_PathFits(s1, 259) || !_PathFits(s2, 259)) return;
  const QByteArray File1 = s1.toLocal8Bit(), File2 = s2.toLocal8Bit();
  IMAGE_DATA* pNew = nullptr;
  // The new image is built from the two files alone, so no current image is needed. That image
  // stays untouched until IMAGE_SetCurrent, which is why the undo entry can wait until the result
  // exists. pNew stays null if memory runs out.
  _RunLong("Creating the alpha channel", [&] { pNew = OP_CreateAlpha(File1.constData(), File2.constData()); }, false);
  if (!pNew) return;
  UNDO_Push();
  IMAGE_SetCurrent(pNew);
  _SetModified(true);
  ShowCurrent();
}

void MainWindow::OnLoadAlpha() {
  if (!_HaveImage()) return;
  AlphaDlg Dlg(1, this);
  if (RunDialog(&Dlg) != QDialog::Accepted) return;
  QString s = Dlg.Path(0);
  // The image is tested again because the dialog ran its own event loop in between.
  if (s.isEmpty() || !_PathFits(s, 259) || !_HaveImage()) return;
  QByteArray Mask = s.toLocal8Bit();
  // Unlike in OnCreateAlpha, the undo entry must come first: the mask command takes over the
  // current image, and afterwards there would be nothing left to keep.
  UNDO_Push();
  IMAGE_DATA* pNew = nullptr;
  _RunLong("Loading the alpha mask", [&] { pNew = OP_LoadAlphaMask(IMAGE_pCurrent, Mask.constData()); }, false);
  if (!pNew) {
    UNDO_Discard();
    return;
  }
  IMAGE_pCurrent = pNew;  // the mask command consumed the old image
  _SetModified(true);
  ShowCurrent();
}

// Makes a C file from an animated GIF; the current image plays no part and is not changed. Kind
// selects the title of the dialog and is passed on to SPRITE_Create.
void MainWindow::_CreateAnim(int Kind) {
  QString sGif = AskOpenFile("Select GIF to convert", QString(), "GIF (*.gif)");
  if (sGif.isEmpty() || !_PathFits(sGif, IMAGE_MAX_PATH)) return;
  QByteArray Gif = sGif.toLocal8Bit();
  {
    /* The first pass before the name is asked: a file that is no animation ends here. */
    FILE* f = std::fopen(Gif.constData(), "rb");
    if (!f) {
      ERR_Reportf("Could not open file %s", Gif.constData());
      return;
    }
    std::vector<uint8_t> Bytes;
    bool Read = IMAGE_ReadFile(f, &Bytes, GIF_MAX_FILE_BYTES, "Could not read file!");
    // Closed before the result is looked at, so no way out leaves the file open. The bytes are
    // freed at the end of this block; SPRITE_Create gets the name of the file and not these bytes.
    std::fclose(f);
    GIF_INFO Info;
    if (!Read || GIF_GetInfo(Bytes.data(), Bytes.size(), &Info)) return;
  }
  QFileInfo In(sGif);
  QString sFilter = "C files (*.c)";
  QString sOut = AskSaveFile(Kind == SPRITE_KIND_CURSOR ? "Saving animated cursor." : "Saving animated sprite.",
                             In.path() + "/" + In.completeBaseName() + ".c", {sFilter}, &sFilter);
  if (sOut.isEmpty() || !_PathFits(sOut, IMAGE_MAX_PATH)) return;
  const QByteArray Out = QDir::toNativeSeparators(sOut).toLocal8Bit();
  _RunLong("Writing " + QFileInfo(sOut).fileName(), [&] { SPRITE_Create(Gif.constData(), Out.constData(), Kind); }, false);
}

void MainWindow::OnCreateAnimSprite() { _CreateAnim(SPRITE_KIND_SPRITE); }
void MainWindow::OnCreateAnimCursor() { _CreateAnim(SPRITE_KIND_CURSOR); }
void MainWindow::OnSaveNormalMap() {}

void MainWindow::OnOptions() {
  // The values are matched by position: their order must be that of the fields in
  // OptionsDialog::VALUES. As all are of one type, the compiler would not notice a swap.
  OptionsDialog::VALUES v = {SETTINGS.BkColor,       SETTINGS.ViewOption, SETTINGS.PreserveTrans,
                             SETTINGS.BigEndianMode, SETTINGS.UseARGB,    SETTINGS.RefinePalette};
  OptionsDialog Dlg(v, this);
  if (RunDialog(&Dlg) != QDialog::Accepted) return;
  v = Dlg.Values();
  SETTINGS.BkColor = v.BkColor;
  SETTINGS.ViewOption = v.ViewOption;
  SETTINGS.PreserveTrans = v.PreserveTrans;
  SETTINGS.BigEndianMode = v.BigEndianMode;
  SETTINGS.UseARGB = v.UseARGB;
  SETTINGS.RefinePalette = v.RefinePalette;
  // Stored at once, so that the next start finds them. The view is told separately, since it holds
  // its own copy of the display option and the background colour.
  SETTINGS_Write();
  _pView->SetViewOption(SETTINGS.ViewOption, SETTINGS.BkColor);
}

void MainWindow::OnExit() { close(); }  // the close event asks about unsaved changes

/* Edit and view ------------------------------------------------------------------------------ */

void MainWindow::OnUndo() {
  // A null slot 0 means that there is nothing to undo. After an undo the image counts as changed,
  // even if it equals the saved file again.
  if (!_HaveImage() || !UNDO_GetSlot(0)) return;
  UNDO_Pop();
  _SetModified(true);
  ShowCurrent();
}

void MainWindow::OnCopy() {
  if (_HaveImage()) CLIP_Copy(IMAGE_pCurrent);
}

/* Paste needs no image (Ctrl+V works in an empty window); with one it can be undone. The
   pasted image comes from no file: the title and the save proposal name none. */
void MainWindow::OnPaste() {
  // Noted before the paste, because afterwards an image exists in either case. UNDO_Discard may
  // only take back an entry that was really pushed here.
  const bool Push = _HaveImage();
  if (Push) UNDO_Push();
  if (!CLIP_Paste()) {
    if (Push) UNDO_Discard();  // no picture on the clipboard: nothing changes
    return;
  }
  IMAGE_SetSourcePath("");
  _SetModified(true);
  ShowCurrent();
}

void MainWindow::OnZoomIn() {
  if (_HaveImage()) _pView->StepZoom(1);
}

void MainWindow::OnZoomOut() {
  if (_HaveImage()) _pView->StepZoom(-1);
}

void MainWindow::OnCMDOpt() {
  CmdOptionsDlg Dlg(this);
  RunDialog(&Dlg);
}

void MainWindow::OnAbout() {
  AboutDialog Dlg(_sBaseTitle, this);
  RunDialog(&Dlg);
}

// The receiving end of the queued signal: it runs from the event loop on the window's thread,
// where opening a box is allowed.
void MainWindow::OnErrorMsg(const QString& sText) { MSG_Show(sText); }

/* Image commands ----------------------------------------------------------------------------- */

/* Long work ----------------------------------------------------------------------------------- */

bool MainWindow::_RunLong(const QString& sWhat, const std::function<void()>& Work, bool CanCancel) {
  using namespace std::chrono_literals;
  // Runs Work on a thread of its own and returns only when it has ended, so callers may let it use
  // their local variables by reference. Events are handled meanwhile; _Busy makes closeEvent and
  // _Apply refuse until the work is over.
  _Busy = true;
  ERR_SINK pfSink = ERR_SetSink(_HoldingSink);
  bool OutOfMemory = false;
  // The launch policy must be async: a deferred task would not start until get(), and the waits
  // below would never see it ready. Running out of memory is caught on the thread and noted in a
  // flag, to be reported later.
  std::future<void> Done = std::async(std::launch::async, [&] {
    try {
      Work();
    } catch (const std::bad_alloc&) {
      OutOfMemory = true;
    }
  });
  /* Short work ends here, before any event is handled. */
  bool Cancelled = false;
  // Waits at most 30 ms, or less if the dialog is due sooner: a delay of 400 waits 30, a delay of
  // 0 doesn't wait at all.
  if (Done.wait_for(std::chrono::milliseconds(std::min(30, _ProgressDelay))) != std::future_status::ready) {
    /* Until the dialog shows, the window is repainted but takes no input; then the modal
       dialog keeps input away from it. */
    QEventLoop Loop;
    QTimer Poll;
    Poll.setInterval(15);
    QElapsedTimer Since;
    Since.start();
    bool Shown = false;
    // One timer serves both runs of the loop. In the first it quits when the work ended or the
    // dialog is due; in the second Shown is already set, so only the end of the work quits, and
    // until then each tick passes the progress on. The dialog is thus touched only from the
    // window's thread.
    connect(&Poll, &QTimer::timeout, &Loop, [&] {
      if (Done.wait_for(0s) == std::future_status::ready) {
        Loop.quit();
        return;
      }
      if (!Shown && Since.elapsed() >= _ProgressDelay) {
        Shown = true;
        Loop.quit();  // on to the dialog
        return;
      }
      if (_pProgress) {
        char acWhat[96] = "";
        uint64_t n = 0, Total = 0;
        if (PROGRESS_Query(acWhat, sizeof acWhat, &n, &Total)) _pProgress->SetProgress(QString::fromUtf8(acWhat), n, Total);
      }
    });
    Poll.start();
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop may have quit for either reason, so the state is asked again. If the work ends
    // right after this test, the next tick of the timer sees it and ends the second loop.
    if (Done.wait_for(0s) != std::future_status::ready) {
      ProgressDlg Dlg(sWhat + "...", CanCancel, this);
      // Cancelling is only a request. The loop goes on until the work has noticed it and returned,
      // because the thread still uses the caller's variables.
      connect(&Dlg, &ProgressDlg::Cancelled, this, [] { PROGRESS_Cancel(); });
      // Points to a local object: it is valid just while the second loop runs and is cleared
      // before the dialog is destroyed.
      _pProgress = &Dlg;
      Dlg.show();
      Loop.exec();
      _pProgress = nullptr;
      Cancelled = Dlg.WasCancelled();
    }
  }
  // Joins with the work before OutOfMemory or the caller's results are read.
  Done.get();
  // The old sink must be back before the held texts are passed on below, or _HoldingSink would
  // collect them again.
  ERR_SetSink(pfSink);
  _Busy = false;
  QStringList Texts;
  {
    std::lock_guard<std::mutex> Lock(_HeldMutex);
    // Swapping under the lock takes the texts and leaves the list empty for the next run; the lock
    // is released before the sink is called.
    Texts.swap(_Held);
  }
  if (OutOfMemory) Texts << "Not enough memory for " + sWhat.toLower() + ".";
  for (const QString& t : Texts) {
    if (pfSink) pfSink(t.toLocal8Bit().constData(), 1);
  }
  // False means cancelled, nothing else. Work that failed also returns true, so callers judge
  // success by their own result variable.
  return !Cancelled;
}

// The common path of the image commands. pfOp runs on the work's thread and must keep one rule:
// null means that it failed or was cancelled and the caller still owns the input; otherwise the
// input is consumed or is itself the result.
void MainWindow::_Apply(const QString& sWhat, const std::function<IMAGE_DATA*(IMAGE_DATA*)>& pfOp, bool Push) {
  if (!_HaveImage() || _Busy) return;
  /* The work gets a copy: whatever happens to it, the current image stays as it was until
     the result replaces it. */
  IMAGE_DATA* pCopy = IMAGE_Copy(IMAGE_pCurrent);
  if (!pCopy) {
    MSG_Show("Not enough memory for " + sWhat.toLower() + ".");
    return;
  }
  IMAGE_DATA* pNew = nullptr;
  const bool Finished = _RunLong(sWhat, [&] { pNew = pfOp(pCopy); }, true);
  if (!pNew) {
    IMAGE_Delete(pCopy);  // failed or cancelled: the operation kept its input
    return;
  }
  if (!Finished) {
    IMAGE_Delete(pNew);  // cancelled when it was about to end: the result is dropped (the copy with it)
    return;
  }
  // The undo entry is made only now, when the result exists, so a failed or cancelled command
  // leaves neither an undo step nor a modified mark.
  if (Push) UNDO_Push();
  IMAGE_SetCurrent(pNew);  // the operation consumed the copy (or changed it in place)
  _SetModified(true);
  ShowCurrent();
}

void MainWindow::OnTrans() {
  if (!_HaveImage()) return;
  // The menu entry is also enabled for an image with transparency but no palette; such an image
  // gets this message, as the dialog offers palette entries.
  if (!IMAGE_pCurrent->NumColors) {
    MSG_Show("No palette. Transparency can not be created or modified.");
    return;
  }
  TransDlg Dlg(IMAGE_pCurrent, this);
  if (RunDialog(&Dlg) != QDialog::Accepted || !_HaveImage()) return;
  UNDO_Push();
  // Works on the current image itself, without a copy or a thread, so the undo entry above must
  // come first. A choice of -1 removes the transparency.
  IMAGE_pCurrent = OP_SetTransIndex(IMAGE_pCurrent, Dlg.Choice());
  _SetModified(true);
  ShowCurrent();
}

// An unknown number gives a null format and the command does nothing. The lambda captures the
// pointer by value, as it runs on the work's thread.
void MainWindow::_Convert(int No) {
  const CONV_FORMAT* pFormat = CONV_GetFormat(No);
  if (pFormat) _Apply("Converting", [pFormat](IMAGE_DATA* p) { return CONV_ToFormat(p, pFormat); });
}

void MainWindow::_Dither(int No) {
  const CONV_FORMAT* pFormat = CONV_GetFormat(No);
  if (pFormat) _Apply("Dithering", [pFormat](IMAGE_DATA* p) { return CONV_Dither(p, pFormat); });
}

// The slots of the "Convert to" menu, one for each format. Each only names its format; the work,
// the undo step and the display come from _Apply.
void MainWindow::OnCvtBW() { _Convert(CONV_BW); }
void MainWindow::OnCvtGray4() { _Convert(CONV_GRAY4); }
void MainWindow::OnCvtGray16() { _Convert(CONV_GRAY16); }
void MainWindow::OnCvtGray64() { _Convert(CONV_GRAY64); }
void MainWindow::OnCvtGray256() { _Convert(CONV_GRAY256); }
void MainWindow::OnCvt111() { _Convert(CONV_111); }
void MainWindow::OnCvt222() { _Convert(CONV_222); }
void MainWindow::OnCvt233() { _Convert(CONV_233); }
void MainWindow::OnCvt323() { _Convert(CONV_323); }
void MainWindow::OnCvt332() { _Convert(CONV_332); }
void MainWindow::OnCvt8666() { _Convert(CONV_8666); }
void MainWindow::OnCvt444() { _Convert(CONV_444); }
void MainWindow::OnCvt555() { _Convert(CONV_555); }
void MainWindow::OnCvt565() { _Convert(CONV_565); }
void MainWindow::OnCvtRGB() { _Convert(CONV_RGB); }
void MainWindow::OnCvtBestPal() { _Apply("Computing the best palette", BEST_Convert); }
void MainWindow::OnCvtBestPalTrans() {
  _Apply("Computing the best palette", [](IMAGE_DATA* p) { return BEST_ConvertTrans(p, 0xFFFFFF); });
}

void MainWindow::OnCvtCustPal() {
  if (!_HaveImage()) return;
  QString sFile = AskOpenFile("Open custom palette", QString(), "GUI Palette file (*.GUIPal)");
  if (sFile.isEmpty() || !_PathFits(sFile, 500)) return;
  // The palette must be loaded first: CUSTOM_Convert is handed only the image. A nonzero result
  // ends the command before the image is touched.
  if (PALFILE_Load(QDir::toNativeSeparators(sFile).toLocal8Bit().constData())) return;
  _Apply("Mapping into the custom palette", CUSTOM_Convert);
}

// The twins of the slots above for the "Dither to" menu, with the same format numbers but through
// CONV_Dither.
void MainWindow::OnDithBW() { _Dither(CONV_BW); }
void MainWindow::OnDithGray4() { _Dither(CONV_GRAY4); }
void MainWindow::OnDithGray16() { _Dither(CONV_GRAY16); }
void MainWindow::OnDithGray64() { _Dither(CONV_GRAY64); }
void MainWindow::OnDithGray256() { _Dither(CONV_GRAY256); }
void MainWindow::OnDith111() { _Dither(CONV_111); }
void MainWindow::OnDith222() { _Dither(CONV_222); }
void MainWindow::OnDith233() { _Dither(CONV_233); }
void MainWindow::OnDith323() { _Dither(CONV_323); }
void MainWindow::OnDith332() { _Dither(CONV_332); }
void MainWindow::OnDith8666() { _Dither(CONV_8666); }
void MainWindow::OnDith444() { _Dither(CONV_444); }
void MainWindow::OnDith555() { _Dither(CONV_555); }
void MainWindow::OnDith565() { _Dither(CONV_565); }

// These operations already have the signature _Apply expects and are passed directly; they too
// must follow its rule on who owns the input.
void MainWindow::OnFlipH() { _Apply("Flipping", OP_FlipH); }
void MainWindow::OnFlipV() { _Apply("Flipping", OP_FlipV); }
void MainWindow::OnRotateCW() { _Apply("Rotating", OP_RotateCW); }
void MainWindow::OnRotateCCW() { _Apply("Rotating", OP_RotateCCW); }
void MainWindow::OnRotate180() { _Apply("Rotating", OP_Rotate180); }
void MainWindow::OnInvertIndices() { _Apply("Inverting", OP_InvertIndices); }
void MainWindow::OnInvertColor() { _Apply("Inverting", OP_InvertColors); }
void MainWindow::OnShrink() { _Apply("Shrinking", OP_Shrink); }

// The number is captured by value, so the lambda on the work's thread depends on no variable of
// this call.
void MainWindow::_Reduce(int NumColors) {
  _Apply("Reducing colors", [NumColors](IMAGE_DATA* p) { return BEST_Reduce(p, NumColors); });
}

void MainWindow::OnReduce4() { _Reduce(4); }
void MainWindow::OnReduce16() { _Reduce(16); }
void MainWindow::OnReduce256() { _Reduce(256); }

void MainWindow::OnScale() {
  if (!_HaveImage()) return;
  ScaleDlg Dlg(IMAGE_pCurrent->xSize, IMAGE_pCurrent->ySize, this);
  if (RunDialog(&Dlg) != QDialog::Accepted || !_HaveImage()) return;
  int w, h;
  // NewSize has already reported an illegal size, so there is no second message here.
  if (!Dlg.NewSize(&w, &h)) return;
  // The size is unchanged, for example 100 percent: stopping here avoids an undo step and a
  // modified mark for nothing.
  if (w == IMAGE_pCurrent->xSize && h == IMAGE_pCurrent->ySize) return;
  _Apply("Scaling", [w, h](IMAGE_DATA* p) { return OP_Scale(p, w, h); });
}

void MainWindow::OnInfo() {
  if (!_HaveImage()) return;
  unsigned NumColors = 0;
  // Counting only reads the image, so it needs no copy and no undo step. It runs as long work
  // because it may take a while for a large image, and the dialog opens once the number is known.
  _RunLong("Counting the colors", [&] { NumColors = IMAGE_CountColors(IMAGE_pCurrent); }, false);
  InfoDlg Dlg(NumColors, this);
  RunDialog(&Dlg);
}
