/*
 * GUI_ANIM: animations on the virtual clock (see GUI_Anim.h). An animation is an allocator
 * block kept in a list (so handles can be checked); its items live in a second block that
 * grows by one item per GUI_ANIM_AddItem. A running animation owns one core timer whose
 * context is the animation's handle: each firing is one frame. Records are fetched again
 * after every animation function, since those may create, start or delete animations.
 */
#include "GUI_Anim.h"

#include "GUI_Core.h"

namespace {

// Must stay plain data: GUI_ANIM_AddItem moves existing items with a memory copy, and OnFrame
// takes one by value.
struct ITEM {
  GUI_TIMER_TIME ts, te;
  GUI_ANIM_GETPOS_FUNC *pfGetPos;
  void *pVoid;
  GUI_ANIMATION_FUNC *pfAnim;
  U8 Started, Done;
};

// Allocated zeroed, so the flags, handles, counts and pfOnDelete start at 0 without
// GUI_ANIM_Create setting them.
struct ANIM {
  GUI_ANIM_HANDLE hNext;
  GUI_TIMER_TIME Period;
  GUI_TIMER_TIME MinTimePerFrame;
  void *pVoid;
  void (*pfOnDelete)(void *pVoid);
  GUI_TIMER_HANDLE hTimer;
  GUI_TIMER_TIME tStart;
  int NumLoops;        /* runs left including the current one; -1 endless */
  // InFrame is 1 while OnFrame calls item functions. A delete during that time only sets Deleted
  // and clears Running; OnFrame frees the record once its loop has ended.
  U8 Running, AutoDelete, InFrame, Deleted;
  int NumItems;
  GUI_HMEM hItems;
};

GUI_ANIM_HANDLE s_hFirst;

// Searches the list before the record is touched, so a handle that is not in it gives null. The
// cost grows with the number of animations.
ANIM *Get(GUI_ANIM_HANDLE h) {
  if (!h) {
    return nullptr;
  }
  for (GUI_ANIM_HANDLE i = s_hFirst; i; i = ((ANIM *)GUI_ALLOC_h2p(i))->hNext) {
    if (i == h) {
      return (ANIM *)GUI_ALLOC_h2p(h);
    }
  }
  return nullptr;
}

ITEM *Items(ANIM *p) { return p->hItems ? (ITEM *)GUI_ALLOC_h2p(p->hItems) : nullptr; }

void ResetItems(ANIM *p) {
  ITEM *pItem = Items(p);
  for (int i = 0; i < p->NumItems; i++) {
    pItem[i].Started = pItem[i].Done = 0;
  }
}

/* Unlinks and frees the animation, then calls its delete function. */
void Free(GUI_ANIM_HANDLE h) {
  ANIM *p = Get(h);
  if (!p) {
    return;
  }
  // pLink points at the link itself, so the head needs no special case. The loop ends because Get
  // has just found h in the list.
  GUI_ANIM_HANDLE *pLink = &s_hFirst;
  while (*pLink != h) {
    pLink = &((ANIM *)GUI_ALLOC_h2p(*pLink))->hNext;
  }
  *pLink = p->hNext;
  // Both values are saved because the record is gone when the delete function runs. By then the
  // list is consistent again.
  void (*pfOnDelete)(void *) = p->pfOnDelete;
  void *pVoid = p->pVoid;
  GUI_TIMER_Delete(p->hTimer);
  GUI_ALLOC_Free(p->hItems);
  GUI_ALLOC_Free(h);
  if (pfOnDelete) {
    pfOnDelete(pVoid);
  }
}

/* 0 ... D scaled to 0 ... GUI_ANIM_RANGE. */
I32 Fraction(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow) {
  if (te <= ts || tNow >= te) {
    return GUI_ANIM_RANGE;
  }
  if (tNow <= ts) {
    return 0;
  }
  // The product needs 64 bits: in 32 it would overflow after 65538 ms. With ts 0, te 1000 and tNow
  // 250 the result is 250 * 32767 / 1000 = 8191, rounded down.
  return (I32)((long long)(tNow - ts) * GUI_ANIM_RANGE / (te - ts));
}

/* The easing curves work on the fraction of the item's time in 2.30 fixed point. */
typedef unsigned long long U64;
const U64 kOne = (U64)1 << 30;

U64 Unit(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow) {
  if (te <= ts || tNow >= te) {
    return kOne;
  }
  if (tNow <= ts) {
    return 0;
  }
  return ((U64)(U32)(tNow - ts) << 30) / (U32)(te - ts);
}

// Adding half a unit before the shift rounds to nearest: one half gives 16383.5, so 16384, while
// kOne still gives exactly 32767.
I32 Scale(U64 x) { return (I32)((x * GUI_ANIM_RANGE + (kOne >> 1)) >> 30); }

void OnFrame(GUI_TIMER_MESSAGE *pTM) {
  GUI_ANIM_HANDLE h = (GUI_ANIM_HANDLE)pTM->Context;
  ANIM *p = Get(h);
  if (!p || !p->Running) {
    return;
  }
  GUI_TIMER_TIME Now = GUI_GetTime();
  GUI_TIMER_TIME tLast = p->Period - 1;
  GUI_TIMER_TIME t = Now - p->tStart;
  if (t > tLast) {
    t = tLast;
  }
  p->InFrame = 1;
  for (int i = 0;; i++) {
    p = Get(h);
    if (i >= p->NumItems) {
      break;
    }
    // A copy, because the item's function may create or delete animations; the flags are written
    // back through a fresh Items(p).
    ITEM Item = Items(p)[i];
    if (Item.Done || t < Item.ts) {
      continue;
    }
    // Times run 0 to Period - 1, so a later te is cut to tLast and the item still gets its end
    // frame. An item whose ts lies past tLast is never called.
    GUI_TIMER_TIME te = Item.te < tLast ? Item.te : tLast;
    bool Ends = t >= te;
    GUI_ANIM_INFO Info;
    Info.Pos = Item.pfGetPos(Item.ts, te, Ends ? te : t);
    Info.State = Ends ? GUI_ANIM_END : Item.Started ? GUI_ANIM_RUNNING : GUI_ANIM_START;
    Info.hAnim = h;
    Info.Period = p->Period;
    // Written before the call, so that a restart made inside pfAnim, which resets the flags, is
    // not overwritten afterwards.
    Items(p)[i].Started = 1;
    Items(p)[i].Done = Ends ? 1 : 0;
    Item.pfAnim(&Info, Item.pVoid);
    if (Get(h)->Deleted) {
      break;
    }
  }
  p = Get(h);
  p->InFrame = 0;
  if (p->Deleted) {
    Free(h);
    return;
  }
  if (!p->Running) {
    return;  /* stopped by a restart from inside: nothing more for this frame */
  }
  if (t < tLast) {
    GUI_TIMER_TIME Next = Now + p->MinTimePerFrame;
    // Pulls the last frame onto the end of the run. With Period 100 and MinTimePerFrame 30,
    // punctual frames fall at 0, 30, 60, 90 and 99.
    if (Next - (p->tStart + tLast) > 0) {
      Next = p->tStart + tLast;
    }
    GUI_TIMER_SetTime(p->hTimer, Next);
    return;
  }
  if (p->NumLoops > 0) {
    p->NumLoops--;
  }
  if (p->NumLoops) {
    // The next run starts one Period after the previous start, not at Now, so lateness does not
    // add up. If that start has already passed, the timer is set to Now, and a run missed
    // completely still gets one frame with the end positions.
    p->tStart += p->Period;
    ResetItems(p);
    GUI_TIMER_SetTime(p->hTimer, Now - p->tStart > 0 ? Now : p->tStart);
    return;
  }
  p->Running = 0;
  if (p->AutoDelete) {
    Free(h);
  }
}

}  // namespace

