/*
 * MAINWIN: main window, command table, menus, toolbar and the hooks into the program.
 */
#include "MAINWIN.h"

#include "BDF.h"
#include "CMDLINE.h"
#include "CREAD.h"
#include "DIALOGS.h"
#include "EDIT.h"
#include "ERR.h"
#include "GEN.h"
#include "GLYVEX.h"
#include "RANGES.h"
#include "SAVE.h"
#include "SETTINGS.h"
#include "XBF.h"

#include "WINSTATE.h"

#include <zlib.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QLayout>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include <cstring>

/* Command table ------------------------------------------------------------------------------- */

struct COMMAND {
  // Identifies the command everywhere: Command() switches on it, _Actions is keyed by it and the
  // QAction carries it as data. It has to be unique, because _FindCommand stops at the first
  // match.
  int Id;
  // Menu text: '&' marks the mnemonic, and what follows the tab is only shown in the shortcut
  // column. The key itself is bound through sKeys, so both have to be changed together.
  const char* sText;
  // Status bar text and tooltip; with nullptr _Add sets neither.
  const char* sHelp;
  const char* sKeys;  /* accelerators, ';' between several */
};

// Rows are found by Id, so their order has no effect; the menu order comes from the lists in
// _BuildMenus. Commands 700 to 715 have no row, since _BuildMenus makes their actions in a loop.
// Rows 660 and 680 to 682 name a key in the text but have no sKeys, so their actions claim no
// accelerator.
static const COMMAND _aCommand[] = {
    {520, "&New\tCtrl+N", "Open font dialog", "Ctrl+N"},
    {521, "&Save\tCtrl+S", "Save the font data", "Ctrl+S"},
    {522, "Save &As...", "Save the font data to a different file", nullptr},
    {523, "&Load 'C' file...", "Load a font 'C' file", nullptr},
    {525, "&Merge 'C' file...", "Merges a font 'C' file", nullptr},
    {524, "L&oad 'XBF' file...", "Load a font 'XBF' file", nullptr},
    {526, "M&erge 'XBF' file...", "Merges a font 'XBF' file", nullptr},
    {527, "Load '&BDF' file...", "Load a 'BDF' font file", nullptr},
    {528, "E&xit\tAlt+F4", "Ends the program", "Alt+F4"},
    {540, "&Right\tCtrl+R", "Insert a column at the right side of the current character", "Ctrl+R"},
    {541, "&Left\tCtrl+L", "Insert a column at the left side of the current character", "Ctrl+L"},
    {542, "&Top\tCtrl+T", "Insert a row at the top of the font/character", "Ctrl+T"},
    {543, "&Bottom\tCtrl+B", "Insert a row at the bottom of the font/character", "Ctrl+B"},
    {560, "&Right\tShift+R", "Delete a column at the right side of the current character", "Shift+R"},
    {561, "&Left\tShift+L", "Delete a column at the left side of the current character", "Shift+L"},
    {562, "&Top\tShift+T", "Delete a row from the top of the font/character", "Shift+T"},
    {563, "&Bottom\tShift+B", "Delete a row from the bottom of the font/character", "Shift+B"},
    {580, "&Right\tCtrl+Shift+R", "Shift pixel data to the right", "Ctrl+Shift+R"},
    {581, "&Left\tCtrl+Shift+L", "Shift pixel data to the left", "Ctrl+Shift+L"},
    {582, "&Up\tCtrl+Shift+U", "Shift pixel data up", "Ctrl+Shift+U"},
    {583, "&Down\tCtrl+Shift+D", "Shift pixel data down", "Ctrl+Shift+D"},
    {600, "&Right\tShift+Alt+R", "Move the character to the right", "Shift+Alt+R"},
    {601, "&Left\tShift+Alt+L", "Move the character to the left", "Shift+Alt+L"},
    {602, "&Up\tShift+Alt+U", "Move the character one pixel up", "Shift+Alt+U"},
    {603, "&Down\tShift+Alt+D", "Move the character one pixel down", "Shift+Alt+D"},
    {640, "&Insert top", "Insert a row at the top of the font", nullptr},
    {641, "&Insert bottom", "Insert a row at the bottom of the font", nullptr},
    {642, "&Delete top", "Delete a row from the top of the font", nullptr},
    {643, "&Delete bottom", "Delete a row from the bottom of the font", nullptr},
    {620, "&Increase", "Increase cursor distance", nullptr},
    {621, "&Decrease", "Decrease cursor distance", nullptr},
    {660, "&Toggle character\tSpace", "Toggle the activation of the current character", nullptr},
    {661, "&Disable block", nullptr, nullptr},
    {662, "&Enable block", nullptr, nullptr},
    {680, "&Increase index\t+", "Increase the index of the current pixel", nullptr},
    {681, "Dec&rease index\t-", "Decrease the index of the current pixel", nullptr},
    {682, "In&vert index\tSpace", "Invert the index of the current pixel", nullptr},
    {720, "&Enable range of characters...", "Enable the characters of the given area", nullptr},
    {721, "Disa&ble range of characters...", "Disable the characters of the given area", nullptr},
    {722, "Disable &all characters", "Disable all characters", nullptr},
    {740, "&Read pattern file...", "Enable the characters of the given pattern file", nullptr},
    {741, "Save &pattern file...", "Save the currently enabled characters to a pattern file", nullptr},
    {760, "&All Characters", "Show enabled characters only", nullptr},
    {780, "&Compatibility...", nullptr, nullptr},
    {781, "&Magnification...", nullptr, nullptr},
    {782, "&Logging/Messages...", nullptr, nullptr},
    {783, "&Antialiasing...", nullptr, nullptr},
    {784, "&XBF fonts...", nullptr, nullptr},
    {800, "&About...", "Show the about box", "F1;Alt+?"},
    {801, "&CMD Options", "Show a list of commands", nullptr},
};

// Gives nullptr for an Id without a row. _Add and _BuildToolBar use the result untested, so an Id
// they look up here needs a row in the table first.
static const COMMAND* _FindCommand(int Id) {
  for (const COMMAND& c : _aCommand)
    if (c.Id == Id) return &c;
  return nullptr;
}

/* Toolbar images ------------------------------------------------------------------------------ */

