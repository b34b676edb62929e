/*
 * GUI_ALLOC: the core allocator of the stand-in library. Fixed blocks and movable blocks by
 * handle, both from the host heap, with a fault switch that fails the n-th request and a count
 * of live blocks. A movable block really moves when its last lock is released, so a pointer
 * kept past UnlockH points to freed memory (and shows up under a memory checker). Fixed blocks carry a guard after their end and are filled with a noise byte,
 * so overruns and reliance on cleared memory show up; freeing an unknown block aborts.
 */
#include "GUI_Core.h"
#include "GUI_ALLOC_Private.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const size_t kGuard = 16;
const U8 kGuardByte = 0xCD;
const U8 kNoiseByte = 0xA5;

typedef GUI_ALLOC_SLOT HANDLE_SLOT;

/* The live fixed blocks, newest last. A block is found by comparing pointers for equality
 * only, from the newest: no hash or order of addresses, so the path the allocator takes depends
 * on the calls made and never on where the heap put a block (the fuzz builds follow that path,
 * and a table hashed by address made their runs differ with the address layout). Freeing moves
 * the newest block into the freed one's place. */
struct FIXED_BLOCK {
  void *p;
  GUI_ALLOC_DATATYPE Size;
};
std::vector<FIXED_BLOCK> &FixedBlocks() {
  static std::vector<FIXED_BLOCK> v;
  return v;
}
/* Inlined: every access to a handle goes through here. */
inline __attribute__((always_inline)) std::vector<HANDLE_SLOT> &Handles() {
  static std::vector<HANDLE_SLOT> v;
  return v;
}
size_t s_FirstFree;  /* every handle slot below it is in use */
int s_FailCountdown;
int s_NumAllocs;
int s_NumLive;
U32 s_NumBytes, s_PeakBytes;  /* bytes of live blocks, and their most since the last reset */
void AddBytes(U32 n) {
  s_NumBytes += n;
  if (s_NumBytes > s_PeakBytes) s_PeakBytes = s_NumBytes;
}
int s_NumLocks;

void Fatal(const char *pText) {
  std::fprintf(stderr, "GUI_ALLOC: %s\n", pText);
  std::abort();
}

/* Counts one request; false when the fault switch makes this one fail. */
bool Admit(void) {
  s_NumAllocs++;
  if (s_FailCountdown > 0 && --s_FailCountdown == 0) {
    return false;
  }
  return true;
}

inline __attribute__((always_inline)) HANDLE_SLOT *Slot(GUI_HMEM h) {
  std::vector<HANDLE_SLOT> &v = Handles();
  if (h <= 0 || (size_t)h > v.size() || !v[h - 1].p) {
    return nullptr;
  }
  return &v[h - 1];
}

GUI_HMEM NewHandle(GUI_ALLOC_DATATYPE Size, bool Zero) {
  if (!Admit()) {
    return 0;
  }
  U8 *p = (U8 *)std::malloc(Size ? Size : 1);
  if (!p) {
    return 0;
  }
  std::memset(p, Zero ? 0 : kNoiseByte, Size);
  std::vector<HANDLE_SLOT> &v = Handles();
  size_t i = s_FirstFree;  /* the lowest free slot, found without walking the used ones */
  while (i < v.size() && v[i].p) {
    i++;
  }
  s_FirstFree = i + 1;
  if (i == v.size()) {
    v.push_back(HANDLE_SLOT());
    GUI_ALLOC__paSlot = v.data();
    GUI_ALLOC__NumSlots = v.size();
  }
  v[i].p = p;
  v[i].Size = Size;
  AddBytes(Size);
  v[i].Locks = 0;
  s_NumLive++;
  return (GUI_HMEM)(i + 1);
}

}  // namespace

extern "C" {

GUI_ALLOC_SLOT *GUI_ALLOC__paSlot;
size_t GUI_ALLOC__NumSlots;

void *GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE Size) {
  if (!Admit()) {
    return nullptr;
  }
  U8 *p = (U8 *)std::malloc((size_t)Size + kGuard);
  if (!p) {
    return nullptr;
  }
  std::memset(p, kNoiseByte, Size);
  std::memset(p + Size, kGuardByte, kGuard);
  FixedBlocks().push_back(FIXED_BLOCK{p, Size});
  AddBytes(Size);
  s_NumLive++;
  return p;
}

