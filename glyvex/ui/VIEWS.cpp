/*
 * VIEWS: font view, character view and information view.
 */
#include "VIEWS.h"

#include "CMDLINE.h"
#include "GEN.h"
#include "UNI.h"

#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// Draws the current font as a grid of 16 codes per row, its current character as enlarged pixels
// and its figures as text, and turns keys and clicks into moves or pixel edits. The views read the
// font in CMDLINE_pFont anew for each paint and show just a background without one. The grid and
// the pixel view share focus and pixel cursor through GUI_STATE and report changes to the GUI_HOST
// after making them. The grid also keeps a row list and a glyph cache, which Refresh must rebuild
// once the font, its pixels or the row filter change. Slow glyphs are spread over budgeted paints
// and idle timer slices.
static const QRgb _DisabledGrey = qRgb(0xAA, 0xAA, 0xAA);
static const QRgb _OutsideYellow = qRgb(0xFF, 0xFF, 0x80);
static const qint64 kRenderBudgetNs = 3000000;  /* glyph rendering in one paint of the font view */
static const qint64 kPrefetchSliceNs = 1000000; /* glyph rendering ahead in one idle slice */
static const char _sWidestBlock[] = "Comb. Half Marks, CJK Comp. Forms & SFV";

// A negative value gets its own light cyan, so it stands apart from real pixel values. Up to 1 bpp
// anything nonzero is black; deeper fonts map the index to a grey level.
QRgb GUI_PixelColor(const FONT_DATA* pFont, int Value) {
  if (Value < 0) return qRgb(0x80, 0xFF, 0xFF);
  int bpp = FONT_GetBpp(pFont->Type);
  if (bpp <= 1) return Value ? qRgb(0, 0, 0) : qRgb(0xFF, 0xFF, 0xFF);
  int g = GEN_GetDisplayGrey(bpp, Value);
  return qRgb(g, g, g);
}

// Number of rows between the top of the font's height and the glyph's first row: Baseline 12 and
// YPos 9 give 3. It is negative when YPos exceeds Baseline, and 0 for types without extended
// positions.
int GUI_TopRow(const FONT_DATA* pFont, unsigned Code) {
  return FONT_IsExtType(pFont->Type) ? pFont->Baseline - pFont->aChar[Code].YPos : 0;
}

/* Loads a character that can be loaded; true when its planes hold pixels to draw. */
static bool _Drawable(FONT_DATA* f, unsigned Code) {
  CHAR_DATA* c = &f->aChar[Code];
  if (!c->Loaded && c->Available) FONT_LoadChar(f, Code);
  return c->PlaneSize > 0 && c->XSize > 0 && c->pPixels;
}

/* The character's pixels over a transparent background; Inverted: indices mirrored (largest
   index minus value), ink grey when Grey. */
static void _MakeGlyph(FONT_DATA* f, unsigned Code, bool Inverted, bool Grey, QImage* pImg) {
  int w = f->aChar[Code].XSize, rows = FONT_GetRows(f, Code);
  int max = EDIT_GetMaxIndex(f->Type);
  // An image of the right size keeps its buffer, which spares an allocation for each glyph when
  // the scratch image is reused.
  if (pImg->width() != w || pImg->height() != rows) *pImg = QImage(w, rows, QImage::Format_ARGB32_Premultiplied);
  pImg->fill(Qt::transparent);
  for (int y = 0; y < rows; y++) {
    QRgb* line = reinterpret_cast<QRgb*>(pImg->scanLine(y));
    for (int x = 0; x < w; x++) {
      int v = FONT_GetPixel(f, Code, x, y);
      if (Inverted) {
        // With a largest index of 3, paper 0 becomes 3 and full ink 3 becomes 0, drawn white
        // below. Negative values are not mirrored and keep their own colour.
        if (v >= 0) v = max - v;
        // After mirroring, v > 0 means anything but full ink, so with Grey set the glyph's box
        // turns grey and full ink stays white.
        if (v > 0 && Grey) {
          line[x] = _DisabledGrey;
          continue;
        }
        if (v == 0) {
          line[x] = qRgb(0xFF, 0xFF, 0xFF);
          continue;
        }
      }
      // Value 0 stays transparent here, so the cell colour painted beforehand shows through and
      // one cached image serves enabled and disabled cells.
      if (v) line[x] = GUI_PixelColor(f, v);
    }
  }
}

