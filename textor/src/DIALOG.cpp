/*
 * DIALOG: Textor's dialog window and About box. See DIALOG.h.
 */
#include "DIALOG.h"

#include "TEXTOR.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

// Runs the window that picks a source file and hands it to TEXTOR_ConvertFile, and builds the
// modal About box. The chosen name is kept in name_, which the conversion reads; the edit field
// only displays it. What the user is told or asked during a conversion passes through the two
// hooks that the constructor fills, so they can be replaced once the dialog exists. The conversion
// runs inside the click handler and blocks the window until it returns.
static const char kNotice[] =
    "\r\n\r\nTextor turns a UTF-8 text file (with byte order mark) into C string literals. "
    "The output is written beside the source with the extension .c.";

// Centres the widget across the area and leaves a third of the spare height above it: a height of
// 135 in an area of 1080 gives (1080 - 135) / 3 = 315.
static void PlaceOneThird(QWidget* w, const QRect& over) {
  int x = over.x() + (over.width() - w->width()) / 2;
  int y = over.y() + (over.height() - w->height()) / 3;
  w->move(x, y);
}

/* A button at its prescribed place, 65 x 23, or wider when its text does not fit into the
   style's label area of that size in this font. */
static void PlaceButton(QPushButton* b, int x, int y) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.rect = QRect(0, 0, 65, 23);
  // Frame is what the style takes from a 65 wide button around its label. If 55 remain, Frame is
  // 10: a text of 80 then gives a width of 90, while one of 50 stays at 65.
  int Frame = 65 - b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
  b->setGeometry(x, y, std::max(65, b->fontMetrics().horizontalAdvance(b->text()) + Frame), 23);
}

TextorDialog::TextorDialog() {
  setWindowTitle("Textor");
  auto* label = new QLabel("File:", this);
  label->setGeometry(10, 28, 30, 23);
  edit_ = new QLineEdit(this);
  edit_->setReadOnly(true);
  edit_->setGeometry(40, 25, 220, 23);
  auto* select = new QPushButton("Select file...", this);
  PlaceButton(select, 275, 25);
  select->setDefault(true);
  auto* convert = new QPushButton("Convert", this);
  PlaceButton(convert, 15, 70);
  auto* about = new QPushButton("About", this);
  PlaceButton(about, 145, 70);
  auto* closeButton = new QPushButton("Close", this);
  // right() is x + width - 1, so at the minimum width this button ends at 339, and the 16 added
  // below gives exactly the base width of 355.
  PlaceButton(closeButton, 275, 70);
  // the client grows when a widened button would stick out of it
  setFixedSize(std::max({355, select->geometry().right() + 16, closeButton->geometry().right() + 16}), 135);
  select->setObjectName("100");
  convert->setObjectName("1");
  about->setObjectName("101");
  closeButton->setObjectName("2");
  edit_->setObjectName("90");
  connect(select, &QPushButton::clicked, this, &TextorDialog::OnSelectFile);
  connect(convert, &QPushButton::clicked, this, &TextorDialog::OnConvert);
  connect(about, &QPushButton::clicked, this, &TextorDialog::OnAbout);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  select->setFocus();
  if (QScreen* s = screen()) PlaceOneThird(this, s->availableGeometry());
  message = [this](const QString& title, const QString& text) { QMessageBox::critical(this, title, text); };
  askOverwrite = [this] {
    return QMessageBox::question(this, "Question", "Overwrite existing file?", QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
}

void TextorDialog::SetFileName(const QString& name) {
  name_ = name;
  edit_->setText(name);
}

void TextorDialog::OnSelectFile() {
  setEnabled(false);
  QString n = QFileDialog::getOpenFileName(this, "Select source file name", QString(), "All files (*.*)", nullptr,
                                           QFileDialog::DontUseNativeDialog);
  // Enabled again before the name is looked at, so a cancelled selection does not leave the window
  // disabled. Cancelling yields an empty name, and the earlier choice stays.
  setEnabled(true);
  activateWindow();
  raise();
  if (!n.isEmpty()) SetFileName(n);
}

void TextorDialog::OnConvert() {
  if (name_.isEmpty()) {
    message("Error", "No file selected");
    return;
  }
  // A lambda without captures converts to the plain function pointer TEXTOR_ASK, so the dialog has
  // to travel in ctx.
  auto ask = [](void* ctx, const std::string&) { return static_cast<TextorDialog*>(ctx)->askOverwrite(); };
  std::string text;
  TEXTOR_RESULT r = TEXTOR_ConvertFile(name_.toStdString(), ask, this, &text);
  // The message is empty for a converted, skipped or declined file, so these end silently.
  if (*TEXTOR_Message(r)) message("Error", QString::fromStdString(text));
}

void TextorDialog::OnAbout() { TEXTOR_AboutBox(this); }

void TEXTOR_AboutBox(QWidget* parent) {
  QDialog d(parent);
  d.setWindowTitle(" About");
  d.setFixedSize(288, 264);
  QImage img(100, 100, QImage::Format_RGB32);
  img.fill(QColor(0x20, 0x40, 0x80));
  {
    // The inner block ends the painter before the image is turned into a pixmap.
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, "\"\\x\"");
  }
  auto* pic = new QLabel(&d);
  pic->setPixmap(QPixmap::fromImage(img));
  pic->setGeometry(11, 11, 100, 100);
  auto* name = new QLabel("Textor", &d);
  name->setGeometry(11, 84, 120, 13);
  auto* version = new QLabel(QString::asprintf("Version: %s", "6.10"), &d);
  version->setGeometry(11, 97, 120, 13);
  auto* stamp = new QLabel(QString("Compiled %1 on %2").arg(__TIME__, __DATE__), &d);
  stamp->setGeometry(11, 110, 261, 13);
  auto* group = new QGroupBox(&d);
  group->setGeometry(11, 119, 261, 113);
  auto* text = new QPlainTextEdit(&d);
  text->setReadOnly(true);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setGeometry(11, 125, 261, 107);
  text->setPlainText(QString::asprintf("\r\nUsage: Textor <FILENAME.EXT>%s", kNotice));
  auto* ok = new QPushButton("OK", &d);
  ok->setGeometry(207, 29, 65, 23);
  ok->setDefault(true);
  ok->setFocus();
  QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  if (parent) PlaceOneThird(&d, parent->frameGeometry());
  d.exec();
}