void GUI_ALLOC_FreeFixedBlock(void *p) {
  if (!p) {
    return;
  }
  std::vector<FIXED_BLOCK> &v = FixedBlocks();
  size_t i = v.size();
  while (i > 0 && v[i - 1].p != p) {
    i--;
  }
  if (i == 0) {
    Fatal("FreeFixedBlock of a block that is not allocated");
  }
  const GUI_ALLOC_DATATYPE Size = v[i - 1].Size;
  const U8 *pGuard = (const U8 *)p + Size;
  for (size_t k = 0; k < kGuard; k++) {
    if (pGuard[k] != kGuardByte) {
      Fatal("write past the end of a fixed block");
    }
  }
  s_NumBytes -= Size;
  v[i - 1] = v.back();
  v.pop_back();
  std::free(p);
  s_NumLive--;
}

GUI_HMEM GUI_ALLOC_AllocZero(GUI_ALLOC_DATATYPE Size) { return NewHandle(Size, true); }

GUI_HMEM GUI_ALLOC_AllocNoInit(GUI_ALLOC_DATATYPE Size) { return NewHandle(Size, false); }

void *GUI_ALLOC_LockH(GUI_HMEM hMem) {
  HANDLE_SLOT *s = Slot(hMem);
  if (!s) {
    return nullptr;
  }
  s->Locks++;
  s_NumLocks++;
  return s->p;
}

void *GUI_ALLOC_UnlockH(void **pp) {
  if (!pp || !*pp) {
    return nullptr;
  }
  for (HANDLE_SLOT &s : Handles()) {
    if (s.p && s.p == *pp) {
      if (s.Locks == 0) {
        Fatal("UnlockH of a block that is not locked");
      }
      s.Locks--;
      s_NumLocks--;
      *pp = nullptr;
      if (s.Locks == 0) {
        U8 *pNew = (U8 *)std::malloc(s.Size ? s.Size : 1);
        if (pNew) {
          std::memcpy(pNew, s.p, s.Size);
          std::memset(s.p, kNoiseByte, s.Size);
          std::free(s.p);
          s.p = pNew;
        }
      }
      return nullptr;
    }
  }
  Fatal("UnlockH of a pointer no handle gave");
  return nullptr;
}

void *GUI_ALLOC_h2p(GUI_HMEM hMem) {
  HANDLE_SLOT *s = Slot(hMem);
  return s ? s->p : nullptr;
}

GUI_ALLOC_DATATYPE GUI_ALLOC_GetSize(GUI_HMEM hMem) {
  HANDLE_SLOT *s = Slot(hMem);
  return s ? s->Size : 0;
}

void GUI_ALLOC_Free(GUI_HMEM hMem) {
  if (hMem == 0) {
    return;
  }
  HANDLE_SLOT *s = Slot(hMem);
  if (!s) {
    Fatal("Free of a handle that is not allocated");
  }
  s_NumLocks -= s->Locks;
  s_NumBytes -= s->Size;
  std::free(s->p);
  s->p = nullptr;
  s->Size = 0;
  s->Locks = 0;
  s_NumLive--;
  if ((size_t)(hMem - 1) < s_FirstFree) {
    s_FirstFree = (size_t)(hMem - 1);
  }
}

void GUI_ALLOC_FailNth(int n) { s_FailCountdown = n > 0 ? n : 0; }

int GUI_ALLOC_GetNumLiveBlocks(void) { return s_NumLive; }

int GUI_ALLOC_GetNumAllocs(void) { return s_NumAllocs; }

int GUI_ALLOC_GetNumLocks(void) { return s_NumLocks; }

U32 GUI_ALLOC_GetNumUsedBytes(void) { return s_NumBytes; }

U32 GUI_ALLOC_GetPeakBytes(int Reset) {
  U32 n = s_PeakBytes;
  if (Reset) s_PeakBytes = s_NumBytes;
  return n;
}

}  // extern "C"