/* Font view ------------------------------------------------------------------------------------ */

FontView::FontView(GUI_STATE* pState, GUI_HOST* pHost, QWidget* pParent)
    : QAbstractScrollArea(pParent), _pState(pState), _pHost(pHost) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent fills the whole viewport itself, so a background fill by Qt would be wasted.
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  /* Idle time renders the glyphs of the pages next to the shown one, so that paging reaches
     pages whose glyphs are ready. */
  _pFollowUp = new QTimer(this);
  _pFollowUp->setSingleShot(true);
  // Interval 0 fires once the event loop has handled what is pending, so waiting input gets its
  // turn between two slices.
  _pFollowUp->setInterval(0);
  connect(_pFollowUp, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
  _pPrefetch = new QTimer(this);
  _pPrefetch->setSingleShot(true);
  _pPrefetch->setInterval(0);
  connect(_pPrefetch, &QTimer::timeout, this, [this] { _PrefetchStep(); });
}

// Resumable: _PrefetchRow and _PrefetchCol hold the position between slices, and paintEvent resets
// them when the top row changes. Without the cache there is nowhere to keep the results, so it
// does nothing.
void FontView::_PrefetchStep() {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f || !_Caching || !_Prefetch) return;
  int n = static_cast<int>(_aRow.size()), page = VisibleRows();
  if (!n) return;
  /* The page below, then the page above the shown one; a few milliseconds at a time, so that
     a key is never kept waiting. */
  QElapsedTimer t;
  t.start();
  int top = _PrefetchTop;
  while (_PrefetchRow < 2 * page) {
    // Steps 0 to page - 1 are the page below, the next page steps the one above. With top 10 and
    // page 6 they cover rows 16 to 21, then 4 to 9.
    int k = _PrefetchRow < page ? top + page + _PrefetchRow : top - page + (_PrefetchRow - page);
    _PrefetchRow++;
    // Wraps as paging by key does, also for negative k: with 20 rows, k = -4 gives row 16.
    int ri = ((k % n) + n) % n;
    for (int i = _PrefetchCol; i < 16; i++) {
      unsigned code = static_cast<unsigned>(_aRow[ri] * 16 + i);
      // Loads the character if needed and renders it into the cache; the returned image itself is
      // not needed here.
      if (_Drawable(f, code)) (void)_Glyph(code);
      /* Checked after every glyph: a row of slow glyphs would otherwise hold a key back. */
      if (t.nsecsElapsed() > kPrefetchSliceNs && i < 15) {
        // The row counter was advanced already, so it steps back to resume this row at the next
        // column. After column 15 the row is complete and the check below the loop takes over.
        _PrefetchRow--;
        _PrefetchCol = i + 1;
        _pPrefetch->start();
        return;
      }
    }
    _PrefetchCol = 0;
    if (t.nsecsElapsed() > kPrefetchSliceNs) {
      _pPrefetch->start();
      return;
    }
  }
}

// One pixel for the grid line plus the font height, but at least 16: height 13 gives 17, height 24
// gives 25. The result is never zero, which the divisions by it rely on.
int FontView::RowHeight() const {
  const FONT_DATA* f = CMDLINE_pFont;
  return (f ? std::max(f->Height, 16) : 16) + 1;
}

// The grid line, the glyph's widest extent and the space around it; paintEvent starts glyphs 10
// pixels right of the line. The constants 388 and 406 further down contain these 21 pixels times
// 16 and must change with them.
int FontView::CellWidth() const {
  const FONT_DATA* f = CMDLINE_pFont;
  return (f ? f->MaxWidth : 0) + 21;
}

// Counts the partly visible last row too: 170 pixels at row height 17 give 11. Painting and paging
// use this; scrolling limits use the count of whole rows instead.
int FontView::VisibleRows() const { return viewport()->height() / RowHeight() + 1; }

// Code column of 50, 16 cells, the closing grid line, the frame on both sides and the scroll bar.
// For MaxWidth 8 the first three make 50 + 464 + 1 = 515.
int FontView::WidthFor16Columns() const {
  int sb = verticalScrollBar()->sizeHint().width();
  return 50 + 16 * CellWidth() + 1 + 2 * frameWidth() + sb;
}