/* The toolbar's image n (16 x 15): a character box with the change drawn beside or on it. */
static QIcon _Image(int n) {
  QPixmap pm(16, 15);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const QColor ink(0, 0, 0), add(0, 0x90, 0), del(0xC0, 0, 0), arrow(0, 0, 0xC0);
  auto box = [&](int x, int y, int w, int h) {
    p.setPen(ink);
    p.setBrush(Qt::white);
    p.drawRect(x, y, w - 1, h - 1);
    p.fillRect(x + 2, y + 2, 2, h - 4, ink);  /* a stroke of the glyph */
  };
  // The sides follow the command order right, left, top, bottom, which lets the caller subtract
  // the first image number. Image 4 (command 542, insert at the top) gives side 2, a green strip
  // at (3, 0), 10 wide and 3 high.
  auto bar = [&](QColor c, int side) {  /* 0 right, 1 left, 2 top, 3 bottom */
    static const QRect r[] = {QRect(12, 2, 3, 11), QRect(1, 2, 3, 11), QRect(3, 0, 10, 3), QRect(3, 12, 10, 3)};
    p.fillRect(r[side], c);
  };
  // The shaft runs through the centre (8, 7) by d[dir] both ways, and the two head strokes go back
  // from the tip by half that length. For dir 0 the line goes from (2, 7) to (14, 7) and the head
  // ends at (11, 4) and (11, 10).
  auto arr = [&](int dir, QColor c) {  /* 0 right, 1 left, 2 up, 3 down */
    p.setPen(QPen(c, 2));
    QPoint a(8, 7), d[] = {QPoint(6, 0), QPoint(-6, 0), QPoint(0, -6), QPoint(0, 6)};
    QPoint e = a + d[dir];
    p.drawLine(a - d[dir], e);
    QPoint s1 = dir < 2 ? QPoint(-d[dir].x() / 2, -3) : QPoint(-3, -d[dir].y() / 2);
    QPoint s2 = dir < 2 ? QPoint(-d[dir].x() / 2, 3) : QPoint(3, -d[dir].y() / 2);
    p.drawLine(e, e + s1);
    p.drawLine(e, e + s2);
  };
  switch (n) {
    case 0:  /* new: a sheet with a folded corner */
      p.setPen(ink);
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygon({QPoint(3, 0), QPoint(10, 0), QPoint(13, 3), QPoint(13, 14), QPoint(3, 14)}));
      p.drawLine(10, 0, 10, 3);
      p.drawLine(10, 3, 13, 3);
      break;
    case 1:  /* save: a disk */
      p.fillRect(1, 1, 14, 13, QColor(0x30, 0x30, 0x80));
      p.fillRect(4, 1, 8, 5, Qt::white);
      p.fillRect(4, 9, 8, 5, QColor(0xC0, 0xC0, 0xC0));
      break;
    case 14:  /* all characters: a grid of cells, two of them grey */
      p.setPen(ink);
      // The lines fall on 1, 5, 9 and 13, so a cell has an inside of 3 x 3 pixels; the grey
      // squares at (6, 2) and (2, 10) fill two of them exactly.
      for (int i = 0; i < 4; i++) p.drawLine(1 + 4 * i, 1, 1 + 4 * i, 13), p.drawLine(1, 1 + 4 * i, 13, 1 + 4 * i);
      p.fillRect(6, 2, 3, 3, QColor(0xAA, 0xAA, 0xAA));
      p.fillRect(2, 10, 3, 3, QColor(0xAA, 0xAA, 0xAA));
      break;
    case 19:
    case 20:  /* cursor distance: a box and the advance arrow growing or shrinking */
      box(0, 2, 8, 11);
      arr(n == 19 ? 0 : 1, arrow);
      break;
    default:
      // Image numbers come in groups of four: 2-5 insert, 6-9 delete, 10-13 shift, 15-18 move,
      // 21-24 font height. Subtracting the first number of a group gives the side or direction; a
      // number outside the groups leaves the picture transparent.
      if (n >= 2 && n <= 5) box(3, 1, 10, 13), bar(add, n - 2);
      else if (n >= 6 && n <= 9) box(3, 1, 10, 13), bar(del, n - 6);
      else if (n >= 10 && n <= 13) box(2, 1, 12, 13), arr(n - 10, arrow);
      else if (n >= 15 && n <= 18) arr(n - 15, add);
      else if (n >= 21 && n <= 24) {  /* font height: the cell grows or shrinks at top/bottom */
        p.setPen(ink);
        p.drawRect(4, 2, 7, 10);
        // Odd numbers mark the top, even ones the bottom; up to 22 the strip is green for an added
        // row, above that red for a deleted one. Image 23 is thus a red strip at the top.
        p.fillRect(n == 21 || n == 23 ? QRect(2, 0, 12, 2) : QRect(2, 13, 12, 2), n <= 22 ? add : del);
      }
      break;
  }
  return QIcon(pm);
}

/* Window -------------------------------------------------------------------------------------- */

MainWindow::MainWindow() {
  setObjectName("MainWindow");
  setWindowTitle(GLYVEX_GetTitle());
  setWindowIcon(QIcon(GUI_ProgramPicture(32)));
  resize(800, 640);  /* placed by RestorePlacement */
  setMinimumSize(240, 180);
  setAcceptDrops(true);
  // Both views get a pointer to the window's _State, so focus, pixel cursor and the All Characters
  // switch exist once. Whoever changes them has to have the views redrawn.
  _pFontView = new FontView(&_State, this);
  _pCharView = new CharView(&_State, this);
  _pInfoView = new InfoView;
  _pSplit = new QSplitter(Qt::Vertical);
  _pLower = new QSplitter(Qt::Horizontal);
  for (QSplitter* s : {_pSplit, _pLower}) {
    // Together with the 4 x 4 minimum size set below, this keeps a dragged splitter handle from
    // closing a view completely.
    s->setChildrenCollapsible(false);
    s->setHandleWidth(5);
  }
  for (QWidget* w : {static_cast<QWidget*>(_pFontView), static_cast<QWidget*>(_pCharView),
                     static_cast<QWidget*>(_pInfoView)})
    w->setMinimumSize(4, 4);
  // addWidget makes the splitter the parent of the view, and setCentralWidget makes the window the
  // owner of _pSplit. The whole tree is therefore deleted by Qt, and the destructor has nothing to
  // do.
  _pLower->addWidget(_pCharView);
  _pLower->addWidget(_pInfoView);
  _pSplit->addWidget(_pFontView);
  _pSplit->addWidget(_pLower);
  /* Resizing moves the views at the bottom and right edges only. */
  _pSplit->setStretchFactor(0, 0);
  // Only the second pane of each splitter has a stretch factor, so it takes the space gained or
  // lost when the window is resized.
  _pSplit->setStretchFactor(1, 1);
  _pLower->setStretchFactor(0, 0);
  _pLower->setStretchFactor(1, 1);
  setCentralWidget(_pSplit);
  // The order matters: the toolbar takes its actions from _Actions, which the menus fill, and
  // UpdateActions, reached through RepaintAll below, uses the action of 760 and _pToolAll without
  // testing them.
  _BuildMenus();
  _BuildToolBar();
  statusBar()->showMessage("Ready");
  _pFontView->setFocus();
  RepaintAll();
  UpdateCaption();
}

