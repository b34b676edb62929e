/*
 * EDIT: character edit commands. Every change of a character's size or layout goes through
 * one rebuild: the old pixels are read with FONT_GetPixel (frame pixels as -1), new zeroed
 * planes of the new size replace the old ones, and each new pixel takes the old pixel its
 * command maps it to.
 */
#include "EDIT.h"

#include "ERR.h"
#include "SETTINGS.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

/* Replaces the planes of Code by planes of Width x Rows; new pixel (x, y) takes old pixel
   (sx, sy) when Map(x, y, &sx, &sy) is true and (sx, sy) lies inside the old character, else
   it stays background. On memory shortage the character is unchanged (1). */
template <class MAP>
static int _Rebuild(FONT_DATA* pFont, unsigned Code, int Width, int Rows, MAP Map) {
  CHAR_DATA* c = &pFont->aChar[Code];
  // The old size is measured here, so callers must not change the character's rows or the font
  // height beforehand. Negative sizes count as empty.
  int w = c->XSize < 0 ? 0 : c->XSize, rows = FONT_GetRows(pFont, Code);
  if (rows < 0) rows = 0;
  // Signed bytes, because a frame pixel is stored as -1.
  std::vector<int8_t> px(static_cast<size_t>(w) * rows);
  for (int y = 0; y < rows; y++) {
    for (int x = 0; x < w; x++) px[static_cast<size_t>(y) * w + x] = static_cast<int8_t>(FONT_GetPixel(pFont, Code, x, y));
  }
  // Keeps the whole record, so that a failed allocation can be undone completely. The plane
  // pointers are cleared to hold the old planes out of FONT_AllocChar's reach; they are freed only
  // once the new ones exist.
  CHAR_DATA keep = *c;
  c->pPixels = nullptr;
  c->pFrame = nullptr;
  c->PlaneSize = 0;
  if (FONT_AllocChar(pFont, Code, Width, Rows)) {
    *c = keep;
    return 1;
  }
  std::free(keep.pPixels);
  std::free(keep.pFrame);
  for (int y = 0; y < Rows; y++) {
    for (int x = 0; x < Width; x++) {
      int sx, sy;
      if (!Map(x, y, &sx, &sy) || sx < 0 || sy < 0 || sx >= w || sy >= rows) continue;
      int v = px[static_cast<size_t>(sy) * w + sx];
      // The new planes start as background, so zero needs no write.
      if (v) FONT_SetPixel(pFont, Code, x, y, v);
    }
  }
  return 0;
}

// Identity map for changes at the right or bottom edge: an added column asks for old column w,
// which lies outside and stays blank, and a removed one is never asked for.
static bool _Same(int x, int y, int* sx, int* sy) {
  *sx = x;
  *sy = y;
  return true;
}

// The font's maximum only grows here; deleting columns does not lower it.
static void _GrowMaxWidth(FONT_DATA* pFont, const CHAR_DATA* c) {
  if (c->XSize > pFont->MaxWidth) pFont->MaxWidth = c->XSize;
}

/* Column commands (every type). A negative advance is no advance: XDist stops at 0. */

static void _InsertRight(FONT_DATA* f, unsigned code) {
  CHAR_DATA* c = &f->aChar[code];
  // If the rebuild fails, the distance and the maximum width stay as they were, in step with the
  // unchanged pixels.
  if (_Rebuild(f, code, c->XSize + 1, FONT_GetRows(f, code), _Same)) return;
  c->XDist++;
  _GrowMaxWidth(f, c);
}

static void _InsertLeft(FONT_DATA* f, unsigned code) {
  CHAR_DATA* c = &f->aChar[code];
  // Column 0 asks for old column -1 and stays blank; column 1 takes old column 0.
  auto map = [](int x, int y, int* sx, int* sy) {
    *sx = x - 1;
    *sy = y;
    return true;
  };
  if (_Rebuild(f, code, c->XSize + 1, FONT_GetRows(f, code), map)) return;
  c->XDist++;
  _GrowMaxWidth(f, c);
}

