/* The dialogs of the Pictor window. */
#include "Dialogs.h"

#include "CMD.h"
#include "WINSTATE.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

/* "Ok" and "Cancel" (Cancel left out when WithCancel is false), wired to accept / reject. */
static QHBoxLayout* _OkCancel(QDialog* pDlg, bool WithCancel = true) {
  // The row gets its owner when a caller adds it to a layout; the buttons belong to pDlg from the
  // start. Their object names let findChild reach them.
  auto* pRow = new QHBoxLayout;
  pRow->addStretch(1);
  auto* pOk = new QPushButton("Ok", pDlg);
  pOk->setObjectName("ok");
  pOk->setDefault(true);
  QObject::connect(pOk, &QPushButton::clicked, pDlg, &QDialog::accept);
  pRow->addWidget(pOk);
  if (WithCancel) {
    auto* pCancel = new QPushButton("Cancel", pDlg);
    pCancel->setObjectName("cancel");
    QObject::connect(pCancel, &QPushButton::clicked, pDlg, &QDialog::reject);
    pRow->addWidget(pCancel);
  }
  return pRow;
}

/* SpecDlg ------------------------------------------------------------------------------------ */

SpecDlg::SpecDlg(const IMAGE_DATA* pImage, bool SavingAsC, QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("Format specifications");
  auto* pLayout = new QVBoxLayout(this);
  pLayout->addWidget(new QLabel("Select format", this));
  _pList = new QListWidget(this);
  int aFormat[64];
  int n = IMAGE_GetOfferedFormats(pImage, SavingAsC, aFormat, 64);
  for (int i = 0; i < n; i++) {
    const IMAGE_FORMAT_INFO* pInfo = IMAGE_GetFormatInfo(aFormat[i]);
    auto* pItem = new QListWidgetItem(pInfo ? pInfo->sName : "?", _pList);
    // The row number says nothing about the format, so the format number travels with the item and
    // Format reads it back. A format without an info record is listed as "?" and can still be
    // chosen.
    pItem->setData(Qt::UserRole, aFormat[i]);
  }
  // Selecting a row up front lets Ok work at once. With an empty list there is no current item,
  // and Format returns 0.
  if (n) _pList->setCurrentRow(0);
  pLayout->addWidget(_pList);
  _pNoPal = new QCheckBox("&Without palette", this);
  pLayout->addWidget(_pNoPal);
  pLayout->addLayout(_OkCancel(this));
  connect(_pList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(WINSTATE_Fit(pParent ? pParent : this, QSize(420, 420)));
}

int SpecDlg::Format() const {
  QListWidgetItem* p = _pList->currentItem();
  return p ? p->data(Qt::UserRole).toInt() : 0;
}

bool SpecDlg::NoPalette() const { return _pNoPal->isChecked(); }

/* ColorField / OptionsDialog ------------------------------------------------------------------- */

ColorField::ColorField(QWidget* pParent) : QWidget(pParent), _Color(Qt::black) { setMinimumSize(40, 18); }

void ColorField::SetColor(const QColor& c) {
  _Color = c;
  update();
}

void ColorField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A disabled field shows the window colour but keeps _Color, so enabling it brings the choice
  // back.
  p.fillRect(rect(), isEnabled() ? _Color : palette().color(QPalette::Disabled, QPalette::Window));
  p.setPen(palette().color(QPalette::WindowText));
  // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle, so 40
  // x 18 is shrunk to 39 x 17 to stay inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

OptionsDialog::OptionsDialog(const VALUES& Start, QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("Options");
  // Choosing goes through a function member, so another chooser can be put in its place. It must
  // return an invalid colour for a cancelled choice, as QColorDialog does, since OnChooseColor
  // tests for that.
  pfChooseColor = [](const QColor& Current, QWidget* pOwner) {
    return QColorDialog::getColor(Current, pOwner, "Choose Color");
  };
  auto* pLayout = new QVBoxLayout(this);
  pPreserve = new QCheckBox("P&reserve transparency", this);
  pBigEndian = new QCheckBox("Bi&g endian mode", this);
  pARGB = new QCheckBox("Sa&ve colors in ARGB mode", this);
  pRefine = new QCheckBox("Re&fine best palette", this);
  for (QCheckBox* p : {pPreserve, pBigEndian, pARGB, pRefine}) pLayout->addWidget(p);
  auto* pGroup = new QGroupBox("Show transparency as:", this);
  auto* pGroupLayout = new QGridLayout(pGroup);
  apView[0] = new QRadioButton("Alternating &tiled background", pGroup);
  apView[1] = new QRadioButton("Tiled &background", pGroup);
  apView[2] = new QRadioButton("&Colored background", pGroup);
  auto* pButtons = new QButtonGroup(this);
  for (int i = 0; i < 3; i++) {
    pButtons->addButton(apView[i], i);
    pGroupLayout->addWidget(apView[i], i, 0, 1, 3);
    // toggled fires for the button going off as well as for the one going on, so leaving the third
    // option also updates the controls. No button may be checked before pColor and pChoose exist,
    // as the handler uses both.
    connect(apView[i], &QRadioButton::toggled, this, [this] { _UpdateEnabled(); });
  }
  pColor = new ColorField(pGroup);
  pChoose = new QPushButton("...", pGroup);
  pChoose->setObjectName("choose");
  pGroupLayout->addWidget(pColor, 3, 1);
  pGroupLayout->addWidget(pChoose, 3, 2);
  connect(pChoose, &QPushButton::clicked, this, &OptionsDialog::OnChooseColor);
  pLayout->addWidget(pGroup);
  pLayout->addLayout(_OkCancel(this));

  pPreserve->setChecked(Start.PreserveTrans != 0);
  pBigEndian->setChecked(Start.BigEndianMode != 0);
  pARGB->setChecked(Start.UseARGB != 0);
  pRefine->setChecked(Start.RefinePalette != 0);
  // A ViewOption above 2 selects the first button, which keeps the index inside the array.
  apView[Start.ViewOption <= 2 ? Start.ViewOption : 0]->setChecked(true);
  // BkColor is 0xRRGGBB: 0xFF8000 becomes red 255, green 128, blue 0, and Values packs it the same
  // way.
  pColor->SetColor(QColor((Start.BkColor >> 16) & 0xFF, (Start.BkColor >> 8) & 0xFF, Start.BkColor & 0xFF));
  _UpdateEnabled();
}

void OptionsDialog::_UpdateEnabled() {
  bool On = apView[2]->isChecked();
  pColor->setEnabled(On);
  pChoose->setEnabled(On);
}

void OptionsDialog::OnChooseColor() {
  QColor c = pfChooseColor(pColor->Color(), this);
  if (c.isValid()) pColor->SetColor(c);  // cancelled: the old colour stays
}

// Reads the widgets afresh on each call. The colour is returned even while its field is disabled,
// so switching to another view option does not lose it.
OptionsDialog::VALUES OptionsDialog::Values() const {
  VALUES v;
  QColor c = pColor->Color();
  v.BkColor = uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue());
  v.ViewOption = apView[2]->isChecked() ? 2 : apView[1]->isChecked() ? 1 : 0;
  v.PreserveTrans = pPreserve->isChecked();
  v.BigEndianMode = pBigEndian->isChecked();
  v.UseARGB = pARGB->isChecked();
  v.RefinePalette = pRefine->isChecked();
  return v;
}

