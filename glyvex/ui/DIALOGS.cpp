/*
 * DIALOGS: generation options, font dialog, XBF type question, value dialog, option dialogs,
 * command-line help window and About box.
 */
#include "DIALOGS.h"

#include "CMDLINE.h"
#include "FONT.h"
#include "GLYVEX.h"
#include "SETTINGS.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QGridLayout>

#include "WINSTATE.h"

#include <algorithm>
#include <cstring>
#include <memory>

/* Dialogs are laid out by layouts: the sizes the program's dialogs always had are minimums, and
   every control grows to its text in the user's font and scale. */

/* A control with text: at least the given size and at least what its text needs. */
template <class W>
static W* _Text(W* w, int cx, int cy) {
  // The hint is taken once, at the time of the call, so the text has to be set before. Text put in
  // later does not raise the minimum.
  w->setMinimumSize(w->sizeHint().expandedTo(QSize(cx, cy)));
  return w;
}

/* A list, box or group: at least the given size. */
template <class W>
static W* _Box(W* w, int cx, int cy) {
  // For controls whose size hint does not follow from one text. The pointer comes back so that
  // creation and sizing fit in one expression, as in _Text.
  w->setMinimumSize(cx, cy);
  return w;
}

/* The dialog at the size of its layout (never below the given one, never above the screen),
   centred over its parent and kept inside the screen's work area. */
static void _Finish(QDialog* d, int w, int h) {
  // The layout has to be on the dialog and filled by now, because sizeHint() is derived from it.
  // That is why the dialogs here call _Finish after building their controls.
  if (d->layout()) d->layout()->activate();
  QSize size = WINSTATE_Fit(d, d->sizeHint().expandedTo(QSize(w, h)));
  // The size is fixed, so the user can't resize the dialog, and controls shown or hidden
  // afterwards have to fit into what was measured here.
  d->setFixedSize(size);
  QWidget* p = d->parentWidget();
  QScreen* sc = p ? p->screen() : QApplication::primaryScreen();
  // Without a parent the primary screen's work area gives the centre. Without a screen as well it
  // is the origin, and the clamping below is skipped.
  QPoint centre = p ? p->frameGeometry().center() : sc ? sc->availableGeometry().center() : QPoint();
  QPoint at = centre - QPoint(size.width() / 2, size.height() / 2);
  if (sc) {
    QRect a = sc->availableGeometry();
    // QRect::right() is the last column inside the rectangle, hence the + 1: with a work area from
    // 0 to 1919 and a width of 294 the largest x is 1626. The inner std::max keeps the upper bound
    // from falling below the lower one, which std::clamp does not permit; a dialog wider than the
    // area then starts at its left edge.
    at.setX(std::clamp(at.x(), a.left(), std::max(a.left(), a.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), a.top(), std::max(a.top(), a.bottom() + 1 - size.height())));
  }
  d->move(at);
}

/* OK (default) over Cancel, at the top of the dialog's right column. */
static QVBoxLayout* _OkCancel(QDialog* d, int w = 80, int h = 25) {
  auto* ok = _Text(new QPushButton("OK", d), w, h);
  auto* cancel = _Text(new QPushButton("Cancel", d), w, h);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  // QDialog::accept is virtual, so a click runs the override in FontDialog and ValueDialog. Those
  // check the input first and keep the dialog open by returning without calling the base method.
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  auto* v = new QVBoxLayout;
  v->setSpacing(5);
  v->addWidget(ok);
  v->addWidget(cancel);
  v->addStretch(1);
  return v;
}

/* A group box holding a column of controls. */
static QGroupBox* _Group(const QString& Title, int cx, int cy, std::initializer_list<QWidget*> Items) {
  // The group is created without a parent and gets one when it is put into a dialog's layout. From
  // then on the dialog owns it, together with the controls it holds.
  auto* g = _Box(new QGroupBox(Title), cx, cy);
  auto* v = new QVBoxLayout(g);
  // The layout is already installed on the group, so adding a control also makes it a child of the
  // group.
  for (QWidget* w : Items) v->addWidget(w);
  v->addStretch(1);
  return g;
}

/* The usual shape: the controls at the left, OK and Cancel at the right. */
static void _WithButtons(QDialog* d, QLayout* Controls, int w = 80, int h = 25) {
  // The constructor installs the row as the dialog's layout, so the dialog must not have one yet.
  // Controls is handed over to the row.
  auto* row = new QHBoxLayout(d);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(20);
  // The stretch factor gives spare width to the controls, while the button column stays at its own
  // width.
  row->addLayout(Controls, 1);
  row->addLayout(_OkCancel(d, w, h));
}

/* Font generation options --------------------------------------------------------------------- */

static const char* const _asTypeName[] = {"Standard",
                                          "Antialiased, 2bpp",
                                          "Antialiased, 4bpp",
                                          "Extended",
                                          "Extended, framed",
                                          "Extended, antialiased, 2bpp",
                                          "Extended, antialiased, 4bpp"};