void FontView::Refresh() {
  _aRow.clear();
  _Cache.clear();
  // No scroll position equals -1, so the next paint starts prefetching anew even if the top row
  // stays the same.
  _PrefetchTop = -1;
  FONT_DATA* f = CMDLINE_pFont;
  if (f) {
    for (int g = 0; g < f->NumGroups; g++) {
      // Groups are added in ascending order, which the binary search in _RowOf depends on. A row
      // holds the codes from group * 16 to group * 16 + 15.
      if (_pState->AllChars || f->aGroup[g].InUse) _aRow.push_back(g);
    }
  }
  _UpdateScrollBars();
  viewport()->update();
}

void FontView::_UpdateScrollBars() {
  FONT_DATA* f = CMDLINE_pFont;
  int full = std::max(1, viewport()->height() / RowHeight());
  int n = static_cast<int>(_aRow.size());
  verticalScrollBar()->setPageStep(VisibleRows());
  verticalScrollBar()->setSingleStep(1);
  // The vertical bar counts rows, the horizontal one pixels. With 40 rows and 10 whole ones
  // visible the top row runs from 0 to 30, so the last row can be shown in full.
  verticalScrollBar()->setRange(0, std::max(0, n - full));
  int total = 0;
  if (f) {
    // The grid ends at 50 + 16 * (MaxWidth + 21) = 16 * MaxWidth + 386; two more pixels leave room
    // for the closing line.
    total = 16 * f->MaxWidth + 388;
    if (f->HasUnicodeMap) total += 20 + fontMetrics().horizontalAdvance(QString::fromLatin1(_sWidestBlock));
  }
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(8);
  horizontalScrollBar()->setRange(0, std::max(0, total - viewport()->width()));
}

void FontView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  _UpdateScrollBars();
}

// Index of the first shown row whose group is not below Group, or -1 past the last. With groups 2,
// 3 and 10 shown, 4 gives index 2 and 11 gives -1, so callers that need the exact group must
// compare _aRow themselves.
int FontView::_RowOf(int Group) const {
  auto it = std::lower_bound(_aRow.begin(), _aRow.end(), Group);
  if (it == _aRow.end()) return -1;
  return static_cast<int>(it - _aRow.begin());
}

// The cell's inside without its grid lines, in viewport coordinates; it may lie outside the
// visible part. The rectangle is empty when the code's group is not shown.
QRect FontView::CellRect(unsigned Code) const {
  int g = static_cast<int>(Code / 16);
  int ri = _RowOf(g);
  if (ri < 0 || _aRow[ri] != g) return {};
  int h = RowHeight(), w = CellWidth();
  int y = (ri - verticalScrollBar()->value()) * h;
  int x = 50 + static_cast<int>(Code % 16) * w - horizontalScrollBar()->value();
  return QRect(x + 1, y + 1, w - 1, h - 1);
}

void FontView::EnsureVisible() {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f) return;
  int ri = _RowOf(f->CurrentChar / 16);
  if (ri < 0) return;
  // Only whole rows count, otherwise the current row could stay cut off at the bottom. With 10
  // whole rows, top 0 and row 12, the new top is 3.
  int full = std::max(1, viewport()->height() / RowHeight());
  int top = verticalScrollBar()->value();
  if (ri < top) verticalScrollBar()->setValue(ri);
  else if (ri >= top + full) verticalScrollBar()->setValue(ri - full + 1);
  /* The cell's columns too: the first column brings the code column back into view. */
  int col = f->CurrentChar % 16, w = CellWidth(), vw = viewport()->width();
  int x0 = col ? 50 + col * w : 0, x1 = 50 + (col + 1) * w + 1;
  QScrollBar* hs = horizontalScrollBar();
  if (x0 < hs->value()) hs->setValue(x0);
  else if (x1 > hs->value() + vw) hs->setValue(std::min(x0, x1 - vw));
}

// Use the returned reference before the next call: that call may clear or rearrange the cache or
// overwrite _Scratch. Cached images do not follow pixel edits; they go when Refresh clears the
// cache.
const QImage& FontView::_Glyph(unsigned Code) {
  if (_Caching) {
    auto it = _Cache.find(Code);
    if (it != _Cache.end()) return *it;
    if (_Cache.size() >= 8192) _Cache.clear();  /* a few pages of any font; bounded memory */
    QImage img;
    _MakeGlyph(CMDLINE_pFont, Code, false, false, &img);
    return *_Cache.insert(Code, img);
  }
  _MakeGlyph(CMDLINE_pFont, Code, false, false, &_Scratch);
  return _Scratch;
}