MainWindow::~MainWindow() = default;

// Creates the action of a command at its first use and returns the same one afterwards. Command
// 660 stands in the Edit menu and in the font popup as one QAction, so enabling it once serves
// both places. With a null pMenu the action is created but put into no menu.
QAction* MainWindow::_Add(QMenu* pMenu, int Id) {
  QAction* a = _Actions.value(Id);
  if (!a) {
    const COMMAND* c = _FindCommand(Id);
    a = new QAction(QString::fromLatin1(c->sText), this);
    a->setData(Id);
    if (c->sHelp) {
      a->setStatusTip(QString::fromLatin1(c->sHelp));
      a->setToolTip(QString::fromLatin1(c->sHelp));
    }
    if (c->sKeys) {
      QList<QKeySequence> keys;
      // One command may have several accelerators: "F1;Alt+?" becomes two key sequences for the
      // About box.
      for (const QString& k : QString::fromLatin1(c->sKeys).split(';')) keys << QKeySequence(k);
      a->setShortcuts(keys);
      a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, [this, Id] { Command(Id); });
    addAction(a);  /* accelerators work with the menu closed */
    _Actions.insert(Id, a);
  }
  if (pMenu) pMenu->addAction(a);
  return a;
}

void MainWindow::_BuildMenus() {
  QMenuBar* mb = menuBar();
  QMenu* file = mb->addMenu("&File");
  // A 0 in the list stands for a separator. The casts to void give both branches of the
  // conditional the same type, as addSeparator and _Add return pointers that are not needed here.
  for (int id : {520, 521, 522, 0, 523, 525, 0, 524, 526, 0, 527, 0, 528}) id ? (void)_Add(file, id) : (void)file->addSeparator();
  QMenu* edit = mb->addMenu("&Edit");
  struct SUB {
    const char* sName;
    int aId[4];
    int n;
  };
  static const SUB aSub[] = {{"&Insert", {540, 541, 542, 543}, 4}, {"&Delete", {560, 561, 562, 563}, 4},
                             {"&Shift", {580, 581, 582, 583}, 4},  {"&Move", {600, 601, 602, 603}, 4},
                             {"&Font height", {640, 641, 642, 643}, 4}, {"&Cursor distance", {620, 621}, 2}};
  for (const SUB& s : aSub) {
    QMenu* m = edit->addMenu(s.sName);
    for (int i = 0; i < s.n; i++) _Add(m, s.aId[i]);
  }
  _Add(edit, 660);
  edit->addSeparator();
  _pPixelMenu = edit->addMenu("Pi&xel index");
  for (int id : {680, 681, 682}) _Add(_pPixelMenu, id);
  _pPixelMenu->addSeparator();
  // Commands 700 to 715 set the index 0 to 15. Up to 9 the digit is the mnemonic, above that a
  // letter, because two digits cannot be one key: 3 gives "Set index to &3" with 3 in the shortcut
  // column, 11 gives "Set index to 11" with &B there.
  for (int i = 0; i < 16; i++) {
    int id = 700 + i;
    QString text = i < 10 ? QString("Set index to &%1\t%1").arg(i) : QString("Set index to %1\t&%2").arg(i).arg(QChar('A' + i - 10));
    auto* a = new QAction(text, this);
    a->setData(id);
    a->setStatusTip(QString("Set the current pixel to index %1").arg(i));
    connect(a, &QAction::triggered, this, [this, id] { Command(id); });
    _Actions.insert(id, a);
    _pPixelMenu->addAction(a);
  }
  edit->addSeparator();
  for (int id : {720, 721, 722}) _Add(edit, id);
  edit->addSeparator();
  for (int id : {740, 741}) _Add(edit, id);
  QMenu* view = mb->addMenu("&View");
  // Qt flips the check mark itself before the triggered signal arrives. UpdateActions sets it
  // again from _State.AllChars, so the state and not the action decides what is shown.
  _Add(view, 760)->setCheckable(true);
  QMenu* opt = mb->addMenu("&Options");
  for (int id : {780, 781, 782, 783, 784}) _Add(opt, id);
  QMenu* help = mb->addMenu("&Help");
  for (int id : {800, 801}) _Add(help, id);
  _pFontPopup = new QMenu("font", this);
  _Add(_pFontPopup, 660);
  _pFontPopup->addSeparator();
  // Commands 661 and 662 are in no other menu, so their actions come into being here.
  _Add(_pFontPopup, 661);
  _Add(_pFontPopup, 662);
  // Has to stay behind the creation of the last menu: findChildren searches recursively and
  // catches submenus and the popup, but only those that exist by now. Each of them then refreshes
  // the enabled states just before it opens.
  for (QMenu* m : findChildren<QMenu*>()) connect(m, &QMenu::aboutToShow, this, &MainWindow::UpdateActions);
}