// The numbers used by callers are positions in the controls: the list row is the font type and the
// button id is the encoding. Reordering either table would change what Type() and Encoding()
// return. The start state is set first and the signals are connected last, so that setting up does
// not run the handlers.
GenOptionsDialog::GenOptionsDialog(int Type, int Encoding, int Method, QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("Font generation options");
  auto* label = _Text(new QLabel("&Type of font to generate"), 150, 14);
  _pList = _Box(new QListWidget, 155, 98);
  _pList->setObjectName("type");
  label->setBuddy(_pList);
  // The index of a text is the id of its button and the number that Encoding() returns.
  static const char* const asEnc[] = {"16 Bit &UNICODE", "8 Bit &ASCII + ISO 8859", "8/16 Bit &SHIFT_JIS"};
  auto* encGroup = new QButtonGroup(this);
  for (int i = 0; i < 3; i++) {
    _apEnc[i] = _Text(new QRadioButton(asEnc[i]), 130, 14);
    encGroup->addButton(_apEnc[i], i);
  }
  auto* methodGroup = new QButtonGroup(this);
  _apMethod[0] = _Text(new QRadioButton("Using OS"), 70, 14);
  _apMethod[1] = _Text(new QRadioButton("Internal"), 70, 14);
  methodGroup->addButton(_apMethod[0], 0);
  methodGroup->addButton(_apMethod[1], 1);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 5, 10, 10);
  grid->setHorizontalSpacing(10);
  grid->addWidget(label, 0, 0);
  grid->addWidget(_pList, 1, 0);
  grid->addLayout(_OkCancel(this), 0, 1, 2, 1);
  grid->addWidget(_Group("&Encoding", 160, 100, {_apEnc[0], _apEnc[1], _apEnc[2]}), 2, 0);
  grid->addWidget(_Group("&Antialiasing", 100, 100, {_apMethod[0], _apMethod[1]}), 2, 1);
  _Finish(this, 294, 270);
  // Values out of range are replaced rather than refused, since they serve as an array index and a
  // list row below.
  if (Encoding < 0 || Encoding > 2) Encoding = 0;
  if (Type < 0 || Type > 6) Type = FONT_TYPE_EXT;
  _apEnc[Encoding]->setChecked(true);
  // A method other than FONT_AA_INTERNAL selects "Using OS".
  _apMethod[Method == FONT_AA_INTERNAL ? 1 : 0]->setChecked(true);
  // The rows must exist before setCurrentRow() below can select one of them.
  _FillTypes(Encoding == FONT_ENC_UC16);
  // The extended types are offered for 16-bit encoding alone, so with another encoding such a
  // start type has no row to select.
  if (Encoding != FONT_ENC_UC16 && FONT_IsExtType(Type)) Type = FONT_TYPE_STD;
  _pList->setCurrentRow(Type);
  // Called by hand because the list's signal is not connected yet; it sets the enabled state of
  // the method buttons for the start type.
  _TypeChosen();
  connect(_pList, &QListWidget::currentRowChanged, this, [this] { _TypeChosen(); });
  // idClicked is sent for clicks by the user, not for setChecked(), so programmatic changes of the
  // encoding do not arrive here.
  connect(encGroup, &QButtonGroup::idClicked, this, [this](int id) { _EncodingChosen(id); });
}

// Grows or shrinks the list at its end, so the remaining rows keep their numbers and the selection
// among them survives. takeItem() gives the item to the caller, which is why it is deleted. When
// adding, the current count is the index of the next name.
void GenOptionsDialog::_FillTypes(bool Extended) {
  int want = Extended ? 7 : 3;
  while (_pList->count() > want) delete _pList->takeItem(_pList->count() - 1);
  while (_pList->count() < want) _pList->addItem(_asTypeName[_pList->count()]);
}

// The selection leaves the extended rows before _FillTypes removes them; otherwise the list would
// pick a remaining row by itself. With row 5 selected, a change to 8 bit first selects
// FONT_TYPE_STD and then cuts the list to 3 rows. Going back to 16 bit adds the rows again but
// does not restore the earlier choice.
void GenOptionsDialog::_EncodingChosen(int Encoding) {
  bool ext = Encoding == FONT_ENC_UC16;
  if (!ext && _pList->currentRow() >= 3) _pList->setCurrentRow(FONT_TYPE_STD);
  _FillTypes(ext);
  _TypeChosen();
}

// The method can be chosen for the two standard antialiased types alone. Disabling a button does
// not uncheck it, so Method() may still report FONT_AA_INTERNAL for another type; GUI_AskNewFont
// sets the method back in that case.
void GenOptionsDialog::_TypeChosen() {
  int t = _pList->currentRow();
  bool aa = t == FONT_TYPE_AA2 || t == FONT_TYPE_AA4;
  _apMethod[0]->setEnabled(aa);
  _apMethod[1]->setEnabled(aa);
}

// currentRow() is -1 when nothing is selected, which is reported as type 0.
int GenOptionsDialog::Type() const { return std::max(0, _pList->currentRow()); }
int GenOptionsDialog::Encoding() const {
  for (int i = 0; i < 3; i++)
    if (_apEnc[i]->isChecked()) return i;
  return 0;
}
int GenOptionsDialog::Method() const { return _apMethod[1]->isChecked() ? FONT_AA_INTERNAL : FONT_AA_OS; }

/* Font dialog --------------------------------------------------------------------------------- */

static const char* const _asStyle[] = {"Thin",      "Thin Italic",      "Extra Light", "Extra Light Italic",
                                       "Light",     "Light Italic",     "Regular",     "Italic",
                                       "Medium",    "Medium Italic",    "Semi Bold",   "Semi Bold Italic",
                                       "Bold",      "Bold Italic",      "Extra Bold",  "Extra Bold Italic",
                                       "Heavy",     "Heavy Italic"};

// Callback for SYSFONT_EnumFaces: p is the QStringList that the FontDialog constructor passes
// along, and names are taken as UTF-8.
static void _AddFace(const char* sFace, void* p) { static_cast<QStringList*>(p)->append(QString::fromUtf8(sFace)); }

/* Pixel height of a point size at the logical 96 dots per inch, as a character height. */
static int _PointsToHeight(int Points) { return -((Points * 96 + 36) / 72); }

