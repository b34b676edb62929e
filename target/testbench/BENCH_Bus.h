/*
 * BENCH_Bus: a recording PORT_API. Every one of the 26 slots is filled; each call is logged as
 * one event (slot, width, A0, the items written or read). Reads return scripted values first,
 * then what the attached controller model answers, else 0. Writes are also passed to the model
 * item by item. One bus exists per process (PORT_API functions take no context).
 */
#ifndef BENCH_BUS_H
#define BENCH_BUS_H

#include "LCD.h"

#include <cstddef>
#include <string>
#include <vector>

/* Slot numbers as in PORT_API, 1 to 26. */
enum {
  BENCH_WRITE8_A0 = 1, BENCH_WRITE8_A1, BENCH_WRITEM8_A0, BENCH_WRITEM8_A1,
  BENCH_READ8_A0, BENCH_READ8_A1, BENCH_READM8_A0, BENCH_READM8_A1,
  BENCH_WRITE16_A0, BENCH_WRITE16_A1, BENCH_WRITEM16_A0, BENCH_WRITEM16_A1,
  BENCH_READ16_A0, BENCH_READ16_A1, BENCH_READM16_A0, BENCH_READM16_A1,
  BENCH_WRITE32_A0, BENCH_WRITE32_A1, BENCH_WRITEM32_A0, BENCH_WRITEM32_A1,
  BENCH_READ32_A0, BENCH_READ32_A1, BENCH_READM32_A0, BENCH_READM32_A1,
  BENCH_SPARE, BENCH_FLUSH
};

struct BENCH_BUS_EVENT {
  int Slot;                  /* 1 to 26 */
  int Width;                 /* 8, 16 or 32; 0 for SpareEntry and FlushBus */
  int A0;                    /* 0 or 1 */
  bool IsRead;
  bool IsMulti;              /* one of the "several items" slots */
  std::vector<U32> aItem;    /* items written, or items returned by a read */
};

/* What a controller model implements to sit on the bus. */
class BENCH_BUS_MODEL {
 public:
  virtual ~BENCH_BUS_MODEL() {}
  virtual void OnWrite(int Width, int A0, U32 Item) = 0;  /* one item */
  virtual U32 OnRead(int Width, int A0) = 0;              /* one item */
  virtual void OnFlush() {}                               /* FlushBus */
};

/* Clears the log, the scripted reads and the counters; detaches the model; recording on. */
void BENCH_Bus_Reset();
/* The port table; every slot points to the recorder. */
const PORT_API *BENCH_Bus_GetPort();
void BENCH_Bus_Attach(BENCH_BUS_MODEL *pModel);   /* null detaches */
/* Appends items that the next reads return, in order, before the model is asked. */
void BENCH_Bus_ScriptReads(const std::vector<U32> &aItem);
/* Off: events are not kept (counters still run), for long benchmark runs. */
void BENCH_Bus_SetRecording(bool OnOff);
const std::vector<BENCH_BUS_EVENT> &BENCH_Bus_GetEvents();
void BENCH_Bus_ClearEvents();                    /* log and counters only */

/* Counters since the last reset or clear. */
size_t BENCH_Bus_GetNumCalls(int Slot);          /* calls of one slot */
size_t BENCH_Bus_GetNumItemsWritten();           /* all items of all write slots */
size_t BENCH_Bus_GetNumItemsRead();

/* The 8-bit write traffic as text: "C15 D04 DFF ...": C = A0 low, D = A0 high, one token per
 * item (multi-item writes are spread), reads as "R" + A0 ("R1x2" for ReadM8_A1 of 2 items).
 * Calls of other widths appear as "W16", "W32", "F" (flush) and "S" (spare). */
std::string BENCH_Bus_Trace();

#endif