void FontView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), Qt::white);
  FONT_DATA* f = CMDLINE_pFont;
  if (!f) return;
  int h = RowHeight(), w = CellWidth(), hs = horizontalScrollBar()->value();
  int top = verticalScrollBar()->value(), n = VisibleRows();
  int width = viewport()->width();
  QElapsedTimer budget;
  budget.start();
  _Incomplete = false;
  // Only a changed top row restarts the prefetch; the follow-up paints of the same page leave its
  // progress alone.
  if (_Prefetch && top != _PrefetchTop) {
    _PrefetchTop = top;
    _PrefetchRow = 0;
    _PrefetchCol = 0;
    _pPrefetch->start();
  }
  // The current cell is highlighted only while this view has the focus; otherwise it is drawn like
  // its neighbours.
  bool focused = _pState->Focus == 0;
  p.setPen(Qt::black);
  for (int k = 0; k < n; k++) {
    int ri = top + k;
    if (ri >= static_cast<int>(_aRow.size())) break;
    int g = _aRow[ri], y = k * h;
    p.setPen(Qt::black);
    p.drawLine(0, y, width, y);
    p.drawText(QRect(4 - hs, y + 1, 46, h - 1), Qt::AlignLeft | Qt::AlignVCenter,
               QString::asprintf("%04X ", g * 16));
    for (int i = 0; i < 16; i++) {
      unsigned code = static_cast<unsigned>(g * 16 + i);
      int x0 = 50 + i * w - hs;
      // Cells right of the viewport end the row and cells left of it are skipped, so characters
      // scrolled out sideways are not loaded by painting.
      if (x0 > width) break;
      if (x0 + w < 0) continue;
      p.drawLine(x0, y, x0, y + h - 1);
      QRect cell(x0 + 1, y + 1, w - 1, h - 1);
      const CHAR_DATA* c = &f->aChar[code];
      bool cur = focused && code == f->CurrentChar;
      p.fillRect(cell, cur ? QColor(Qt::black) : c->Enabled ? QColor(Qt::white) : QColor(_DisabledGrey));
      /* Glyphs not rendered yet: as many as fit the time of one frame; the rest follow in the
         next paint, a moment later, so that a key never waits for a whole page of them. */
      if (!c->Loaded && c->Available && !cur && budget.nsecsElapsed() > kRenderBudgetNs) {
        _Incomplete = true;
        continue;
      }
      if (!_Drawable(f, code)) continue;
      p.save();
      // Glyph position and size come from the font, so a glyph may reach beyond its cell; the clip
      // protects the neighbours and the grid.
      p.setClipRect(cell);
      QPoint at(x0 + 10, y + 1 + GUI_TopRow(f, code));
      if (cur) {
        // The inverted form is drawn for one cell at a time and bypasses the cache, which holds
        // only normal glyphs.
        _MakeGlyph(f, code, true, !c->Enabled, &_Scratch);
        p.drawImage(at, _Scratch);
      } else {
        p.drawImage(at, _Glyph(code));
      }
      p.restore();
    }
    int xe = 50 + 16 * w - hs;
    p.drawLine(xe, y, xe, y + h - 1);
    if (f->Encoding != FONT_ENC_JIS) {
      const char* name = FONT_GetBlockName(f, static_cast<unsigned>(g));
      if (name) {
        // 406 is the grid's end at 386 plus a gap of 20 pixels.
        p.drawText(QRect(16 * f->MaxWidth + 406 - hs, y + 1, 4000, h - 1), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(name));
      }
    }
  }
  _FinishPaint();
}

// Each follow-up paint has a fresh time budget and finds the characters loaded before it ready, so
// a page fills up over several paints.
void FontView::_FinishPaint() {
  if (_Incomplete) _pFollowUp->start();
}

// Does nothing for the code already current, so the host hears only of real changes. The font is
// updated first because EnsureVisible and the host's views read CurrentChar from it.
void FontView::_SetCurrent(unsigned Code) {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f || Code == f->CurrentChar) return;
  FONT_SetCurrentChar(f, Code);
  EnsureVisible();
  viewport()->update();
  _pHost->CurrentCharChanged();
}