void MainWindow::_BuildToolBar() {
  _pToolBar = addToolBar("Toolbar");
  _pToolBar->setObjectName("toolbar");
  _pToolBar->setMovable(false);
  _pToolBar->setIconSize(QSize(16, 15));
  _pToolBar->setFocusPolicy(Qt::NoFocus);
  struct TOOL {
    int Id, Image;
  };
  // The pairs give command and image number; an Id of 0 is a separator. Except for 760, a command
  // listed here needs an action already made by _BuildMenus.
  static const TOOL aTool[] = {{0, 0},     {520, 0},   {521, 1},   {0, 0},     {540, 2},   {541, 3},   {542, 4},
                               {543, 5},   {0, 0},     {560, 6},   {561, 7},   {562, 8},   {563, 9},   {0, 0},
                               {580, 10},  {581, 11},  {582, 12},  {583, 13},  {0, 0},     {600, 15},  {601, 16},
                               {602, 17},  {603, 18},  {0, 0},     {640, 21},  {641, 22},  {642, 23},  {643, 24},
                               {0, 0},     {620, 19},  {621, 20},  {0, 0},     {760, 14}};
  for (const TOOL& t : aTool) {
    if (!t.Id) {
      _pToolBar->addSeparator();
      continue;
    }
    // The button needs an action of its own, because its check state is the opposite of the menu
    // entry's: with AllChars on, the menu entry is checked and the button is up. One shared
    // QAction could not show both.
    if (t.Id == 760) {
      /* A check button pressed while All Characters is off. */
      _pToolAll = new QAction(_Image(t.Image), "All Characters", this);
      _pToolAll->setCheckable(true);
      _pToolAll->setToolTip(_FindCommand(760)->sHelp);
      _pToolAll->setStatusTip(_FindCommand(760)->sHelp);
      connect(_pToolAll, &QAction::triggered, this, [this] { Command(760); });
      _pToolBar->addAction(_pToolAll);
      continue;
    }
    QAction* a = _Actions.value(t.Id);
    a->setIcon(_Image(t.Image));
    _pToolBar->addAction(a);
  }
  // Runs after the actions are added, since addAction creates the buttons. Without focus of their
  // own, a click on them leaves the keyboard in the view where it was.
  for (QWidget* w : _pToolBar->findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
}

// Works out every enabled state anew from the current font and _State, so it can be called at any
// time and as often as wanted. Command, RepaintAll and the opening of a menu all rely on it.
void MainWindow::UpdateActions() {
  FONT_DATA* f = CMDLINE_pFont;
  bool font = f != nullptr, ext = f && FONT_IsExtType(f->Type);
  // Focus 0 is the font view and 1 the character view. Toggling a character needs the former, the
  // pixel commands the latter.
  bool fv = font && _State.Focus == 0, cv = font && _State.Focus == 1;
  int bpp = f ? FONT_GetBpp(f->Type) : 0;
  auto set = [this](int id, bool on) {
    // An Id without an action is skipped, which allows the loop from 540 to 583 to run across the
    // gaps in the numbering.
    if (QAction* a = _Actions.value(id)) a->setEnabled(on);
  };
  for (int id : {520, 523, 524, 527, 528, 780, 781, 782, 783, 784, 800, 801}) set(id, true);
  for (int id : {521, 522, 525, 526, 720, 721, 722, 740, 741, 760, 661, 662}) set(id, font);
  for (int id = 540; id <= 583; id++) set(id, font);
  // Moving, cursor distance and font height are open to extended types only; ext is false without
  // a font as well.
  for (int id : {600, 601, 602, 603, 620, 621, 640, 641, 642, 643}) set(id, ext);
  set(660, fv);
  for (int id : {680, 681, 682, 700, 701}) set(id, cv);
  set(702, cv && bpp >= 2);
  set(703, cv && bpp >= 2);
  // The offered indices follow the bits per pixel: 0 and 1 at one bit, 0 to 3 at two, 0 to 15 at
  // four.
  for (int id = 704; id <= 715; id++) set(id, cv && bpp >= 4);
  // setChecked does not emit triggered, so setting the marks here does not start command 760
  // again.
  _Actions.value(760)->setChecked(_State.AllChars);
  _pToolAll->setEnabled(font);
  _pToolAll->setChecked(!_State.AllChars);
}

void MainWindow::UpdateCaption() {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f) {
    setWindowTitle(GLYVEX_GetTitle());
    return;
  }
  QString name = "Untitled";
  /* The base name without its (last) extension. */
  if (f->acFileName[0]) {
    QString base = QFileInfo(QString::fromLocal8Bit(f->acFileName)).fileName();
    int dot = base.lastIndexOf('.');
    // Only the last extension goes: "a.b.c" shows as "a.b". A dot at position 0 does not count, so
    // a name such as ".font" stays whole instead of becoming empty.
    name = dot > 0 ? base.left(dot) : base;
  }
  setWindowTitle(QString("%1 - %2").arg(GLYVEX_GetTitle(), name));
}

/* Placement ----------------------------------------------------------------------------------- */

static const char* _PlacementKey() {
  // The buffer is static so that the pointer outlives the call. The version is part of the key, so
  // each version keeps its own placement.
  static char ac[160];
  std::snprintf(ac, sizeof ac, "Software\\TarvexCo\\%s\\V%s\\Window", GLYVEX_NAME, GLYVEX_GetVersion());
  return ac;
}

// The width the window needs for 16 columns. A window 1000 wide with a font view of 990 adds 10 to
// the view's own need; before the window is visible its layout is not settled, so nothing is
// added.
int MainWindow::WidthFor16Columns() const {
  /* The font view spans the central widget; what the window adds around it stays. */
  int around = isVisible() ? width() - _pFontView->width() : 0;
  return _pFontView->WidthFor16Columns() + around;
}

void MainWindow::RestorePlacement() {
  QSize preferred(std::max(800, WidthFor16Columns()), 640);
  // The sizes are compared before and after to learn whether stored splitter positions were found.
  // If they changed, _Laid keeps the first showEvent from replacing them with the default halves;
  // so this has to run before the window is shown.
  QList<int> before = _pSplit->sizes();
  WINSTATE_Restore(this, _PlacementKey(), preferred, {_pSplit, _pLower});
  if (_pSplit->sizes() != before) _Laid = true;  /* stored splitter positions came back */
  // closeEvent saves only after this, so a window that was never placed does not overwrite the
  // stored placement.
  _Placed = true;
}

void MainWindow::SavePlacement() const { WINSTATE_Save(this, _PlacementKey(), {_pSplit, _pLower}); }

/* A font whose 16 columns do not fit widens the window as far as the screen allows. */
void MainWindow::_FitColumns() {
  // A maximized or full-screen window keeps its size, and an invisible one gets its width from
  // RestorePlacement. The window is only ever widened here; a narrower font leaves it as it is.
  if (!isVisible() || isMaximized() || isFullScreen() || !CMDLINE_pFont) return;
  int want = WidthFor16Columns();
  if (width() >= want) return;
  QSize size = WINSTATE_Fit(this, QSize(want, height()));
  if (size.width() <= width()) return;
  resize(size.width(), height());
  /* Keep the frame on the screen when it grew past the right edge. */
  if (QScreen* sc = screen()) {
    QRect avail = sc->availableGeometry(), f = frameGeometry();
    // Moves the window left by what sticks out, but not past the left edge of the available area.
    // With the screen ending at 1919 and the frame at 2019, a window at x = 500 goes to 400.
    if (f.right() > avail.right()) move(std::max(avail.left(), pos().x() - (f.right() - avail.right())), pos().y());
  }
}

// The question about unsaved changes comes first, since Cancel there must keep the window open.
// The placement is stored only when the window really closes.
void MainWindow::closeEvent(QCloseEvent* e) {
  if (!MayDropFont()) {
    e->ignore();
    return;
  }
  if (_Placed) SavePlacement();
  e->accept();
}