static void _DeleteRight(FONT_DATA* f, unsigned code) {
  CHAR_DATA* c = &f->aChar[code];
  // A character without columns has nothing to remove, and its width must not become negative.
  if (c->XSize <= 0) return;
  if (_Rebuild(f, code, c->XSize - 1, FONT_GetRows(f, code), _Same)) return;
  if (c->XDist > 0) c->XDist--;
}

static void _DeleteLeft(FONT_DATA* f, unsigned code) {
  CHAR_DATA* c = &f->aChar[code];
  if (c->XSize <= 0) return;
  // Column 0 takes old column 1, so the old first column drops out.
  auto map = [](int x, int y, int* sx, int* sy) {
    *sx = x + 1;
    *sy = y;
    return true;
  };
  if (_Rebuild(f, code, c->XSize - 1, FONT_GetRows(f, code), map)) return;
  if (c->XDist > 0) c->XDist--;
}

static void _Rotate(FONT_DATA* f, unsigned code, int dx, int dy) {
  CHAR_DATA* c = &f->aChar[code];
  int w = c->XSize, rows = FONT_GetRows(f, code);
  // Besides having nothing to move, an empty size would make the remainders below divide by zero.
  if (w <= 0 || rows <= 0) return;
  // In C++ the remainder of a negative number is not positive, hence the added size: with width 8
  // and dx 1, column 0 gives (-1 % 8 + 8) % 8 = 7, so the last column wraps round to the front.
  auto map = [=](int x, int y, int* sx, int* sy) {
    *sx = ((x - dx) % w + w) % w;
    *sy = ((y - dy) % rows + rows) % rows;
    return true;
  };
  _Rebuild(f, code, w, rows, map);
}

// A positive dx moves the picture right and a positive dy moves it down. The size stays the same,
// so neither distance nor position needs adjusting.
static void _ShiftRight(FONT_DATA* f, unsigned code) { _Rotate(f, code, 1, 0); }
static void _ShiftLeft(FONT_DATA* f, unsigned code) { _Rotate(f, code, -1, 0); }
static void _ShiftUp(FONT_DATA* f, unsigned code) { _Rotate(f, code, 0, -1); }
static void _ShiftDown(FONT_DATA* f, unsigned code) { _Rotate(f, code, 0, 1); }

/* Row commands of one extended character. */

static void _ExtRows(FONT_DATA* f, unsigned code, int Insert, int Bottom) {
  // YPos is the height of the character's top row above the base line, so that row lies at
  // Baseline - YPos in the cell. A change at the top must correct YPos for the other pixels to
  // keep their place; a change at the bottom need not. YSize and YPos change only after a
  // successful rebuild.
  CHAR_DATA* c = &f->aChar[code];
  int rows = FONT_GetRows(f, code);
  auto down = [](int x, int y, int* sx, int* sy) {
    *sx = x;
    *sy = y - 1;
    return true;
  };
  auto up = [](int x, int y, int* sx, int* sy) {
    *sx = x;
    *sy = y + 1;
    return true;
  };
  if (Insert && !Bottom) {
    if (c->YPos >= f->Baseline) return;  /* the top row touches the top of the cell */
    if (_Rebuild(f, code, c->XSize, rows + 1, down)) return;
    c->YSize = rows + 1;
    c->YPos++;
  } else if (Insert) {
    if (f->Baseline + rows - c->YPos >= f->Height) return;  /* the bottom row touches the cell's bottom */
    if (_Rebuild(f, code, c->XSize, rows + 1, _Same)) return;
    c->YSize = rows + 1;
  } else if (!Bottom) {
    // At least one row remains.
    if (rows <= 1) return;
    if (_Rebuild(f, code, c->XSize, rows - 1, up)) return;
    c->YSize = rows - 1;
    c->YPos--;
  } else {
    if (rows <= 1) return;
    if (_Rebuild(f, code, c->XSize, rows - 1, _Same)) return;
    c->YSize = rows - 1;
  }
}

