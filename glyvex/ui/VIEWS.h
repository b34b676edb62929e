/*
 * VIEWS: the three views of the Glyvex window: the font view (every shown group of 16 codes as
 * one row of cells), the character view (the current character enlarged, one square per pixel,
 * with the pixel cursor) and the information view (font and character data). They paint the
 * program's current font (CMDLINE_pFont); commands and state changes go to their GUI_HOST.
 */
#ifndef GLYVEX_VIEWS_H
#define GLYVEX_VIEWS_H

#include "EDIT.h"
#include "FONT.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

/* Program-wide view state. */
struct GUI_STATE {
  int Focus = 0;     /* keyboard focus view: 0 font view, 1 character view */
  int AllChars = 1;  /* every group shown; off: only groups in use */
  EDIT_CURSOR Cursor = {0, 0};
};

/* What the views ask of the window. */
class GUI_HOST {
 public:
  virtual ~GUI_HOST() = default;
  virtual void Command(int Id) = 0;          /* a menu command */
  virtual void CurrentCharChanged() = 0;     /* the font view chose another character */
  virtual void FocusViewChanged() = 0;       /* Focus in GUI_STATE changed */
  virtual void PixelChanged() = 0;           /* the character view changed a pixel or the cursor */
  virtual void FontEdited() {}               /* a key of the character view changed a pixel */
  virtual void Popup(int Which, const QPoint& Global) = 0;  /* 0 font view menu, 1 Pixel index */
  virtual void SwitchFocus() = 0;            /* Tab */
};

/* Colour of a pixel value of the font's type (frame pixels as -1). */
QRgb GUI_PixelColor(const FONT_DATA* pFont, int Value);
/* Cell row (from the top of the font cell) of bitmap row 0 of a character: the baseline minus
   YPos for the extended types, 0 for the standard types (their rows are the cell's rows). */
int GUI_TopRow(const FONT_DATA* pFont, unsigned Code);

class FontView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  FontView(GUI_STATE* pState, GUI_HOST* pHost, QWidget* pParent = nullptr);
  /* The font or its characters changed: shown rows, scroll ranges, drawn glyphs. */
  void Refresh();
  /* Scrolls so that the current character's cell is fully visible. */
  void EnsureVisible();
  int RowHeight() const;
  int CellWidth() const;
  int VisibleRows() const;
  /* Width of the view that shows the code column and all 16 cells. */
  int WidthFor16Columns() const;
  /* The cell of a code in viewport coordinates (empty when its group is not shown). */
  QRect CellRect(unsigned Code) const;
  const std::vector<int>& Rows() const { return _aRow; }
  /* Off: every cell is converted from the planes again on every paint (benchmark reference). */
  void SetCaching(bool On) { _Caching = On; _Cache.clear(); }
  /* False while cells of the last paint wait for their glyphs (they follow at once). */
  bool PaintComplete() const { return !_Incomplete; }
  /* Off: no glyphs rendered ahead in idle time (benchmark reference). */
  void SetPrefetch(bool On) { _Prefetch = On; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  bool event(QEvent*) override;

 private:
  int _RowOf(int Group) const;  /* index into _aRow of the first shown row >= Group, -1 none */
  void _UpdateScrollBars();
  void _SetCurrent(unsigned Code);
  const QImage& _Glyph(unsigned Code);
  void _PrefetchStep();
  void _FinishPaint();
  GUI_STATE* _pState;
  GUI_HOST* _pHost;
  std::vector<int> _aRow;  /* shown groups */
  QHash<unsigned, QImage> _Cache;
  QImage _Scratch;
  bool _Caching = true;
  bool _Prefetch = true;
  QTimer* _pPrefetch;
  QTimer* _pFollowUp;
  bool _Incomplete = false;
  int _PrefetchRow = 0;   /* next row to render ahead (index into _aRow) */
  int _PrefetchCol = 0;   /* next cell of that row */
  int _PrefetchTop = -1;  /* the first row shown when the prefetch was planned */
  int _WheelRest = 0;
};

class CharView : public QFrame {
  Q_OBJECT
 public:
  CharView(GUI_STATE* pState, GUI_HOST* pHost, QWidget* pParent = nullptr);
  int CellSize() const;
  /* The square of column x and cell row i in widget coordinates (inside the sunken edge). */
  QRect CellRect(int x, int Row) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  bool event(QEvent*) override;

 private:
  GUI_STATE* _pState;
  GUI_HOST* _pHost;
};

class InfoView : public QFrame {
  Q_OBJECT
 public:
  explicit InfoView(QWidget* pParent = nullptr);
  /* The lines shown (for tests and painting); the current character is loaded first. */
  QStringList Lines() const;
  /* Shown as the font's name when the font has no face name (a BDF font, a file read). */
  QString FallbackName;

 protected:
  void paintEvent(QPaintEvent*) override;
};

#endif
