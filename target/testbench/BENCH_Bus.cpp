/* BENCH_Bus: the recording PORT_API (see BENCH_Bus.h). */
#include "BENCH_Bus.h"

#include <cstdio>
#include <deque>

namespace {

// Records bus traffic for tests through a table of plain functions that all share one process-wide
// state. Each table entry is a template instance carrying its width, A0 level and slot number; it
// logs its call and exchanges items with the attached model. Writes are logged first and then
// handed to the model item by item, while reads fetch their items first, since the log stores what
// was returned. The query functions read the same state, so a test resets it before a new
// scenario.
struct BUS {
  std::vector<BENCH_BUS_EVENT> aEvent;
  std::deque<U32> Script;
  BENCH_BUS_MODEL *pModel = nullptr;
  bool Recording = true;
  // Indexed directly by slot number, 1 to 26, hence 27 elements; element 0 is never counted.
  size_t aNumCalls[27] = {};
  size_t NumWritten = 0;
  size_t NumRead = 0;
};

BUS &Bus() {
  static BUS b;
  return b;
}

void Log(int Slot, int Width, int A0, bool IsRead, bool IsMulti, const U32 *p, int n) {
  BUS &b = Bus();
  b.aNumCalls[Slot]++;
  if (IsRead) {
    b.NumRead += n;
  } else {
    b.NumWritten += n;
  }
  // The counters above have already run, so they stay correct while events are not kept.
  if (!b.Recording) {
    return;
  }
  BENCH_BUS_EVENT e;
  e.Slot = Slot;
  e.Width = Width;
  e.A0 = A0;
  e.IsRead = IsRead;
  e.IsMulti = IsMulti;
  e.aItem.assign(p, p + (n > 0 ? n : 0));
  b.aEvent.push_back(e);
}

// One scripted item serves one read item of whatever width or A0 level comes next, so the script
// must follow the exact order of reads.
U32 ReadItem(int Width, int A0) {
  BUS &b = Bus();
  if (!b.Script.empty()) {
    U32 v = b.Script.front();
    b.Script.pop_front();
    return v;
  }
  return b.pModel ? b.pModel->OnRead(Width, A0) : 0;
}

void WriteItem(int Width, int A0, U32 Item) {
  if (Bus().pModel) {
    Bus().pModel->OnWrite(Width, A0, Item);
  }
}

template <typename T, int kWidth, int kA0, int kSlot>
void Write1(T Item) {
  U32 v = Item;
  Log(kSlot, kWidth, kA0, false, false, &v, 1);
  WriteItem(kWidth, kA0, v);
}

template <typename T, int kWidth, int kA0, int kSlot>
void WriteM(T *p, int n) {
  std::vector<U32> a;
  for (int i = 0; i < n; i++) {
    a.push_back(p[i]);
  }
  Log(kSlot, kWidth, kA0, false, true, a.data(), (int)a.size());
  for (U32 v : a) {
    WriteItem(kWidth, kA0, v);
  }
}

template <typename T, int kWidth, int kA0, int kSlot>
T Read1() {
  // The cast cuts the item to the slot's width before logging: a scripted 0x1FF read through an
  // 8-bit slot is logged and returned as 0xFF.
  U32 v = (T)ReadItem(kWidth, kA0);
  Log(kSlot, kWidth, kA0, true, false, &v, 1);
  return (T)v;
}

template <typename T, int kWidth, int kA0, int kSlot>
void ReadM(T *p, int n) {
  std::vector<U32> a;
  for (int i = 0; i < n; i++) {
    p[i] = (T)ReadItem(kWidth, kA0);
    a.push_back(p[i]);
  }
  Log(kSlot, kWidth, kA0, true, true, a.data(), (int)a.size());
}

void Spare() { Log(BENCH_SPARE, 0, 0, false, false, nullptr, 0); }

void Flush() {
  Log(BENCH_FLUSH, 0, 0, false, false, nullptr, 0);
  if (Bus().pModel) {
    Bus().pModel->OnFlush();
  }
}

// Entries are positional: the last template argument must equal the entry's place in PORT_API,
// counted from 1, or calls are logged under the wrong slot.
const PORT_API kPort = {
  Write1<U8, 8, 0, 1>,    Write1<U8, 8, 1, 2>,    WriteM<U8, 8, 0, 3>,    WriteM<U8, 8, 1, 4>,
  Read1<U8, 8, 0, 5>,     Read1<U8, 8, 1, 6>,     ReadM<U8, 8, 0, 7>,     ReadM<U8, 8, 1, 8>,
  Write1<U16, 16, 0, 9>,  Write1<U16, 16, 1, 10>, WriteM<U16, 16, 0, 11>, WriteM<U16, 16, 1, 12>,
  Read1<U16, 16, 0, 13>,  Read1<U16, 16, 1, 14>,  ReadM<U16, 16, 0, 15>,  ReadM<U16, 16, 1, 16>,
  Write1<U32, 32, 0, 17>, Write1<U32, 32, 1, 18>, WriteM<U32, 32, 0, 19>, WriteM<U32, 32, 1, 20>,
  Read1<U32, 32, 0, 21>,  Read1<U32, 32, 1, 22>,  ReadM<U32, 32, 0, 23>,  ReadM<U32, 32, 1, 24>,
  Spare,                  Flush,
};

}  // namespace

