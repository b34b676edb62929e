/*
 * DIALOGS: the dialogs of the Glyvex window: font generation options, the font dialog with its
 * unit of size, the XBF type question, the generic value dialog, the five option dialogs, the
 * command-line help window and the About box. Controls sit at fixed client positions.
 */
#ifndef GLYVEX_DIALOGS_H
#define GLYVEX_DIALOGS_H

#include "SYSFONT.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QLabel;
class QGroupBox;

/* Type, encoding and antialiasing method of a new font. */
class GenOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  GenOptionsDialog(int Type, int Encoding, int Method, QWidget* pParent);
  int Type() const;
  int Encoding() const;
  int Method() const;
  QListWidget* TypeList() const { return _pList; }
  QRadioButton* EncodingRadio(int Encoding) const { return _apEnc[Encoding]; }
  QRadioButton* MethodRadio(int Method) const { return _apMethod[Method]; }

 private:
  void _FillTypes(bool Extended);
  void _EncodingChosen(int Encoding);
  void _TypeChosen();
  QListWidget* _pList;
  QRadioButton* _apEnc[3];
  QRadioButton* _apMethod[2];
};

/* Face, style and size of the system font, with the unit of size (pixels or points). */
class FontDialog : public QDialog {
  Q_OBJECT
 public:
  /* FontHeight: the current font's height (0 without a font). */
  FontDialog(const SYSFONT_LOGFONT& LogFont, int Encoding, int FontHeight, QWidget* pParent);
  /* The chosen description; its height: pixels (positive) or derived from points (negative). */
  SYSFONT_LOGFONT LogFont() const;
  QListWidget* FaceList() const { return _pFaces; }
  QComboBox* StyleBox() const { return _pStyle; }
  QLineEdit* PixelEdit() const { return _pPixels; }
  QComboBox* PointBox() const { return _pPoints; }
  QRadioButton* PixelsRadio() const { return _pRadioPixels; }
  QRadioButton* PointsRadio() const { return _pRadioPoints; }
  void accept() override;

 private:
  void _Unit(bool Pixels);
  SYSFONT_LOGFONT _Lf;
  QListWidget* _pFaces;
  QComboBox* _pStyle;
  QLabel* _pPixelLabel;
  QLineEdit* _pPixels;
  QLabel* _pPointLabel;
  QComboBox* _pPoints;
  QRadioButton* _pRadioPixels;
  QRadioButton* _pRadioPoints;
  int _Height = 0;
};

/* Runs both dialogs of File/New; true with the results on OK. The height rules of the font
   dialog (framed fonts, method of the extended antialiased types) are applied. */
bool GUI_AskNewFont(QWidget* pParent, SYSFONT_LOGFONT* pLf, int* pType, int* pEncoding, int* pMethod,
                    int FontHeight);

/* The type of an XBF file without type trailer: 0 or 3-6, -1 for Cancel (GetTypeXBF preset
   and stored). */
int GUI_AskXbfType(QWidget* pParent);

/* A generic dialog of integer rows in a radix. */
struct VALUE_ROW {
  QString Label;
  int Value;
  int Min;
  int Max;
  int Radix;
};
class ValueDialog : public QDialog {
  Q_OBJECT
 public:
  ValueDialog(const QString& Caption, std::vector<VALUE_ROW>* pRows, QWidget* pParent);
  QLineEdit* Edit(int Row) const { return _apEdit[Row]; }
  void accept() override;
  bool eventFilter(QObject* pObj, QEvent* pEvent) override;

 private:
  std::vector<VALUE_ROW>* _pRows;
  std::vector<QLineEdit*> _apEdit;
};
/* Text of a value in a radix (digits 0-9, A-Z, '-' for negative values). */
QString GUI_FormatValue(int Value, int Radix);

/* Commands 780-784: the option dialogs. True when OK stored the settings. */
bool GUI_OptionsDialog(int Command, QWidget* pParent);
/* The dialog of an option command, not yet shown (tests drive it). */
QDialog* GUI_CreateOptionsDialog(int Command, QWidget* pParent);

/* The option list laid out in columns of spaces (for a fixed-pitch font): option names, their
   texts, parameters and values, each column as wide as its widest entry. */
QString GUI_OptionColumns(const QString& Text);

/* "CMD Help": the option list in a read-only text; the owner is disabled while it is open. */
class CmdHelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CmdHelpWindow(QWidget* pOwner);
  ~CmdHelpWindow() override;

 protected:
  void keyPressEvent(QKeyEvent*) override;
  void closeEvent(QCloseEvent*) override;
  bool eventFilter(QObject*, QEvent*) override;

 private:
  QWidget* _pOwner;
};

/* The About box. */
class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* pParent);
};

/* The program's picture (About box and window icon), Size x Size. */
QPixmap GUI_ProgramPicture(int Size);

#endif
