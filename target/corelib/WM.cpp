/*
 * WM: the window manager of the stand-in core (see WM.h). A window is a block of the core
 * allocator: the WIN record followed by its extra bytes. Records are reached with
 * GUI_ALLOC_h2p again after every callback, since a callback may create or delete windows.
 */
#include "WM.h"

#include "GUI_Core.h"
#include "GUI_ALLOC_Private.h"

namespace {

// Keeps a tree of windows rooted at one desktop, passes messages to their callbacks and repaints
// what has become invalid. Changes to a window's place, size or visibility only record invalid
// areas; WM_Exec later gathers these into one rectangle and sends WM_PAINT to the visible windows
// it touches, parents before children. Windows are named by handles, which Win turns into records
// and which yield null once the window is gone, so code that sends a message looks the handle up
// again before it uses the record. The active window, with the clip rectangle and origin in
// GUI_pContext, is state shared with all drawing; WM_Deactivate and WM_Activate suspend painting
// and must be paired.
const U32 kMagic = 0x574E4457;  /* "WDNW" */

// The children of a window form a singly linked list from hFirstChild through hNext. Its order is
// the painting order, so the last sibling lies on top. Only the desktop has no parent, which is
// how the upward walks know they have reached the root.
struct WIN {
  U32 Magic;
  WM_HWIN hParent, hFirstChild, hNext;
  WM_CALLBACK *cb;
  I32 x0, y0, x1, y1;           /* screen coordinates, inclusive */
  U32 Status;                   /* WM_CF_* bits */
  int Id;
  GUI_MEMDEV_Handle hStatic;    /* static memory device, 0 = none */
  int HasInvalid;
  // Meaningful only while HasInvalid is set. This is one bounding box, not a list of areas, and it
  // moves along with the window.
  I32 ix0, iy0, ix1, iy1;       /* invalid area, screen coordinates */
  int NumExtraBytes;
};

WM_HWIN s_hDesktop;
WM_HWIN s_hActive;
// May name a deleted window or one that has since moved elsewhere, so it serves only as a hint
// that WM_CreateWindowAsChild checks before use.
WM_HWIN s_hLastCreated;  /* the window created last: the last child of its parent, if still so */
// Nesting depth of WM_Deactivate; painting runs only at 0.
int s_Deactivated;
GUI_RECT s_SavedClip;             /* while deactivated */
LCD_COLOR s_DesktopColor;
I32 s_SavedxOff, s_SavedyOff;

WIN *Win(WM_HWIN h);

/* Drawing goes to window h (its origin, clipped to pClip), or to the whole device for 0. */
void SelectClipped(WM_HWIN h, const GUI_RECT *pClip) {
  s_hActive = h;
  if (WIN *p = Win(h)) {
    GUI_pContext->ClipRect = *pClip;
    // The origin is the window's own corner, not that of the clip, so a partly covered window
    // still draws with its usual coordinates.
    GUI_pContext->xOff = p->x0;
    GUI_pContext->yOff = p->y0;
  } else {
    LCD_SetClipRectMax();
    GUI_pContext->xOff = GUI_pContext->yOff = 0;
  }
}

/* The record of window h, or null; inline where every message passes, else Win. */
inline __attribute__((always_inline)) WIN *WinInline(WM_HWIN h) {
  WIN *p = h ? (WIN *)GUI_ALLOC__h2pMin(h, sizeof(WIN)) : nullptr;
  // The magic number rejects a handle whose block is not, or is no longer, a window; FreeWindow
  // clears it before it frees the block.
  return p && p->Magic == kMagic ? p : nullptr;
}

WIN *Win(WM_HWIN h) { return WinInline(h); }

/* The window and all its ancestors are shown (p: its record). */
bool IsShown(const WIN *p) {
  for (; p; p = WinInline(p->hParent)) {
    if (!(p->Status & WM_CF_SHOW)) {
      return false;
    }
    if (!p->hParent) {
      return true;
    }
  }
  return false;
}

// The extra bytes start directly after the record, in the same block, and go away with it.
U8 *Extra(WIN *p) { return (U8 *)(p + 1); }

// Cuts the first rectangle in place to the second and tells whether anything is left. Edges are
// inclusive, so 0 to 10 cut by 10 to 20 leaves the single column 10. After a false result the
// coordinates are already changed and no longer form a usable rectangle.
bool Intersect(I32 *x0, I32 *y0, I32 *x1, I32 *y1, I32 ax0, I32 ay0, I32 ax1, I32 ay1) {
  if (*x0 < ax0) *x0 = ax0;
  if (*y0 < ay0) *y0 = ay0;
  if (*x1 > ax1) *x1 = ax1;
  if (*y1 > ay1) *y1 = ay1;
  return *x0 <= *x1 && *y0 <= *y1;
}

/* Adds the rectangle, cut to the window's, to the window's invalid area (p: its record). */
void AddInvalidTo(WIN *p, I32 x0, I32 y0, I32 x1, I32 y1) {
  if (!Intersect(&x0, &y0, &x1, &y1, p->x0, p->y0, p->x1, p->y1)) {
    return;
  }
  if (!p->HasInvalid) {
    p->ix0 = x0, p->iy0 = y0, p->ix1 = x1, p->iy1 = y1;
    p->HasInvalid = 1;
    return;
  }
  // Grows the box to cover both areas: 0 to 9 joined with 20 to 29 becomes 0 to 29, including the
  // untouched gap, which costs some repainting but misses nothing.
  if (x0 < p->ix0) p->ix0 = x0;
  if (y0 < p->iy0) p->iy0 = y0;
  if (x1 > p->ix1) p->ix1 = x1;
  if (y1 > p->iy1) p->iy1 = y1;
}

void AddInvalid(WM_HWIN h, I32 x0, I32 y0, I32 x1, I32 y1) {
  if (WIN *p = Win(h)) {
    AddInvalidTo(p, x0, y0, x1, y1);
  }
}

/* The whole window is invalid. */
void InvalidateAll(WIN *p) { AddInvalidTo(p, p->x0, p->y0, p->x1, p->y1); }

/* Next window in painting order (parents before children, later siblings after earlier
 * ones and their descendants); 0 at the end. */
WM_HWIN NextInOrder(WM_HWIN h) {
  // The handle must be that of a live window, as the record is used without a check; loops that
  // run callbacks therefore test the window before they step on.
  WIN *p = Win(h);
  if (p->hFirstChild) {
    return p->hFirstChild;
  }
  // Without children, the next window is the nearest following sibling of the window or of one of
  // its ancestors.
  while (h) {
    p = Win(h);
    if (p->hNext) {
      return p->hNext;
    }
    h = p->hParent;
  }
  return 0;
}

/* The window's rectangle cut by its ancestors'; false when nothing of it shows. */
bool VisibleRect(WM_HWIN h, I32 *x0, I32 *y0, I32 *x1, I32 *y1) {
  WIN *p = Win(h);
  *x0 = p->x0, *y0 = p->y0, *x1 = p->x1, *y1 = p->y1;
  // Climbs to the desktop, cutting at each level. One hidden ancestor is enough to hide the
  // window, whatever its own flag says.
  for (;;) {
    if (!(p->Status & WM_CF_SHOW)) {
      return false;
    }
    if (!p->hParent) {
      return *x0 <= *x1 && *y0 <= *y1;
    }
    p = Win(p->hParent);
    if (!Intersect(x0, y0, x1, y1, p->x0, p->y0, p->x1, p->y1)) {
      return false;
    }
  }
}

/* A desktop without callback paints itself in the desktop colour. */
void PaintDesktop(void) {
  LCD_COLOR Old = GUI_GetBkColor();
  GUI_SetBkColor(s_DesktopColor);
  GUI_Clear();
  GUI_SetBkColor(Old);
}

/* Like VisibleRect, but up to hTop only (hTop's own flag is not asked). */
bool VisibleInSubtree(WM_HWIN h, WM_HWIN hTop, I32 *x0, I32 *y0, I32 *x1, I32 *y1) {
  WIN *p = Win(h);
  *x0 = p->x0, *y0 = p->y0, *x1 = p->x1, *y1 = p->y1;
  for (;;) {
    // Leaving out the flag of hTop lets a hidden window be painted through WM__PaintTree, while
    // hidden windows below it stay out.
    if (h != hTop && !(p->Status & WM_CF_SHOW)) {
      return false;
    }
    if (h == hTop) {
      return *x0 <= *x1 && *y0 <= *y1;
    }
    h = p->hParent;
    p = Win(h);
    if (!p || !Intersect(x0, y0, x1, y1, p->x0, p->y0, p->x1, p->y1)) {
      return false;
    }
  }
}

// Messages from this module reach windows through here. The target is written into the message, so
// whatever hWin the caller set is replaced. A window without callback gets the default handling,
// except that the desktop paints itself. A dead handle leaves the message untouched, so answers
// preset by the caller stand.
void Send(WM_HWIN h, WM_MESSAGE *pMsg) {
  WIN *p = WinInline(h);
  if (!p) {
    return;
  }
  pMsg->hWin = h;
  if (p->cb) {
    p->cb(pMsg);
  } else if (h == s_hDesktop && pMsg->MsgId == WM_PAINT) {
    PaintDesktop();
  } else {
    WM_DefaultProc(pMsg);
  }
}

void Unlink(WM_HWIN h) {
  WIN *p = Win(h);
  WIN *pParent = Win(p->hParent);
  if (!pParent) {
    return;
  }
  // Walks the links rather than the windows, so that removing the first child and removing a later
  // one are the same assignment.
  WM_HWIN *pLink = &pParent->hFirstChild;
  while (*pLink && *pLink != h) {
    pLink = &Win(*pLink)->hNext;
  }
  if (*pLink) {
    *pLink = p->hNext;
  }
  // A cleared hNext lets callers append the window as the new end of a list; hParent is left for
  // them to change.
  p->hNext = 0;
}

void MoveBy(WM_HWIN h, I32 dx, I32 dy) {
  WIN *p = Win(h);
  p->x0 += dx, p->x1 += dx, p->y0 += dy, p->y1 += dy;
  // The invalid area is in screen coordinates too, so it has to shift with the window or the wrong
  // part would be repainted.
  if (p->HasInvalid) {
    p->ix0 += dx, p->ix1 += dx, p->iy0 += dy, p->iy1 += dy;
  }
  for (WM_HWIN c = p->hFirstChild; c; c = Win(c)->hNext) {
    MoveBy(c, dx, dy);
  }
}

// Deletes the children first, then the window. The record is looked up on each round because the
// WM_DELETE callbacks may change the tree; every child freed unlinks itself, which moves the loop
// on to the next one.
void FreeWindow(WM_HWIN h) {
  while (WIN *p = Win(h)) {
    if (!p->hFirstChild) {
      break;
    }
    FreeWindow(p->hFirstChild);
  }
  // Sent while the window is still linked and its extra bytes exist, so the callback can release
  // what it keeps there.
  WM_MESSAGE Msg = {WM_DELETE, h, 0, {nullptr}};
  Send(h, &Msg);
  WIN *p = Win(h);
  if (!p) {
    return;
  }
  Unlink(h);
  // Has to come before the magic number is cleared, since the call looks the window up by its
  // handle.
  WM__SetStaticDevice(h, 0);
  if (s_hActive == h) {
    s_hActive = 0;
  }
  p->Magic = 0;
  GUI_ALLOC_Free(h);
}

// The size comes from the first device if it can report its rectangle; otherwise the desktop spans
// 0 to 0x7FFE each way. It starts out wholly invalid, so the first WM_Exec paints it.
WM_HWIN CreateDesktop(void) {
  DEVICE *pDevice = GUI_DEVICE_GetFirst(0);
  RECT16 r = {0, 0, 0x7FFE, 0x7FFE};
  if (pDevice && pDevice->pDeviceApi->pfGetRect) {
    pDevice->pDeviceApi->pfGetRect(pDevice, &r);
  }
  WM_HWIN h = GUI_ALLOC_AllocZero(sizeof(WIN));
  if (WIN *p = h ? (WIN *)GUI_ALLOC_h2p(h) : nullptr) {
    p->Magic = kMagic;
    p->x0 = 0, p->y0 = 0, p->x1 = r.x1, p->y1 = r.y1;
    p->Status = WM_CF_SHOW;
    p->HasInvalid = 1;
    p->ix0 = p->x0, p->iy0 = p->y0, p->ix1 = p->x1, p->iy1 = p->y1;
  }
  return h;
}

}  // namespace

