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

#include <algorithm>
#include <cstring>
#include <memory>

/* A label, button or other control at a client position. */
template <class W>
static W* _At(W* w, int x, int y, int cx, int cy) {
  w->setGeometry(x, y, cx, cy);
  return w;
}

/* The empty dialog resized and centred over its parent. */
static void _Frame(QDialog* d, const QString& Caption, int w, int h) {
  d->setWindowTitle(Caption);
  d->setFixedSize(w, h);
  if (QWidget* p = d->parentWidget()) {
    QRect r = p->frameGeometry();
    d->move(r.center() - QPoint(w / 2, h / 2));
  }
}

static QPushButton* _OkCancel(QDialog* d, int x, int y1, int y2, int w, int h) {
  auto* ok = _At(new QPushButton("OK", d), x, y1, w, h);
  auto* cancel = _At(new QPushButton("Cancel", d), x, y2, w, h);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  return ok;
}

/* Font generation options --------------------------------------------------------------------- */

static const char* const _asTypeName[] = {"Standard",
                                          "Antialiased, 2bpp",
                                          "Antialiased, 4bpp",
                                          "Extended",
                                          "Extended, framed",
                                          "Extended, antialiased, 2bpp",
                                          "Extended, antialiased, 4bpp"};

GenOptionsDialog::GenOptionsDialog(int Type, int Encoding, int Method, QWidget* pParent) : QDialog(pParent) {
  _Frame(this, "Font generation options", 294, 270);
  _At(new QLabel("&Type of font to generate", this), 10, 5, 150, 14);
  _pList = _At(new QListWidget(this), 10, 25, 155, 98);
  _pList->setObjectName("type");
  _At(new QGroupBox("&Encoding", this), 10, 132, 160, 100);
  static const char* const asEnc[] = {"16 Bit &UNICODE", "8 Bit &ASCII + ISO 8859", "8/16 Bit &SHIFT_JIS"};
  auto* encGroup = new QButtonGroup(this);
  for (int i = 0; i < 3; i++) {
    _apEnc[i] = _At(new QRadioButton(asEnc[i], this), 30, 162 + 20 * i, 130, 14);
    encGroup->addButton(_apEnc[i], i);
  }
  _OkCancel(this, 190, 20, 50, 80, 25);
  _At(new QGroupBox("&Antialiasing", this), 180, 132, 100, 100);
  auto* methodGroup = new QButtonGroup(this);
  _apMethod[0] = _At(new QRadioButton("Using OS", this), 200, 162, 70, 14);
  _apMethod[1] = _At(new QRadioButton("Internal", this), 200, 182, 70, 14);
  methodGroup->addButton(_apMethod[0], 0);
  methodGroup->addButton(_apMethod[1], 1);
  if (Encoding < 0 || Encoding > 2) Encoding = 0;
  if (Type < 0 || Type > 6) Type = FONT_TYPE_EXT;
  _apEnc[Encoding]->setChecked(true);
  _apMethod[Method == FONT_AA_INTERNAL ? 1 : 0]->setChecked(true);
  _FillTypes(Encoding == FONT_ENC_UC16);
  if (Encoding != FONT_ENC_UC16 && FONT_IsExtType(Type)) Type = FONT_TYPE_STD;
  _pList->setCurrentRow(Type);
  _TypeChosen();
  connect(_pList, &QListWidget::currentRowChanged, this, [this] { _TypeChosen(); });
  connect(encGroup, &QButtonGroup::idClicked, this, [this](int id) { _EncodingChosen(id); });
}

void GenOptionsDialog::_FillTypes(bool Extended) {
  int want = Extended ? 7 : 3;
  while (_pList->count() > want) delete _pList->takeItem(_pList->count() - 1);
  while (_pList->count() < want) _pList->addItem(_asTypeName[_pList->count()]);
}

void GenOptionsDialog::_EncodingChosen(int Encoding) {
  bool ext = Encoding == FONT_ENC_UC16;
  if (!ext && _pList->currentRow() >= 3) _pList->setCurrentRow(FONT_TYPE_STD);
  _FillTypes(ext);
  _TypeChosen();
}

void GenOptionsDialog::_TypeChosen() {
  int t = _pList->currentRow();
  bool aa = t == FONT_TYPE_AA2 || t == FONT_TYPE_AA4;
  _apMethod[0]->setEnabled(aa);
  _apMethod[1]->setEnabled(aa);
}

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

static void _AddFace(const char* sFace, void* p) { static_cast<QStringList*>(p)->append(QString::fromUtf8(sFace)); }

