/*
 * DIALOG: Textor's window: a file name box, "Select file...", "Convert", "About" and "Close".
 * Messages and the overwrite question go through hooks so that they can be observed; by
 * default they are message boxes.
 */
#ifndef TEXTOR_DIALOG_H
#define TEXTOR_DIALOG_H

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

class TextorDialog : public QDialog {
  Q_OBJECT
 public:
  TextorDialog();
  void SetFileName(const QString& name);
  QString FileName() const { return name_; }

  /* Shows a message (title, text); a message box unless replaced. */
  std::function<void(const QString&, const QString&)> message;
  /* Asks "Overwrite existing file?"; true for Yes. */
  std::function<bool()> askOverwrite;

  void OnSelectFile();
  void OnConvert();
  void OnAbout();

 private:
  QLineEdit* edit_;
  QString name_;
};

/* The About box over a parent window. */
void TEXTOR_AboutBox(QWidget* parent);

#endif
