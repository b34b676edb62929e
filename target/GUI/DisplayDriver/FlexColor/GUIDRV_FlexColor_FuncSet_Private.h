/*
 * GUIDRV_FlexColor_FuncSet_Private.h: helpers shared by the controller function sets of the command-driven
 * colour family: the context, controller coordinates and the register access pairs that several
 * sets use.
 */
#ifndef GUIDRV_FLEXCOLOR_FUNCSET_PRIVATE_H
#define GUIDRV_FLEXCOLOR_FUNCSET_PRIVATE_H

#include "GUIDRV_FlexColor.h"

namespace flexcolor {

/* Internal linkage: each function set keeps its own copy of what it uses; nothing is exported. */
namespace {

inline FLEXCOLOR_CONTEXT *Ctx(DEVICE *pDevice) {
  return pDevice ? (FLEXCOLOR_CONTEXT *)pDevice->pDriverContext : nullptr;
}

/* Register and parameter through the pair chosen by the interface hook. */
inline void Reg(FLEXCOLOR_CONTEXT *p, U32 r) { p->pfSetReg(p, r); }
inline void Para(FLEXCOLOR_CONTEXT *p, U32 v) { p->pfWritePara(p, v); }
inline void RegPara(FLEXCOLOR_CONTEXT *p, U32 r, U32 v) { Reg(p, r); Para(p, v); }

/* Two command bytes (high, low) and one parameter byte. */
inline void SetReg_B8_2(FLEXCOLOR_CONTEXT *p, U32 r) {
  p->Port.pfWrite8_A0(U8(r >> 8));
  p->Port.pfWrite8_A0(U8(r));
}
/* One command byte. */
inline void SetReg_B8_1(FLEXCOLOR_CONTEXT *p, U32 r) { p->Port.pfWrite8_A0(U8(r)); }
inline void WritePara_B8(FLEXCOLOR_CONTEXT *p, U32 v) { p->Port.pfWrite8_A1(U8(v)); }
inline void SetReg_B16(FLEXCOLOR_CONTEXT *p, U32 r) { p->Port.pfWrite16_A0(U16(r)); }
inline void WritePara_B16(FLEXCOLOR_CONTEXT *p, U32 v) { p->Port.pfWrite16_A1(U16(v)); }

/* Orientation register value: the scan bits of the orientation, the rest of the default. */
inline U32 OrientationBits(const FLEXCOLOR_CONTEXT *p) {
  static const U8 aBits[8] = {0x00, 0x40, 0x80, 0xC0, 0x20, 0x60, 0xA0, 0xE0};
  return aBits[p->Orientation & 7] | (U32(p->RegEntryMode) & ~0xE0u);
}

/* Reads n items after the controller's dummy items; Dummy at most 8. */
inline void ReadBytes(FLEXCOLOR_CONTEXT *p, U8 *pData, int n) {
  U8 aDummy[8];
  if (p->NumDummyReads > 0) p->Port.pfReadM8_A1(aDummy, p->NumDummyReads);
  p->Port.pfReadM8_A1(pData, n);
}
inline void ReadItems16(FLEXCOLOR_CONTEXT *p, U16 *pData, int n) {
  U16 aDummy[8];
  if (p->NumDummyReads > 0) p->Port.pfReadM16_A1(aDummy, p->NumDummyReads);
  p->Port.pfReadM16_A1(pData, n);
}
inline void ReadItems32(FLEXCOLOR_CONTEXT *p, U32 *pData, int n) {
  U32 aDummy[8];
  if (p->NumDummyReads > 0) p->Port.pfReadM32_A1(aDummy, p->NumDummyReads);
  p->Port.pfReadM32_A1(pData, n);
}

/* n byte pairs (high first) read into pBuffer become n 16-bit items in place. */
inline void PairsToItems(void *pBuffer, int n) {
  U8 *pb = (U8 *)pBuffer;
  U16 *pi = (U16 *)pBuffer;
  for (int i = 0; i < n; i++) {
    U16 v = U16((pb[2 * i] << 8) | pb[2 * i + 1]);
    pi[i] = v;
  }
}

}  // namespace

}  // namespace flexcolor

#endif
