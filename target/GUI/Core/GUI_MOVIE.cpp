/*
 * GUI_MOVIE: plays sequences of JPEG frames, timed by the core's timers and drawn by its JPEG
 * decoder, from the library's own movie files ("GUIM") and from AVI files with Motion-JPEG
 * video. The data comes from memory or through the application's data-access function.
 *
 * Everything read from the file is checked before it is trusted: reads are bounded, offsets
 * and sizes are checked for overflow, a frame's JPEG size must fit its extent, AVI frames are
 * looked up only inside "idx1", and the index is cached in windows of 100 entries so memory
 * stays bounded whatever the file claims.
 */
#include "GUI.h"

namespace {

const U32 kMagicGUIM = 0x4D495547;  /* "GUIM" */
const U32 kTypeJPEG = 0xFF010000;
const U32 kObjMagic = 0x4D564F4D;   /* "MOVM" */
const U32 kWindow = 100;            /* entries per index window */
const U32 kImageHeaderSize = 16;

/* Chunk identifiers, compared with bit 5 of every byte cleared (case-insensitive). */
constexpr U32 Fcc(const char *s) {
  return ((U32)(U8)s[0] | ((U32)(U8)s[1] << 8) | ((U32)(U8)s[2] << 16) | ((U32)(U8)s[3] << 24)) &
         ~0x20202020u;
}
bool IsId(U32 Id, U32 Want) { return (Id & ~0x20202020u) == Want; }
bool IsVideoEntry(U32 Id) { return ((Id >> 16) & ~0x2020u) == (Fcc("..dc") >> 16); }

/* What a container tells about a frame before it is drawn. */
struct IMAGE_HEADER {
  U32 Type;
  U32 Size;     /* bytes of JPEG data */
  U32 DataOff;  /* where they start in the frame */
};

struct MOVIE;

/* The four operations of a container. */
struct CONTAINER {
  int (*pfReadHeader)(MOVIE *p);                                /* 0 on success */
  int (*pfGetBlockSize)(MOVIE *p, U32 Index, U32 *pOff, U32 *pSize);
  int (*pfGetImageHeader)(const MOVIE *p, const U8 *pFrame, IMAGE_HEADER *pHeader);
  void (*pfResetIndex)(MOVIE *p);
};

struct MOVIE {
  U32 Magic;
  U16 xSize, ySize, Period;
  U32 NumFrames;
  U32 IndexOffset;                /* GUIM */
  IMAGE_HEADER Header;            /* of the last frame drawn */
  U32 FrameIndex;
  U32 FrameSize;                  /* bytes of the loaded frame */
  GUI_TIMER_TIME Due;
  int xPos, yPos;
  int DoLoop;
  GUI_GET_DATA_FUNC *pfGetData;
  void *pParam;
  int IsMem;                      /* data in memory: reads bounded by FileSize */
  U32 FileSize;
  GUI_MOVIE_FUNC *pfNotify;
  GUI_TIMER_HANDLE hTimer;
  GUI_HMEM hFrame;
  /* Index cache. GUIM: offsets of frames CacheFirst ... CacheFirst + CacheCount - 1.
   * AVI: idx1 entries Entry0 ... Entry0 + NumEntries - 1 hold the video frames CacheFirst ...
   * CacheFirst + CacheCount - 1, with their offsets and sizes. */
  int CacheValid;
  U32 CacheFirst, CacheCount;
  U32 Entry0, NumEntries;
  U32 aOff[kWindow];
  U32 aSize[kWindow];
  U32 AviBase;
  U32 Idx1Pos, Idx1Size;          /* data of "idx1" */
  const CONTAINER *pContainer;
  int Busy;                       /* nesting of calls that use the object */
  int DeletePending;              /* deleted from inside a notification */
};

GUI_MOVIE_FUNC *s_pfNotify;

/* ---- Reading ------------------------------------------------------------------------------ */

int GetDataMem(void *p, const U8 **ppData, unsigned NumBytes, U32 Off) {
  GUI__pfMemcpy((void *)*ppData, (const U8 *)p + Off, NumBytes);
  return (int)NumBytes;
}

/* Reads up to NumBytes at Off into pBuf; returns the bytes delivered. Memory delivers at most
 * FileSize - Off. */
U32 Read(const MOVIE *p, U8 *pBuf, U32 NumBytes, U32 Off) {
  if (p->IsMem) {
    if (Off >= p->FileSize) {
      return 0;
    }
    if (NumBytes > p->FileSize - Off) {
      NumBytes = p->FileSize - Off;
    }
  }
  if (!NumBytes) {
    return 0;
  }
  const U8 *pData = pBuf;
  int Got = p->pfGetData(p->pParam, &pData, NumBytes, Off);
  if (Got <= 0 || !pData) {
    return 0;
  }
  if ((U32)Got > NumBytes) {
    Got = (int)NumBytes;
  }
  if (pData != pBuf) {
    GUI__pfMemcpy(pBuf, pData, (size_t)Got);
  }
  return (U32)Got;
}

bool ReadAll(const MOVIE *p, U8 *pBuf, U32 NumBytes, U32 Off) {
  return Read(p, pBuf, NumBytes, Off) == NumBytes;
}

U32 Word(const U8 *p) {
  const U8 *q = p;
  return GUI__Read32(&q);
}

/* Off + a + b, or false on overflow. */
bool Add(U32 Off, U32 a, U32 b, U32 *pResult) {
  U32 r = Off + a;
  if (r < Off) {
    return false;
  }
  *pResult = r + b;
  return *pResult >= r;
}

/* Position after the chunk at Pos with data size Size (padded to even). */
bool NextChunk(U32 Pos, U32 Size, U32 *pNext) {
  return Size != 0xFFFFFFFF && Add(Pos, 8, Size + (Size & 1), pNext);
}

/* ---- GUIM files ---------------------------------------------------------------------------- */

/* After the magic: 6 bytes kept, width, height, period, number of frames, index offset. */
int GuimReadHeader(MOVIE *p) {
  U8 a[20];
  if (!ReadAll(p, a, sizeof(a), 4)) {
    return 1;
  }
  const U8 *q = a + 6;
  p->xSize = GUI__Read16(&q);
  p->ySize = GUI__Read16(&q);
  p->Period = GUI__Read16(&q);
  p->NumFrames = GUI__Read32(&q);
  p->IndexOffset = GUI__Read32(&q);
  return 0;
}

/* Loads the window of offsets starting at frame Index. */
int GuimLoadIndex(MOVIE *p, U32 Index) {
  p->CacheValid = 0;
  U32 Count = p->NumFrames - Index < kWindow ? p->NumFrames - Index : kWindow;
  U32 Off;
  if (Index > 0x3FFFFFFF || !Add(p->IndexOffset, Index * 4, 0, &Off) ||
      !ReadAll(p, (U8 *)p->aOff, Count * 4, Off)) {
    return 1;
  }
  for (U32 i = 0; i < Count; i++) {
    p->aOff[i] = Word((const U8 *)&p->aOff[i]);
  }
  p->CacheFirst = Index;
  p->CacheCount = Count;
  p->CacheValid = 1;
  return 0;
}

bool GuimInWindow(const MOVIE *p, U32 Index) {
  return p->CacheValid && Index >= p->CacheFirst && Index - p->CacheFirst < p->CacheCount;
}

/* Frame Index ends where the next one starts (the last one at the index); a next offset that
 * is smaller gives size 0. When the next offset lies past the window, the window moves on to
 * it, so every index entry is read once during play. */
int GuimGetBlockSize(MOVIE *p, U32 Index, U32 *pOff, U32 *pSize) {
  if (Index >= p->NumFrames || (!GuimInWindow(p, Index) && GuimLoadIndex(p, Index))) {
    return 1;
  }
  U32 Off = p->aOff[Index - p->CacheFirst], End = p->IndexOffset;
  if (Index + 1 < p->NumFrames) {
    if (!GuimInWindow(p, Index + 1) && GuimLoadIndex(p, Index + 1)) {
      return 1;
    }
    End = p->aOff[Index + 1 - p->CacheFirst];
  }
  *pOff = Off;
  *pSize = End >= Off ? End - Off : 0;
  return 0;
}

/* A frame of size 0 has no picture; otherwise its 16-byte image header gives type and JPEG
 * size, which must fit in what follows the header. */
int GuimGetImageHeader(const MOVIE *p, const U8 *pFrame, IMAGE_HEADER *pHeader) {
  if (p->FrameSize == 0) {
    *pHeader = IMAGE_HEADER{kTypeJPEG, 0, 0};
    return 0;
  }
  if (p->FrameSize < kImageHeaderSize) {
    return 1;
  }
  pHeader->Type = Word(pFrame + 4);
  pHeader->Size = Word(pFrame + 8);
  pHeader->DataOff = kImageHeaderSize;
  return pHeader->Size > p->FrameSize - kImageHeaderSize ? 1 : 0;
}

void ResetIndex(MOVIE *p) { p->CacheValid = 0; }

const CONTAINER kGuim = {GuimReadHeader, GuimGetBlockSize, GuimGetImageHeader, ResetIndex};

/* ---- AVI files ------------------------------------------------------------------------------ */

/* The "hdrl" list's contents [Pos, End): "avih" first, then the stream lists. */
int AviReadHdrl(MOVIE *p, U32 Pos, U32 End) {
  U8 a[40];
  if (!ReadAll(p, a, 8, Pos) || !IsId(Word(a), Fcc("avih"))) {
    return 1;
  }
  U32 Size = Word(a + 4);
  if (Size < 40 || !ReadAll(p, a, 40, Pos + 8)) {
    return 1;
  }
  U32 Width = Word(a + 32), Height = Word(a + 36), us = Word(a + 0);
  if (Width > 0xFFFF || Height > 0xFFFF) {
    return 1;
  }
  p->Period = (U16)(us / 1000 > 0xFFFF ? 0xFFFF : us / 1000);
  p->NumFrames = Word(a + 16);
  p->xSize = (U16)Width;
  p->ySize = (U16)Height;
  int NumStreams = 0, NumVideo = 0;
  if (!NextChunk(Pos, Size, &Pos)) {
    return 1;
  }
  while (Pos < End && End - Pos >= 8) {
    if (!ReadAll(p, a, 8, Pos)) {
      return 1;
    }
    Size = Word(a + 4);
    if (IsId(Word(a), Fcc("LIST")) && Size >= 4) {
      U8 b[20];
      if (!ReadAll(p, b, 4, Pos + 8)) {
        return 1;
      }
      if (IsId(Word(b), Fcc("strl"))) {
        /* "strh" first: stream type and handler. Video must be Motion-JPEG; other streams
         * (audio) are skipped. */
        if (Size < 4 + 8 + 8 || !ReadAll(p, b, 16, Pos + 12) || !IsId(Word(b), Fcc("strh")) ||
            Word(b + 4) < 8) {
          return 1;
        }
        NumStreams++;
        if (IsId(Word(b + 8), Fcc("vids"))) {
          if (!IsId(Word(b + 12), Fcc("MJPG"))) {
            return 1;
          }
          NumVideo++;
        }
      }
    }
    if (!NextChunk(Pos, Size, &Pos)) {
      return 1;
    }
  }
  return NumStreams && !NumVideo ? 1 : 0;
}

/* After "RIFF": the size and the form type "AVI ", then the chunks from offset 12. */
int AviReadHeader(MOVIE *p) {
  U8 a[12];
  if (!ReadAll(p, a, 8, 4) || !IsId(Word(a + 4), Fcc("AVI "))) {
    return 1;
  }
  bool HaveHdrl = false;
  U32 Pos = 12;
  for (;;) {
    U32 Got = Read(p, a, 12, Pos);
    if (Got < 8) {
      return 1;  /* no "movi" */
    }
    U32 Id = Word(a), Size = Word(a + 4), Next;
    if (!NextChunk(Pos, Size, &Next)) {
      return 1;
    }
    if (IsId(Id, Fcc("LIST"))) {
      if (Got < 12 || Size < 4) {
        return 1;
      }
      U32 Type = Word(a + 8);
      if (IsId(Type, Fcc("hdrl"))) {
        if (AviReadHdrl(p, Pos + 12, Pos + 8 + Size)) {
          return 1;
        }
        HaveHdrl = true;
      } else if (IsId(Type, Fcc("movi"))) {
        /* Frame offsets count from the "movi" type field + 8; "idx1" must follow the list. */
        if (!HaveHdrl || !ReadAll(p, a, 8, Next) || !IsId(Word(a), Fcc("idx1"))) {
          return 1;
        }
        p->AviBase = Pos + 16;
        p->Idx1Pos = Next + 8;
        p->Idx1Size = Word(a + 4);
        return p->Idx1Pos < Next ? 1 : 0;
      }
    }
    Pos = Next;  /* "JUNK" and every other chunk or list */
  }
}

/* Reads the idx1 entries [Entry0, Entry0 + Count) and keeps their video frames, which start
 * with frame First. */
int AviLoadWindow(MOVIE *p, U32 Entry0, U32 Count, U32 First) {
  p->CacheValid = 0;
  U32 Off;
  if (!Count || !Add(p->Idx1Pos, Entry0 * 16, 0, &Off)) {
    return 1;
  }
  GUI_HMEM hBuf = GUI_ALLOC_AllocNoInit(Count * 16);
  if (!hBuf) {
    return 1;
  }
  U8 *pBuf = (U8 *)GUI_ALLOC_LockH(hBuf);
  int r = ReadAll(p, pBuf, Count * 16, Off) ? 0 : 1;
  U32 n = 0;
  for (U32 i = 0; !r && i < Count; i++) {
    const U8 *e = pBuf + i * 16;
    if (IsVideoEntry(Word(e))) {
      p->aOff[n] = Word(e + 8);
      p->aSize[n] = (Word(e + 4) & 0x10) ? Word(e + 12) : 0;  /* key frames only */
      n++;
    }
  }
  GUI_ALLOC_UnlockH((void **)&pBuf);
  GUI_ALLOC_Free(hBuf);
  if (r) {
    return 1;
  }
  p->Entry0 = Entry0;
  p->NumEntries = Count;
  p->CacheFirst = First;
  p->CacheCount = n;
  p->CacheValid = 1;
  return 0;
}

/* Moves the window until it holds frame Index: forward by the next 100 entries, backward by
 * the previous 100 (or as many as there are); lookups never leave idx1. */
int AviGetBlockSize(MOVIE *p, U32 Index, U32 *pOff, U32 *pSize) {
  U32 Total = p->Idx1Size / 16;
  if (Index >= p->NumFrames) {
    return 1;
  }
  while (!p->CacheValid || Index < p->CacheFirst || Index - p->CacheFirst >= p->CacheCount) {
    if (!p->CacheValid) {
      if (AviLoadWindow(p, 0, Total < kWindow ? Total : kWindow, 0)) {
        return 1;
      }
    } else if (Index >= p->CacheFirst) {
      U32 e0 = p->Entry0 + p->NumEntries;
      if (e0 >= Total) {
        return 1;
      }
      U32 Count = Total - e0 < kWindow ? Total - e0 : kWindow;
      if (AviLoadWindow(p, e0, Count, p->CacheFirst + p->CacheCount)) {
        return 1;
      }
    } else {
      U32 End = p->Entry0, First = p->CacheFirst;
      if (End == 0) {
        return 1;
      }
      U32 e0 = End > kWindow ? End - kWindow : 0;
      if (AviLoadWindow(p, e0, End - e0, 0)) {
        return 1;
      }
      if (p->CacheCount > First) {
        p->CacheValid = 0;
        return 1;
      }
      p->CacheFirst = First - p->CacheCount;
    }
  }
  U32 i = Index - p->CacheFirst;
  if (!Add(p->AviBase, p->aOff[i], 0, pOff)) {
    return 1;
  }
  *pSize = p->aSize[i];
  return 0;
}

int AviGetImageHeader(const MOVIE *p, const U8 *pFrame, IMAGE_HEADER *pHeader) {
  (void)pFrame;
  *pHeader = IMAGE_HEADER{kTypeJPEG, p->FrameSize, 0};
  return 0;
}

const CONTAINER kAvi = {AviReadHeader, AviGetBlockSize, AviGetImageHeader, ResetIndex};

/* ---- The movie object ------------------------------------------------------------------------ */

MOVIE *Enter(GUI_MOVIE_HANDLE h) {
  if (!h || GUI_ALLOC_GetSize(h) < sizeof(MOVIE)) {
    return nullptr;
  }
  MOVIE *p = (MOVIE *)GUI_ALLOC_LockH(h);
  if (!p || p->Magic != kObjMagic || p->DeletePending) {
    if (p) {
      GUI_ALLOC_UnlockH((void **)&p);
    }
    return nullptr;
  }
  p->Busy++;
  return p;
}

void Destroy(GUI_MOVIE_HANDLE h, MOVIE *p) {
  GUI_TIMER_Delete(p->hTimer);
  p->hTimer = 0;
  GUI_ALLOC_Free(p->hFrame);
  p->hFrame = 0;
  p->Magic = 0;
  GUI_ALLOC_Free(h);
}

void Leave(GUI_MOVIE_HANDLE h, MOVIE *p) {
  if (--p->Busy == 0 && p->DeletePending) {
    Destroy(h, p);
    return;
  }
  GUI_ALLOC_UnlockH((void **)&p);
}

void Notify(GUI_MOVIE_HANDLE h, MOVIE *p, int Code, U32 Value, bool Global) {
  if (p->pfNotify) {
    p->pfNotify(h, Code, Value);
  }
  if (Global && s_pfNotify) {
    s_pfNotify(h, Code, Value);
  }
}

U32 UserValue(const MOVIE *p) { return (U32)(uintptr_t)p->pParam; }

void Stop(GUI_MOVIE_HANDLE h, MOVIE *p) {
  if (p->hTimer) {
    GUI_TIMER_Delete(p->hTimer);
    p->hTimer = 0;
  }
  Notify(h, p, GUI_MOVIE_NOTIFICATION_STOP, UserValue(p), true);
}

/* Loads the current frame into the frame buffer (kept, grown only when too small). */
int LoadFrame(MOVIE *p) {
  U32 Off, Size;
  if (p->pContainer->pfGetBlockSize(p, p->FrameIndex, &Off, &Size)) {
    return 1;
  }
  p->FrameSize = 0;
  if (!Size) {
    return 0;
  }
  if (p->IsMem && (Off >= p->FileSize || Size > p->FileSize - Off)) {
    GUI_ALLOC_Free(p->hFrame);  /* the read would come short */
    p->hFrame = 0;
    return 1;
  }
  if (!p->hFrame || GUI_ALLOC_GetSize(p->hFrame) < Size) {
    GUI_ALLOC_Free(p->hFrame);
    p->hFrame = GUI_ALLOC_AllocNoInit(Size);
    if (!p->hFrame) {
      return 1;
    }
  }
  U8 *pBuf = (U8 *)GUI_ALLOC_LockH(p->hFrame);
  bool Ok = ReadAll(p, pBuf, Size, Off);
  GUI_ALLOC_UnlockH((void **)&pBuf);
  if (!Ok) {
    GUI_ALLOC_Free(p->hFrame);
    p->hFrame = 0;
    return 1;
  }
  p->FrameSize = Size;
  return 0;
}

/* Next frame; at the end it wraps when looping, else the movie stops (false). */
bool NextFrame(GUI_MOVIE_HANDLE h, MOVIE *p) {
  if (p->FrameIndex + 1 < p->NumFrames) {
    p->FrameIndex++;
    return true;
  }
  if (p->DoLoop) {
    /* Frame 0 keeps the last frame's full period; only a late movie is resynchronised to
     * now (due = now alone would overdraw the last frame at once). */
    p->FrameIndex = 0;
    p->pContainer->pfResetIndex(p);
    if (GUI_GetTime() - p->Due > 0) {
      p->Due = GUI_GetTime();
    }
    return true;
  }
  Stop(h, p);
  return false;
}

/* Draws the loaded frame; when advancing, moves on (dropping frames that are late already),
 * loads the next one and sets the timer for it. */
void TimeSlice(GUI_MOVIE_HANDLE h, MOVIE *p, bool Advance) {
  p->Due += p->Period;
  U8 *pFrame = p->hFrame && p->FrameSize ? (U8 *)GUI_ALLOC_LockH(p->hFrame) : nullptr;
  IMAGE_HEADER Header;
  if ((p->FrameSize && !pFrame) || p->pContainer->pfGetImageHeader(p, pFrame, &Header) ||
      Header.Type != kTypeJPEG) {
    if (pFrame) {
      GUI_ALLOC_UnlockH((void **)&pFrame);
    }
    Stop(h, p);
    return;
  }
  p->Header = Header;
  U32 Index = p->FrameIndex;
  Notify(h, p, GUI_MOVIE_NOTIFICATION_PREDRAW, Index, false);
  WM_Deactivate();
  int r = Header.Size && !p->DeletePending ? GUI_JPEG_Draw(pFrame + Header.DataOff, (int)Header.Size, p->xPos, p->yPos)
                      : 0;
  WM_Activate();
  if (pFrame) {
    GUI_ALLOC_UnlockH((void **)&pFrame);
  }
  Notify(h, p, GUI_MOVIE_NOTIFICATION_POSTDRAW, Index, false);
  if (p->DeletePending) {
    return;
  }
  if (r) {
    Stop(h, p);
    return;
  }
  if (!Advance || !p->hTimer) {
    return;
  }
  for (;;) {
    if (!NextFrame(h, p)) {
      return;
    }
    if (GUI_GetTime() - p->Due <= 0 || !p->Period) {
      break;  /* in time; a period of 0 plays every frame as fast as it can */
    }
    p->Due += p->Period;  /* late: dropped without loading or drawing */
  }
  if (LoadFrame(p)) {
    Stop(h, p);
    return;
  }
  GUI_TIMER_TIME Delay = p->Due - GUI_GetTime();
  GUI_TIMER_SetPeriod(p->hTimer, Delay > 0 ? Delay : 0);
  GUI_TIMER_Restart(p->hTimer);
}

void OnTimer(GUI_TIMER_MESSAGE *pTM) {
  GUI_MOVIE_HANDLE h = (GUI_MOVIE_HANDLE)pTM->Context;
  if (MOVIE *p = Enter(h)) {
    if (p->hTimer == pTM->hTimer) {
      TimeSlice(h, p, true);
    }
    Leave(h, p);
  }
}

/* Fills the header fields of a fresh object from the file; 0 on success. */
int ReadMovieHeader(MOVIE *p) {
  U8 a[4];
  if (!ReadAll(p, a, 4, 0)) {
    return 1;
  }
  U32 Magic = Word(a);
  if (Magic == kMagicGUIM) {
    p->pContainer = &kGuim;
  } else if (IsId(Magic, Fcc("RIFF"))) {
    p->pContainer = &kAvi;
  } else {
    return 1;
  }
  return p->pContainer->pfReadHeader(p);
}

GUI_HMEM NewObject(GUI_GET_DATA_FUNC *pfGetData, void *pParam, int IsMem, U32 FileSize) {
  if (!pfGetData) {
    return 0;
  }
  GUI_HMEM h = GUI_ALLOC_AllocZero(sizeof(MOVIE));
  if (h) {
    MOVIE *p = (MOVIE *)GUI_ALLOC_h2p(h);
    p->pfGetData = pfGetData;
    p->pParam = pParam;
    p->IsMem = IsMem;
    p->FileSize = FileSize;
  }
  return h;
}

GUI_MOVIE_HANDLE Create(GUI_GET_DATA_FUNC *pfGetData, void *pParam, GUI_MOVIE_FUNC *pfNotify,
                        int IsMem, U32 FileSize) {
  GUI_HMEM h = NewObject(pfGetData, pParam, IsMem, FileSize);
  if (!h) {
    return 0;
  }
  MOVIE *p = (MOVIE *)GUI_ALLOC_LockH(h);
  p->pfNotify = pfNotify;
  int r = ReadMovieHeader(p) || LoadFrame(p);
  if (r) {
    GUI_ALLOC_Free(p->hFrame);
    GUI_ALLOC_UnlockH((void **)&p);
    GUI_ALLOC_Free(h);
    return 0;
  }
  p->Magic = kObjMagic;
  GUI_ALLOC_UnlockH((void **)&p);
  return h;
}

int GetInfo(GUI_GET_DATA_FUNC *pfGetData, void *pParam, int IsMem, U32 FileSize,
            GUI_MOVIE_INFO *pInfo) {
  if (!pInfo) {
    return 1;
  }
  GUI_HMEM h = NewObject(pfGetData, pParam, IsMem, FileSize);
  if (!h) {
    return 1;
  }
  MOVIE *p = (MOVIE *)GUI_ALLOC_LockH(h);
  int r = ReadMovieHeader(p);
  if (!r) {
    pInfo->xSize = p->xSize;
    pInfo->ySize = p->ySize;
    pInfo->msPerFrame = p->Period;
    pInfo->NumFrames = p->NumFrames;
  }
  GUI_ALLOC_UnlockH((void **)&p);
  GUI_ALLOC_Free(h);
  return r;
}

int Play(GUI_MOVIE_HANDLE h, MOVIE *p) {
  if (p->hTimer) {
    return 1;
  }
  /* Without a timer the movie stays stopped and remains the caller's to delete. */
  p->hTimer = GUI_TIMER_Create(OnTimer, GUI_GetTime(), (PTR_ADDR)h, 0);
  if (!p->hTimer) {
    return 1;
  }
  Notify(h, p, GUI_MOVIE_NOTIFICATION_START, UserValue(p), true);
  p->Due = GUI_GetTime();
  return 0;
}

int GotoFrame(GUI_MOVIE_HANDLE h, MOVIE *p, I32 Index) {
  if (Index < 0) {
    return 1;
  }
  if ((U32)Index >= p->NumFrames) {
    return 0;
  }
  p->FrameIndex = (U32)Index;
  p->pContainer->pfResetIndex(p);
  if (LoadFrame(p)) {
    Stop(h, p);
    return 1;
  }
  return 0;
}

void Pause(GUI_MOVIE_HANDLE h, MOVIE *p) {
  TimeSlice(h, p, false);
  if (p->hTimer) {
    Stop(h, p);
  }
}

}  // namespace