/* Info, command-line options, about ----------------------------------------------------------- */

InfoDlg::InfoDlg(unsigned NumColors, QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("Info");
  auto* pLayout = new QVBoxLayout(this);
  pText = new QLabel(QString("Number of colors in image: %1").arg(NumColors), this);
  pLayout->addWidget(pText);
  pLayout->addLayout(_OkCancel(this, false));
}

CmdOptionsDlg::CmdOptionsDlg(QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("Command line options");
  setMinimumSize(500, 300);
  auto* pLayout = new QVBoxLayout(this);
  _pText = new QPlainTextEdit(this);
  _pText->setReadOnly(true);
  _pText->setLineWrapMode(QPlainTextEdit::NoWrap);
  _pText->setPlainText(QString::fromLatin1(CMD_GetHelpText()).remove('\r'));
  // The distance is in pixels: with a blank 4 pixels wide it is 4 * 4 * 2 = 32, a stop every 8
  // blanks.
  _pText->setTabStopDistance(4 * _pText->fontMetrics().horizontalAdvance(' ') * 2);
  pLayout->addWidget(_pText);
  pLayout->addLayout(_OkCancel(this, false));
  resize(WINSTATE_Fit(pParent ? pParent : this, QSize(720, 480)));
}

QString CmdOptionsDlg::Text() const { return _pText->toPlainText(); }