// Has to be asked before the current font is replaced or the window closes. True means the font
// may go: nothing is unsaved, the user discards the changes, or the save succeeded. Escape counts
// as Cancel and gives false.
bool MainWindow::MayDropFont() {
  if (!_Modified || !CMDLINE_pFont) return true;
  QMessageBox box(QMessageBox::Question, GLYVEX_NAME, "The font has changes that are not saved.\nSave changes?",
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  int answer = box.exec();
  if (answer == QMessageBox::Discard) return true;
  if (answer != QMessageBox::Save) return false;
  OnSave();
  return !_Modified;  /* a save that failed or was declined keeps the font */
}

void MainWindow::RepaintAll() {
  FONT_DATA* f = CMDLINE_pFont;
  // The clamp comes before the views are redrawn, because an edit or a new font may have left the
  // shared cursor outside the character.
  if (f) EDIT_ClampCursor(f, &_State.Cursor);
  _pFontView->Refresh();
  _pCharView->update();
  _pInfoView->update();
  UpdateActions();
}

void MainWindow::FontReplaced() {
  FONT_DATA* f = CMDLINE_pFont;
  if (f) FONT_SetCurrentChar(f, 0x41);
  _State.Cursor = {0, 0};
  // Clears the flag for any new font. A caller that knows of unsaved changes has to call
  // SetModified afterwards, as GUI_Main does for changes made on the command line.
  _Modified = false;
  // The window gets its final width before the views are redrawn and the current character is
  // scrolled into sight; otherwise the scrolling would be worked out for the old width.
  _FitColumns();
  RepaintAll();
  _pFontView->EnsureVisible();
  UpdateCaption();
}

QString MainWindow::StatusText() const { return statusBar()->currentMessage(); }

void MainWindow::_ShowPixelStatus() {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f || _State.Focus != 1) {
    statusBar()->showMessage("Ready");
    return;
  }
  EDIT_ClampCursor(f, &_State.Cursor);
  unsigned code = f->CurrentChar;
  // A character with a PlaneSize of 0 has no pixel data to read, so its index is reported as 0.
  int v = f->aChar[code].PlaneSize ? FONT_GetPixel(f, code, _State.Cursor.x, _State.Cursor.y) : 0;
  statusBar()->showMessage(QString::asprintf("Index of pixel [ %d, %d ] = %d", _State.Cursor.x, _State.Cursor.y, v));
}

void MainWindow::CurrentCharChanged() {
  FONT_DATA* f = CMDLINE_pFont;
  // The cursor stays where it was in the previous character, and the new one may be smaller, so it
  // is limited before the views draw it.
  if (f) EDIT_ClampCursor(f, &_State.Cursor);
  _pFontView->EnsureVisible();
  _pFontView->viewport()->update();
  _pCharView->update();
  _pInfoView->update();
  UpdateActions();
}

void MainWindow::FocusViewChanged() {
  _pFontView->viewport()->update();
  _pCharView->update();
  UpdateActions();
  _ShowPixelStatus();
}

void MainWindow::FontEdited() { _Modified = true; }

// Only redraws and does not mark the font as changed; the caller sets _Modified itself, as
// OnPixelIndex does when the index really changed.
void MainWindow::PixelChanged() {
  _pFontView->Refresh();
  _pCharView->update();
  _pInfoView->update();
  _ShowPixelStatus();
}

void MainWindow::SwitchFocus() {
  if (_State.Focus == 0) _pCharView->setFocus(Qt::TabFocusReason);
  else _pFontView->setFocus(Qt::TabFocusReason);
}

void MainWindow::Popup(int Which, const QPoint& Global) {
  // The popup's entries depend on the view that has the focus, so the states are brought up to
  // date before it opens.
  UpdateActions();
  (Which == 0 ? _pFontPopup : _pPixelMenu)->popup(Global);
}

void MainWindow::showEvent(QShowEvent* e) {
  if (!_Laid) {
    /* The font view over the upper half, the character and information views side by side. */
    _Laid = true;
    // Before the first show the splitters do not have their final size yet. Activating the layout
    // settles it, so that the height and width read next are usable.
    if (layout()) layout()->activate();
    int h = _pSplit->height(), w = _pSplit->width();
    // A height of 600 gives 297 and 300; the few pixels taken off leave room for the handle, and
    // QSplitter spreads any remaining difference over the panes.
    _pSplit->setSizes({h / 2 - 3, h - h / 2});
    _pLower->setSizes({w / 2 - 2, w - w / 2});
  }
  QMainWindow::showEvent(e);
}

bool MainWindow::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    /* Leaving a menu item (or the menu) clears the tip: the status bar shows "Ready". */
    auto* t = static_cast<QStatusTipEvent*>(e);
    statusBar()->showMessage(t->tip().isEmpty() ? QString("Ready") : t->tip());
    // The event ends here, because QMainWindow would show the tip itself and leave the status bar
    // blank for an empty one.
    return true;
  }
  return QMainWindow::event(e);
}

void MainWindow::Command(int Id) {
  /* A command sent while another one runs (a nested dialog's accelerator) is dropped. */
  if (_InCommand) return;
  // A disabled action may only be out of date, for example when the command comes from code and
  // not from a menu that has just been opened. The states are computed once more, and the command
  // is dropped only if it is still disabled. Command 760 is judged by the toolbar's action
  // instead.
  QAction* a = _Actions.value(Id);
  if (Id == 760 && _pToolAll && !_pToolAll->isEnabled()) return;
  if (a && !a->isEnabled() && Id != 760) {
    UpdateActions();
    if (!a->isEnabled()) return;
  }
  // The handlers open modal dialogs, whose event loops can deliver further commands; the flag
  // turns these away. A handler that needs another one must therefore call its method directly, as
  // MayDropFont does with OnSave, for a nested Command would do nothing. The cases end in break,
  // not return, so that the flag is cleared below.
  _InCommand = true;
  switch (Id) {
    case 520: OnNew(); break;
    case 521: OnSave(); break;
    case 522: OnSaveAs(); break;
    case 523: OnLoadC(); break;
    case 525: OnMergeC(); break;
    case 524: OnLoadXBF(); break;
    case 526: OnMergeXBF(); break;
    case 527: OnLoadBDF(); break;
    case 528: OnExit(); break;
    case 720: OnEnableRange(); break;
    case 721: OnDisableRange(); break;
    case 722: OnDisableAll(); break;
    case 740: OnReadPattern(); break;
    case 741: OnSavePattern(); break;
    case 760: OnAllChars(); break;
    case 780: case 781: case 782: case 783: case 784: OnOptions(Id); break;
    case 800: OnAbout(); break;
    case 801: OnCmdOptions(); break;
    default:
      // Whatever has no case lands here: 680 to 715 change a pixel, everything else goes to
      // EDIT_Execute through OnEdit. A new command that is not an edit needs its own case above.
      if (Id >= 680 && Id <= 715) OnPixelIndex(Id);
      else OnEdit(Id);
      break;
  }
  _InCommand = false;
  UpdateActions();
}