/* Row commands of a standard font: every character of non-zero width gets or loses a row and
   the font height follows. 1 after "Could not delete pixel!". */
static int _StdRows(FONT_DATA* f, int Insert, int Bottom) {
  // Checked before anything is loaded or changed, so the height cannot fall below 1.
  if (!Insert && f->Height <= 1) {
    ERR_Report("Could not delete pixel!");
    return 1;
  }
  if (FONT_LoadPending(f)) return 1;  // cancelled: the font stays as it was
  /* Characters rendered later would not get the new rows: every available character is
     rendered now (the writers also measure the baseline on 'a', which may not be enabled). */
  for (unsigned code = 0; code < static_cast<unsigned>(FONT_GetNumCodes(f)); code++) FONT_LoadChar(f, code);
  int rows = Insert ? f->Height + 1 : f->Height - 1;
  // Offset from a new row to its old row. Inserting at the top gives -1: new row 0 finds nothing
  // and stays blank, new row 1 takes old row 0. Deleting at the top gives 1, and changes at the
  // bottom need no offset.
  int shift = Insert ? (Bottom ? 0 : -1) : (Bottom ? 0 : 1);
  auto map = [shift](int x, int y, int* sx, int* sy) {
    *sx = x;
    *sy = y + shift;
    return true;
  };
  for (unsigned code = 0; code < FONT_NUM_CODES; code++) {
    CHAR_DATA* c = &f->aChar[code];
    // Reports once per 256 codes.
    if ((code % 256) == 0 && FONT_pfStatus) {
      char ac[40];
      std::snprintf(ac, sizeof ac, "Modifying character %04X   ", code);
      FONT_pfStatus(ac);
    }
    // A zero YSize is left at zero. Characters without width or pixels get the new row count here
    // but need no rebuild.
    if (c->YSize) c->YSize = rows;
    if (c->XSize <= 0 || !c->pPixels) continue;
    /* The old rows are the font height until every character is done. */
    _Rebuild(f, code, c->XSize, rows, map);
  }
  // Set after the loop, because _Rebuild measures the old rows of each character through the font
  // height.
  f->Height = rows;
  if (FONT_pfStatus) FONT_pfStatus("Ready");
  return 0;
}

/* Font height of an extended font: the characters keep their pixels. */
static void _ExtHeight(FONT_DATA* f, int Insert, int Bottom) {
  // YPos is relative to the base line, so a row added or removed at the top moves the base line
  // along and leaves the characters' YPos valid. At the bottom the base line keeps its distance
  // from the top. The height stops at 1.
  if (Insert) {
    f->Height++;
    if (!Bottom) f->Baseline++;
  } else if (f->Height > 1) {
    f->Height--;
    if (!Bottom) f->Baseline--;
  }
}

// The move commands change only the position in the cell, not the pixels. YPos counts upwards, so
// moving up adds to it.
static void _MoveRight(FONT_DATA* f, unsigned code) { f->aChar[code].XPos++; }
static void _MoveLeft(FONT_DATA* f, unsigned code) { f->aChar[code].XPos--; }
static void _MoveUp(FONT_DATA* f, unsigned code) { f->aChar[code].YPos++; }
static void _MoveDown(FONT_DATA* f, unsigned code) { f->aChar[code].YPos--; }

// This command and its counterpart keep the distance within 0 to 255; at a limit they leave it
// unchanged.
static void _DistIncrease(FONT_DATA* f, unsigned code) {
  if (f->aChar[code].XDist < 255) f->aChar[code].XDist++;
}

static void _DistDecrease(FONT_DATA* f, unsigned code) {
  if (f->aChar[code].XDist > 0) f->aChar[code].XDist--;
}