// Fills the controls from LogFont and keeps a copy in _Lf, so that fields without a control come
// back unchanged from LogFont(). A positive FontHeight is a suggested pixel height and takes
// precedence over the height in LogFont. Which unit is shown first depends on the saved PointMode,
// not on the sign of the height.
FontDialog::FontDialog(const SYSFONT_LOGFONT& LogFont, int Encoding, int FontHeight, QWidget* pParent)
    : QDialog(pParent), _Lf(LogFont) {
  (void)Encoding;  /* no script selector: the 8-bit code page is the system's */
  setWindowTitle("Font");
  auto* faceLabel = _Text(new QLabel("&Font:"), 60, 16);
  _pFaces = _Box(new QListWidget, 200, 230);
  faceLabel->setBuddy(_pFaces);
  QStringList faces;
  SYSFONT_EnumFaces(_AddFace, &faces);
  faces.sort(Qt::CaseInsensitive);
  faces.removeDuplicates();
  _pFaces->addItems(faces);
  QString face = QString::fromUtf8(LogFont.FaceName);
  // If the wanted face is not installed, the first one is selected, so LogFont() returns a face as
  // long as the list has entries.
  auto found = _pFaces->findItems(face, Qt::MatchExactly);
  if (!found.isEmpty()) _pFaces->setCurrentItem(found.first());
  else if (_pFaces->count()) _pFaces->setCurrentRow(0);

  auto* styleLabel = _Text(new QLabel("Font st&yle:"), 60, 16);
  _pStyle = _Box(new QComboBox, 130, 24);
  for (const char* s : _asStyle) _pStyle->addItem(s);
  // Measured after the names were added, so that the box is wide enough for the longest of them.
  _pStyle->setMinimumWidth(std::max(130, _pStyle->sizeHint().width()));
  styleLabel->setBuddy(_pStyle);
  // A weight of 0 counts as 400. The weight is rounded to the nearest hundred and turned into a
  // step from 1 to 9, with two entries per step, upright and italic: 400 gives step 4 and index 6,
  // "Regular"; 700 with italic gives step 7 and index 13, "Bold Italic".
  int weight = LogFont.Weight ? LogFont.Weight : 400;
  int n = std::clamp((weight + 50) / 100, 1, 9);
  _pStyle->setCurrentIndex((n - 1) * 2 + (LogFont.Italic ? 1 : 0));

  _pPointLabel = _Text(new QLabel("&Size:"), 60, 16);
  _pPoints = _Box(new QComboBox, 130, 24);
  _pPoints->setEditable(true);
  for (int pt : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) _pPoints->addItem(QString::number(pt));
  // Reverse of _PointsToHeight for negative heights: -16 gives (16 * 72 + 48) / 96 = 12 points. A
  // height of zero or above is not a point size here and starts at 12.
  int pts = LogFont.Height < 0 ? (-LogFont.Height * 72 + 48) / 96 : 12;
  // The box is editable, so a size missing from the list, such as 13, is shown as well.
  _pPoints->setCurrentText(QString::number(pts));
  _pPointLabel->setBuddy(_pPoints);

  _pPixelLabel = _Text(new QLabel("&Height (pixels):"), 60, 16);
  _pPixelLabel->setObjectName("180");
  _pPixels = _Box(new QLineEdit, 130, 21);
  _pPixels->setObjectName("140");
  _pPixels->setMaxLength(10);
  // The validator restricts typing, but an empty box can still be confirmed with OK; accept()
  // handles that case.
  _pPixels->setValidator(new QIntValidator(1, 9999, _pPixels));
  // First choice is the suggested height, then a positive height from LogFont, then 16. A negative
  // height is a character height from points and is not shown as pixels.
  int px = FontHeight > 0 ? FontHeight : LogFont.Height > 0 ? LogFont.Height : 16;
  _pPixels->setText(QString::number(px));
  _pPixelLabel->setBuddy(_pPixels);

  _pRadioPixels = _Text(new QRadioButton("P&ixels"), 80, 18);
  _pRadioPoints = _Text(new QRadioButton("P&oints"), 80, 18);
  auto* unit = new QButtonGroup(this);
  unit->addButton(_pRadioPixels, 0);
  unit->addButton(_pRadioPoints, 1);
  connect(unit, &QButtonGroup::idClicked, this, [this](int id) { _Unit(id == 0); });

  auto* left = new QVBoxLayout;
  left->addWidget(faceLabel);
  left->addWidget(_pFaces, 1);
  auto* mid = new QVBoxLayout;
  // The casts give the braced list a single element type; from QLabel* and QComboBox* none could
  // be deduced.
  for (QWidget* w : {static_cast<QWidget*>(styleLabel), static_cast<QWidget*>(_pStyle)}) mid->addWidget(w);
  mid->addSpacing(8);
  /* The size label and box of the chosen unit; the other pair is hidden. */
  for (QWidget* w : {static_cast<QWidget*>(_pPointLabel), static_cast<QWidget*>(_pPoints),
                     static_cast<QWidget*>(_pPixelLabel), static_cast<QWidget*>(_pPixels)})
    mid->addWidget(w);
  mid->addSpacing(12);
  mid->addWidget(_Group("Unit of Size", 200, 70, {_pRadioPixels, _pRadioPoints}));
  mid->addStretch(1);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 8, 10, 10);
  row->setSpacing(10);
  row->addLayout(left, 1);
  row->addLayout(mid);
  row->addLayout(_OkCancel(this, 60, 25));
  // Reads the unit that accept() stored when a font was last confirmed.
  bool pixels = !ReadSettings().PointMode;
  (pixels ? _pRadioPixels : _pRadioPoints)->setChecked(true);
  // Needed because setChecked() does not send idClicked. It has to come before _Finish, so that
  // the hidden pair takes no room in the measured size.
  _Unit(pixels);
  _Finish(this, 430, 300);
  // With a suggested pixel height the number is selected, ready to be overtyped; otherwise the
  // face list gets the focus.
  if (FontHeight > 0 && pixels) {
    _pPixels->setFocus();
    _pPixels->selectAll();
  } else {
    _pFaces->setFocus();
  }
}