// Kind 0 opens an existing file, any other value names one to save. pSelectedFilter is the index
// of the filter on entry and on return; it stays untouched on Cancel, which gives an empty string,
// and becomes -1 if the dialog's filter is not in the list.
QString MainWindow::AskFileName(int Kind, const QString& Caption, const QStringList& Filters, int* pSelectedFilter,
                                const QString& Initial) {
  QFileDialog d(this, Caption);
  d.setNameFilters(Filters);
  d.setAcceptMode(Kind ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d.setFileMode(Kind ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  d.setOption(QFileDialog::DontConfirmOverwrite);  /* the program asks itself */
  int sel = pSelectedFilter ? *pSelectedFilter : 0;
  if (sel >= 0 && sel < Filters.size()) d.selectNameFilter(Filters[sel]);
  if (!Initial.isEmpty()) d.selectFile(Initial);
  if (Kind) {
    /* Choosing a filter replaces the extension in the name box. */
    connect(&d, &QFileDialog::filterSelected, &d, [&d](const QString& filter) {
      // Cuts the extension out of the filter text: in "C-files (*.c)" the bracket opens at 8 and
      // closes at 12, so one character from position 11 is taken, "c". The name loses everything
      // from its first dot, and "abc.sif" becomes "abc.c".
      int a = filter.indexOf("(*."), b = filter.indexOf(')', a);
      if (a < 0 || b < 0) return;
      QString ext = filter.mid(a + 3, b - a - 3);
      QString name = QFileInfo(d.selectedFiles().value(0)).fileName();
      int dot = name.indexOf('.');
      if (dot >= 0) name = name.left(dot);
      d.selectFile(name + "." + ext);
    });
  }
  if (d.exec() != QDialog::Accepted) return {};
  if (pSelectedFilter) *pSelectedFilter = static_cast<int>(Filters.indexOf(d.selectedNameFilter()));
  return d.selectedFiles().value(0);
}

/* File ---------------------------------------------------------------------------------------- */

void MainWindow::OnNew() {
  if (!MayDropFont()) return;
  FONT_DATA* f = CMDLINE_pFont;
  SYSFONT_LOGFONT lf = {};
  int type = FONT_TYPE_EXT, enc = FONT_ENC_UC16, method = FONT_AA_OS;
  // The dialogs start from the current font's description, or from the defaults above when there
  // is none.
  if (f) lf = f->LogFont, type = f->Type, enc = f->Encoding, method = f->Method;
  if (!GUI_AskNewFont(this, &lf, &type, &enc, &method, f ? f->Height : 0)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The error count tells whether GEN_CreateFont has already reported its failure. The general
  // message appears only if the count did not move, so the user does not get two boxes for one
  // error.
  unsigned before = ERR_GetCount();
  FONT_DATA* n = GEN_CreateFont(&lf, type, enc, method);
  QApplication::restoreOverrideCursor();
  if (!n) {
    if (ERR_GetCount() == before) ERR_Report("Could not create font!");
    return;
  }
  // The old font is deleted only once the new one exists; a failed creation or Cancel leaves it in
  // place. The global pointer has to be set before FontReplaced, which reads it.
  FONT_Delete(CMDLINE_pFont);
  CMDLINE_pFont = n;
  FontReplaced();
}

void MainWindow::OnSave() {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f) return;
  /* The file's own extension decides the format, so that Save never writes C text into an
     XBF file that was loaded; a file of another kind (a BDF font that was read) is not
     overwritten: Save acts as Save As, as it does for a font without a file. */
  QString ext = QFileInfo(QString::fromLocal8Bit(f->acFileName)).suffix().toLower();
  int format = ext == "c" ? SAVE_FORMAT_C : ext == "sif" ? SAVE_FORMAT_SIF : ext == "xbf" ? SAVE_FORMAT_XBF : 0;
  // Lets Save repeat a name with a foreign extension: after Save As wrote "font.txt" with the C
  // filter, the same name is written as C again without another dialog. The stored name has to
  // match, otherwise the format belongs to another file.
  if (!format && _SaveAsName == f->acFileName) format = _SaveFormat;  /* a name chosen in Save As */
  if (!f->acFileName[0] || !format) {
    OnSaveAs();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // SaveFont returns 0 on success. After a failure _Modified stays set, which is how MayDropFont
  // learns that the font must be kept.
  if (SaveFont(f, format, 0) == 0) _Modified = false;
  QApplication::restoreOverrideCursor();
  RepaintAll();
}

void MainWindow::OnSaveAs() {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f) return;
  QStringList filters = {"C-files (*.c)", "System independent font (*.sif)"};
  bool xbf = f->Type != FONT_TYPE_AA2 && f->Type != FONT_TYPE_AA4;
  if (xbf) filters << "External binary font (*.xbf)";
  static const char* const asExt[] = {"c", "sif", "xbf"};
  // The filters and asExt stand in the order of the format numbers, which are the index plus 1. An
  // entry added to one has to be added to the other at the same place.
  int sel = _SaveFormat - 1;
  // If the last save was XBF (index 2) but the font's type offers only two filters, the choice
  // falls back to C files.
  if (sel >= filters.size()) sel = 0;
  QString initial = f->acFileName[0] ? QString::fromLocal8Bit(f->acFileName)
                                     : QString("%1%2").arg(QString::fromUtf8(f->LogFont.FaceName)).arg(f->Height);
  /* The name box shows the extension of the chosen filter. */
  QFileInfo fi(initial);
  QString base = fi.fileName();
  int dot = base.indexOf('.');
  if (dot >= 0) base = base.left(dot);
  // Puts the path back in front of the base name, with the extension of the chosen filter:
  // "fonts/abc.c" becomes "fonts/abc.sif" for index 1. QFileInfo reports "." for a bare name too,
  // so only a name that began with "./" gets that prefix again.
  initial = (fi.path() == "." && !initial.startsWith("./") ? base : fi.path() + "/" + base) + "." + asExt[sel];
  QString name = AskFileName(1, "Save font as", filters, &sel, initial);
  if (name.isEmpty() || sel < 0) return;
  QByteArray b = name.toLocal8Bit();
  if (b.size() > FONT_MAX_FILENAME) {
    ERR_Report("File name too long!");
    return;
  }
  char keep[FONT_MAX_FILENAME + 1];
  std::memcpy(keep, f->acFileName, sizeof keep);
  // SaveFont takes no name and works from the one in the font, so the new name is entered before
  // saving and the old one kept aside for a failure.
  FONT_SetFileName(f, b.constData());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  int rc = SaveFont(f, sel + 1, 1);
  QApplication::restoreOverrideCursor();
  if (rc) {
    /* Declined or failed: the font keeps the name it had. */
    FONT_SetFileName(f, keep);
  } else {
    // Format and name are remembered together and only after a successful save; OnSave compares
    // against them.
    _SaveFormat = sel + 1;
    _SaveAsName = f->acFileName;
    _Modified = false;
  }
  RepaintAll();
  UpdateCaption();
}

// Both arrays are indexed by the kind of file, 0 for C, 1 for XBF and 2 for BDF, the same numbers
// that _Read, _Load and _Merge take.
static const char* const _asLoadCaption[] = {"Select 'C' file", "Select 'XBF' file", "Select 'BDF' file"};
static const char* const _asLoadFilter[] = {"'C'-files (*.c)", "'XBF'-files (*.xbf)", "'BDF'-files (*.bdf)"};

// Returns nullptr if the reader fails. Otherwise the caller owns the font: _Loaded makes it the
// current one, _Merge deletes it after use.
static FONT_DATA* _Read(int Kind, const QString& Name) {
  QByteArray b = Name.toLocal8Bit();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FONT_DATA* f = Kind == 0 ? ReadCFont(b.constData()) : Kind == 1 ? ReadXBF(b.constData()) : ReadBDF(b.constData());
  QApplication::restoreOverrideCursor();
  return f;
}

/* The name of a BDF font (its FAMILY_NAME property, plain or gzip-compressed file), empty
   when the header has none. */
QString GUI_BdfFamily(const QString& Name) {
  // gzopen also reads files that are not compressed, so one path serves both .bdf and .bdf.gz.
  gzFile g = gzopen(Name.toLocal8Bit().constData(), "rb");
  if (!g) return {};
  QString family;
  char line[1024];
  // The search ends at the first glyph or after 1000 reads, so a large font is not read through
  // just for its name. A line longer than the buffer takes several reads.
  for (int n = 0; n < 1000 && gzgets(g, line, sizeof line); n++) {
    if (!std::strncmp(line, "CHARS", 5) || !std::strncmp(line, "STARTCHAR", 9)) break;
    // The character after the keyword has to be a blank or tab, so a longer property name that
    // merely begins the same way is passed over.
    if (std::strncmp(line, "FAMILY_NAME", 11) || (line[11] != ' ' && line[11] != '\t')) continue;
    QString v = QString::fromUtf8(line + 12).trimmed();
    // Removes the outer quotes and halves doubled ones: "My ""Big"" Font" becomes My "Big" Font.
    // The length test keeps a lone quote from being taken as both the opening and the closing one.
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2).replace("\"\"", "\"");
    family = v;
    break;
  }
  gzclose(g);
  return family;
}

/* After any read, good or bad: the status bar leaves the reader's progress line. */
void MainWindow::_Loaded(FONT_DATA* pFont, const QString& Name) {
  statusBar()->showMessage("Ready");
  // After a failed read the current font and its name stay as they are.
  if (!pFont) return;
  FONT_Delete(CMDLINE_pFont);
  CMDLINE_pFont = pFont;
  LogClear();
  QString base = QFileInfo(Name).fileName();
  // The order of the list matters: ".gz" goes first so that ".bdf" is then at the end, and
  // "abc.bdf.gz" comes down to "abc".
  for (const char* ext : {".gz", ".bdf", ".xbf", ".c"})
    if (base.endsWith(ext, Qt::CaseInsensitive)) base.chop(static_cast<int>(std::strlen(ext)));
  bool bdf = Name.endsWith(".bdf", Qt::CaseInsensitive) || Name.endsWith(".bdf.gz", Qt::CaseInsensitive);
  QString family = bdf ? GUI_BdfFamily(Name) : QString();
  // Set before FontReplaced, which repaints the information view. The file's base name stands in
  // when the BDF header gives no family.
  _pInfoView->FallbackName = family.isEmpty() ? base : family;
  FontReplaced();
}

bool MainWindow::LoadFile(const QString& Name) {
  QString ext = QFileInfo(Name).suffix().toLower();
  int kind = ext == "c" ? 0 : ext == "xbf" ? 1 : ext == "bdf" ? 2 : -1;
  // The extension is checked before the question about unsaved changes, so a file that cannot be
  // loaded does not make the user decide about the current font.
  if (kind < 0) {
    ERR_Report("File extension must be 'XBF', 'C' or 'BDF'");
    return false;
  }
  if (!MayDropFont()) return false;
  FONT_DATA* f = _Read(kind, Name);
  _Loaded(f, Name);
  return f != nullptr;
}

void MainWindow::_Load(int Kind) {
  if (!MayDropFont()) return;
  int sel = 0;
  QString name = AskFileName(0, _asLoadCaption[Kind], {_asLoadFilter[Kind], "All files (*.*)"}, &sel, {});
  if (name.isEmpty()) return;
  _Loaded(_Read(Kind, name), name);
}

void MainWindow::_Merge(int Kind) {
  if (!CMDLINE_pFont) return;
  int sel = 0;
  QString name = AskFileName(0, _asLoadCaption[Kind], {_asLoadFilter[Kind], "All files (*.*)"}, &sel, {});
  if (name.isEmpty()) return;
  // The second font is only a source: it is deleted whether the merge succeeds or not. The current
  // font stays, so there is no question about unsaved changes.
  FONT_DATA* other = _Read(Kind, name);
  if (!other) return;
  statusBar()->showMessage("Ready");
  char msg[200];
  // A result other than 0 means the merge failed, with the reason in msg; only a successful one
  // marks the font as changed.
  if (FONT_Merge(CMDLINE_pFont, other, msg, sizeof msg)) ERR_Report(msg);
  else _Modified = true;
  FONT_Delete(other);
  RepaintAll();
}

void MainWindow::OnLoadC() { _Load(0); }
void MainWindow::OnMergeC() { _Merge(0); }
void MainWindow::OnLoadXBF() { _Load(1); }
void MainWindow::OnMergeXBF() { _Merge(1); }
void MainWindow::OnLoadBDF() { _Load(2); }
void MainWindow::OnExit() { close(); }

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  const QList<QUrl> urls = e->mimeData()->urls();
  // A URL that is not a local file is left unaccepted, since the readers take file names.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  e->acceptProposedAction();
  LoadFile(urls.first().toLocalFile());  /* only the first file counts */
}

