/*
 * insncount.c: an emulator plugin that counts the guest instructions executed between the
 * entry of a start marker function and the entry of a stop marker function, optionally only
 * those inside given address ranges (the code of chosen objects, from the link map).
 *
 *   -plugin libinsncount.so,start=0xADDR,stop=0xADDR[,range=0xLO-0xHI ...][,out=FILE]
 *
 * Every time the stop marker is entered after a start, one line "insncount N all M in-range"
 * is written (to FILE, else the emulator's log), in the order the program measured. Counting
 * is per translated block (a block's instructions are added as it starts), which is exact for
 * code that runs to the end of its blocks, as straight-line guest code between markers does.
 */
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qemu_plugin_api.h"

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

#define MAX_RANGES 256
static uint64_t _Start = UINT64_MAX, _Stop = UINT64_MAX;
static struct { uint64_t Lo, Hi; } _aRange[MAX_RANGES];
static int _NumRanges;
static uint64_t _All, _InRange;         /* running totals, added to inline */
static uint64_t _AllAtStart, _InAtStart;
static int _Running;
static FILE *_pOut;

static int _InRanges(uint64_t a) {
  if (_NumRanges == 0) return 1;
  for (int i = 0; i < _NumRanges; i++) {
    if (a >= _aRange[i].Lo && a < _aRange[i].Hi) return 1;
  }
  return 0;
}

static void _OnStart(unsigned int Cpu, void *p) {
  (void)Cpu; (void)p;
  _AllAtStart = _All;
  _InAtStart = _InRange;
  _Running = 1;
}

static void _OnStop(unsigned int Cpu, void *p) {
  char ac[96];
  (void)Cpu; (void)p;
  if (!_Running) return;
  _Running = 0;
  snprintf(ac, sizeof(ac), "insncount %" PRIu64 " all %" PRIu64 " in-range\n",
           _All - _AllAtStart, _InRange - _InAtStart);
  if (_pOut) { fputs(ac, _pOut); fflush(_pOut); } else qemu_plugin_outs(ac);
}

static void _OnTranslate(qemu_plugin_id_t Id, struct qemu_plugin_tb *pTb) {
  size_t n = qemu_plugin_tb_n_insns(pTb), In = 0;
  (void)Id;
  for (size_t i = 0; i < n; i++) {
    struct qemu_plugin_insn *pInsn = qemu_plugin_tb_get_insn(pTb, i);
    uint64_t a = qemu_plugin_insn_vaddr(pInsn);
    if (_InRanges(a)) In++;
    /* Thumb addresses: the marker symbols carry bit 0, the instructions do not. */
    if (a == (_Start & ~(uint64_t)1)) {
      qemu_plugin_register_vcpu_insn_exec_cb(pInsn, _OnStart, QEMU_PLUGIN_CB_NO_REGS, 0);
    }
    if (a == (_Stop & ~(uint64_t)1)) {
      qemu_plugin_register_vcpu_insn_exec_cb(pInsn, _OnStop, QEMU_PLUGIN_CB_NO_REGS, 0);
    }
  }
  qemu_plugin_register_vcpu_tb_exec_inline(pTb, QEMU_PLUGIN_INLINE_ADD_U64, &_All, n);
  if (In) qemu_plugin_register_vcpu_tb_exec_inline(pTb, QEMU_PLUGIN_INLINE_ADD_U64, &_InRange, In);
}

static void _OnExit(qemu_plugin_id_t Id, void *p) {
  (void)Id; (void)p;
  if (_pOut) fclose(_pOut);
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t Id, const qemu_info_t *pInfo,
                                           int argc, char **argv) {
  (void)pInfo;
  for (int i = 0; i < argc; i++) {
    const char *s = argv[i];
    if (strncmp(s, "start=", 6) == 0) {
      _Start = strtoull(s + 6, 0, 0);
    } else if (strncmp(s, "stop=", 5) == 0) {
      _Stop = strtoull(s + 5, 0, 0);
    } else if (strncmp(s, "range=", 6) == 0 && _NumRanges < MAX_RANGES) {
      char *pEnd;
      uint64_t Lo = strtoull(s + 6, &pEnd, 0);
      if (*pEnd != '-') { fprintf(stderr, "insncount: bad range '%s'\n", s); return -1; }
      _aRange[_NumRanges].Lo = Lo;
      _aRange[_NumRanges].Hi = strtoull(pEnd + 1, 0, 0);
      _NumRanges++;
    } else if (strncmp(s, "out=", 4) == 0) {
      _pOut = fopen(s + 4, "w");
      if (!_pOut) { fprintf(stderr, "insncount: cannot write '%s'\n", s + 4); return -1; }
    } else {
      fprintf(stderr, "insncount: unknown argument '%s'\n", s);
      return -1;
    }
  }
  if (_Start == UINT64_MAX || _Stop == UINT64_MAX) {
    fprintf(stderr, "insncount: start= and stop= are needed\n");
    return -1;
  }
  qemu_plugin_register_vcpu_tb_trans_cb(Id, _OnTranslate);
  qemu_plugin_register_atexit_cb(Id, _OnExit, 0);
  return 0;
}