void FontView::keyPressEvent(QKeyEvent* e) {
  FONT_DATA* f = CMDLINE_pFont;
  if (!f || _aRow.empty()) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  if (e->key() == Qt::Key_Space && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    _pHost->Command(EDIT_CMD_TOGGLE_CHAR);
    return;
  }
  int n = static_cast<int>(_aRow.size());
  unsigned cur = f->CurrentChar;
  int ri = _RowOf(static_cast<int>(cur / 16));
  int col = static_cast<int>(cur % 16);
  // No shown group at or after the current one: the key acts from the first row.
  if (ri < 0) ri = 0, col = 0;
  else if (_aRow[ri] != static_cast<int>(cur / 16)) col = 0;  /* current group hidden: next shown */
  bool ctrl = e->modifiers() & Qt::ControlModifier;
  // Keeps a row index in range for steps of any size: with 5 rows, row 3 plus a page of 12 gives
  // 15 and wraps to row 0.
  auto wrap = [n](int r) { return ((r % n) + n) % n; };
  switch (e->key()) {
    case Qt::Key_Left:
      // Left from the first column continues at the end of the row above, and from the very first
      // cell at the last one; Right mirrors this.
      if (--col < 0) col = 15, ri = wrap(ri - 1);
      break;
    case Qt::Key_Right:
      if (++col > 15) col = 0, ri = wrap(ri + 1);
      break;
    case Qt::Key_Up: ri = wrap(ri - 1); break;
    case Qt::Key_Down: ri = wrap(ri + 1); break;
    case Qt::Key_PageUp: ri = wrap(ri - VisibleRows()); break;
    case Qt::Key_PageDown: ri = wrap(ri + VisibleRows()); break;
    case Qt::Key_Home:
      if (ctrl) ri = 0;
      col = 0;
      break;
    case Qt::Key_End:
      if (ctrl) ri = n - 1;
      col = 15;
      break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
  }
  _SetCurrent(static_cast<unsigned>(_aRow[ri] * 16 + col));
}

void FontView::mousePressEvent(QMouseEvent* e) {
  FONT_DATA* f = CMDLINE_pFont;
  setFocus(Qt::MouseFocusReason);
  if (!f) return;
  QPoint pos = e->position().toPoint();
  int h = RowHeight(), w = CellWidth();
  int ri = verticalScrollBar()->value() + pos.y() / h;
  // Measured from the first cell, so a click in the code column gives a negative x and selects
  // nothing.
  int x = pos.x() + horizontalScrollBar()->value() - 50;
  if (ri < static_cast<int>(_aRow.size()) && x >= 0 && x < 16 * w) {
    _SetCurrent(static_cast<unsigned>(_aRow[ri] * 16 + x / w));
    // The cell is made current before the popup opens; the offset places the menu's corner up and
    // left of the pointer.
    if (e->button() == Qt::RightButton) _pHost->Popup(0, e->globalPosition().toPoint() - QPoint(10, 10));
  }
}

void FontView::wheelEvent(QWheelEvent* e) {
  // Wheel deltas come in units of 120 per notch, and fine devices send less. The rest is carried
  // over: three events of 50 scroll one row and leave 30.
  _WheelRest += e->angleDelta().y();
  int rows = _WheelRest / 120;
  _WheelRest -= rows * 120;
  if (rows) verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
  e->accept();
}

void FontView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  // The state keeps the last focused view, so coming back to the same view, for example from
  // another window, does not notify the host.
  if (_pState->Focus != 0) {
    _pState->Focus = 0;
    _pHost->FocusViewChanged();
  }
}