void BENCH_Bus_Reset() {
  BUS &b = Bus();
  b.Script.clear();
  b.pModel = nullptr;
  b.Recording = true;
  BENCH_Bus_ClearEvents();
}

const PORT_API *BENCH_Bus_GetPort() { return &kPort; }

void BENCH_Bus_Attach(BENCH_BUS_MODEL *pModel) { Bus().pModel = pModel; }

void BENCH_Bus_ScriptReads(const std::vector<U32> &aItem) {
  for (U32 v : aItem) {
    Bus().Script.push_back(v);
  }
}

void BENCH_Bus_SetRecording(bool OnOff) { Bus().Recording = OnOff; }

const std::vector<BENCH_BUS_EVENT> &BENCH_Bus_GetEvents() { return Bus().aEvent; }

// Keeps the script, the model and the recording switch, so it can be called in the middle of a
// scenario.
void BENCH_Bus_ClearEvents() {
  BUS &b = Bus();
  b.aEvent.clear();
  for (size_t &n : b.aNumCalls) {
    n = 0;
  }
  b.NumWritten = b.NumRead = 0;
}

size_t BENCH_Bus_GetNumCalls(int Slot) {
  return (Slot >= 1 && Slot <= 26) ? Bus().aNumCalls[Slot] : 0;
}

size_t BENCH_Bus_GetNumItemsWritten() { return Bus().NumWritten; }

size_t BENCH_Bus_GetNumItemsRead() { return Bus().NumRead; }

std::string BENCH_Bus_Trace() {
  std::string s;
  char a[32];
  for (const BENCH_BUS_EVENT &e : Bus().aEvent) {
    if (e.Slot == BENCH_FLUSH || e.Slot == BENCH_SPARE) {
      s += e.Slot == BENCH_FLUSH ? " F" : " S";
      continue;
    }
    // One token per call, without items: a 16-bit write of five items gives a single "W16".
    if (e.Width != 8) {
      std::snprintf(a, sizeof(a), " %c%d", e.IsRead ? 'R' : 'W', e.Width);
      s += a;
      continue;
    }
    if (e.IsRead) {
      std::snprintf(a, sizeof(a), e.IsMulti ? " R%dx%u" : " R%d", e.A0, (unsigned)e.aItem.size());
      s += a;
      continue;
    }
    for (U32 v : e.aItem) {
      std::snprintf(a, sizeof(a), " %c%02X", e.A0 ? 'D' : 'C', (unsigned)v);
      s += a;
    }
  }
  // Every token starts with a space, so the first character is dropped; substr(1) on an empty
  // string would throw.
  return s.empty() ? s : s.substr(1);
}