/* Edit ---------------------------------------------------------------------------------------- */

void MainWindow::OnEdit(int Cmd) {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A result of 0 stands for a change made; anything else leaves the modified flag as it was.
  if (EDIT_Execute(f, Cmd) == 0) _Modified = true;
  QApplication::restoreOverrideCursor();
  RepaintAll();
  _ShowPixelStatus();
}

void MainWindow::OnPixelIndex(int Cmd) {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f) return;
  EDIT_ClampCursor(f, &_State.Cursor);
  // For the commands that set an index the distance from the first one is the index itself. The
  // three commands below them are passed on as the plus, minus and space keys of the pixel editor.
  bool changed = Cmd >= EDIT_CMD_SET_INDEX_0
                     ? EDIT_SetPixelIndex(f, &_State.Cursor, Cmd - EDIT_CMD_SET_INDEX_0)
                     : EDIT_PixelKey(f, &_State.Cursor, Cmd == 680 ? EDIT_KEY_PLUS : Cmd == 681 ? EDIT_KEY_MINUS : EDIT_KEY_SPACE);
  if (changed) _Modified = true;
  PixelChanged();
}

void MainWindow::_Range(int OnOff) {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f) return;
  // The rows live outside the loop and the dialog writes into them, so after a wrong order it
  // opens again with the values just typed. The members keep them for the next call.
  std::vector<VALUE_ROW> rows = {{"&First character", _RangeFirst, 0, 0xFFFF, 16},
                                 {"&Last character", _RangeLast, 0, 0xFFFF, 16}};
  for (;;) {
    ValueDialog d("Select range of characters", &rows, this);
    if (d.exec() != QDialog::Accepted) return;
    _RangeFirst = rows[0].Value;
    _RangeLast = rows[1].Value;
    // Equal values pass, which makes a range of one character possible. Cancel leaves the loop by
    // return, before the font is touched.
    if (_RangeFirst <= _RangeLast) break;
    ERR_Report("First character has to be <= last character!");
  }
  ApplyRange(f, OnOff, static_cast<unsigned>(_RangeFirst), static_cast<unsigned>(_RangeLast));
  _Modified = true;
  RepaintAll();
}

