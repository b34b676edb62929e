/*
 * WM_Object: the object window of generated screens (WM_OBJECT_WINDOW_Create), see WM.h. An
 * object window keeps in its extra bytes the layout record it was created with and an
 * application parameter. (WIDGET_HandleActive is in WM.cpp.)
 */
#include "WM.h"

namespace {

struct OBJECT_WINDOW {
  U8 aDispose[WM_OBJECT_DISPOSE_SIZE];
  void *pPara;
  WM_CALLBACK *cb;     /* the generated callback: what the window does not answer */
};

void ObjectCallback(WM_MESSAGE *pMsg) {
  if (!WIDGET_HandleActive(pMsg->hWin, pMsg)) {
    return;
  }
  switch (pMsg->MsgId) {
    case WM_OBJECT_GET_DISPOSE: {
      /* The record stays where it is until the window is deleted: handles are moved only when
       * their last lock goes, and windows are never locked. */
      OBJECT_WINDOW *p = (OBJECT_WINDOW *)WM__GetExtraPtr(pMsg->hWin);
      pMsg->Data.p = p ? p->aDispose : nullptr;
      break;
    }
    default: {
      OBJECT_WINDOW *p = (OBJECT_WINDOW *)WM__GetExtraPtr(pMsg->hWin);
      WM_CALLBACK *cb = p ? p->cb : nullptr;
      if (cb) {
        cb(pMsg);
      } else {
        WM_DefaultProc(pMsg);
      }
      break;
    }
  }
}

}  // namespace

extern "C" {

WM_HWIN WM_OBJECT_WINDOW_Create(const void *pDispose, WM_HWIN hParent, int Id) {
  WM_HWIN h = WM_CreateWindowAsChild(0, 0, 0, 0, hParent, WM_CF_OBJECT | WM_CF_SHOW | WM_CF_HASTRANS,
                                     ObjectCallback, (int)sizeof(OBJECT_WINDOW));
  if (!h) {
    return 0;
  }
  OBJECT_WINDOW *p = (OBJECT_WINDOW *)WM__GetExtraPtr(h);
  if (pDispose) {
    GUI__pfMemcpy(p->aDispose, pDispose, sizeof p->aDispose);
  }
  WM_SetId(h, Id);
  return h;
}

void WM_OBJECT_WINDOW_SetPara(WM_HWIN hWin, void *pPara) {
  if (WM__GetCallback(hWin) == ObjectCallback) {
    ((OBJECT_WINDOW *)WM__GetExtraPtr(hWin))->pPara = pPara;
  }
}

void WM_OBJECT_WINDOW_SetCallback(WM_HWIN hWin, WM_CALLBACK *cb) {
  if (WM__GetCallback(hWin) == ObjectCallback) {
    ((OBJECT_WINDOW *)WM__GetExtraPtr(hWin))->cb = cb;
  }
}

void *WM_OBJECT_WINDOW_GetPara(WM_HWIN hWin) {
  if (WM__GetCallback(hWin) == ObjectCallback) {
    return ((OBJECT_WINDOW *)WM__GetExtraPtr(hWin))->pPara;
  }
  return nullptr;
}

}  // extern "C"
