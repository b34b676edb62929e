// Allocator of the stand-in core: fixed blocks, handles, fault injection and the live count.
#include "GUI.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class CoreAlloc : public ::testing::Test {
 protected:
  void SetUp() override {
    GUI_ALLOC_FailNth(0);
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
  }
  void TearDown() override {
    GUI_ALLOC_FailNth(0);
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks()) << "a test leaked blocks";
  }
  int m_Live = 0;
};

TEST_F(CoreAlloc, FixedBlocksAndHandlesAreCountedUntilFreed) {
  void *a = GUI_ALLOC_GetFixedBlock(10);
  void *b = GUI_ALLOC_GetFixedBlock(0);
  GUI_HMEM h = GUI_ALLOC_AllocNoInit(7);
  ASSERT_TRUE(a && b && h);
  EXPECT_EQ(m_Live + 3, GUI_ALLOC_GetNumLiveBlocks());
  std::memset(a, 0x11, 10);  // the whole block is usable
  GUI_ALLOC_FreeFixedBlock(a);
  GUI_ALLOC_FreeFixedBlock(b);
  GUI_ALLOC_FreeFixedBlock(nullptr);
  EXPECT_EQ(m_Live + 1, GUI_ALLOC_GetNumLiveBlocks());
  GUI_ALLOC_Free(h);
  GUI_ALLOC_Free(0);
  EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
}

// Blocks freed in any order: each free takes off exactly that block's size and checks that
// block's own guard. Step 7 of 24 frees the oldest first, then ones from the middle, the newest
// among them.
TEST_F(CoreAlloc, FixedBlocksFreedInAnyOrderKeepTheirSizes) {
  const int kN = 24;
  U8 *ap[kN];
  const U32 Used = GUI_ALLOC_GetNumUsedBytes();
  U32 Sum = 0;
  for (int i = 0; i < kN; i++) {
    ap[i] = (U8 *)GUI_ALLOC_GetFixedBlock((GUI_ALLOC_DATATYPE)(i * 3 + 1));
    ASSERT_NE(nullptr, ap[i]);
    std::memset(ap[i], i, (size_t)(i * 3 + 1));  // the whole block, up to its guard
    Sum += (U32)(i * 3 + 1);
  }
  EXPECT_EQ(Used + Sum, GUI_ALLOC_GetNumUsedBytes());
  for (int k = 0; k < kN; k++) {
    const int i = k * 7 % kN;
    GUI_ALLOC_FreeFixedBlock(ap[i]);
    Sum -= (U32)(i * 3 + 1);
    ASSERT_EQ(Used + Sum, GUI_ALLOC_GetNumUsedBytes()) << "block " << i;
  }
  EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
}

TEST_F(CoreAlloc, HandleLockUnlockSizeAndZeroing) {
  GUI_HMEM h = GUI_ALLOC_AllocZero(33);
  ASSERT_NE(0, h);
  EXPECT_EQ(33u, GUI_ALLOC_GetSize(h));
  U8 *p = (U8 *)GUI_ALLOC_LockH(h);
  ASSERT_NE(nullptr, p);
  for (int i = 0; i < 33; i++) {
    ASSERT_EQ(0, p[i]) << i;
  }
  EXPECT_EQ(p, GUI_ALLOC_h2p(h));
  EXPECT_EQ(1, GUI_ALLOC_GetNumLocks());
  void *pv = p;
  EXPECT_EQ(nullptr, GUI_ALLOC_UnlockH(&pv));
  EXPECT_EQ(nullptr, pv);
  EXPECT_EQ(0, GUI_ALLOC_GetNumLocks());
  // The contents survive the move an unlocked block may make.
  for (int i = 0; i < 33; i++) {
    ((U8 *)GUI_ALLOC_h2p(h))[i] = (U8)(i * 7);
  }
  U8 *p2 = (U8 *)GUI_ALLOC_LockH(h);
  void *pv2 = p2;
  GUI_ALLOC_UnlockH(&pv2);
  p2 = (U8 *)GUI_ALLOC_LockH(h);
  for (int i = 0; i < 33; i++) {
    ASSERT_EQ((U8)(i * 7), p2[i]) << i;
  }
  pv2 = p2;
  GUI_ALLOC_UnlockH(&pv2);
  GUI_ALLOC_Free(h);
  // A freed handle is no longer valid.
  EXPECT_EQ(nullptr, GUI_ALLOC_LockH(h));
  EXPECT_EQ(0u, GUI_ALLOC_GetSize(h));
}

TEST_F(CoreAlloc, FailNthFailsExactlyThatRequest) {
  // Requests of both kinds count; the third one fails, the others succeed.
  GUI_ALLOC_FailNth(3);
  void *a = GUI_ALLOC_GetFixedBlock(4);
  GUI_HMEM h = GUI_ALLOC_AllocZero(4);
  void *c = GUI_ALLOC_GetFixedBlock(4);
  void *d = GUI_ALLOC_GetFixedBlock(4);
  EXPECT_NE(nullptr, a);
  EXPECT_NE(0, h);
  EXPECT_EQ(nullptr, c);
  EXPECT_NE(nullptr, d);
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(0, GUI_ALLOC_AllocNoInit(4));
  EXPECT_EQ(m_Live + 3, GUI_ALLOC_GetNumLiveBlocks());
  GUI_ALLOC_FreeFixedBlock(a);
  GUI_ALLOC_FreeFixedBlock(d);
  GUI_ALLOC_Free(h);
}

TEST_F(CoreAlloc, RequestCounterSeesFailedRequests) {
  int n = GUI_ALLOC_GetNumAllocs();
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(nullptr, GUI_ALLOC_GetFixedBlock(8));
  EXPECT_EQ(n + 1, GUI_ALLOC_GetNumAllocs());
}

using CoreAllocDeath = CoreAlloc;

TEST_F(CoreAllocDeath, OverrunDoubleFreeAndForeignPointersAbort) {
#if !GTEST_HAS_DEATH_TEST
  GTEST_SKIP() << "death tests need a hosted system (a child process per case)";
#else
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_DEATH(
      {
        U8 *p = (U8 *)GUI_ALLOC_GetFixedBlock(5);
        p[5] = 0;
        GUI_ALLOC_FreeFixedBlock(p);
      },
      "past the end");
  EXPECT_DEATH(
      {
        void *p = GUI_ALLOC_GetFixedBlock(5);
        GUI_ALLOC_FreeFixedBlock(p);
        GUI_ALLOC_FreeFixedBlock(p);
      },
      "not allocated");
  EXPECT_DEATH(
      {
        // The newest block takes the freed one's place in the table, which stays freed.
        void *a = GUI_ALLOC_GetFixedBlock(5);
        void *b = GUI_ALLOC_GetFixedBlock(6);
        GUI_ALLOC_FreeFixedBlock(a);
        GUI_ALLOC_FreeFixedBlock(b);
        GUI_ALLOC_FreeFixedBlock(a);
      },
      "not allocated");
  EXPECT_DEATH(
      {
        U8 a[4];
        void *p = a;
        GUI_ALLOC_UnlockH(&p);
      },
      "no handle");
#endif
}

}  // namespace