AboutDialog::AboutDialog(const QString& sTitle, QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("About");
  auto* pLayout = new QVBoxLayout(this);
  auto* pTitle = new QLabel(sTitle, this);
  QFont f = pTitle->font();
  f.setBold(true);
  pTitle->setFont(f);
  pLayout->addWidget(pTitle);
  pLayout->addWidget(new QLabel(QString::asprintf("Compiled: %s %s", __DATE__, __TIME__), this));
  auto* pNotice = new QLabel(
      "Converts images into the bitmaps, streamed bitmaps, palette files and animated sprites\n"
      "that the Nuvel target library draws. Part of the Nuvel tools and runtime package.",
      this);
  pLayout->addWidget(pNotice);
  auto* pRow = new QHBoxLayout;
  pRow->addStretch(1);
  auto* pOk = new QPushButton("Ok", this);
  pOk->setObjectName("ok");
  pOk->setDefault(true);
  pRow->addWidget(pOk);
  pLayout->addLayout(pRow);
  // The click does not reach accept directly: it runs _Slot_OnBtnOK, which emits _Sig_CloseDlg,
  // and that signal is connected to accept. Without either link the button has no effect.
  connect(pOk, &QPushButton::clicked, this, &AboutDialog::_Slot_OnBtnOK);
  connect(this, &AboutDialog::_Sig_CloseDlg, this, &QDialog::accept);
}

void AboutDialog::_Slot_OnBtnOK() { emit _Sig_CloseDlg(); }

/* ScaleDlg ----------------------------------------------------------------------------------- */

ScaleDlg::ScaleDlg(int xSize, int ySize, QWidget* pParent) : QDialog(pParent), _xSize(xSize), _ySize(ySize) {
  setWindowTitle("Scale Image");
  auto* pLayout = new QGridLayout(this);
  pLayout->addWidget(new QLabel(QString("Original Size: %1 x %2").arg(xSize).arg(ySize), this), 0, 0, 1, 2);
  pLayout->addWidget(new QLabel("Width:", this), 1, 0);
  pLayout->addWidget(new QLabel("Height:", this), 2, 0);
  pWidth = new QLineEdit(this);
  pHeight = new QLineEdit(this);
  // The validator bounds what can be typed, but a field can still be empty, which NewSize reads as
  // 0. Whether a size is acceptable is therefore decided in NewSize.
  for (QLineEdit* e : {pWidth, pHeight}) e->setValidator(new QIntValidator(0, 99999, e));
  pLayout->addWidget(pWidth, 1, 1);
  pLayout->addWidget(pHeight, 2, 1);
  pPixels = new QRadioButton("&Pixels", this);
  pPercent = new QRadioButton("P&ercent", this);  // its own mnemonic: "&Pixels" has P
  pLayout->addWidget(pPixels, 3, 0);
  pLayout->addWidget(pPercent, 3, 1);
  pKeep = new QCheckBox("&Keep Proportions", this);
  pKeep->setChecked(true);
  pLayout->addWidget(pKeep, 4, 0, 1, 2);
  pLayout->addLayout(_OkCancel(this), 5, 0, 1, 2);
  // Checked before the signals are connected, so _OnMode does not run here and the size texts are
  // set once, below.
  pPixels->setChecked(true);
  pWidth->setText(QString::number(xSize));
  pHeight->setText(QString::number(ySize));
  connect(pPixels, &QRadioButton::toggled, this, [this] { _OnMode(); });
  // textEdited comes from the user's typing and not from setText, so the two handlers can fill
  // each other's field without calling each other in a loop.
  connect(pWidth, &QLineEdit::textEdited, this, [this](const QString& s) { _OnWidthEdited(s); });
  connect(pHeight, &QLineEdit::textEdited, this, [this](const QString& s) { _OnHeightEdited(s); });
}