extern "C" {

GUI_MOVIE_HANDLE GUI_MOVIE_CreateEx(GUI_GET_DATA_FUNC *pfGetData, void *pParam,
                                    GUI_MOVIE_FUNC *pfNotify) {
  return Create(pfGetData, pParam, pfNotify, 0, 0);
}

GUI_MOVIE_HANDLE GUI_MOVIE_Create(const void *pFileData, U32 FileSize, GUI_MOVIE_FUNC *pfNotify) {
  return pFileData ? Create(GetDataMem, (void *)pFileData, pfNotify, 1, FileSize) : 0;
}

int GUI_MOVIE_GetInfoEx(GUI_GET_DATA_FUNC *pfGetData, void *pParam, GUI_MOVIE_INFO *pInfo) {
  return GetInfo(pfGetData, pParam, 0, 0, pInfo);
}

int GUI_MOVIE_GetInfo(const void *pFileData, U32 FileSize, GUI_MOVIE_INFO *pInfo) {
  return pFileData ? GetInfo(GetDataMem, (void *)pFileData, 1, FileSize, pInfo) : 1;
}

int GUI_MOVIE_Show(GUI_MOVIE_HANDLE hMovie, int xPos, int yPos, int DoLoop) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 1;
  }
  p->xPos = xPos;
  p->yPos = yPos;
  p->DoLoop = DoLoop;
  int r = Play(hMovie, p);
  Leave(hMovie, p);
  return r;
}