// One command on the current character; EDIT_Execute finds it by Cmd.
struct _CHAR_COMMAND {
  int Cmd;
  void (*pfRun)(FONT_DATA*, unsigned);
  // Non-zero for commands that work on the position or distance fields; EDIT_Execute refuses them
  // for a standard font.
  int ExtOnly;
  // Format string for LogAddf, which gets the code twice: once for the hexadecimal and once for
  // the decimal form.
  const char* sLog;
};

static const _CHAR_COMMAND _aCharCommand[] = {
    {EDIT_CMD_INSERT_RIGHT, _InsertRight, 0, "* Edit/Insert/Right     at character 0x%X (%d)"},
    {EDIT_CMD_INSERT_LEFT, _InsertLeft, 0, "* Edit/Insert/Left      at character 0x%X (%d)"},
    {EDIT_CMD_DELETE_RIGHT, _DeleteRight, 0, "* Edit/Delete/Right     at character 0x%X (%d)"},
    {EDIT_CMD_DELETE_LEFT, _DeleteLeft, 0, "* Edit/Delete/Left      at character 0x%X (%d)"},
    {EDIT_CMD_SHIFT_RIGHT, _ShiftRight, 0, "* Edit/Shift/Right      at character 0x%X (%d)"},
    {EDIT_CMD_SHIFT_LEFT, _ShiftLeft, 0, "* Edit/Shift/Left       at character 0x%X (%d)"},
    {EDIT_CMD_SHIFT_UP, _ShiftUp, 0, "* Edit/Shift/Up         at character 0x%X (%d)"},
    {EDIT_CMD_SHIFT_DOWN, _ShiftDown, 0, "* Edit/Shift/Down       at character 0x%X (%d)"},
    {EDIT_CMD_MOVE_RIGHT, _MoveRight, 1, "* Edit/Move/Right       at character 0x%X (%d)"},
    {EDIT_CMD_MOVE_LEFT, _MoveLeft, 1, "* Edit/Move/Left        at character 0x%X (%d)"},
    {EDIT_CMD_MOVE_UP, _MoveUp, 1, "* Edit/Move/Up          at character 0x%X (%d)"},
    {EDIT_CMD_MOVE_DOWN, _MoveDown, 1, "* Edit/Move/Down        at character 0x%X (%d)"},
    {EDIT_CMD_DIST_INCREASE, _DistIncrease, 1, "* Edit/Cursor Distance/Increase at character 0x%X (%d)"},
    {EDIT_CMD_DIST_DECREASE, _DistDecrease, 1, "* Edit/Cursor Distance/Decrease at character 0x%X (%d)"},
};

// Insert (else delete) and Bottom (else top) are handed on as they are to _ExtRows, _StdRows or
// _ExtHeight.
struct _ROW_COMMAND {
  int Cmd;
  int Insert;
  int Bottom;
  const char* sLog;
};

static const _ROW_COMMAND _aRowCommand[] = {
    {EDIT_CMD_INSERT_TOP, 1, 0, "* Edit/Insert/Top       at character 0x%X (%d)"},
    {EDIT_CMD_INSERT_BOTTOM, 1, 1, "* Edit/Insert/Bottom    at character 0x%X (%d)"},
    {EDIT_CMD_DELETE_TOP, 0, 0, "* Edit/Delete/Top       at character 0x%X (%d)"},
    {EDIT_CMD_DELETE_BOTTOM, 0, 1, "* Edit/Delete/Bottom    at character 0x%X (%d)"},
};

// These texts have no placeholders, since the command concerns the whole font; they go through
// LogAdd instead of LogAddf.
static const _ROW_COMMAND _aHeightCommand[] = {
    {EDIT_CMD_HEIGHT_INSERT_TOP, 1, 0, "* Edit/Increase/Top     of font."},
    {EDIT_CMD_HEIGHT_INSERT_BOTTOM, 1, 1, "* Edit/Increase/Bottom  of font."},
    {EDIT_CMD_HEIGHT_DELETE_TOP, 0, 0, "* Edit/Decrease/Top     of font."},
    {EDIT_CMD_HEIGHT_DELETE_BOTTOM, 0, 1, "* Edit/Decrease/Bottom  of font."},
};