/* Pixel height of a point size at the logical 96 dots per inch, as a character height. */
static int _PointsToHeight(int Points) { return -((Points * 96 + 36) / 72); }

FontDialog::FontDialog(const SYSFONT_LOGFONT& LogFont, int Encoding, int FontHeight, QWidget* pParent)
    : QDialog(pParent), _Lf(LogFont) {
  (void)Encoding;  /* no script selector: the 8-bit code page is the system's */
  _Frame(this, "Font", 430, 300);
  _At(new QLabel("&Font:", this), 10, 8, 200, 16);
  _pFaces = _At(new QListWidget(this), 10, 26, 200, 230);
  QStringList faces;
  SYSFONT_EnumFaces(_AddFace, &faces);
  faces.sort(Qt::CaseInsensitive);
  faces.removeDuplicates();
  _pFaces->addItems(faces);
  QString face = QString::fromUtf8(LogFont.FaceName);
  auto found = _pFaces->findItems(face, Qt::MatchExactly);
  if (!found.isEmpty()) _pFaces->setCurrentItem(found.first());
  else if (_pFaces->count()) _pFaces->setCurrentRow(0);

  _At(new QLabel("Font st&yle:", this), 220, 8, 110, 16);
  _pStyle = _At(new QComboBox(this), 220, 26, 130, 24);
  for (const char* s : _asStyle) _pStyle->addItem(s);
  int weight = LogFont.Weight ? LogFont.Weight : 400;
  int n = std::clamp((weight + 50) / 100, 1, 9);
  _pStyle->setCurrentIndex((n - 1) * 2 + (LogFont.Italic ? 1 : 0));

  _pPointLabel = _At(new QLabel("&Size:", this), 220, 60, 110, 16);
  _pPoints = _At(new QComboBox(this), 220, 78, 130, 24);
  _pPoints->setEditable(true);
  for (int pt : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) _pPoints->addItem(QString::number(pt));
  int pts = LogFont.Height < 0 ? (-LogFont.Height * 72 + 48) / 96 : 12;
  _pPoints->setCurrentText(QString::number(pts));
  _pPointLabel->setBuddy(_pPoints);

  _pPixelLabel = _At(new QLabel("&Height (pixels):", this), 220, 60, 110, 16);
  _pPixelLabel->setObjectName("180");
  _pPixels = _At(new QLineEdit(this), 220, 78, 130, 21);
  _pPixels->setObjectName("140");
  _pPixels->setMaxLength(10);
  _pPixels->setValidator(new QIntValidator(1, 9999, _pPixels));
  int px = FontHeight > 0 ? FontHeight : LogFont.Height > 0 ? LogFont.Height : 16;
  _pPixels->setText(QString::number(px));
  _pPixelLabel->setBuddy(_pPixels);

  _OkCancel(this, 360, 26, 56, 60, 25);
  _At(new QGroupBox("Unit of Size", this), 220, 120, 200, 70);
  _pRadioPixels = _At(new QRadioButton("P&ixels", this), 235, 140, 80, 18);
  _pRadioPoints = _At(new QRadioButton("P&oints", this), 235, 162, 80, 18);
  auto* unit = new QButtonGroup(this);
  unit->addButton(_pRadioPixels, 0);
  unit->addButton(_pRadioPoints, 1);
  connect(unit, &QButtonGroup::idClicked, this, [this](int id) { _Unit(id == 0); });
  bool pixels = !ReadSettings().PointMode;
  (pixels ? _pRadioPixels : _pRadioPoints)->setChecked(true);
  _Unit(pixels);
  if (FontHeight > 0 && pixels) {
    _pPixels->setFocus();
    _pPixels->selectAll();
  } else {
    _pFaces->setFocus();
  }
}

void FontDialog::_Unit(bool Pixels) {
  _pPixelLabel->setVisible(Pixels);
  _pPixels->setVisible(Pixels);
  _pPointLabel->setVisible(!Pixels);
  _pPoints->setVisible(!Pixels);
}

void FontDialog::accept() {
  SETTINGS s = ReadSettings();
  if (_pRadioPixels->isChecked()) {
    bool ok = false;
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
    _Height = _PointsToHeight(pt);
    s.PointMode = 1;
  }
  WriteSettings(&s);
  QDialog::accept();
}

SYSFONT_LOGFONT FontDialog::LogFont() const {
  SYSFONT_LOGFONT lf = _Lf;
  std::memset(lf.FaceName, 0, sizeof lf.FaceName);
  if (QListWidgetItem* it = _pFaces->currentItem()) {
    QByteArray b = it->text().toUtf8();
    std::memcpy(lf.FaceName, b.constData(), std::min<size_t>(b.size(), sizeof lf.FaceName - 1));
  }
  int i = std::max(0, _pStyle->currentIndex());
  lf.Weight = (i / 2 + 1) * 100;
  lf.Italic = static_cast<uint8_t>(i % 2);
  lf.Height = _Height;
  if (!lf.CharSet) lf.CharSet = 1;
  return lf;
}

