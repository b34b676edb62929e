// The recording bus and the recording display callback of the test bench.
#include "BENCH_Bus.h"
#include "BENCH_Display.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A model that stores what it is sent and answers reads with a counter.
class ECHO_MODEL : public BENCH_BUS_MODEL {
 public:
  void OnWrite(int Width, int A0, U32 Item) override {
    // The width goes to bits 24 and up, A0 to bit 20 and the item below it, so a 16-bit write of
    // 0x1111 with A0 = 1 is stored as 0x10101111. Items must fit in 20 bits to keep the fields
    // apart.
    aWritten.push_back((U32)Width << 24 | (U32)A0 << 20 | Item);
  }
  // One counter serves every width and both A0 levels, so a value read also tells how many items
  // the model answered before it.
  U32 OnRead(int, int) override { return Next++; }
  void OnFlush() override { NumFlush++; }
  std::vector<U32> aWritten;
  U32 Next = 0x40;
  int NumFlush = 0;
};

TEST(BenchBus, EverySlotIsRecordedWithWidthA0AndItems) {
  BENCH_Bus_Reset();
  const PORT_API *p = BENCH_Bus_GetPort();
  // Views the table as a plain array of pointers so that a loop can reach each slot; this needs
  // PORT_API to begin with 26 pointers and nothing between them.
  const void *const *ap = (const void *const *)p;
  for (int i = 0; i < 26; i++) {
    ASSERT_NE(nullptr, ap[i]) << "slot " << i + 1;
  }
  U8 b8[2] = {1, 2};
  U16 b16[2] = {0x1234, 0x5678};
  U32 b32[1] = {0xCAFEF00D};
  p->pfWrite8_A0(0x15);
  p->pfWrite8_A1(0x04);
  p->pfWriteM8_A0(b8, 2);
  p->pfWriteM8_A1(b8, 1);
  p->pfWrite16_A1(0xBEEF);
  p->pfWriteM16_A0(b16, 2);
  p->pfWrite32_A0(7);
  p->pfWriteM32_A1(b32, 1);
  p->pfSpareEntry();
  p->pfFlushBus();
  const std::vector<BENCH_BUS_EVENT> &e = BENCH_Bus_GetEvents();
  // Has to end the test on a mismatch, because the loop below uses the event index for aWant too.
  ASSERT_EQ(10u, e.size());
  struct {
    int Slot, Width, A0;
    bool Multi;
    std::vector<U32> Items;
  } const aWant[] = {
      {1, 8, 0, false, {0x15}},          {2, 8, 1, false, {0x04}},
      {3, 8, 0, true, {1, 2}},           {4, 8, 1, true, {1}},
      {10, 16, 1, false, {0xBEEF}},      {11, 16, 0, true, {0x1234, 0x5678}},
      {17, 32, 0, false, {7}},           {20, 32, 1, true, {0xCAFEF00D}},
      {25, 0, 0, false, {}},             {26, 0, 0, false, {}},
  };
  for (size_t i = 0; i < e.size(); i++) {
    EXPECT_EQ(aWant[i].Slot, e[i].Slot) << i;
    EXPECT_EQ(aWant[i].Width, e[i].Width) << i;
    EXPECT_EQ(aWant[i].A0, e[i].A0) << i;
    EXPECT_EQ(aWant[i].Multi, e[i].IsMulti) << i;
    EXPECT_FALSE(e[i].IsRead) << i;
    EXPECT_EQ(aWant[i].Items, e[i].aItem) << i;
  }
  // An 8-bit write gives one token per item with its value, C for A0 = 0 and D for A0 = 1, while a
  // 16- or 32-bit call gives one token however many items it sends.
  EXPECT_EQ("C15 D04 C01 C02 D01 W16 W16 W32 W32 S F", BENCH_Bus_Trace());
  EXPECT_EQ(2u, BENCH_Bus_GetNumCalls(BENCH_WRITE8_A0) + BENCH_Bus_GetNumCalls(BENCH_WRITE8_A1));
  // Counts items, not calls: 1 + 1 + 2 + 1 + 1 + 2 + 1 + 1 = 10, with nothing from the spare and
  // flush entries.
  EXPECT_EQ(10u, BENCH_Bus_GetNumItemsWritten());
}