static void _Repaint(void) {
  if (FONT_pfRepaint) FONT_pfRepaint();
}

// Looks the command up in the three tables and then in the switch. Returns 0 when the command was
// carried out, and 1 for no font, an unknown command, a font type it does not apply to, or a row
// change that failed.
int EDIT_Execute(FONT_DATA* pFont, int Cmd) {
  if (!pFont) return 1;
  unsigned code = pFont->CurrentChar;
  int ext = FONT_IsExtType(pFont->Type);
  for (const auto& e : _aCharCommand) {
    if (e.Cmd != Cmd) continue;
    if (e.ExtOnly && !ext) return 1;
    // The character may not have been rendered yet; its pixels and size must exist before a
    // handler works on them.
    FONT_LoadChar(pFont, code);
    e.pfRun(pFont, code);
    LogAddf(e.sLog, code, code);
    _Repaint();
    return 0;
  }
  for (const auto& e : _aRowCommand) {
    if (e.Cmd != Cmd) continue;
    // The same command changes one character in an extended font but all characters and the height
    // in a standard one.
    if (ext) {
      FONT_LoadChar(pFont, code);
      _ExtRows(pFont, code, e.Insert, e.Bottom);
    } else if (_StdRows(pFont, e.Insert, e.Bottom)) {
      return 1;
    }
    LogAddf(e.sLog, code, code);
    _Repaint();
    return 0;
  }
  for (const auto& e : _aHeightCommand) {
    if (e.Cmd != Cmd) continue;
    if (!ext) return 1;
    _ExtHeight(pFont, e.Insert, e.Bottom);
    LogAdd(e.sLog);
    _Repaint();
    return 0;
  }
  switch (Cmd) {
    case EDIT_CMD_TOGGLE_CHAR: {
      int on = !pFont->aChar[code].Enabled;
      FONT_EnableChar(pFont, code, on);
      LogAddf(on ? "* Character enabled:   0x%X (%d)" : "* Character disabled:  0x%X (%d)", code, code);
      _Repaint();
      return 0;
    }
    case EDIT_CMD_DISABLE_BLOCK:
    case EDIT_CMD_ENABLE_BLOCK:
      // A group is 16 consecutive codes: 0x41 >> 4 is 4, which covers 0x40 to 0x4F.
      FONT_EnableGroup(pFont, code >> 4, Cmd == EDIT_CMD_ENABLE_BLOCK);
      _Repaint();
      return 0;
    default:
      return 1;
  }
}

// Applies the height change Count times and repaints once at the end. Steps done before a failing
// one remain in effect. Unlike EDIT_Execute it writes no log entry and expects a valid font.
int EDIT_FontHeight(FONT_DATA* pFont, int Insert, int Bottom, int Count) {
  for (int i = 0; i < Count; i++) {
    if (FONT_IsExtType(pFont->Type)) {
      _ExtHeight(pFont, Insert, Bottom);
    } else if (_StdRows(pFont, Insert, Bottom)) {
      return 1;
    }
  }
  _Repaint();
  return 0;
}

// The highest index that fits the pixel depth: 1, 3 and 15 for 1, 2 and 4 bits per pixel, and 0 if
// the depth is 0.
int EDIT_GetMaxIndex(int Type) {
  int bpp = FONT_GetBpp(Type);
  return bpp ? (1 << bpp) - 1 : 0;
}

// The cursor wraps round instead of stopping at the edge: with width 8, x = 8 becomes 0 and x = -1
// becomes 7. In an empty character it rests at 0/0.
void EDIT_ClampCursor(FONT_DATA* pFont, EDIT_CURSOR* pCursor) {
  unsigned code = pFont->CurrentChar;
  int w = pFont->aChar[code].XSize, rows = FONT_GetRows(pFont, code);
  if (pCursor->x >= w) pCursor->x = 0;
  else if (pCursor->x < 0) pCursor->x = w > 0 ? w - 1 : 0;
  if (pCursor->y >= rows) pCursor->y = 0;
  else if (pCursor->y < 0) pCursor->y = rows > 0 ? rows - 1 : 0;
}