bool FontView::event(QEvent* e) {
  // Tab has to be caught here, since QWidget's own event handling uses it to move the focus before
  // keyPressEvent is reached.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      _pHost->SwitchFocus();
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

/* Character view ------------------------------------------------------------------------------- */

CharView::CharView(GUI_STATE* pState, GUI_HOST* pHost, QWidget* pParent)
    : QFrame(pParent), _pState(pState), _pHost(pHost) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  // Promises Qt that paintEvent covers the whole widget; its initial white fill keeps that promise
  // and must stay.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Screen pixels per font pixel, rounded down and taken from the height alone: 400 pixels at height
// 16 give 25. It is 0 without a font or when the font is taller than the view, so check it before
// dividing.
int CharView::CellSize() const {
  const FONT_DATA* f = CMDLINE_pFont;
  if (!f || f->Height <= 0) return 0;
  return contentsRect().height() / f->Height;
}

// Row counts from the top of the font's height, not from the glyph's first row; add GUI_TopRow to
// convert a glyph row.
QRect CharView::CellRect(int x, int Row) const {
  int cs = CellSize();
  QPoint o = contentsRect().topLeft();
  return QRect(o.x() + x * cs, o.y() + Row * cs, cs, cs);
}

void CharView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  drawFrame(&p);
  p.setClipRect(contentsRect());
  FONT_DATA* f = CMDLINE_pFont;
  int cs = CellSize();
  if (!f || cs <= 0) return;
  unsigned code = f->CurrentChar;
  if (!_Drawable(f, code)) return;
  int w = f->aChar[code].XSize, rows = FONT_GetRows(f, code), top = GUI_TopRow(f, code);
  for (int i = 0; i < f->Height; i++) {
    int r = i - top;
    for (int x = 0; x < w; x++) {
      QRect q = CellRect(x, i);
      QRgb c = r < 0 || r >= rows ? _OutsideYellow : GUI_PixelColor(f, FONT_GetPixel(f, code, x, r));
      p.fillRect(q, QColor(c));
      p.setPen(Qt::black);
      // An unfilled drawRect covers one pixel more than the rectangle's size, hence the reduction
      // by 1.
      p.drawRect(q.adjusted(0, 0, -1, -1));
    }
  }
  if (_pState->Focus == 1) {
    EDIT_CURSOR cur = _pState->Cursor;
    // The cursor is kept in glyph rows, so the top offset is added for display.
    QRect q = CellRect(cur.x, cur.y + top);
    // XOR with white inverts the colours beneath the cursor frame.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QColor(Qt::white));
    p.drawRect(q.adjusted(1, 1, -2, -2));
    // At 6 pixels or less the inner frame would have a negative size.
    if (cs > 6) p.drawRect(q.adjusted(3, 3, -4, -4));
  }
}

void CharView::keyPressEvent(QKeyEvent* e) {
  FONT_DATA* f = CMDLINE_pFont;
  // Keys with Ctrl or Alt are left to the base class, so a combination such as Ctrl+C does not
  // count as the hex digit C.
  if (!f || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QFrame::keyPressEvent(e);
    return;
  }
  int key = 0;
  int k = e->key();
  if (k >= Qt::Key_0 && k <= Qt::Key_9) key = '0' + (k - Qt::Key_0);
  else if (k >= Qt::Key_A && k <= Qt::Key_F) key = 'A' + (k - Qt::Key_A);
  else if (k == Qt::Key_Plus) key = EDIT_KEY_PLUS;
  else if (k == Qt::Key_Minus) key = EDIT_KEY_MINUS;
  else if (k == Qt::Key_Space) key = EDIT_KEY_SPACE;
  else if (k == Qt::Key_Left) key = EDIT_KEY_LEFT;
  else if (k == Qt::Key_Right) key = EDIT_KEY_RIGHT;
  else if (k == Qt::Key_Up) key = EDIT_KEY_UP;
  else if (k == Qt::Key_Down) key = EDIT_KEY_DOWN;
  if (!key) {
    QFrame::keyPressEvent(e);
    return;
  }
  if (EDIT_PixelKey(f, &_pState->Cursor, key)) {
    // Cursor moves change no pixels, so they are reported through PixelChanged alone and do not
    // count as an edit.
    bool move = key == EDIT_KEY_LEFT || key == EDIT_KEY_RIGHT || key == EDIT_KEY_UP || key == EDIT_KEY_DOWN;
    if (!move) _pHost->FontEdited();
    _pHost->PixelChanged();
  }
}