// Shows one pair of label and box and hides the other. Both keep their contents, so switching back
// and forth loses no input, and no value is converted between the units.
void FontDialog::_Unit(bool Pixels) {
  _pPixelLabel->setVisible(Pixels);
  _pPixels->setVisible(Pixels);
  _pPointLabel->setVisible(!Pixels);
  _pPoints->setVisible(!Pixels);
}

// Checks the size in the chosen unit and stores it in _Height for LogFont(). Bad input beeps, puts
// the focus back and returns before the settings are written or the dialog closes. The unit is
// saved only once the size has been accepted.
void FontDialog::accept() {
  SETTINGS s = ReadSettings();
  if (_pRadioPixels->isChecked()) {
    bool ok = false;
    // toInt() reports failure for an empty text and for a number too large for int, so both end in
    // the beep below.
    _Height = _pPixels->text().left(10).toInt(&ok);
    if (!ok || _Height <= 0) {
      QApplication::beep();
      _pPixels->setFocus();
      _pPixels->selectAll();
      return;
    }
    s.PointMode = 0;
  } else {
    bool ok = false;
    int pt = _pPoints->currentText().toInt(&ok);
    if (!ok || pt <= 0) {
      QApplication::beep();
      _pPoints->setFocus();
      return;
    }
    // Points become a negative height, pixels stay positive, and the sign tells the two apart
    // later on. For 12 points: (12 * 96 + 36) / 72 = 16 after integer division, so _Height is -16.
    _Height = _PointsToHeight(pt);
    s.PointMode = 1;
  }
  WriteSettings(&s);
  QDialog::accept();
}

// Call it after the dialog was accepted, since accept() is what puts the chosen size into _Height.
// Face, weight, italic and height come from the dialog; the other fields are those handed to the
// constructor, apart from a zero CharSet, which becomes 1.
SYSFONT_LOGFONT FontDialog::LogFont() const {
  SYSFONT_LOGFONT lf = _Lf;
  // The name is cleared first and at most size - 1 bytes are copied, so it stays zero-terminated
  // even when a long name is cut.
  std::memset(lf.FaceName, 0, sizeof lf.FaceName);
  if (QListWidgetItem* it = _pFaces->currentItem()) {
    QByteArray b = it->text().toUtf8();
    std::memcpy(lf.FaceName, b.constData(), std::min<size_t>(b.size(), sizeof lf.FaceName - 1));
  }
  // Reverse of the index made in the constructor: 13 gives (13 / 2 + 1) * 100 = 700 and 13 % 2 = 1
  // for italic. A weight between the hundreds comes back rounded even if the style was not
  // touched: 650 returns as 700.
  int i = std::max(0, _pStyle->currentIndex());
  lf.Weight = (i / 2 + 1) * 100;
  lf.Italic = static_cast<uint8_t>(i % 2);
  lf.Height = _Height;
  if (!lf.CharSet) lf.CharSet = 1;
  return lf;
}

// Asks for the options and then for the font. The caller's variables are written after both
// dialogs were accepted, so cancelling either one returns false and leaves them as they were.
bool GUI_AskNewFont(QWidget* pParent, SYSFONT_LOGFONT* pLf, int* pType, int* pEncoding, int* pMethod, int FontHeight) {
  GenOptionsDialog d1(*pType, *pEncoding, *pMethod, pParent);
  if (d1.exec() != QDialog::Accepted) return false;
  int type = d1.Type(), enc = d1.Encoding(), method = d1.Method();
  FontDialog d2(*pLf, enc, FontHeight, pParent);
  if (d2.exec() != QDialog::Accepted) return false;
  SYSFONT_LOGFONT lf = d2.LogFont();
  int h = lf.Height;
  // For the framed type 2 is taken off a pixel height, so 16 becomes 14. Heights from points are
  // negative, fail the test and pass unchanged.
  if (type == FONT_TYPE_EXT_FRM && h > 1) h -= 2;
  lf.Height = h;
  /* Only the standard antialiased types have a choice of method. */
  if (type != FONT_TYPE_AA2 && type != FONT_TYPE_AA4) method = FONT_AA_OS;
  *pLf = lf;
  *pType = type;
  *pEncoding = enc;
  *pMethod = method;
  // Reached with all four values stored, so the caller can use them as one consistent set.
  return true;
}

/* XBF type question --------------------------------------------------------------------------- */

int GUI_AskXbfType(QWidget* pParent) {
  // Maps the button index to the type number and runs parallel to asName. Types 1 and 2 are not
  // offered, so index and type differ from the second button on: index 1 is type 3.
  static const int aType[] = {0, 3, 4, 5, 6};
  static const char* const asName[] = {"Standard", "Extended", "Extended, framed", "Extended, antialiased, 2bpp",
                                       "Extended, antialiased, 4bpp"};
  QDialog d(pParent);
  d.setWindowTitle("Type of XBF-font to be read");
  SETTINGS s = ReadSettings();
  QRadioButton* r[5];
  for (int i = 0; i < 5; i++) {
    r[i] = _Text(new QRadioButton(asName[i]), 160, 14);
    r[i]->setObjectName(QString::number(120 + i));
    // The previous answer is preselected. If the stored number is not in aType, no button is
    // checked at first.
    if (aType[i] == s.GetTypeXBF) r[i]->setChecked(true);
  }
  auto* v = new QVBoxLayout;
  v->addWidget(_Group("Type:", 190, 125, {r[0], r[1], r[2], r[3], r[4]}));
  v->addStretch(1);
  _WithButtons(&d, v);
  _Finish(&d, 324, 170);
  // Cancelling returns -1 and leaves the stored answer alone.
  if (d.exec() != QDialog::Accepted) return -1;
  for (int i = 0; i < 5; i++) {
    if (r[i]->isChecked()) {
      s.GetTypeXBF = aType[i];
      WriteSettings(&s);
      return aType[i];
    }
  }
  // OK was pressed with no button checked; the caller gets the same -1 as for Cancel.
  return -1;
}