/* The cursor lies on a pixel of the current character. */
static bool _OnPixel(FONT_DATA* pFont, const EDIT_CURSOR* p) {
  // Needed in addition to the clamping, because 0/0 is not a pixel when the character is empty.
  unsigned code = pFont->CurrentChar;
  return p->x >= 0 && p->y >= 0 && p->x < pFont->aChar[code].XSize && p->y < FONT_GetRows(pFont, code);
}

static void _Put(FONT_DATA* pFont, const EDIT_CURSOR* p, int Value) {
  unsigned code = pFont->CurrentChar;
  FONT_SetPixel(pFont, code, p->x, p->y, Value);
  // A changed pixel index calls for a new frame. A frame pixel set by hand (-1) skips this step.
  if (Value >= 0) FONT_CalcFrame(pFont, code);
}

// Cursor keys move and wrap the cursor; the other accepted keys change the pixel under it. Returns
// 1 when the key had an effect and 0 when it was not used, in which case nothing is logged or
// repainted.
int EDIT_PixelKey(FONT_DATA* pFont, EDIT_CURSOR* pCursor, int Key) {
  unsigned code = pFont->CurrentChar;
  FONT_LoadChar(pFont, code);
  switch (Key) {
    case EDIT_KEY_LEFT: pCursor->x--; break;
    case EDIT_KEY_RIGHT: pCursor->x++; break;
    case EDIT_KEY_UP: pCursor->y--; break;
    case EDIT_KEY_DOWN: pCursor->y++; break;
    default: {
      if (!_OnPixel(pFont, pCursor)) return 0;
      int max = EDIT_GetMaxIndex(pFont->Type);
      // Only the framed type accepts -1, so there the minus key can step from 0 to a frame pixel.
      int min = pFont->Type == FONT_TYPE_EXT_FRM ? -1 : 0;
      int cur = FONT_GetPixel(pFont, code, pCursor->x, pCursor->y), v;
      if (Key >= '0' && Key <= '9') v = Key - '0';
      else if (Key >= 'A' && Key <= 'F') v = Key - 'A' + 10;
      else if (Key >= 'a' && Key <= 'f') v = Key - 'a' + 10;
      else if (Key == EDIT_KEY_PLUS) v = cur + 1;
      else if (Key == EDIT_KEY_MINUS) v = cur - 1;
      else if (Key == EDIT_KEY_SPACE) v = max - (cur < 0 ? 0 : cur);
      else return 0;
      // Values out of range are refused, not clamped: '7' at 2 bits per pixel does nothing, nor
      // does plus on the highest index. The space key mirrors the index: at 2 bits, 1 becomes 3 -
      // 1 = 2, and a frame pixel counts as 0 and becomes 3.
      if (v < min || v > max) return 0;
      _Put(pFont, pCursor, v);
      LogAddf("* Pixel index of character 0x%X (%d) at %d/%d set to %d", code, code, pCursor->x, pCursor->y, v);
      _Repaint();
      return 1;
    }
  }
  // Reached by the cursor keys alone, since the default branch returns in each case.
  EDIT_ClampCursor(pFont, pCursor);
  _Repaint();
  return 1;
}

int EDIT_SetPixelIndex(FONT_DATA* pFont, const EDIT_CURSOR* pCursor, int Index) {
  // Loaded first, because the bounds check below reads the character's size.
  FONT_LoadChar(pFont, pFont->CurrentChar);
  // Frame pixels cannot be set this way: -1 is refused for all types, unlike in EDIT_PixelKey. The
  // change is not logged either.
  if (Index < 0 || Index > EDIT_GetMaxIndex(pFont->Type) || !_OnPixel(pFont, pCursor)) return 0;
  _Put(pFont, pCursor, Index);
  _Repaint();
  return 1;
}