void CharView::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  FONT_DATA* f = CMDLINE_pFont;
  int cs = CellSize();
  if (f && cs > 0) {
    unsigned code = f->CurrentChar;
    QPoint pos = e->position().toPoint() - contentsRect().topLeft();
    int x = pos.x() / cs, r = pos.y() / cs - GUI_TopRow(f, code);
    // The signs of pos are tested as well because division truncates towards zero: -3 / 25 is 0
    // and would pass for the first column.
    if (pos.x() >= 0 && pos.y() >= 0 && x < f->aChar[code].XSize && r >= 0 && r < FONT_GetRows(f, code)) {
      _pState->Cursor = {x, r};
      _pHost->PixelChanged();
    }
  }
  // Opens for a right click anywhere in the view, even where the cursor did not move.
  if (e->button() == Qt::RightButton) _pHost->Popup(1, e->globalPosition().toPoint());
}

void CharView::focusInEvent(QFocusEvent* e) {
  QFrame::focusInEvent(e);
  if (_pState->Focus != 1) {
    _pState->Focus = 1;
    _pHost->FocusViewChanged();
  }
}

bool CharView::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      _pHost->SwitchFocus();
      return true;
    }
  }
  return QFrame::event(e);
}

/* Information view ----------------------------------------------------------------------------- */

InfoView::InfoView(QWidget* pParent) : QFrame(pParent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QStringList InfoView::Lines() const {
  QStringList l;
  FONT_DATA* f = CMDLINE_pFont;
  if (!f) return l;
  bool ext = FONT_IsExtType(f->Type);
  l << "Font Information";
  QString face = QString::fromUtf8(f->LogFont.FaceName);
  if (face.isEmpty()) face = FallbackName;
  if (face.isEmpty()) {
    /* A font read from a file without a face name: the file's base name. */
    face = QString::fromLocal8Bit(f->acFileName).section('/', -1);
    // Cuts at the first dot: "Sans16.c" gives "Sans16" and "Sans.v2.c" gives "Sans".
    face = face.left(face.indexOf('.') < 0 ? face.size() : face.indexOf('.'));
  }
  l << QString("Font:         ") + face;
  l << QString::asprintf("Height:       %i", f->Height);
  l << QString::asprintf("Max Width:    %i", f->MaxWidth);
  if (ext) l << QString::asprintf("Baseline:     %i", f->Baseline);
  unsigned code = f->CurrentChar;
  const CHAR_DATA* c = &f->aChar[code];
  /* Characters are rendered on demand: the data shown is the loaded character's. */
  if (!c->Loaded && c->Available) FONT_LoadChar(f, code);
  // For a disabled character the list ends after the font part, which is why the "Disabled" line
  // below can be a constant.
  if (!c->Enabled) return l;
  l << "" << "Character Information";
  l << QString::asprintf("Code:         %i (0x%04X)", code, code);
  if (f->HasUnicodeMap) {
    const char* name = f->Encoding == FONT_ENC_JIS ? SJIS_GetName(code) : UNI_GetName(code);
    l << QString("Character:    ") + QString::fromLatin1(name ? name : "-");
  }
  l << QString::asprintf("Width:        %i", c->XSize);
  l << "Disabled:     No";
  if (ext) {
    l << QString::asprintf("Height:       %i", FONT_GetRows(f, code));
    l << QString::asprintf("X-Position:   %i", c->XPos);
    // Shown as the distance from the top of the font's height, the same value GUI_TopRow returns,
    // not the stored YPos.
    l << QString::asprintf("Y-Position:   %i", f->Baseline - c->YPos);
    l << QString::asprintf("Cursor dist:  %i", c->XDist);
  }
  return l;
}

void InfoView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  drawFrame(&p);
  QRect cr = contentsRect();
  p.setClipRect(cr);
  QFont title = font();
  QFont fixed("Courier New");
  fixed.setStyleHint(QFont::Monospace);
  fixed.setFixedPitch(true);
  fixed.setPixelSize(16);
  int y = cr.y() + 4;
  for (const QString& s : Lines()) {
    // The empty string in the list stands for a gap of 5 pixels between the two sections.
    if (s.isEmpty()) {
      y += 5;
      continue;
    }
    // Headings use the widget's font; the other lines need the fixed-pitch one, because Lines
    // aligns the values with spaces.
    bool head = s.endsWith("Information");
    p.setFont(head ? title : fixed);
    int lh = QFontMetrics(p.font()).height();
    p.drawText(QRect(cr.x() + 10, y, cr.width() - 10, lh), Qt::AlignLeft | Qt::AlignVCenter, s);
    y += lh;
  }
}
