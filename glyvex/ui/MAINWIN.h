/*
 * MAINWIN: the main window of Glyvex: menu, accelerators, toolbar, status bar and the splitter
 * with the font, character and information views. Every menu command is one QAction created
 * from the command table; slots check for a font themselves.
 */
#ifndef GLYVEX_MAINWIN_H
#define GLYVEX_MAINWIN_H

#include "VIEWS.h"

#include <QMainWindow>
#include <QMap>

#include <string>

class QAction;
class QMenu;
class QSplitter;

class MainWindow : public QMainWindow, public GUI_HOST {
  Q_OBJECT
 public:
  MainWindow();
  ~MainWindow() override;

  /* The action of a command id (the menu item; the toolbar shares it except for 760). */
  QAction* Action(int Id) const { return _Actions.value(Id); }
  QAction* ToolbarAllChars() const { return _pToolAll; }
  QMenu* FontPopup() const { return _pFontPopup; }
  QMenu* PixelMenu() const { return _pPixelMenu; }
  QToolBar* ToolBar() const { return _pToolBar; }
  FontView* Fonts() const { return _pFontView; }
  CharView* Chars() const { return _pCharView; }
  InfoView* Info() const { return _pInfoView; }
  GUI_STATE* State() { return &_State; }
  QString StatusText() const;

  /* Sets enabled and checked states from the font and the focus view. */
  void UpdateActions();
  /* The font or its characters changed (the model's repaint hook). */
  void RepaintAll();
  /* A new current font: caption, 'A' selected, views and actions. */
  void FontReplaced();
  void UpdateCaption();
  /* Loads a font file by its extension (.c, .xbf, .bdf) as Load does; false when not read. */
  bool LoadFile(const QString& Name);

  /* The font has changes that are not saved (edits, pixels, ranges, patterns, merges). */
  bool Modified() const { return _Modified; }
  void SetModified(bool On) { _Modified = On; }
  /* Before the font is replaced or the program ends: with unsaved changes asks "Save
     changes?" (Save / Discard / Cancel); true when the action may go on. */
  bool MayDropFont();

  /* Size, position and splitters from the settings (the default: wide enough for 16 columns,
     centred), fitted to the screen; and stored again when the window closes. */
  void RestorePlacement();
  void SavePlacement() const;
  /* Window width at which the font view shows all 16 columns of the current font. */
  int WidthFor16Columns() const;

  /* GUI_HOST */
  void Command(int Id) override;
  void CurrentCharChanged() override;
  void FocusViewChanged() override;
  void PixelChanged() override;
  void FontEdited() override;
  void Popup(int Which, const QPoint& Global) override;
  void SwitchFocus() override;

  /* File choosers; tests replace them. Kind: 0 open, 1 save. SelectedFilter: in and out. */
  virtual QString AskFileName(int Kind, const QString& Caption, const QStringList& Filters, int* pSelectedFilter,
                              const QString& Initial);

 public slots:
  void OnNew();
  void OnSave();
  void OnSaveAs();
  void OnLoadC();
  void OnMergeC();
  void OnLoadXBF();
  void OnMergeXBF();
  void OnLoadBDF();
  void OnExit();
  void OnEdit(int Cmd);
  void OnPixelIndex(int Cmd);
  void OnEnableRange();
  void OnDisableRange();
  void OnDisableAll();
  void OnReadPattern();
  void OnSavePattern();
  void OnAllChars();
  void OnOptions(int Cmd);
  void OnAbout();
  void OnCmdOptions();

 protected:
  bool event(QEvent*) override;
  void showEvent(QShowEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dropEvent(QDropEvent*) override;

 private:
  QAction* _Add(QMenu* pMenu, int Id);
  void _BuildMenus();
  void _BuildToolBar();
  void _Load(int Kind);   /* 0 C, 1 XBF, 2 BDF */
  void _Merge(int Kind);  /* 0 C, 1 XBF */
  void _Range(int OnOff);
  void _ShowPixelStatus();
  void _FitColumns();
  void _Loaded(FONT_DATA* pFont, const QString& Name);
  GUI_STATE _State;
  QMap<int, QAction*> _Actions;
  QAction* _pToolAll = nullptr;
  QMenu* _pFontPopup = nullptr;
  QMenu* _pPixelMenu = nullptr;
  QToolBar* _pToolBar = nullptr;
  FontView* _pFontView;
  CharView* _pCharView;
  InfoView* _pInfoView;
  QSplitter* _pSplit;
  QSplitter* _pLower;
  int _SaveFormat = 1;     /* last chosen in Save As (the filter preset) */
  std::string _SaveAsName;  /* the file name given in the last Save As */
  int _RangeFirst = 0, _RangeLast = 0;
  bool _InCommand = false;
  bool _Laid = false;
  bool _Modified = false;
  bool _Placed = false;  /* placed from the settings: stored again on close */
};

/* The FAMILY_NAME of a BDF file (plain or gzip-compressed), empty without one. */
QString GUI_BdfFamily(const QString& Name);

/* Installs the window into the program's hooks (message channel, overwrite question, XBF type
   question, status and repaint) and removes them again. */
void GUI_Attach(MainWindow* pWin);
void GUI_Detach(void);

#endif
