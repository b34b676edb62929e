/*
 * The dialogs of the Pictor window: format (SpecDlg), options (OptionsDialog with its
 * ColorField), info, command-line options, about, scale, transparency and alpha, and the save
 * dialog that keeps the proposed suffix in step with the chosen filter. Each dialog only
 * collects values; the main window runs the commands.
 */
#ifndef DIALOGS_H
#define DIALOGS_H

#include "IMAGE.h"

#include <QDialog>
#include <QFileDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

/* The format dialog: the formats offered for the image and "&Without palette". */
class SpecDlg : public QDialog {
  Q_OBJECT
 public:
  SpecDlg(const IMAGE_DATA* pImage, bool SavingAsC, QWidget* pParent = nullptr);
  int Format() const;
  bool NoPalette() const;
  QListWidget* List() const { return _pList; }
  QCheckBox* NoPaletteBox() const { return _pNoPal; }

 private:
  QListWidget* _pList;
  QCheckBox* _pNoPal;
};

/* A rectangle painted in the chosen colour. */
class ColorField : public QWidget {
  Q_OBJECT
 public:
  explicit ColorField(QWidget* pParent = nullptr);
  void SetColor(const QColor& c);
  QColor Color() const { return _Color; }
  QSize sizeHint() const override { return QSize(60, 22); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor _Color;
};

/* "Options": the user settings of the program. */
class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  struct VALUES {
    uint32_t BkColor, ViewOption, PreserveTrans, BigEndianMode, UseARGB, RefinePalette;
  };
  OptionsDialog(const VALUES& Start, QWidget* pParent = nullptr);
  VALUES Values() const;
  /* Asks for a colour; an invalid colour means the dialog was cancelled. */
  std::function<QColor(const QColor& Current, QWidget* pParent)> pfChooseColor;

  QCheckBox *pPreserve, *pBigEndian, *pARGB, *pRefine;
  QRadioButton* apView[3];
  ColorField* pColor;
  QPushButton* pChoose;

 public slots:
  void OnChooseColor();

 private:
  void _UpdateEnabled();
};

/* "Info": the number of colours in the image. */
class InfoDlg : public QDialog {
  Q_OBJECT
 public:
  InfoDlg(unsigned NumColors, QWidget* pParent = nullptr);
  QLabel* pText;
};

/* "Command line options": the help text of the command line, read-only. */
class CmdOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CmdOptionsDlg(QWidget* pParent = nullptr);
  QSize sizeHint() const override { return QSize(500, 300); }
  QString Text() const;

 private:
  class QPlainTextEdit* _pText;
};

/* "About": program title, build time and notice. */
class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  AboutDialog(const QString& sTitle, QWidget* pParent = nullptr);
 signals:
  void _Sig_CloseDlg();
 private slots:
  void _Slot_OnBtnOK();
};

/* "Scale Image": a new size in pixels or percent, optionally keeping the proportions. */
class ScaleDlg : public QDialog {
  Q_OBJECT
 public:
  ScaleDlg(int xSize, int ySize, QWidget* pParent = nullptr);
  /* The chosen size; false (message reported, "Illegal size.") when it is not one an image
     may have. */
  bool NewSize(int* pxSize, int* pySize) const;

  QLineEdit *pWidth, *pHeight;
  QRadioButton *pPixels, *pPercent;
  QCheckBox* pKeep;

 private:
  void _OnWidthEdited(const QString& s);
  void _OnHeightEdited(const QString& s);
  void _OnMode();
  int _xSize, _ySize;
  bool _Updating = false;
};

/* "Create alpha" (the transparency choice): "No transparency" or one palette entry. */
class TransDlg : public QDialog {
  Q_OBJECT
 public:
  TransDlg(const IMAGE_DATA* pImage, QWidget* pParent = nullptr);
  /* -1: no transparency, else the chosen palette entry. */
  int Choice() const;
  QListWidget* List() const { return _pList; }

 private:
  QListWidget* _pList;
};

/* "Transparency": the bitmap files of "Create alpha..." (two) or "Load alpha mask..." (one). */
class AlphaDlg : public QDialog {
  Q_OBJECT
 public:
  AlphaDlg(int NumFiles, QWidget* pParent = nullptr);
  QString Path(int i) const;
  QLineEdit* apEdit[2] = {nullptr, nullptr};
  /* Asks for a file (title, filter); empty when cancelled. */
  std::function<QString(const QString& sTitle, const QString& sFilter)> pfBrowse;

 private:
  void _OnBrowse(int i);
};

/* The progress of long work: what the command does, the step the work reports (when it names
   another), how far (a bar; moving to and fro when the total is not known) and, where the
   work can stop, "Cancel". It closes only when the work ended; Escape and the window's close
   button cancel as the button does. */
class ProgressDlg : public QDialog {
  Q_OBJECT
 public:
  ProgressDlg(const QString& sWhat, bool CanCancel, QWidget* pParent = nullptr);
  void SetProgress(const QString& sWhat, uint64_t Done, uint64_t Total);
  bool WasCancelled() const { return _Cancelled; }
  QPushButton* CancelButton() const { return _pCancel; }
  QString Heading() const;
  QString Text() const;  /* the step the work reports */
  int Permille() const;  /* -1 while the total is not known */

 signals:
  void Cancelled();

 public slots:
  void Cancel();

 protected:
  void reject() override;
  void closeEvent(class QCloseEvent* pEvent) override;

 private:
  QLabel* _pHeading;
  QLabel* _pText;
  QProgressBar* _pBar;
  QPushButton* _pCancel = nullptr;
  bool _Cancelled = false;
};

/* The save dialog of "Save as": when the filter changes, the suffix of the typed name
   follows it. */
class SaveFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  SaveFileDialog(QWidget* pParent, const QString& sTitle, const QString& sProposed, const QStringList& Filters);
  /* The name with the suffix of filter sFilter ("C files (*.c)" gives ".c"). */
  static QString WithSuffixOf(const QString& sName, const QString& sFilter);
  /* The name now in the file-name box. */
  QString TypedName() const;

 private:
  void _OnFilter(const QString& sFilter);
};

#endif
