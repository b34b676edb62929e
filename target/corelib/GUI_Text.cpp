/*
 * GUI_Text: the current font, text mode and text position, and the text loop: each line of a
 * string is drawn character by character through the replaceable hook GUI__pfDrawCharEXT
 * (default GUI__DrawCharEXT: one character through the font's pfDispChar). The hook learns
 * whether another character of the line follows, so a hook that reads ahead stays inside the
 * line; after the line the text pointer is set to its end whatever the hook consumed.
 */
#include "GUI.h"

namespace {

void NewLine(void) {
  GUI_pContext->DispPosX = GUI_pContext->LBorder;
  GUI_pContext->DispPosY += GUI_GetFontDistY();
}

}  // namespace

extern "C" {

U16 GUI__DrawCharEXT(int, const char **ps) {
  U16 c = GUI_UC__GetCharCodeInc(ps);
  const GUI_FONT *f = GUI_pContext->pAFont;
  if (c && f && f->pMethods && f->pMethods->pfDispChar) {
    f->pMethods->pfDispChar(c);
  }
  return c;
}

GUI_DRAWCHAR_EXT_FUNC *GUI__pfDrawCharEXT = GUI__DrawCharEXT;

const GUI_FONT *GUI_SetFont(const GUI_FONT *pFont) {
  const GUI_FONT *Old = GUI_pContext->pAFont;
  GUI_pContext->pAFont = pFont;
  return Old;
}

const GUI_FONT *GUI_GetFont(void) { return GUI_pContext->pAFont; }

int GUI_SetTextMode(int TextMode) {
  int Old = GUI_pContext->TextMode;
  GUI_pContext->TextMode = (U8)TextMode;
  return Old;
}

void GUI_GotoXY(int x, int y) {
  GUI_pContext->DispPosX = GUI_pContext->LBorder = x + GUI_pContext->xOff;
  GUI_pContext->DispPosY = y + GUI_pContext->yOff;
}

int GUI_GetDispPosX(void) { return GUI_pContext->DispPosX - GUI_pContext->xOff; }
int GUI_GetDispPosY(void) { return GUI_pContext->DispPosY - GUI_pContext->yOff; }

void GUI_DispChar(U16 c) {
  const GUI_FONT *f = GUI_pContext->pAFont;
  if (c == '\n') {
    NewLine();
  } else if (f && f->pMethods && f->pMethods->pfDispChar) {
    f->pMethods->pfDispChar(c);
  }
}

void GUI_DispCharAt(U16 c, int x, int y) {
  GUI_GotoXY(x, y);
  GUI_DispChar(c);
}

void GUI_DispString(const char *s) {
  if (!s || !GUI_pContext->pAFont) {
    return;
  }
  while (*s) {
    const char *pEnd = s;
    while (*pEnd && *pEnd != '\n') {
      pEnd++;
    }
    int n = GUI_UC__NumChars(s, (int)(pEnd - s));
    for (int i = 0; i < n; i++) {
      GUI__pfDrawCharEXT(i + 1 < n, &s);
    }
    s = pEnd;
    if (*s == '\n') {
      s++;
      NewLine();
    }
  }
}

void GUI_DispStringAt(const char *s, int x, int y) {
  GUI_GotoXY(x, y);
  GUI_DispString(s);
}

int GUI_GetCharDistX(U16 c) {
  const GUI_FONT *f = GUI_pContext->pAFont;
  if (!f || !f->pMethods || !f->pMethods->pfGetCharDistX) {
    return 0;
  }
  return f->pMethods->pfGetCharDistX(c, nullptr);
}

int GUI_GetStringDistX(const char *s) {
  int d = 0;
  if (!s) {
    return 0;
  }
  while (*s && *s != '\n') {
    d += GUI_GetCharDistX(GUI_UC__GetCharCodeInc(&s));
  }
  return d;
}

int GUI_GetFontDistY(void) {
  const GUI_FONT *f = GUI_pContext->pAFont;
  return f ? f->YDist * (f->YMag ? f->YMag : 1) : 0;
}

int GUI_GetFontSizeY(void) {
  const GUI_FONT *f = GUI_pContext->pAFont;
  return f ? f->YSize * (f->YMag ? f->YMag : 1) : 0;
}

}  // extern "C"
