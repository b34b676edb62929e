/*
 * MainWindow: the window of Pictor. It owns the menus and their actions, the view, the title
 * and the recent-file actions, and runs every command on the current image of the library:
 * commands that change the image push the undo history first and show the result. Library
 * messages reach it through the message channel's sink and appear as message boxes.
 *
 * Long work (conversions, operations, loading and saving big images) runs on a worker thread
 * while the window stays painted; when it takes more than half a second a modal progress
 * dialog shows how far it is, with Cancel where the work can stop. The worker gets a copy of
 * the image, so Cancel always leaves the image as it was.
 *
 * Changes that are not saved are asked about (Save / Discard / Cancel) before the window
 * closes and before another image replaces the current one.
 *
 * Dialogs are run through a few virtual functions (RunDialog, AskOpenFile, AskSaveFile,
 * AskSaveChanges), so that a test can answer them without a person.
 */
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "IMAGE.h"
#include "SAVE.h"

#include <QMainWindow>

#include <functional>

class ProgressDlg;
class QMenu;
class QSplitter;
class ShowImage;

/* The window's message box: modal, at least 800 pixels wide, parent the main window. When a
   list is set (tests), texts are appended to it instead. */
void MSG_Show(const QString& sText);
void MSG_SetCapture(QStringList* pList);

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* pParent = nullptr);
  ~MainWindow() override;

  ShowImage* View() const { return _pView; }
  QSplitter* Splitter() const { return _pSplitter; }
  QString BaseTitle() const { return _sBaseTitle; }
  /* The image has changes that no save has written yet. */
  bool IsModified() const { return _Modified; }
  /* The progress dialog of the long work running now (nullptr before it shows). */
  ProgressDlg* Progress() const { return _pProgress; }
  /* How long work may run before the progress dialog shows (ms). */
  void SetProgressDelay(int Ms) { _ProgressDelay = Ms; }
  /* The type a typed save name chooses: its known extension (.c, .dta, .bmp, .png, .gif, in
     any letter case) wins over the filter; a name with another extension or none gets the
     filter's appended. Returns the name to write; *pType the SAVE_TYPE_. */
  static QString ResolveSaveName(const QString& sName, int FilterType, int* pType);
  /* Opens a file as Open, a recent entry or a drop does. */
  void OpenFile(const QString& sPath);
  /* Saves the current image as the save dialog would after its questions were answered
     (Format and NoPalette only count for C and DTA files). */
  void SaveImage(const QString& sPath, int Type, int Format, int NoPalette);
  /* Shows the current image (after a command that yields one). */
  void ShowCurrent();
  /* Runs an image operation as the menu commands do: on the worker thread, with progress,
     pushing the undo history when it yields a result. */
  void RunOperation(const QString& sWhat, const std::function<IMAGE_DATA*(IMAGE_DATA*)>& pfOp) { _Apply(sWhat, pfOp); }

  /* How dialogs are asked; a test overrides these. */
  virtual int RunDialog(QDialog* pDlg);
  virtual QString AskOpenFile(const QString& sTitle, const QString& sDir, const QString& sFilter);
  /* pFilter: the selected filter, on input the first one proposed. */
  virtual QString AskSaveFile(const QString& sTitle, const QString& sProposed, const QStringList& Filters, QString* pFilter);
  /* "Save changes?" (sWhy: what is about to happen, empty when the window closes):
     QMessageBox::Save, Discard or Cancel. */
  virtual int AskSaveChanges(const QString& sWhy);

 signals:
  void ErrorMessage(const QString& sText);

 public slots:
  void OnOpen();
  void OnSaveAs();
  void OnMRU();
  void OnCreateAlpha();
  void OnLoadAlpha();
  void OnCreateAnimSprite();
  void OnCreateAnimCursor();
  void OnSavePalette();
  void OnSaveNormalMap();
  void OnOptions();
  void OnExit();
  void OnUndo();
  void OnCopy();
  void OnPaste();
  void OnZoomIn();
  void OnZoomOut();
  void OnCMDOpt();
  void OnAbout();
  void OnErrorMsg(const QString& sText);
  void OnTrans();
  void OnCvtBW();
  void OnCvtGray4();
  void OnCvtGray16();
  void OnCvtGray64();
  void OnCvtGray256();
  void OnCvt111();
  void OnCvt222();
  void OnCvt233();
  void OnCvt323();
  void OnCvt332();
  void OnCvt8666();
  void OnCvt444();
  void OnCvt555();
  void OnCvt565();
  void OnCvtRGB();
  void OnCvtBestPal();
  void OnCvtBestPalTrans();
  void OnCvtCustPal();
  void OnDithBW();
  void OnDithGray4();
  void OnDithGray16();
  void OnDithGray64();
  void OnDithGray256();
  void OnDith111();
  void OnDith222();
  void OnDith233();
  void OnDith323();
  void OnDith332();
  void OnDith8666();
  void OnDith444();
  void OnDith555();
  void OnDith565();
  void OnFlipH();
  void OnFlipV();
  void OnRotateCW();
  void OnRotateCCW();
  void OnRotate180();
  void OnInvertIndices();
  void OnInvertColor();
  void OnShrink();
  void OnReduce4();
  void OnReduce16();
  void OnReduce256();
  void OnScale();
  void OnInfo();

 protected:
  void dragEnterEvent(class QDragEnterEvent* pEvent) override;
  void dropEvent(class QDropEvent* pEvent) override;
  void closeEvent(class QCloseEvent* pEvent) override;

 private:
  void _BuildMenus();
  void _UpdateRecent();
  void _EnableImageActions(bool On);
  bool _HaveImage();
  /* Runs an operation that consumes the current image and returns its result (nullptr on
     failure, current image kept); with Push the undo history is pushed first and dropped
     again when the operation fails. */
  void _Apply(const QString& sWhat, const std::function<IMAGE_DATA*(IMAGE_DATA*)>& pfOp, bool Push = true);
  /* Runs Work on a worker thread (see above); false when the user cancelled it. Messages the
     work reports are shown after it ended. */
  bool _RunLong(const QString& sWhat, const std::function<void()>& Work, bool CanCancel);
  /* Asks about unsaved changes; false when the user cancelled (or a save did not happen). */
  bool _MaySetAside(const QString& sWhy);
  void _SetModified(bool On);
  void _Convert(int No);
  void _Dither(int No);
  void _Reduce(int NumColors);
  void _CreateAnim(int Kind);
  bool _PathFits(const QString& sPath, int Max);

  ShowImage* _pView;
  QSplitter* _pSplitter;
  ProgressDlg* _pProgress = nullptr;
  int _ProgressDelay = 500;
  bool _Busy = false;
  bool _Modified = false;
  QString _sBaseTitle;
  QMenu *_pEdit, *_pViewMenu, *_pImage;
  QAction *_pLoadAlpha, *_pSavePalette, *_pTrans, *_pUndo, *_pCopy;
  QAction* _apRecent[10];
};

#endif