extern "C" {

WM_HWIN WM_GetDesktopWindow(void) {
  // Created on first use, and again after WM_Exit or after a failed allocation.
  if (!Win(s_hDesktop)) {
    s_hDesktop = CreateDesktop();
  }
  return s_hDesktop;
}

WM_HWIN WM_CreateWindowAsChild(int x0, int y0, int xSize, int ySize, WM_HWIN hParent, U32 Style,
                               WM_CALLBACK *cb, int NumExtraBytes) {
  if (!hParent) {
    hParent = WM_GetDesktopWindow();
  }
  WIN *pParent = Win(hParent);
  if (!pParent || xSize < 0 || ySize < 0 || NumExtraBytes < 0 || NumExtraBytes > 0x10000) {
    return 0;
  }
  /* Rectangles are handed out as 16-bit GUI_RECTs. */
  long long ax0 = (long long)pParent->x0 + x0, ay0 = (long long)pParent->y0 + y0;
  // Summed in long long so that large arguments cannot wrap round before the test. With a parent
  // at 100, x0 = 32700 and xSize = 1 give a right edge of 32800, above 32767, and the window is
  // refused.
  if (ax0 < -0x7FFF || ay0 < -0x7FFF || ax0 + xSize - 1 > 0x7FFF || ay0 + ySize - 1 > 0x7FFF) {
    return 0;
  }
  // The zeroed block gives the new window no children, no sibling, no static device, Id 0, nothing
  // invalid and cleared extra bytes.
  WM_HWIN h = GUI_ALLOC_AllocZero((GUI_ALLOC_DATATYPE)(sizeof(WIN) + NumExtraBytes));
  if (!h) {
    return 0;
  }
  pParent = Win(hParent);
  WIN *p = (WIN *)GUI_ALLOC_h2p(h);
  p->Magic = kMagic;
  p->hParent = hParent;
  p->cb = cb;
  p->x0 = pParent->x0 + x0;
  p->y0 = pParent->y0 + y0;
  p->x1 = p->x0 + xSize - 1;
  p->y1 = p->y0 + ySize - 1;
  // A window starts enabled even if Style carries the disabled bit.
  p->Status = Style & ~(U32)WM_SF_DISABLED;
  p->NumExtraBytes = NumExtraBytes;
  /* Children are appended; making many children of one parent one after the other does not
   * walk its list every time. */
  WM_HWIN *pLink = &pParent->hFirstChild;
  // If the window created last was deleted, the allocator may hand its handle to the new one. The
  // hint would then find the new window itself, with the right parent and no next sibling, and
  // link it to itself as an endless list.
  WIN *pLast = s_hLastCreated != h ? Win(s_hLastCreated) : nullptr;
  // The same parent and no next sibling prove that this window ends the list, so the loop below
  // stops at once.
  if (pLast && pLast->hParent == hParent && !pLast->hNext) {
    pLink = &pLast->hNext;
  }
  while (*pLink) {
    pLink = &Win(*pLink)->hNext;
  }
  *pLink = h;
  s_hLastCreated = h;
  WM_MESSAGE Msg = {WM_CREATE, h, 0, {nullptr}};
  // The window is fully set up and linked by now. Its callback may delete it again, hence the
  // checks that follow and the possible 0 as result.
  Send(h, &Msg);
  if (Win(h) && (Style & WM_CF_SHOW)) {
    WM_InvalidateWindow(h);
  }
  return Win(h) ? h : 0;
}

WM_HWIN WM_CreateWindow(int x0, int y0, int xSize, int ySize, U32 Style, WM_CALLBACK *cb,
                        int NumExtraBytes) {
  return WM_CreateWindowAsChild(x0, y0, xSize, ySize, 0, Style, cb, NumExtraBytes);
}

void WM_DeleteWindow(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  // The desktop cannot be deleted this way; WM_Exit does that.
  if (!p || hWin == s_hDesktop) {
    return;
  }
  WM_HWIN hParent = p->hParent;
  I32 x0 = p->x0, y0 = p->y0, x1 = p->x1, y1 = p->y1;
  // Visibility, parent and rectangle have to be taken before the window is freed, as the uncovered
  // area is then repainted through the parent.
  bool Shown = WM_IsVisible(hWin);
  FreeWindow(hWin);
  if (Shown) {
    AddInvalid(hParent, x0, y0, x1, y1);
  }
}

int WM_IsWindow(WM_HWIN hWin) { return Win(hWin) ? 1 : 0; }

void WM_ShowWindow(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  if (p && !(p->Status & WM_CF_SHOW)) {
    p->Status |= WM_CF_SHOW;
    WM_InvalidateWindow(hWin);
  }
}

void WM_HideWindow(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  if (p && (p->Status & WM_CF_SHOW)) {
    // Asked before the flag is cleared, for afterwards the window counts as hidden. The area goes
    // to the parent, since a hidden window's own invalid area is not painted.
    bool Shown = WM_IsVisible(hWin);
    p->Status &= ~(U32)WM_CF_SHOW;
    if (Shown && p->hParent) {
      AddInvalid(p->hParent, p->x0, p->y0, p->x1, p->y1);
    }
  }
}

int WM_IsVisible(WM_HWIN hWin) { return IsShown(Win(hWin)) ? 1 : 0; }

void WM_InvalidateWindow(WM_HWIN hWin) {
  if (WIN *p = Win(hWin)) {
    InvalidateAll(p);
  }
}

// A null rectangle means the whole window. Otherwise the rectangle is taken in screen coordinates
// and cut to the window.
void WM_InvalidateRect(WM_HWIN hWin, const GUI_RECT *pRect) {
  if (!pRect) {
    WM_InvalidateWindow(hWin);
  } else {
    AddInvalid(hWin, pRect->x0, pRect->y0, pRect->x1, pRect->y1);
  }
}

void WM_ValidateWindow(WM_HWIN hWin) {
  if (WIN *p = Win(hWin)) {
    p->HasInvalid = 0;
  }
}

int WM_IsInvalid(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  return p && p->HasInvalid ? 1 : 0;
}

void WM_Deactivate(void) {
  // Only the outermost call saves the drawing state; a nested one would save the already widened
  // clip over it.
  if (s_Deactivated++ == 0) {
    s_SavedClip = GUI_pContext->ClipRect;
    s_SavedxOff = GUI_pContext->xOff;
    s_SavedyOff = GUI_pContext->yOff;
    LCD_SetClipRectMax();
    GUI_pContext->xOff = GUI_pContext->yOff = 0;
  }
}

void WM_Activate(void) {
  // Two calls of WM_Deactivate need two of this before the state returns. A surplus call does
  // nothing.
  if (s_Deactivated > 0 && --s_Deactivated == 0) {
    GUI_pContext->ClipRect = s_SavedClip;
    GUI_pContext->xOff = s_SavedxOff;
    GUI_pContext->yOff = s_SavedyOff;
  }
}
int WM_IsActive(void) { return s_Deactivated ? 0 : 1; }

// Runs one painting pass and returns 1 if there was something to paint, 0 if not, or while
// deactivated or without a desktop.
int WM_Exec(void) {
  if (s_Deactivated || !Win(s_hDesktop)) {
    return 0;
  }
  /* The union of what is invalid in visible windows is repainted in every visible window it
   * touches, in painting order, so windows above an invalid one are drawn again on top. */
  bool Dirty = false;
  I32 dx0 = 0, dy0 = 0, dx1 = -1, dy1 = -1;
  for (WM_HWIN h = s_hDesktop; h; h = NextInOrder(h)) {
    WIN *p = Win(h);
    I32 x0, y0, x1, y1;
    // Counts only what really shows: an invalid area hidden by a flag or lying outside an ancestor
    // adds nothing.
    if (!p->HasInvalid || !VisibleRect(h, &x0, &y0, &x1, &y1) ||
        !Intersect(&x0, &y0, &x1, &y1, p->ix0, p->iy0, p->ix1, p->iy1)) {
      continue;
    }
    if (!Dirty) {
      dx0 = x0, dy0 = y0, dx1 = x1, dy1 = y1;
      Dirty = true;
    } else {
      if (x0 < dx0) dx0 = x0;
      if (y0 < dy0) dy0 = y0;
      if (x1 > dx1) dx1 = x1;
      if (y1 > dy1) dy1 = y1;
    }
  }
  // Cleared before any painting, so that what a paint callback invalidates is kept for the next
  // pass. Hidden windows lose their areas too, but showing a window invalidates all of it.
  for (WM_HWIN h = s_hDesktop; h; h = NextInOrder(h)) {
    Win(h)->HasInvalid = 0;
  }
  if (!Dirty) {
    return 0;
  }
  WM_HWIN hOld = WM_SelectWindow(0);
  for (WM_HWIN h = s_hDesktop; h; h = NextInOrder(h)) {
    I32 x0, y0, x1, y1;
    // Windows that were not invalid themselves take part if they touch the rectangle. For a dirty
    // area of 0 to 50, a window at 40 to 80 is painted from 40 to 50.
    if (!VisibleRect(h, &x0, &y0, &x1, &y1) || !Intersect(&x0, &y0, &x1, &y1, dx0, dy0, dx1, dy1)) {
      continue;
    }
    GUI_RECT r = {(I16)x0, (I16)y0, (I16)x1, (I16)y1};
    SelectClipped(h, &r);
    WM_MESSAGE Msg = {WM_PAINT, h, 0, {&r}};
    Send(h, &Msg);
    if (!Win(h)) {
      break;  /* deleted while painting: the order is lost; the rest waits for the next pass */
    }
  }
  // The window selected before may have been deleted by a callback; then the whole device is
  // selected.
  WM_SelectWindow(Win(hOld) ? hOld : 0);
  return 1;
}

// Paints a window and its descendants at once, within the clip rectangle in force, without asking
// for or clearing invalid areas. Ancestors neither hide nor cut the subtree.
void WM__PaintTree(WM_HWIN hWin) {
  if (!Win(hWin)) {
    return;
  }
  GUI_RECT Clip = GUI_pContext->ClipRect;
  I32 xOff = GUI_pContext->xOff, yOff = GUI_pContext->yOff;
  WM_HWIN hOld = s_hActive;
  WM_HWIN hEnd = 0;  /* first window after the subtree in painting order */
  // Looks for a next sibling at the window itself, then up its ancestors. If A has children A1 and
  // A2 and is followed by B, the end for A and for A2 is B; for the last window of all it stays 0
  // and the walk runs to its end.
  for (WM_HWIN h = hWin; h && !hEnd; h = Win(h)->hParent) {
    hEnd = Win(h)->hNext;
  }
  for (WM_HWIN h = hWin; h && h != hEnd; h = NextInOrder(h)) {
    I32 x0, y0, x1, y1;
    if (!VisibleInSubtree(h, hWin, &x0, &y0, &x1, &y1) ||
        !Intersect(&x0, &y0, &x1, &y1, Clip.x0, Clip.y0, Clip.x1, Clip.y1)) {
      continue;
    }
    GUI_RECT r = {(I16)x0, (I16)y0, (I16)x1, (I16)y1};
    SelectClipped(h, &r);
    WM_MESSAGE Msg = {WM_PAINT, h, 0, {&r}};
    Send(h, &Msg);
    if (!Win(h)) {
      break;
    }
  }
  // The clip and origin are put back as saved rather than derived from the window, since the
  // caller's may differ from what WM_SelectWindow would set.
  s_hActive = Win(hOld) ? hOld : 0;
  GUI_pContext->ClipRect = Clip;
  GUI_pContext->xOff = xOff;
  GUI_pContext->yOff = yOff;
}

void WM_SetDesktopColor(LCD_COLOR Color) {
  s_DesktopColor = Color;
  if (Win(s_hDesktop)) {
    WM_InvalidateWindow(s_hDesktop);
  }
}

int WM_GetWindowOrgX(WM_HWIN hWin) { WIN *p = Win(hWin); return p ? p->x0 : 0; }
int WM_GetWindowOrgY(WM_HWIN hWin) { WIN *p = Win(hWin); return p ? p->y0 : 0; }
// Edges are inclusive, so 10 to 19 is a size of 10.
int WM_GetWindowSizeX(WM_HWIN hWin) { WIN *p = Win(hWin); return p ? p->x1 - p->x0 + 1 : 0; }
int WM_GetWindowSizeY(WM_HWIN hWin) { WIN *p = Win(hWin); return p ? p->y1 - p->y0 + 1 : 0; }

void WM_GetWindowRectEx(WM_HWIN hWin, GUI_RECT *pRect) {
  WIN *p = Win(hWin);
  if (p && pRect) {
    *pRect = GUI_RECT{(I16)p->x0, (I16)p->y0, (I16)p->x1, (I16)p->y1};
  }
}

void WM_SetSize(WM_HWIN hWin, int xSize, int ySize) {
  WIN *p = Win(hWin);
  if (!p || xSize < 0 || ySize < 0) {
    return;
  }
  bool Shown = WM_IsVisible(hWin);
  if (Shown && p->hParent) {
    // The old rectangle is handed to the parent before the change; when the window shrinks, the
    // strip it gives up would otherwise keep its old picture.
    AddInvalid(p->hParent, p->x0, p->y0, p->x1, p->y1);
  }
  // A size of 0 puts the right edge one before the left, which the rectangle tests treat as empty.
  p->x1 = p->x0 + xSize - 1;
  p->y1 = p->y0 + ySize - 1;
  if (Shown) {
    WM_InvalidateWindow(hWin);
  }
  WM_MESSAGE Msg = {WM_SIZE, hWin, 0, {nullptr}};
  Send(hWin, &Msg);
}

// Takes a position relative to the parent; the desktop, having none, cannot be moved. Descendants
// move along, but WM_MOVE goes to this window alone.
void WM_MoveTo(WM_HWIN hWin, int x, int y) {
  WIN *p = Win(hWin);
  WIN *pParent = p ? Win(p->hParent) : nullptr;
  if (!pParent) {
    return;
  }
  // The distance on the screen: parent at 100, x = 20 and window at 110 give dx = 10.
  I32 dx = pParent->x0 + x - p->x0, dy = pParent->y0 + y - p->y0;
  if (!dx && !dy) {
    return;
  }
  bool Shown = WM_IsVisible(hWin);
  if (Shown) {
    AddInvalid(p->hParent, p->x0, p->y0, p->x1, p->y1);
  }
  MoveBy(hWin, dx, dy);
  if (Shown) {
    WM_InvalidateWindow(hWin);
  }
  WM_MESSAGE Msg = {WM_MOVE, hWin, 0, {nullptr}};
  Send(hWin, &Msg);
}

// Sets the rectangle in screen coordinates and, unlike WM_SetSize and WM_MoveTo, sends no message.
// As no callback runs, the record stays usable throughout.
void WM__SetWindowRect(WM_HWIN hWin, int x0, int y0, int x1, int y1) {
  WIN *p = Win(hWin);
  if (!p || (p->x0 == x0 && p->y0 == y0 && p->x1 == x1 && p->y1 == y1)) {
    return;
  }
  bool Shown = IsShown(p);
  /* An empty rectangle (a window just created at size 0) leaves nothing to repaint. */
  if (Shown && p->hParent && p->x0 <= p->x1 && p->y0 <= p->y1) {
    AddInvalid(p->hParent, p->x0, p->y0, p->x1, p->y1);
  }
  const I32 dx = x0 - p->x0, dy = y0 - p->y0;
  // Children keep their place relative to the top left corner; a change of size alone does not
  // touch them.
  if (p->hFirstChild) {
    if (dx || dy) {
      MoveBy(hWin, dx, dy);
    }
  } else {
    /* what MoveBy does, for a window without children */
    p->x0 += dx, p->y0 += dy;
    if (p->HasInvalid) {
      p->ix0 += dx, p->ix1 += dx, p->iy0 += dy, p->iy1 += dy;
    }
  }
  p->x1 = x1;  /* may lie before x0 for a while, as rules are resolved one by one */
  p->y1 = y1;
  if (Shown) {
    InvalidateAll(p);
  }
}

WM_HWIN WM_GetParent(WM_HWIN hWin) { WIN *p = WinInline(hWin); return p ? p->hParent : 0; }
WM_HWIN WM_GetFirstChild(WM_HWIN hWin) { WIN *p = WinInline(hWin); return p ? p->hFirstChild : 0; }
WM_HWIN WM_GetNextSibling(WM_HWIN hWin) { WIN *p = WinInline(hWin); return p ? p->hNext : 0; }

void WM_SendMessage(WM_HWIN hWin, WM_MESSAGE *pMsg) {
  if (pMsg) {
    Send(hWin, pMsg);
  }
}

void WM_SendMessageNoPara(WM_HWIN hWin, int MsgId) {
  WM_MESSAGE Msg = {MsgId, hWin, 0, {nullptr}};
  Send(hWin, &Msg);
}

void WM_DefaultProc(WM_MESSAGE *pMsg) {
  /* Only the id messages have a default answer: other messages need no look at the window. */
  const int MsgId = pMsg->MsgId;
  if (MsgId != WM_GET_ID && MsgId != WM_SET_ID) {
    return;
  }
  WIN *p = Win(pMsg->hWin);
  if (!p) {
    return;
  }
  if (MsgId == WM_GET_ID) {
    pMsg->Data.v = p->Id;
  } else {
    p->Id = pMsg->Data.v;
  }
}

/* Here rather than with the object windows, so that the window check is inline: every message
 * to every widget passes through it. */
int WIDGET_HandleActive(WM_HWIN hObj, WM_MESSAGE *pMsg) {
  WIN *p = pMsg ? WinInline(hObj) : nullptr;
  if (!p) {
    return 0;
  }
  const int MsgId = pMsg->MsgId;
  if (MsgId != WM_GET_ID && MsgId != WM_SET_ID) {
    return 1;
  }
  /* what WM_DefaultProc does, for the message's window */
  if (pMsg->hWin != hObj) {
    WM_DefaultProc(pMsg);
  } else if (MsgId == WM_GET_ID) {
    pMsg->Data.v = p->Id;
  } else {
    p->Id = pMsg->Data.v;
  }
  return 0;
}

WM_CALLBACK *WM_SetCallback(WM_HWIN hWin, WM_CALLBACK *cb) {
  WIN *p = Win(hWin);
  if (!p) {
    return nullptr;
  }
  // Returned so that the caller can forward to it or restore it. Null can mean either no callback
  // before or no such window.
  WM_CALLBACK *Old = p->cb;
  p->cb = cb;
  return Old;
}

int WM_GetId(WM_HWIN hWin) {
  WM_MESSAGE Msg = {WM_GET_ID, hWin, 0, {nullptr}};
  // The answer if the window is gone or its callback leaves the message alone. The id is asked by
  // message, so a callback can supply its own.
  Msg.Data.v = 0;
  Send(hWin, &Msg);
  return Msg.Data.v;
}

void WM_SetId(WM_HWIN hWin, int Id) {
  WM_MESSAGE Msg = {WM_SET_ID, hWin, 0, {nullptr}};
  Msg.Data.v = Id;
  Send(hWin, &Msg);
}

int WM_GetUserData(WM_HWIN hWin, void *pDest, int NumBytes) {
  WIN *p = Win(hWin);
  if (!p || !pDest || NumBytes <= 0) {
    return 0;
  }
  // Never reads past the extra bytes: with 16 of them, a request for 20 copies 16 and returns 16.
  int n = NumBytes < p->NumExtraBytes ? NumBytes : p->NumExtraBytes;
  GUI__pfMemcpy(pDest, Extra(p), (size_t)n);
  return n;
}

void *WM__GetExtraPtr(WM_HWIN hWin) {
  WIN *p = WinInline(hWin);
  return p && p->NumExtraBytes > 0 ? Extra(p) : nullptr;
}

int WM__GetNumExtraBytes(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  return p ? p->NumExtraBytes : 0;
}

WM_CALLBACK *WM__GetCallback(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  return p ? p->cb : nullptr;
}

int WM_SetUserData(WM_HWIN hWin, const void *pSrc, int NumBytes) {
  WIN *p = Win(hWin);
  if (!p || !pSrc || NumBytes <= 0) {
    return 0;
  }
  // Cut to the room there is; extra bytes beyond the copied ones keep their values.
  int n = NumBytes < p->NumExtraBytes ? NumBytes : p->NumExtraBytes;
  GUI__pfMemcpy(Extra(p), pSrc, (size_t)n);
  return n;
}

WM_HWIN WM_SelectWindow(WM_HWIN hWin) {
  WM_HWIN hOld = s_hActive;
  GUI_RECT r = {0, 0, -1, -1};
  if (WIN *p = Win(hWin)) {
    I32 x0, y0, x1, y1;
    // A hidden window can still be selected; it then gets its whole rectangle as clip, not cut by
    // its ancestors.
    if (!VisibleRect(hWin, &x0, &y0, &x1, &y1)) {
      x0 = p->x0, y0 = p->y0, x1 = p->x1, y1 = p->y1;
    }
    r = GUI_RECT{(I16)x0, (I16)y0, (I16)x1, (I16)y1};
    SelectClipped(hWin, &r);
  } else {
    SelectClipped(0, &r);
  }
  return hOld;
}

WM_HWIN WM_GetActiveWindow(void) { return s_hActive; }

GUI_MEMDEV_Handle WM__GetStaticDevice(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  return p ? p->hStatic : 0;
}

// The window takes over the device: a replaced one is deleted here, the last one by FreeWindow.
// Setting the same device again must do nothing, or it would be deleted while still in use.
void WM__SetStaticDevice(WM_HWIN hWin, GUI_MEMDEV_Handle hMem) {
  WIN *p = Win(hWin);
  if (!p || p->hStatic == hMem) {
    return;
  }
  GUI_MEMDEV_Handle hOld = p->hStatic;
  p->hStatic = hMem;
  GUI_MEMDEV_Delete(hOld);
}

U32 WM_GetStatus(WM_HWIN hWin) {
  WIN *p = WinInline(hWin);
  return p ? p->Status : 0;
}

void WM_SetHasTrans(WM_HWIN hWin) {
  if (WIN *p = Win(hWin)) {
    p->Status |= WM_CF_HASTRANS;
  }
}

void WM_ClrHasTrans(WM_HWIN hWin) {
  if (WIN *p = Win(hWin)) {
    p->Status &= ~(U32)WM_CF_HASTRANS;
  }
}

int WM_GetHasTrans(WM_HWIN hWin) { return (WM_GetStatus(hWin) & WM_CF_HASTRANS) ? 1 : 0; }

void WM_EnableWindow(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  // Invalidates only on a real change, so repeated calls cause no repainting.
  if (p && (p->Status & WM_SF_DISABLED)) {
    p->Status &= ~(U32)WM_SF_DISABLED;
    WM_InvalidateWindow(hWin);
  }
}

void WM_DisableWindow(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  if (p && !(p->Status & WM_SF_DISABLED)) {
    p->Status |= WM_SF_DISABLED;
    WM_InvalidateWindow(hWin);
  }
}

int WM_IsEnabled(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  // Looks at the window's own flag only; a disabled parent does not count.
  return p && !(p->Status & WM_SF_DISABLED) ? 1 : 0;
}

// Searches all descendants, not just direct children, and returns the first match in painting
// order; the window itself is not a candidate.
WM_HWIN WM_GetDialogItem(WM_HWIN hWin, int Id) {
  WIN *p = Win(hWin);
  if (!p) {
    return 0;
  }
  WM_HWIN hEnd = 0;  /* first window after the subtree in painting order */
  for (WM_HWIN h = hWin; h && !hEnd; h = Win(h)->hParent) {
    hEnd = Win(h)->hNext;
  }
  for (WM_HWIN h = p->hFirstChild; h && h != hEnd; h = NextInOrder(h)) {
    if (WM_GetId(h) == Id && Win(h)) {
      return h;
    }
    // Asking for the id runs a callback, which may have deleted the window; the search cannot go
    // on from there.
    if (!Win(h)) {
      return 0;
    }
  }
  return 0;
}

WM_HWIN WM_Screen2hWin(int x, int y) {
  WM_HWIN hFound = 0;
  if (!Win(s_hDesktop)) {
    return 0;
  }
  for (WM_HWIN h = s_hDesktop; h; h = NextInOrder(h)) {
    I32 x0, y0, x1, y1;
    if (VisibleRect(h, &x0, &y0, &x1, &y1) && x >= x0 && x <= x1 && y >= y0 && y <= y1) {
      hFound = h;  /* later in painting order lies on top */
    }
  }
  return hFound;
}

// Moves the window to the end of its siblings, so A, B, C becomes B, C, A when A is raised. A
// window without next sibling is already on top.
void WM_BringToTop(WM_HWIN hWin) {
  WIN *p = Win(hWin);
  if (!p || !Win(p->hParent) || !p->hNext) {
    return;
  }
  WM_HWIN hParent = p->hParent;
  Unlink(hWin);
  WM_HWIN *pLink = &Win(hParent)->hFirstChild;
  while (*pLink) {
    pLink = &Win(*pLink)->hNext;
  }
  *pLink = hWin;
  if (WM_IsVisible(hWin)) {
    WM_InvalidateWindow(hWin);
  }
}

void WM_AttachWindow(WM_HWIN hWin, WM_HWIN hParent) {
  WIN *p = Win(hWin);
  if (!hParent) {
    hParent = WM_GetDesktopWindow();
  }
  if (!p || !Win(hParent) || hWin == s_hDesktop || p->hParent == hParent) {
    return;
  }
  // Hanging a window below itself would cut a ring off the tree, in which the walks towards the
  // root would never end.
  for (WM_HWIN h = hParent; h; h = Win(h)->hParent) {
    if (h == hWin) {
      return;  /* into its own subtree */
    }
  }
  bool Shown = WM_IsVisible(hWin);
  if (Shown) {
    AddInvalid(p->hParent, p->x0, p->y0, p->x1, p->y1);
  }
  Unlink(hWin);
  p = Win(hWin);
  // The screen coordinates stay as they are, so the window does not move; only what clips and
  // hides it changes.
  p->hParent = hParent;
  WM_HWIN *pLink = &Win(hParent)->hFirstChild;
  while (*pLink) {
    pLink = &Win(*pLink)->hNext;
  }
  *pLink = hWin;
  if (WM_IsVisible(hWin)) {
    WM_InvalidateWindow(hWin);
  }
}

static int s_Multibuf;
int WM_MULTIBUF_Enable(int OnOff) { int r = s_Multibuf; s_Multibuf = OnOff ? 1 : 0; return r; }

void WM_Exit(void) {
  if (Win(s_hDesktop)) {
    // Called directly because WM_DeleteWindow refuses the desktop. It takes all windows along,
    // each with its WM_DELETE.
    FreeWindow(s_hDesktop);
  }
  s_hDesktop = 0;
  s_hActive = 0;
  s_Deactivated = 0;
}

int WM_GetNumWindows(void) {
  if (!Win(s_hDesktop)) {
    return 0;
  }
  int n = 0;
  // Counts hidden windows and the desktop itself.
  for (WM_HWIN h = s_hDesktop; h; h = NextInOrder(h)) {
    n++;
  }
  return n;
}

}  // extern "C"