/* Value dialog -------------------------------------------------------------------------------- */

QString GUI_FormatValue(int Value, int Radix) {
  // Widened before the sign is changed, because the smallest int has no positive counterpart in
  // int. The sign is then put in front of the magnitude: -255 with radix 16 gives "-FF".
  QString s = QString::number(static_cast<qlonglong>(Value < 0 ? -static_cast<long long>(Value) : Value), Radix).toUpper();
  return Value < 0 ? "-" + s : s;
}

/* Parses an optional '-' and digits of the radix; false for anything else. */
static bool _ParseValue(const QString& s, int Radix, long long* pValue) {
  if (s.isEmpty()) return false;
  int i = s[0] == '-' ? 1 : 0;
  // A lone '-' has no digits and does not count as a number.
  if (i >= s.size()) return false;
  long long v = 0;
  for (; i < s.size(); i++) {
    int d = s[i].isDigit() ? s[i].unicode() - '0' : s[i].toUpper().unicode() - 'A' + 10;
    if (d < 0 || d >= Radix) return false;
    // The value is held down after each digit, so a digit string of any length can't overflow long
    // long. In radix 16, "1F" runs through 1 and then 1 * 16 + 15 = 31.
    v = v * Radix + d;
    if (v > 0x7FFFFFFFLL) v = 0x80000000LL;  /* beyond every row's range */
  }
  *pValue = s[0] == '-' ? -v : v;
  return true;
}

// Builds one edit box per row; _apEdit[i] belongs to (*pRows)[i], and both eventFilter() and
// accept() rely on that match. The vector is kept by pointer, so it must outlive the dialog and
// keep its number and order of rows while the dialog is open.
ValueDialog::ValueDialog(const QString& Caption, std::vector<VALUE_ROW>* pRows, QWidget* pParent)
    : QDialog(pParent), _pRows(pRows) {
  int n = static_cast<int>(pRows->size());
  setWindowTitle(Caption);
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(4);
  for (int i = 0; i < n; i++) {
    const VALUE_ROW& r = (*pRows)[i];
    auto* l = _Text(new QLabel(r.Label), 70, 15);
    auto* e = _Box(new QLineEdit(GUI_FormatValue(r.Value, r.Radix)), 100, 21);
    e->setObjectName(QString::number(140 + i));
    l->setBuddy(e);
    // Lets eventFilter() see key presses before the edit box does.
    e->installEventFilter(this);
    _apEdit.push_back(e);
    grid->addWidget(l, i, 0);
    grid->addWidget(e, i, 1);
  }
  // Row n, below the last value, is empty and takes the spare height, so the boxes stay together
  // at the top.
  grid->setRowStretch(n, 1);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 29, 16, 10);
  row->setSpacing(20);
  row->addLayout(grid, 1);
  row->addLayout(_OkCancel(this, 65, 23));
  // The minimum height grows by 25 per row: three rows ask for at least 175.
  _Finish(this, 288, 100 + 25 * n);
  if (n) {
    _apEdit[0]->setFocus();
    _apEdit[0]->selectAll();
  }
}