TEST(BenchBus, ReadsTakeTheScriptThenTheModelAndWritesReachTheModel) {
  BENCH_Bus_Reset();
  ECHO_MODEL Model;
  BENCH_Bus_Attach(&Model);
  BENCH_Bus_ScriptReads({0xAA, 0xBB});
  const PORT_API *p = BENCH_Bus_GetPort();
  U8 a[3];
  p->pfReadM8_A1(a, 3);              // AA BB from the script, then the model's 40
  EXPECT_EQ(0xAA, a[0]);
  EXPECT_EQ(0xBB, a[1]);
  EXPECT_EQ(0x40, a[2]);
  EXPECT_EQ(0x41, p->pfRead8_A0());
  EXPECT_EQ(0x42, p->pfRead16_A1());
  U16 w[2] = {0x1111, 0x2222};
  p->pfWriteM16_A1(w, 2);
  p->pfWrite8_A0(0x5C);
  p->pfFlushBus();
  EXPECT_EQ(std::vector<U32>({0x10101111, 0x10102222, 0x0800005C}), Model.aWritten);
  EXPECT_EQ(1, Model.NumFlush);
  EXPECT_EQ("R1x3 R0 R16 W16 C5C F", BENCH_Bus_Trace());
  EXPECT_EQ(std::vector<U32>({0xAA, 0xBB, 0x40}), BENCH_Bus_GetEvents()[0].aItem);
  EXPECT_EQ(5u, BENCH_Bus_GetNumItemsRead());
  // Without recording only the counters run; a reset detaches the model.
  BENCH_Bus_ClearEvents();
  BENCH_Bus_SetRecording(false);
  p->pfWrite8_A1(1);
  EXPECT_TRUE(BENCH_Bus_GetEvents().empty());
  EXPECT_EQ(1u, BENCH_Bus_GetNumCalls(BENCH_WRITE8_A1));
  BENCH_Bus_Reset();
  p->pfWrite8_A1(2);
  // Three items from before plus the one written with recording off; the write after the reset
  // must not arrive.
  EXPECT_EQ(4u, Model.aWritten.size());
  EXPECT_EQ(0, p->pfRead8_A1());
}

TEST(BenchDisplay, LogsCommandsOriginsAndReturnsTheSetResults) {
  BENCH_Display_Reset();
  int Hooked = 0;
  BENCH_Display_SetHook([&](unsigned, unsigned Cmd, void *) { Hooked += Cmd == CMD_INIT; });
  BENCH_Display_SetResult(CMD_SETORG, -1);
  SETORG_INFO Org = {3, -4};
  EXPECT_EQ(0, LCD_X_DisplayDriver(2, CMD_INIT, nullptr));
  EXPECT_EQ(-1, LCD_X_DisplayDriver(2, CMD_SETORG, &Org));
  ASSERT_EQ(2u, BENCH_Display_GetCalls().size());
  // Refers into the call log, so it must not be used after the reset below.
  const BENCH_DISPLAY_CALL &c = BENCH_Display_GetCalls()[1];
  EXPECT_EQ(2u, c.LayerIndex);
  EXPECT_TRUE(c.HasData);
  EXPECT_EQ(3, c.xPos);
  EXPECT_EQ(-4, c.yPos);
  EXPECT_EQ(1u, BENCH_Display_Count(CMD_INIT));
  EXPECT_EQ(1, Hooked);
  BENCH_Display_Reset();
  // The reset also drops the -1 set for CMD_SETORG.
  EXPECT_EQ(0, LCD_X_DisplayDriver(0, CMD_SETORG, &Org));
}

}  // namespace