void MainWindow::OnEnableRange() { _Range(1); }
void MainWindow::OnDisableRange() { _Range(0); }

void MainWindow::OnDisableAll() {
  if (!CMDLINE_pFont) return;
  DisableAllChars(CMDLINE_pFont);
  _Modified = true;
  RepaintAll();
}

void MainWindow::OnReadPattern() {
  if (!CMDLINE_pFont) return;
  int sel = 0;
  QString name = AskFileName(0, "Select pattern file", {"txt-files (*.txt)", "All files (*.*)"}, &sel, {});
  if (name.isEmpty()) return;
  if (ReadPattern(CMDLINE_pFont, name.toLocal8Bit().constData()) == 0) _Modified = true;
  RepaintAll();
}

// Returns 1 only for Yes. No is the default button, so Enter alone does not overwrite a file.
static int _AskOverwrite(const char*) {
  QWidget* parent = QApplication::activeWindow();
  return QMessageBox::question(parent, "Question", "Overwrite existing file?", QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void MainWindow::OnSavePattern() {
  if (!CMDLINE_pFont) return;
  int sel = 0;
  QString name = AskFileName(1, "Save pattern file", {"txt-files (*.txt)", "All files (*.*)"}, &sel, {});
  if (name.isEmpty()) return;
  // The dialog's own overwrite question is switched off in AskFileName, so it is asked here. The
  // hook is used if one is set, otherwise the same message box directly.
  if (QFileInfo::exists(name) && !(SAVE_pfAskOverwrite ? SAVE_pfAskOverwrite : _AskOverwrite)(name.toLocal8Bit().constData()))
    return;
  SavePattern(CMDLINE_pFont, name.toLocal8Bit().constData());
}

/* View, options, help ------------------------------------------------------------------------- */

void MainWindow::OnAllChars() {
  if (!CMDLINE_pFont) return;
  _State.AllChars = !_State.AllChars;
  // RepaintAll comes first, as the switch changes which characters the font view shows; only then
  // is the current one scrolled into sight.
  RepaintAll();
  _pFontView->EnsureVisible();
}

void MainWindow::OnOptions(int Cmd) { GUI_OptionsDialog(Cmd, this); }

void MainWindow::OnAbout() {
  AboutDialog d(this);
  d.exec();
}

void MainWindow::OnCmdOptions() {
  auto* w = new CmdHelpWindow(this);
  // show returns at once, unlike exec in OnAbout, so the command is over while the help window is
  // still open.
  w->show();
}

/* Hooks --------------------------------------------------------------------------------------- */

static MainWindow* _pWin;
// True while an error box is open. Its exec runs an event loop in which further errors can be
// reported.
static bool _BoxOpen;

static void _ShowBox(const char* sText) {
  if (_BoxOpen) return;  /* a second box while one is open is dropped */
  _BoxOpen = true;
  QMessageBox box(QMessageBox::Warning, GLYVEX_NAME, QString::fromLocal8Bit(sText), QMessageBox::Ok, _pWin);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  _BoxOpen = false;
}

static void _Status(const char* sText) {
  if (!_pWin) return;
  _pWin->statusBar()->showMessage(QString::fromLocal8Bit(sText));
  // Painted immediately, because no event loop runs during a long read or font creation and a
  // normal update would appear only when it is over.
  if (_pWin->isVisible()) _pWin->statusBar()->repaint();
}

static void _Repaint(void) {
  if (_pWin) _pWin->RepaintAll();
}

static int _AskType(const char*) { return GUI_AskXbfType(_pWin); }

// Connects the program's hooks with the window. _pWin is set first because the hooks use it;
// GUI_Main calls this before anything that might report an error or status.
void GUI_Attach(MainWindow* pWin) {
  _pWin = pWin;
  ERR_SetMessageBox(_ShowBox);
  SAVE_pfAskOverwrite = _AskOverwrite;
  XBF_pfAskType = _AskType;
  FONT_pfStatus = _Status;
  FONT_pfRepaint = _Repaint;
}

// Called after the event loop has ended, while the window still exists in GUI_Main. Afterwards no
// hook leads to it any more, and _Status and _Repaint also do nothing with a null _pWin.
void GUI_Detach(void) {
  _pWin = nullptr;
  ERR_SetMessageBox(nullptr);
  SAVE_pfAskOverwrite = nullptr;
  XBF_pfAskType = nullptr;
  FONT_pfStatus = nullptr;
  FONT_pfRepaint = nullptr;
}