void ScaleDlg::_OnMode() {
  // A change of mode discards what was typed, since a pixel count makes no sense as a percentage:
  // both fields go back to the original size or to 100.
  if (pPixels->isChecked()) {
    pWidth->setText(QString::number(_xSize));
    pHeight->setText(QString::number(_ySize));
  } else {
    pWidth->setText("100");
    pHeight->setText("100");
  }
}

void ScaleDlg::_OnWidthEdited(const QString& s) {
  if (!pKeep->isChecked()) return;
  if (pPercent->isChecked()) {
    pHeight->setText(s);
    return;
  }
  // For 320 x 200 the ratio is 1.6, so width 100 gives 62.5, cut to 62. In per cent mode the same
  // number in both fields already keeps the proportions.
  double r = double(_xSize) / double(_ySize);
  if (r > 0) pHeight->setText(QString::number(int64_t(s.toDouble() / r)));
}

void ScaleDlg::_OnHeightEdited(const QString& s) {
  if (!pKeep->isChecked()) return;
  if (pPercent->isChecked()) {
    pWidth->setText(s);
    return;
  }
  // The inverse of the width step: at ratio 1.6, height 62 gives 99.2, cut to 99. Because of the
  // cut, the two directions can differ by a pixel.
  double r = double(_xSize) / double(_ySize);
  if (r > 0) pWidth->setText(QString::number(int64_t(s.toDouble() * r)));
}

bool ScaleDlg::NewSize(int* pxSize, int* pySize) const {
  bool Percent = pPercent->isChecked();
  // The sizes stay 64-bit until CMD_ScaleSizeOk has accepted both, and only then are they narrowed
  // to int. On false the caller's variables are unchanged.
  int64_t w = CMD_ScaleAxis(pWidth->text().toLongLong(), Percent, _xSize);
  int64_t h = CMD_ScaleAxis(pHeight->text().toLongLong(), Percent, _ySize);
  if (!CMD_ScaleSizeOk(w, h)) return false;
  *pxSize = int(w);
  *pySize = int(h);
  return true;
}

/* TransDlg ----------------------------------------------------------------------------------- */