// Returning true swallows the key, returning false lets the edit box handle it. A typed character
// is checked against the radix and the minimum of the row its box belongs to; the size of the
// number is left to accept().
bool ValueDialog::eventFilter(QObject* pObj, QEvent* pEvent) {
  if (pEvent->type() != QEvent::KeyPress) return false;
  auto* e = qobject_cast<QLineEdit*>(pObj);
  int row = static_cast<int>(std::find(_apEdit.begin(), _apEdit.end(), e) - _apEdit.begin());
  if (!e || row >= static_cast<int>(_apEdit.size())) return false;
  auto* k = static_cast<QKeyEvent*>(pEvent);
  QString t = k->text();
  // Keys without a printable character, such as arrows, Backspace and Enter, as well as Ctrl and
  // Alt combinations, keep their normal effect.
  if (t.isEmpty() || !t[0].isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const VALUE_ROW& r = (*_pRows)[row];
  QChar c = t[0].toUpper();
  int d = c.isDigit() ? c.unicode() - '0' : (c >= 'A' && c <= 'Z') ? c.unicode() - 'A' + 10 : -1;
  // A digit or letter must be below the radix, so radix 16 ends at F. The minus sign is taken only
  // at the start of the box and only in a row whose minimum is negative.
  bool ok = (d >= 0 && d < r.Radix) || (c == '-' && r.Min < 0 && e->cursorPosition() == 0);
  if (!ok) {
    QApplication::beep();
    return true;
  }
  // A lower-case digit is inserted here in upper case, and the original key is swallowed so that
  // it does not appear twice. insert() replaces selected text just as typing would.
  if (c != t[0]) {
    e->insert(QString(c));
    return true;
  }
  return false;
}

// Works in two passes: the first parses and checks the boxes into a local list, the second copies
// the list to the rows. If one value is out of range, the caller's rows are still untouched and
// the dialog stays open with that box selected.
void ValueDialog::accept() {
  std::vector<int> values;
  for (size_t i = 0; i < _apEdit.size(); i++) {
    const VALUE_ROW& r = (*_pRows)[i];
    long long v = 0;
    QString text = _apEdit[i]->text();
    const char* fmt = nullptr;
    QString limit;
    /* Typing lets only digits of the radix in: what does not parse is an empty box (0). */
    if (!_ParseValue(text, r.Radix, &v)) v = 0;
    // Compared as long long, so an input too large for int is caught before the cast further down.
    if (v > r.Max) {
      fmt = "\"%1\" exceeds maximum value.\nMaximum value is: %2";
      limit = GUI_FormatValue(r.Max, r.Radix);
    } else if (v < r.Min) {
      fmt = "\"%1\" exceeds minimum value.\nMinimum value is: %2";
      limit = GUI_FormatValue(r.Min, r.Radix);
    }
    if (fmt) {
      // The arg() call with two arguments fills both places in one pass, so a percent sign inside
      // the label is not mistaken for a place to fill.
      QMessageBox::warning(this, "Value out of range", QString(fmt).arg(r.Label, limit));
      _apEdit[i]->setFocus();
      _apEdit[i]->selectAll();
      return;
    }
    values.push_back(static_cast<int>(v));
  }
  for (size_t i = 0; i < values.size(); i++) (*_pRows)[i].Value = values[i];
  QDialog::accept();
}

/* Option dialogs ------------------------------------------------------------------------------ */

QDialog* GUI_CreateOptionsDialog(int Command, QWidget* pParent) {
  // Returns a finished dialog that is not yet shown, or nullptr for a command without one; the
  // caller deletes it. The settings are saved by a handler on the accepted signal, so Cancel
  // changes nothing.
  auto* d = new QDialog(pParent);
  SETTINGS s = ReadSettings();
  // The handlers run after this function has returned, so they share ownership of a copy instead
  // of referring to the local s. On OK that copy, read when the dialog was created, is written
  // back whole, with just this dialog's fields changed.
  auto keep = std::make_shared<SETTINGS>(s);
  switch (Command) {
    case 780: {
      d->setWindowTitle("Compatibility options");
      auto* a = _Text(new QRadioButton("V3.52x or later"), 130, 14);
      auto* b = _Text(new QRadioButton("V3.50x or older"), 130, 14);
      a->setObjectName("120");
      b->setObjectName("121");
      (s.V350_Compatibility ? b : a)->setChecked(true);
      auto* v = new QVBoxLayout;
      v->addWidget(_Group("Nuvel Version", 160, 70, {a, b}));
      v->addStretch(1);
      _WithButtons(d, v);
      _Finish(d, 294, 115);
      // With d as the context object the connection ends with the dialog. The captured buttons are
      // its children, so they still exist when the handler runs. The other cases work the same
      // way.
      QObject::connect(d, &QDialog::accepted, d, [keep, b] {
        keep->V350_Compatibility = b->isChecked() ? 1 : 0;
        WriteSettings(keep.get());
      });
      break;
    }
    case 781: {
      d->setWindowTitle("Magnification factor");
      QComboBox* box[2];
      auto* grid = new QGridLayout;
      grid->setContentsMargins(20, 12, 0, 0);
      grid->setVerticalSpacing(6);
      for (int i = 0; i < 2; i++) {
        auto* l = _Text(new QLabel(i ? "&Y" : "&X"), 30, 14);
        box[i] = _Box(new QComboBox, 100, 24);
        box[i]->setObjectName(QString::number(100 + i));
        box[i]->addItems({"1", "2", "3", "4"});
        int m = i ? s.MagY : s.MagX;
        // The entries "1" to "4" have the indexes 0 to 3: factor 3 is index 2, and the handler
        // adds the 1 again. A stored factor out of range is shown as the nearest valid one.
        box[i]->setCurrentIndex(std::clamp(m, 1, 4) - 1);
        l->setBuddy(box[i]);
        grid->addWidget(l, i, 0);
        grid->addWidget(box[i], i, 1);
      }
      grid->setRowStretch(2, 1);
      _WithButtons(d, grid);
      _Finish(d, 294, 120);
      QComboBox *x = box[0], *y = box[1];
      QObject::connect(d, &QDialog::accepted, d, [keep, x, y] {
        keep->MagX = x->currentIndex() + 1;
        keep->MagY = y->currentIndex() + 1;
        WriteSettings(keep.get());
      });
      break;
    }
    case 782: {
      d->setWindowTitle("Logging");
      static const char* const as[] = {"Suppress &logging", "Suppress &messages in command line mode",
                                       "Create LOG-File in working directory"};
      QCheckBox* c[3];
      auto* v = new QVBoxLayout;
      v->setContentsMargins(20, 12, 0, 0);
      for (int i = 0; i < 3; i++) {
        c[i] = _Text(new QCheckBox(as[i]), 230, 14);
        c[i]->setObjectName(QString::number(110 + i));
        v->addWidget(c[i]);
      }
      v->addStretch(1);
      // The checkboxes follow the order of the texts in as, and the handler below reads them back
      // in the same order.
      c[0]->setChecked(s.SuppressLogging);
      c[1]->setChecked(s.SuppressMessage);
      c[2]->setChecked(s.LogInWorkingDir);
      _WithButtons(d, v);
      _Finish(d, 394, 120);
      QCheckBox *a = c[0], *b = c[1], *w = c[2];
      QObject::connect(d, &QDialog::accepted, d, [keep, a, b, w] {
        keep->SuppressLogging = a->isChecked();
        keep->SuppressMessage = b->isChecked();
        keep->LogInWorkingDir = w->isChecked();
        WriteSettings(keep.get());
      });
      break;
    }
    case 783: {
      d->setWindowTitle("Antialiasing (for standard fonts)");
      auto* a = _Text(new QCheckBox("&Suppress optimization"), 130, 14);
      auto* b = _Text(new QCheckBox("&Enable gamma correction for AA2 and AA4"), 230, 14);
      a->setObjectName("110");
      b->setObjectName("111");
      a->setChecked(s.SuppressOptAA);
      b->setChecked(s.EnableGamma);
      auto* v = new QVBoxLayout;
      v->addWidget(_Group("Internal antialiasing", 160, 70, {a}));
      v->addWidget(_Group("Antialiasing using OS", 260, 70, {b}));
      v->addStretch(1);
      _WithButtons(d, v);
      _Finish(d, 294, 200);
      QObject::connect(d, &QDialog::accepted, d, [keep, a, b] {
        keep->SuppressOptAA = a->isChecked();
        keep->EnableGamma = b->isChecked();
        WriteSettings(keep.get());
      });
      break;
    }
    case 784: {
      d->setWindowTitle("XBF font options");
      auto* t = _Text(new QLabel("Suppress automatic type detection of\nolder XBF font files (V5.14 or earlier)"), 190, 40);
      auto* a = _Text(new QCheckBox("Suppress autodetection"), 180, 14);
      a->setObjectName("110");
      a->setChecked(s.SuppressDetectXBF);
      auto* v = new QVBoxLayout;
      v->addWidget(t);
      v->addSpacing(6);
      v->addWidget(a);
      v->addStretch(1);
      _WithButtons(d, v);
      _Finish(d, 314, 120);
      QObject::connect(d, &QDialog::accepted, d, [keep, a] {
        keep->SuppressDetectXBF = a->isChecked();
        WriteSettings(keep.get());
      });
      break;
    }
    // No handler was connected yet, so deleting the empty dialog is the only cleanup.
    default: delete d; return nullptr;
  }
  return d;
}

// Runs the dialog modally. The accepted handler has stored the settings by the time exec()
// returns, so true means that they were written. False stands for Cancel and for an unknown
// command.
bool GUI_OptionsDialog(int Command, QWidget* pParent) {
  QDialog* d = GUI_CreateOptionsDialog(Command, pParent);
  if (!d) return false;
  bool ok = d->exec() == QDialog::Accepted;
  delete d;
  return ok;
}

/* Command-line help window -------------------------------------------------------------------- */

QString GUI_OptionColumns(const QString& Text) {
  // One input line: Level counts the tabs in front, Fields holds the texts between the remaining
  // tabs. Two tabs, "0", a tab and "Off" give level 2 with the fields "0" and "Off".
  struct LINE {
    int Level;
    QStringList Fields;
  };
  std::vector<LINE> lines;
  // A run of tabs counts as one separator, since the alignment is worked out anew with spaces.
  static const QRegularExpression tabs("\t+");
  for (QString l : Text.split('\n')) {
    l.remove('\r');
    int level = 0;
    while (level < l.size() && l[level] == '\t') level++;
    lines.push_back({level, l.mid(level).split(tabs, Qt::SkipEmptyParts)});
  }
  /* Column of the option names, then the texts; parameters and values indented below. */
  int name = 0;
  for (const LINE& l : lines)
    if (!l.Level && l.Fields.size() > 1 && l.Fields[0].startsWith('-')) name = std::max(name, int(l.Fields[0].size()));
  // Two blanks separate the longest option name from the texts: a longest name of 7 characters
  // puts the texts at column 9.
  name += 2;
  QStringList out;
  for (size_t i = 0; i < lines.size(); i++) {
    const LINE& l = lines[i];
    // Blank lines inside the text are kept as paragraph breaks; those at the end are removed after
    // the loop.
    if (l.Fields.isEmpty()) {
      out << QString();
      continue;
    }
    if (!l.Level) {
      // At level 0 a line is an option if it starts with '-' and has a text after the name.
      // Others, such as headings, are joined with blanks and don't take part in the columns.
      bool option = l.Fields.size() > 1 && l.Fields[0].startsWith('-');
      out << (option ? l.Fields[0].leftJustified(name) + QStringList(l.Fields.mid(1)).join(' ') : l.Fields.join(' '));
      continue;
    }
    // Levels 1 and 2 both start at the column of the texts, and deeper levels move in by 4 each:
    // with name at 9, level 3 starts at 13.
    QString line = QString(name + 4 * std::max(0, l.Level - 2), ' ');
    if (l.Fields.size() == 1) {
      out << line + l.Fields[0];
      continue;
    }
    /* A run of value lines at one level: their descriptions in one column. */
    size_t a = i, b = i;
    while (a > 0 && lines[a - 1].Level == l.Level && lines[a - 1].Fields.size() > 1) a--;
    while (b + 1 < lines.size() && lines[b + 1].Level == l.Level && lines[b + 1].Fields.size() > 1) b++;
    // The run a..b ends at a line of another level or one with a single field. It is found again
    // for each line, but lines of the same run get the same bounds and so the same width, which is
    // what lines up their descriptions.
    int w = 0;
    for (size_t k = a; k <= b; k++) w = std::max(w, int(lines[k].Fields[0].size()));
    out << line + l.Fields[0].leftJustified(w + 2) + QStringList(l.Fields.mid(1)).join(' ');
  }
  while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
  return out.join('\n');
}

// Passing the owner as parent along with Qt::Window makes this a window of its own that still
// belongs to the owner. The owner is disabled for as long as it is open, which makes it act like a
// modal dialog without an exec() loop.
CmdHelpWindow::CmdHelpWindow(QWidget* pOwner) : QWidget(pOwner, Qt::Window), _pOwner(pOwner) {
  setObjectName("CMD Help");
  setWindowTitle("CMD Help");
  // Closing deletes the object, so it has to be created with new and must not be used after
  // close().
  setAttribute(Qt::WA_DeleteOnClose);
  auto* t = new QPlainTextEdit(this);
  t->setObjectName("text");
  t->setReadOnly(true);
  t->setLineWrapMode(QPlainTextEdit::NoWrap);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The columns are made with blanks and line up only in a font of fixed width. Wrapping is off
  // for the same reason.
  t->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  t->setPlainText(GUI_OptionColumns(QString::fromLatin1(CMDLINE_GetOptionList().c_str())));
  // The text box normally has the focus and gets the keys first, so Escape is caught there by
  // eventFilter().
  t->installEventFilter(this);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(t);
  /* Wide enough for the widest line (550 x 633 at least), never larger than the screen. */
  QFontMetrics fm(t->font());
  int widest = 0;
  for (const QString& line : t->toPlainText().split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  // Adds to the widest line what the text box needs around it: frame and document margin on both
  // sides, the vertical scroll bar and two average characters to spare.
  int w = widest + 2 * t->frameWidth() + int(2 * t->document()->documentMargin()) +
          t->verticalScrollBar()->sizeHint().width() + fm.averageCharWidth() * 2;
  resize(WINSTATE_Fit(this, QSize(std::max(550, w), 633)));
  WINSTATE_Centre(this);
  if (_pOwner) {
    /* The owner stays disabled while the window is open; its children would follow, so the
       window is enabled explicitly. */
    _pOwner->setEnabled(false);
    setEnabled(true);
  }
}

// Covers the case that the window is destroyed without a close event; otherwise the owner would
// stay disabled. After a normal close the call changes nothing.
CmdHelpWindow::~CmdHelpWindow() {
  if (_pOwner) _pOwner->setEnabled(true);
}

// Handles Escape while the text box has the focus. Other events go on to the box, so scrolling and
// copying by keyboard still work.
bool CmdHelpWindow::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

// Handles Escape when the key reaches the window itself instead of the text box.
void CmdHelpWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) close();
  else QWidget::keyPressEvent(e);
}

