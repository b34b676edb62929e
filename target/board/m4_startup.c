/*
 * m4_startup.c: reset and exception vectors of the test programs that run on the emulated
 * Cortex-M4 board (an MPS2 with the AN386 image). Copies .data, clears .bss, runs the
 * constructors, hands the semihosting command line to main as argc/argv and ends the
 * emulation with main's return value as exit status.
 */
#include <stdint.h>
#include <string.h>
#include <stdlib.h>

#include "m4_semihost.h"

extern int main(int argc, char **argv);
extern void __libc_init_array(void);

extern uint32_t __stack_top;
extern uint32_t __data_load, __data_start, __data_end, __bss_start, __bss_end;

#define M4_MAX_ARGS 64
static char _acCmdLine[2048];
static char *_apArgv[M4_MAX_ARGS + 1];

/* Splits the command line at blanks (no quoting: the runner passes filters without blanks). */
static int _SplitArgs(char *p) {
  int n = 0;
  while (*p && n < M4_MAX_ARGS) {
    while (*p == ' ') *p++ = 0;
    if (!*p) break;
    _apArgv[n++] = p;
    while (*p && *p != ' ') p++;
  }
  _apArgv[n] = 0;
  return n;
}

void Reset_Handler(void) {
  uint32_t *pSrc = &__data_load, *pDst = &__data_start;
  int argc;
  while (pDst < &__data_end) *pDst++ = *pSrc++;
  for (pDst = &__bss_start; pDst < &__bss_end; pDst++) *pDst = 0;
  __libc_init_array();
  argc = 0;
  if (M4_SH_GetCmdLine(_acCmdLine, sizeof(_acCmdLine)) == 0) argc = _SplitArgs(_acCmdLine);
  if (argc == 0) {
    static char acName[] = "test";
    _apArgv[0] = acName;
    _apArgv[1] = 0;
    argc = 1;
  }
  exit(main(argc, _apArgv));
}

/* A fault on the board is a failed test: say which, and end with status 134 like abort(). */
static void _Fault(const char *sWhat) {
  M4_SH_WriteErr("board: ");
  M4_SH_WriteErr(sWhat);
  M4_SH_WriteErr("\n");
  M4_SH_Exit(134);
}
void NMI_Handler(void) { _Fault("NMI"); }
void HardFault_Handler(void) { _Fault("hard fault"); }
void MemManage_Handler(void) { _Fault("memory management fault"); }
void BusFault_Handler(void) { _Fault("bus fault"); }
void UsageFault_Handler(void) { _Fault("usage fault"); }
void Default_Handler(void) { _Fault("unexpected exception"); }

/* The constructor and destructor hooks the C library calls; the linker script collects the
   arrays themselves. */
void _init(void) {}
void _fini(void) {}
/* The handle of this program for the destructors registered at exit (one program, no DSOs). */
void *__dso_handle = &__dso_handle;

__attribute__((section(".isr_vector"), used))
void (*const M4_aVectors[16])(void) = {
  (void (*)(void))&__stack_top, Reset_Handler, NMI_Handler, HardFault_Handler,
  MemManage_Handler, BusFault_Handler, UsageFault_Handler, Default_Handler,
  Default_Handler, Default_Handler, Default_Handler, Default_Handler,
  Default_Handler, Default_Handler, Default_Handler, Default_Handler,
};