TransDlg::TransDlg(const IMAGE_DATA* pImage, QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("Create alpha");
  auto* pLayout = new QVBoxLayout(this);
  pLayout->addWidget(new QLabel("Color used as transparency:", this));
  _pList = new QListWidget(this);
  // This extra first row shifts the palette entries down by one, which Choice takes back: row 0
  // gives -1 for none, row 3 gives entry 2.
  _pList->addItem("No transparency");
  for (unsigned i = 0; pImage && i < pImage->NumColors; i++) {
    // The top byte is masked off and the number padded to six digits: entry 1 with the colour 0xFF
    // reads "1: 0x0000FF". toUpper covers the digits alone, so the x stays small.
    _pList->addItem(QString("%1: 0x%2").arg(i).arg(
        QString::number(IMAGE_GetPalEntry(pImage, i) & 0xFFFFFF, 16).rightJustified(6, '0').toUpper()));
  }
  _pList->setCurrentRow(0);
  pLayout->addWidget(_pList);
  pLayout->addLayout(_OkCancel(this));
  connect(_pList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int TransDlg::Choice() const { return _pList->currentRow() - 1; }

/* AlphaDlg ----------------------------------------------------------------------------------- */

AlphaDlg::AlphaDlg(int NumFiles, QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("Transparency");
  pfBrowse = [this](const QString& sTitle, const QString& sFilter) {
    return QFileDialog::getOpenFileName(this, sTitle, QString(), sFilter);
  };
  auto* pLayout = new QGridLayout(this);
  // NumFiles is meant to be 1 or 2, matching the indexes that Path accepts.
  for (int i = 0; i < NumFiles; i++) {
    QString sLabel = NumFiles == 1 ? "Image (*.bmp):" : QString("Image%1 (*.bmp):").arg(i + 1);
    pLayout->addWidget(new QLabel(sLabel, this), i, 0);
    apEdit[i] = new QLineEdit(this);
    apEdit[i]->setMinimumWidth(320);
    pLayout->addWidget(apEdit[i], i, 1);
    auto* pBrowse = new QPushButton("Browse", this);
    pBrowse->setObjectName(QString("browse%1").arg(i));
    pLayout->addWidget(pBrowse, i, 2);
    connect(pBrowse, &QPushButton::clicked, this, [this, i] { _OnBrowse(i); });
  }
  pLayout->addLayout(_OkCancel(this), NumFiles, 0, 1, 3);
}

void AlphaDlg::_OnBrowse(int i) {
  // An empty string means the choice was cancelled, and the field then keeps its text.
  QString s = pfBrowse(i == 0 ? "Select first image" : "Select second image", "BMP files (*.bmp)");
  if (!s.isEmpty()) apEdit[i]->setText(s);
}

// The index is checked before apEdit is read, and an index without a field gives an empty string.
// Blanks around a pasted path are cut.
QString AlphaDlg::Path(int i) const { return (i >= 0 && i < 2 && apEdit[i]) ? apEdit[i]->text().trimmed() : QString(); }

/* ProgressDlg -------------------------------------------------------------------------------- */

ProgressDlg::ProgressDlg(const QString& sWhat, bool CanCancel, QWidget* pParent) : QDialog(pParent) {
  setWindowTitle("Pictor");
  setWindowModality(Qt::WindowModal);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* pLayout = new QVBoxLayout(this);
  _pHeading = new QLabel(sWhat, this);
  _pHeading->setMinimumWidth(_pHeading->fontMetrics().horizontalAdvance(QString(48, 'x')));
  pLayout->addWidget(_pHeading);
  _pText = new QLabel(this);
  _pText->hide();
  pLayout->addWidget(_pText);
  _pBar = new QProgressBar(this);
  // A range of 0 to 0 makes the bar a busy indicator until SetProgress gets a total.
  _pBar->setRange(0, 0);
  pLayout->addWidget(_pBar);
  // Cancel tests _pCancel, so work shown without this button cannot be cancelled by Escape or by
  // closing the window either.
  if (CanCancel) {
    auto* pRow = new QHBoxLayout;
    pRow->addStretch(1);
    _pCancel = new QPushButton("Cancel", this);
    _pCancel->setObjectName("cancel");
    connect(_pCancel, &QPushButton::clicked, this, &ProgressDlg::Cancel);
    pRow->addWidget(_pCancel);
    pLayout->addLayout(pRow);
  }
}

void ProgressDlg::SetProgress(const QString& sWhat, uint64_t Done, uint64_t Total) {
  if (_pText->text() != sWhat) {
    _pText->setText(sWhat);
    /* A step named like the command itself says nothing new. */
    QString sHeading = _pHeading->text();
    // A heading of "Saving..." hides a step named "saving": the dots are cut and case is ignored.
    if (sHeading.endsWith("...")) sHeading.chop(3);
    _pText->setVisible(!sWhat.isEmpty() && sWhat.compare(sHeading, Qt::CaseInsensitive) != 0);
  }
  if (!Total) {
    if (_pBar->maximum() != 0) _pBar->setRange(0, 0);
    return;
  }
  if (_pBar->maximum() != 1000) _pBar->setRange(0, 1000);
  // The bar counts thousandths because its values are int and the totals 64-bit. 3 of 8 gives 375,
  // and a Done above Total is capped at 1000.
  _pBar->setValue(int(std::min<uint64_t>(Done, Total) * 1000 / Total));
}

QString ProgressDlg::Heading() const { return _pHeading->text(); }

QString ProgressDlg::Text() const { return _pText->text(); }

int ProgressDlg::Permille() const { return _pBar->maximum() ? _pBar->value() : -1; }

void ProgressDlg::Cancel() {
  // Only the first call acts: the flag is set before the signal goes out, so a call made from a
  // connected slot returns here. The dialog is not closed by this. Whoever ends the work has to
  // close it with accept or done, as reject and the close button lead back here.
  if (!_pCancel || _Cancelled) return;
  _Cancelled = true;
  _pCancel->setEnabled(false);
  _pHeading->setText("Cancelling...");
  emit Cancelled();
}

void ProgressDlg::reject() { Cancel(); }  // Escape cancels the work; the dialog stays until it ended

void ProgressDlg::closeEvent(QCloseEvent* pEvent) {
  Cancel();
  pEvent->ignore();
}

/* SaveFileDialog ----------------------------------------------------------------------------- */

SaveFileDialog::SaveFileDialog(QWidget* pParent, const QString& sTitle, const QString& sProposed, const QStringList& Filters)
    : QFileDialog(pParent, sTitle) {
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setOption(QFileDialog::DontUseNativeDialog);  // the filter signal and the name box are ours to follow
  setNameFilters(Filters);
  QFileInfo Info(sProposed);
  // A bare file name has the path ".", and the dialog's own starting folder is then kept.
  if (!Info.path().isEmpty() && Info.path() != ".") setDirectory(Info.path());
  selectFile(Info.fileName());
  // WithSuffixOf turns the dummy name x and a filter with *.bmp into x.bmp, from which "bmp" is
  // taken. A filter of only *.* does not match and leaves the suffix empty.
  if (!Filters.isEmpty()) setDefaultSuffix(QFileInfo(WithSuffixOf("x", Filters.first())).suffix());
  connect(this, &QFileDialog::filterSelected, this, &SaveFileDialog::_OnFilter);
}

QString SaveFileDialog::WithSuffixOf(const QString& sName, const QString& sFilter) {
  // The first pattern of the filter counts. pic.old with *.bmp gives pic.bmp; in dir.v1/pic the
  // last dot lies before the slash, so nothing is cut and the result is dir.v1/pic.bmp.
  QRegularExpressionMatch m = QRegularExpression("\\*\\.(\\w+)").match(sFilter);
  if (!m.hasMatch() || sName.isEmpty()) return sName;
  QString sSuffix = m.captured(1);
  int Slash = int(sName.lastIndexOf('/'));
  int Dot = int(sName.lastIndexOf('.'));
  QString sBase = (Dot > Slash + 1) ? sName.left(Dot) : sName;  // a leading dot is part of the name
  return sBase + "." + sSuffix;
}

QString SaveFileDialog::TypedName() const {
  // fileNameEdit is the name box inside Qt's own dialog, so this lookup depends on
  // DontUseNativeDialog. If the box is not found, the name counts as empty.
  auto* pEdit = findChild<QLineEdit*>("fileNameEdit");
  return pEdit ? pEdit->text() : QString();
}

void SaveFileDialog::_OnFilter(const QString& sFilter) {
  setDefaultSuffix(QFileInfo(WithSuffixOf("x", sFilter)).suffix());  // a name typed without one gets it
  QString sName = TypedName();
  // selectFile puts the name back into the box with the new suffix, so pic.bmp becomes pic.c when
  // a *.c filter is picked.
  if (!sName.isEmpty()) selectFile(WithSuffixOf(sName, sFilter));
}