// The owner is enabled here already and not just in the destructor, because deletion on close
// happens later, from the event loop.
void CmdHelpWindow::closeEvent(QCloseEvent* e) {
  if (_pOwner) _pOwner->setEnabled(true);
  e->accept();
}

/* About box ----------------------------------------------------------------------------------- */

QPixmap GUI_ProgramPicture(int Size) {
  /* A big 'G' in a grid of pixel squares: a bitmap glyph, what the program makes. */
  static const char* const asG[] = {"..####..", ".##..##.", "##......", "##......",
                                    "##.####.", "##...##.", ".##..##.", "..###.#."};
  QPixmap pm(Size, Size);
  pm.fill(QColor(0x20, 0x40, 0x80));
  QPainter p(&pm);
  // The 8 x 8 glyph sits in a grid of 10 cells, which leaves one cell of background on each side.
  double cell = Size / 10.0;
  for (int y = 0; y < 8; y++) {
    for (int x = 0; x < 8; x++) {
      // Each square is one pixel smaller than its cell, and the background shows through as grid
      // lines. With Size 70 a cell is 7 wide, the first square covers 7 to 13 and the last one 56
      // to 62.
      QRectF r((x + 1) * cell, (y + 1) * cell, cell - 1, cell - 1);
      p.fillRect(r, asG[y][x] == '#' ? QColor(0xFF, 0xD0, 0x40) : QColor(0x30, 0x58, 0xA0));
    }
  }
  return pm;
}

