/*
 * BENCH_Display: the application's LCD_X_DisplayDriver for tests. Every call is logged (layer,
 * command, and the origin of CMD_SETORG); each command returns a result set by the test
 * (0 by default); an optional hook sees every call (a controller model can reset on CMD_INIT).
 */
#ifndef BENCH_DISPLAY_H
#define BENCH_DISPLAY_H

#include "LCD.h"

#include <functional>
#include <vector>

struct BENCH_DISPLAY_CALL {
  unsigned LayerIndex;
  unsigned Cmd;
  bool HasData;       /* data pointer was not null */
  I32 xPos, yPos;     /* CMD_SETORG only */
};

typedef std::function<void(unsigned LayerIndex, unsigned Cmd, void *pData)> BENCH_DISPLAY_HOOK;

void BENCH_Display_Reset();                       /* log cleared, results 0, no hook */
void BENCH_Display_SetResult(unsigned Cmd, int Result);
void BENCH_Display_SetHook(BENCH_DISPLAY_HOOK Hook);
const std::vector<BENCH_DISPLAY_CALL> &BENCH_Display_GetCalls();
size_t BENCH_Display_Count(unsigned Cmd);

#endif