int GUI_MOVIE_Play(GUI_MOVIE_HANDLE hMovie) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 1;
  }
  int r = Play(hMovie, p);
  Leave(hMovie, p);
  return r;
}

int GUI_MOVIE_Pause(GUI_MOVIE_HANDLE hMovie) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 1;
  }
  Pause(hMovie, p);
  Leave(hMovie, p);
  return 0;
}

int GUI_MOVIE_GotoFrame(GUI_MOVIE_HANDLE hMovie, I32 Frame) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 1;
  }
  int r = GotoFrame(hMovie, p, Frame);
  Leave(hMovie, p);
  return r;
}

int GUI_MOVIE_DrawFrame(GUI_MOVIE_HANDLE hMovie, I32 Index, int x, int y) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 1;
  }
  int xOld = p->xPos, yOld = p->yPos;
  p->xPos = x;
  p->yPos = y;
  Play(hMovie, p);
  int r = GotoFrame(hMovie, p, Index);
  if (!r && !p->DeletePending) {
    Pause(hMovie, p);
  }
  p->xPos = xOld;
  p->yPos = yOld;
  Leave(hMovie, p);
  return r;
}

int GUI_MOVIE_SetPeriod(GUI_MOVIE_HANDLE hMovie, unsigned Period) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 0;
  }
  int Old = p->Period;
  p->Period = (U16)(Period > 0xFFFF ? 0xFFFF : Period);
  Leave(hMovie, p);
  return Old;
}