bool GUI_AskNewFont(QWidget* pParent, SYSFONT_LOGFONT* pLf, int* pType, int* pEncoding, int* pMethod, int FontHeight) {
  GenOptionsDialog d1(*pType, *pEncoding, *pMethod, pParent);
  if (d1.exec() != QDialog::Accepted) return false;
  int type = d1.Type(), enc = d1.Encoding(), method = d1.Method();
  FontDialog d2(*pLf, enc, FontHeight, pParent);
  if (d2.exec() != QDialog::Accepted) return false;
  SYSFONT_LOGFONT lf = d2.LogFont();
  int h = lf.Height;
  if (type == FONT_TYPE_EXT_FRM && h > 1) h -= 2;
  lf.Height = h;
  /* Only the standard antialiased types have a choice of method. */
  if (type != FONT_TYPE_AA2 && type != FONT_TYPE_AA4) method = FONT_AA_OS;
  *pLf = lf;
  *pType = type;
  *pEncoding = enc;
  *pMethod = method;
  return true;
}

/* XBF type question --------------------------------------------------------------------------- */

int GUI_AskXbfType(QWidget* pParent) {
  static const int aType[] = {0, 3, 4, 5, 6};
  static const char* const asName[] = {"Standard", "Extended", "Extended, framed", "Extended, antialiased, 2bpp",
                                       "Extended, antialiased, 4bpp"};
  QDialog d(pParent);
  _Frame(&d, "Type of XBF-font to be read", 324, 170);
  _At(new QGroupBox("Type:", &d), 10, 10, 190, 125);
  SETTINGS s = ReadSettings();
  QRadioButton* r[5];
  for (int i = 0; i < 5; i++) {
    r[i] = _At(new QRadioButton(asName[i], &d), 30, 30 + 20 * i, 160, 14);
    r[i]->setObjectName(QString::number(120 + i));
    if (aType[i] == s.GetTypeXBF) r[i]->setChecked(true);
  }
  _OkCancel(&d, 220, 20, 50, 80, 25);
  if (d.exec() != QDialog::Accepted) return -1;
  for (int i = 0; i < 5; i++) {
    if (r[i]->isChecked()) {
      s.GetTypeXBF = aType[i];
      WriteSettings(&s);
      return aType[i];
    }
  }
  return -1;
}

/* Value dialog -------------------------------------------------------------------------------- */

QString GUI_FormatValue(int Value, int Radix) {
  QString s = QString::number(static_cast<qlonglong>(Value < 0 ? -static_cast<long long>(Value) : Value), Radix).toUpper();
  return Value < 0 ? "-" + s : s;
}

/* Parses an optional '-' and digits of the radix; false for anything else. */
static bool _ParseValue(const QString& s, int Radix, long long* pValue) {
  if (s.isEmpty()) return false;
  int i = s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  long long v = 0;
  for (; i < s.size(); i++) {
    int d = s[i].isDigit() ? s[i].unicode() - '0' : s[i].toUpper().unicode() - 'A' + 10;
    if (d < 0 || d >= Radix) return false;
    v = v * Radix + d;
    if (v > 0x7FFFFFFFLL) v = 0x80000000LL;  /* beyond every row's range */
  }
  *pValue = s[0] == '-' ? -v : v;
  return true;
}

ValueDialog::ValueDialog(const QString& Caption, std::vector<VALUE_ROW>* pRows, QWidget* pParent)
    : QDialog(pParent), _pRows(pRows) {
  int n = static_cast<int>(pRows->size());
  _Frame(this, Caption, 288, 100 + 25 * n);
  _OkCancel(this, 207, 29, 59, 65, 23);
  for (int i = 0; i < n; i++) {
    const VALUE_ROW& r = (*pRows)[i];
    auto* l = _At(new QLabel(r.Label, this), 10, 32 + 25 * i, 70, 15);
    auto* e = _At(new QLineEdit(GUI_FormatValue(r.Value, r.Radix), this), 80, 30 + 25 * i, 100, 21);
    e->setObjectName(QString::number(140 + i));
    l->setBuddy(e);
    e->installEventFilter(this);
    _apEdit.push_back(e);
  }
  if (n) {
    _apEdit[0]->setFocus();
    _apEdit[0]->selectAll();
  }
}