AboutDialog::AboutDialog(QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("About");
  auto* pic = _Box(new QLabel, 100, 70);
  pic->setPixmap(GUI_ProgramPicture(70));
  pic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* title = _Text(new QLabel(GLYVEX_GetTitle()), 240, 20);
  // The compiler fills in both macros when it compiles this source file, so the label shows that
  // moment and not the time the program was linked.
  auto* built = _Text(new QLabel(QString("Compiled %1 on %2").arg(__TIME__, __DATE__)), 240, 16);
  auto* t = new QTextEdit;
  t->setReadOnly(true);
  t->setFrameStyle(QFrame::NoFrame);
  t->setPlainText(QString("\n\n%1\n\nCopyright (c) Tarvex Co.\nAll rights reserved.").arg(GLYVEX_GetTitle()));
  QTextCursor c = t->textCursor();
  // Alignment belongs to the single paragraph, so the whole document is selected before the format
  // is merged. textCursor() returns a copy, so the user sees no selection.
  c.select(QTextCursor::Document);
  QTextBlockFormat bf;
  bf.setAlignment(Qt::AlignCenter);
  c.mergeBlockFormat(bf);
  auto* group = _Box(new QGroupBox, 311, 113);
  auto* gl = new QVBoxLayout(group);
  gl->setContentsMargins(0, 6, 0, 0);
  gl->addWidget(t);
  auto* ok = _Text(new QPushButton("OK"), 65, 23);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(11, 11, 11, 11);
  grid->addWidget(pic, 0, 0);
  grid->addWidget(ok, 0, 1, Qt::AlignRight | Qt::AlignTop);
  grid->addWidget(title, 1, 0, 1, 2);
  grid->addWidget(built, 2, 0, 1, 2);
  grid->addWidget(group, 3, 0, 1, 2);
  // Extra height goes to the box with the text, while picture and labels keep theirs.
  grid->setRowStretch(3, 1);
  _Finish(this, 338, 264);
  // Puts the focus on the button instead of the read-only text, so the keyboard can close the box
  // at once.
  ok->setFocus();
}