I32 GUI_MOVIE_GetFrameIndex(GUI_MOVIE_HANDLE hMovie) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return -1;
  }
  I32 r = (I32)p->FrameIndex;
  Leave(hMovie, p);
  return r;
}

U32 GUI_MOVIE_GetNumFrames(GUI_MOVIE_HANDLE hMovie) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 0;
  }
  U32 r = p->NumFrames;
  Leave(hMovie, p);
  return r;
}

int GUI_MOVIE_SetPos(GUI_MOVIE_HANDLE hMovie, int xPos, int yPos) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 1;
  }
  p->xPos = xPos;
  p->yPos = yPos;
  Leave(hMovie, p);
  return 0;
}

int GUI_MOVIE_GetPos(GUI_MOVIE_HANDLE hMovie, int *pxPos, int *pyPos, int *pxSize, int *pySize) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 1;
  }
  if (pxPos) *pxPos = p->xPos;
  if (pyPos) *pyPos = p->yPos;
  if (pxSize) *pxSize = p->xSize;
  if (pySize) *pySize = p->ySize;
  Leave(hMovie, p);
  return 0;
}

/* Deleting from inside one of the movie's own notifications is allowed: the object and its
 * frame buffer go when the call that sent the notification returns. */
int GUI_MOVIE_Delete(GUI_MOVIE_HANDLE hMovie) {
  MOVIE *p = Enter(hMovie);
  if (!p) {
    return 1;
  }
  GUI_TIMER_Delete(p->hTimer);
  p->hTimer = 0;
  Notify(hMovie, p, GUI_MOVIE_NOTIFICATION_DELETE, 0, false);
  p->DeletePending = 1;
  Leave(hMovie, p);
  return 0;
}

void GUI_MOVIE_SetpfNotify(GUI_MOVIE_FUNC *pfNotify) { s_pfNotify = pfNotify; }

}  // extern "C"