bool ValueDialog::eventFilter(QObject* pObj, QEvent* pEvent) {
  if (pEvent->type() != QEvent::KeyPress) return false;
  auto* e = qobject_cast<QLineEdit*>(pObj);
  int row = static_cast<int>(std::find(_apEdit.begin(), _apEdit.end(), e) - _apEdit.begin());
  if (!e || row >= static_cast<int>(_apEdit.size())) return false;
  auto* k = static_cast<QKeyEvent*>(pEvent);
  QString t = k->text();
  if (t.isEmpty() || !t[0].isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const VALUE_ROW& r = (*_pRows)[row];
  QChar c = t[0].toUpper();
  int d = c.isDigit() ? c.unicode() - '0' : (c >= 'A' && c <= 'Z') ? c.unicode() - 'A' + 10 : -1;
  bool ok = (d >= 0 && d < r.Radix) || (c == '-' && r.Min < 0 && e->cursorPosition() == 0);
  if (!ok) {
    QApplication::beep();
    return true;
  }
  if (c != t[0]) {
    e->insert(QString(c));
    return true;
  }
  return false;
}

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
    if (v > r.Max) {
      fmt = "\"%1\" exceeds maximum value.\nMaximum value is: %2";
      limit = GUI_FormatValue(r.Max, r.Radix);
    } else if (v < r.Min) {
      fmt = "\"%1\" exceeds minimum value.\nMinimum value is: %2";
      limit = GUI_FormatValue(r.Min, r.Radix);
    }
    if (fmt) {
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
  auto* d = new QDialog(pParent);
  SETTINGS s = ReadSettings();
  auto keep = std::make_shared<SETTINGS>(s);
  switch (Command) {
    case 780: {
      _Frame(d, "Compatibility options", 294, 115);
      _At(new QGroupBox("Nuvel Version", d), 10, 10, 160, 70);
      auto* a = _At(new QRadioButton("V3.52x or later", d), 30, 30, 130, 14);
      auto* b = _At(new QRadioButton("V3.50x or older", d), 30, 50, 130, 14);
      a->setObjectName("120");
      b->setObjectName("121");
      (s.V350_Compatibility ? b : a)->setChecked(true);
      _OkCancel(d, 190, 20, 50, 80, 25);
      QObject::connect(d, &QDialog::accepted, d, [keep, b] {
        keep->V350_Compatibility = b->isChecked() ? 1 : 0;
        WriteSettings(keep.get());
      });
      break;
    }
    case 781: {
      _Frame(d, "Magnification factor", 294, 120);
      QComboBox* box[2];
      for (int i = 0; i < 2; i++) {
        auto* l = _At(new QLabel(i ? "&Y" : "&X", d), 30, 24 + 30 * i, 30, 14);
        box[i] = _At(new QComboBox(d), 60, 22 + 30 * i, 100, 24);
        box[i]->setObjectName(QString::number(100 + i));
        box[i]->addItems({"1", "2", "3", "4"});
        int m = i ? s.MagY : s.MagX;
        box[i]->setCurrentIndex(std::clamp(m, 1, 4) - 1);
        l->setBuddy(box[i]);
      }
      _OkCancel(d, 190, 20, 50, 80, 25);
      QComboBox *x = box[0], *y = box[1];
      QObject::connect(d, &QDialog::accepted, d, [keep, x, y] {
        keep->MagX = x->currentIndex() + 1;
        keep->MagY = y->currentIndex() + 1;
        WriteSettings(keep.get());
      });
      break;
    }
    case 782: {
      _Frame(d, "Logging", 394, 120);
      static const char* const as[] = {"Suppress &logging", "Suppress &messages in command line mode",
                                       "Create LOG-File in working directory"};
      QCheckBox* c[3];
      for (int i = 0; i < 3; i++) {
        c[i] = _At(new QCheckBox(as[i], d), 30, 24 + 20 * i, 230, 14);
        c[i]->setObjectName(QString::number(110 + i));
      }
      c[0]->setChecked(s.SuppressLogging);
      c[1]->setChecked(s.SuppressMessage);
      c[2]->setChecked(s.LogInWorkingDir);
      _OkCancel(d, 290, 20, 50, 80, 25);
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
      _Frame(d, "Antialiasing (for standard fonts)", 294, 200);
      _At(new QGroupBox("Internal antialiasing", d), 10, 10, 160, 70);
      auto* a = _At(new QCheckBox("&Suppress optimization", d), 30, 40, 130, 14);
      _At(new QGroupBox("Antialiasing using OS", d), 10, 90, 260, 70);
      auto* b = _At(new QCheckBox("&Enable gamma correction for AA2 and AA4", d), 30, 120, 230, 14);
      a->setObjectName("110");
      b->setObjectName("111");
      a->setChecked(s.SuppressOptAA);
      b->setChecked(s.EnableGamma);
      _OkCancel(d, 190, 20, 50, 80, 25);
      QObject::connect(d, &QDialog::accepted, d, [keep, a, b] {
        keep->SuppressOptAA = a->isChecked();
        keep->EnableGamma = b->isChecked();
        WriteSettings(keep.get());
      });
      break;
    }
    case 784: {
      _Frame(d, "XBF font options", 314, 120);
      _At(new QLabel("Suppress automatic type detection of\nolder XBF font files (V5.14 or earlier)", d), 10, 10, 190, 40);
      auto* a = _At(new QCheckBox("Suppress autodetection", d), 20, 50, 180, 14);
      a->setObjectName("110");
      a->setChecked(s.SuppressDetectXBF);
      _OkCancel(d, 210, 20, 50, 80, 25);
      QObject::connect(d, &QDialog::accepted, d, [keep, a] {
        keep->SuppressDetectXBF = a->isChecked();
        WriteSettings(keep.get());
      });
      break;
    }
    default: delete d; return nullptr;
  }
  return d;
}

bool GUI_OptionsDialog(int Command, QWidget* pParent) {
  QDialog* d = GUI_CreateOptionsDialog(Command, pParent);
  if (!d) return false;
  bool ok = d->exec() == QDialog::Accepted;
  delete d;
  return ok;
}

/* Command-line help window -------------------------------------------------------------------- */

CmdHelpWindow::CmdHelpWindow(QWidget* pOwner) : QWidget(pOwner, Qt::Window), _pOwner(pOwner) {
  setObjectName("CMD Help");
  setWindowTitle("CMD Help");
  setAttribute(Qt::WA_DeleteOnClose);
  resize(550, 633);
  auto* t = new QPlainTextEdit(this);
  t->setReadOnly(true);
  t->setLineWrapMode(QPlainTextEdit::NoWrap);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QString s = QString::fromLatin1(CMDLINE_GetOptionList().c_str());
  s.replace("\r\n", "\n");
  t->setPlainText(s);
  t->setGeometry(0, 0, 550, 633);
  t->installEventFilter(this);
  if (QScreen* sc = QApplication::primaryScreen()) move(sc->availableGeometry().center() - QPoint(275, 316));
  if (_pOwner) {
    /* The owner stays disabled while the window is open; its children would follow, so the
       window is enabled explicitly. */
    _pOwner->setEnabled(false);
    setEnabled(true);
  }
}

CmdHelpWindow::~CmdHelpWindow() {
  if (_pOwner) _pOwner->setEnabled(true);
}

bool CmdHelpWindow::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

void CmdHelpWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) close();
  else QWidget::keyPressEvent(e);
}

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
  double cell = Size / 10.0;
  for (int y = 0; y < 8; y++) {
    for (int x = 0; x < 8; x++) {
      QRectF r((x + 1) * cell, (y + 1) * cell, cell - 1, cell - 1);
      p.fillRect(r, asG[y][x] == '#' ? QColor(0xFF, 0xD0, 0x40) : QColor(0x30, 0x58, 0xA0));
    }
  }
  return pm;
}

AboutDialog::AboutDialog(QWidget* pParent) : QDialog(pParent) {
  _Frame(this, "About", 338, 264);
  auto* pic = _At(new QLabel(this), 11, 11, 100, 100);
  pic->setPixmap(GUI_ProgramPicture(70));
  pic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  _At(new QLabel(GLYVEX_GetTitle(), this), 11, 84, 240, 20);
  _At(new QLabel(QString("Compiled %1 on %2").arg(__TIME__, __DATE__), this), 11, 102, 240, 16);
  _At(new QGroupBox(this), 11, 119, 311, 113);
  auto* t = _At(new QTextEdit(this), 11, 125, 311, 107);
  t->setReadOnly(true);
  t->setFrameStyle(QFrame::NoFrame);
  t->setPlainText(QString("\n\n%1\n\nCopyright (c) Tarvex Co.\nAll rights reserved.").arg(GLYVEX_GetTitle()));
  t->setAlignment(Qt::AlignCenter);
  QTextCursor c = t->textCursor();
  c.select(QTextCursor::Document);
  QTextBlockFormat bf;
  bf.setAlignment(Qt::AlignCenter);
  c.mergeBlockFormat(bf);
  auto* ok = _At(new QPushButton("OK", this), 257, 29, 65, 23);
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