extern "C" {

I32 GUI_ANIM__Linear(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow) {
  return Fraction(ts, te, tNow);
}

I32 GUI_ANIM__Accel(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow) {
  U64 u = Unit(ts, te, tNow);
  // Squaring a 2.30 value gives at most 2^60, which fits 64 bits; the shift returns to 2.30.
  // Halfway gives a quarter, scaled to 8192.
  return Scale(u * u >> 30);
}

I32 GUI_ANIM__Decel(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow) {
  U64 v = kOne - Unit(ts, te, tNow);
  return Scale(kOne - (v * v >> 30));
}

I32 GUI_ANIM__AccelDecel(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow) {
  U64 u = Unit(ts, te, tNow);
  if (2 * u <= kOne) {
    // Shifting by 29 instead of 30 doubles the square: a quarter of the time gives 2/16, scaled to
    // 4096. Both halves of the curve meet at one half.
    return Scale(u * u >> 29);
  }
  U64 v = kOne - u;
  return Scale(kOne - (v * v >> 29));
}

GUI_ANIM_HANDLE GUI_ANIM_Create(GUI_TIMER_TIME Period, unsigned MinTimePerFrame, void *pVoid) {
  GUI_ANIM_HANDLE h = GUI_ALLOC_AllocZero(sizeof(ANIM));
  if (!h) {
    return 0;
  }
  ANIM *p = (ANIM *)GUI_ALLOC_h2p(h);
  p->Period = Period > 0 ? Period : 1;
  // The mask clears the sign bit, so a huge unsigned value cannot become a negative interval.
  p->MinTimePerFrame = MinTimePerFrame ? (GUI_TIMER_TIME)(MinTimePerFrame & 0x7FFFFFFF) : 1;
  p->pVoid = pVoid;
  p->hNext = s_hFirst;
  s_hFirst = h;
  return h;
}

int GUI_ANIM_AddItem(GUI_ANIM_HANDLE hAnim, GUI_TIMER_TIME ts, GUI_TIMER_TIME te,
                     GUI_ANIM_GETPOS_FUNC *pfGetPos, void *pVoid, GUI_ANIMATION_FUNC *pfAnim) {
  ANIM *p = Get(hAnim);
  if (!p || p->Running || !pfGetPos || !pfAnim || ts < 0 || ts > te) {
    return 1;
  }
  // The larger block is obtained before the old one is released, so a failure leaves the items
  // untouched.
  GUI_HMEM hNew = GUI_ALLOC_AllocNoInit((GUI_ALLOC_DATATYPE)((p->NumItems + 1) * sizeof(ITEM)));
  if (!hNew) {
    return 1;
  }
  p = Get(hAnim);
  ITEM *pNew = (ITEM *)GUI_ALLOC_h2p(hNew);
  if (p->NumItems) {
    GUI__pfMemcpy(pNew, Items(p), (size_t)p->NumItems * sizeof(ITEM));
  }
  ITEM &Item = pNew[p->NumItems];
  Item.ts = ts;
  Item.te = te;
  Item.pfGetPos = pfGetPos;
  Item.pVoid = pVoid;
  Item.pfAnim = pfAnim;
  Item.Started = Item.Done = 0;
  GUI_ALLOC_Free(p->hItems);
  p->hItems = hNew;
  p->NumItems++;
  return 0;
}

int GUI_ANIM_Start(GUI_ANIM_HANDLE hAnim) {
  ANIM *p = Get(hAnim);
  if (!p || !p->NumItems || p->Deleted) {
    return 1;
  }
  GUI_TIMER_TIME Now = GUI_GetTime();
  if (!p->hTimer) {
    GUI_TIMER_HANDLE hTimer = GUI_TIMER_Create(OnFrame, Now, (PTR_ADDR)hAnim, 0);
    if (!hTimer) {
      return 1;
    }
    p = Get(hAnim);
    p->hTimer = hTimer;
  } else {
    GUI_TIMER_SetTime(p->hTimer, Now);
  }
  // AutoDelete is set by GUI_ANIM_StartEx before it calls here, and its loop count must survive; a
  // plain start gets one run.
  if (!p->AutoDelete) {
    p->NumLoops = 1;
  }
  p->tStart = Now;
  p->Running = 1;
  ResetItems(p);
  return 0;
}

int GUI_ANIM_StartEx(GUI_ANIM_HANDLE hAnim, int NumLoops, void (*pfOnDelete)(void *pVoid)) {
  ANIM *p = Get(hAnim);
  if (!p || !NumLoops) {
    return 1;
  }
  // Kept so that a failed start can be rolled back; pfOnDelete is replaced only after success.
  U8 OldAuto = p->AutoDelete;
  int OldLoops = p->NumLoops;
  p->AutoDelete = 1;
  p->NumLoops = NumLoops < 0 ? -1 : NumLoops;
  if (GUI_ANIM_Start(hAnim)) {
    p = Get(hAnim);
    p->AutoDelete = OldAuto;
    p->NumLoops = OldLoops;
    return 1;
  }
  Get(hAnim)->pfOnDelete = pfOnDelete;
  return 0;
}

int GUI_ANIM_IsRunning(GUI_ANIM_HANDLE hAnim) {
  ANIM *p = Get(hAnim);
  return p && p->Running && !p->Deleted ? 1 : 0;
}

void GUI_ANIM_Delete(GUI_ANIM_HANDLE hAnim) {
  ANIM *p = Get(hAnim);
  if (!p || p->Deleted) {
    return;
  }
  if (p->InFrame) {
    p->Deleted = 1;
    p->Running = 0;
    return;
  }
  Free(hAnim);
}

int GUI_ANIM_GetNumAnims(void) {
  int n = 0;
  for (GUI_ANIM_HANDLE i = s_hFirst; i; i = ((ANIM *)GUI_ALLOC_h2p(i))->hNext) {
    n += ((ANIM *)GUI_ALLOC_h2p(i))->Deleted ? 0 : 1;
  }
  return n;
}

}  // extern "C"
