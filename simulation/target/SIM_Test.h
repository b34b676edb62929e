/*
 * SIM_Test: runs the UI tests of a screen description in a simulation program, headless, on
 * the virtual clock (results do not depend on the machine's speed). scenor test writes the
 * description's binary form and a script of steps; this runs every test on a fresh set of
 * screens and answers one line per finding on pOut:
 *   fail TEST STEP TEXT     an expectation did not hold (or a step could not be done)
 *   picture TEST STEP FILE  the layer at that step, for scenor to compare with the PNG
 *   done TEST
 * Script lines: "test N", "press X Y", "presso NAME", "release X Y", "releaseo NAME",
 * "click X Y", "clicko NAME", "drag X0 Y0 X1 Y1", "wait MS", "set VAR VALUE", "screen NAME",
 * "var VAR VALUE", "rect NAME X0 Y0 X1 Y1", "picture", "end"; steps count from 0 per test.
 * Picture files: "NVRGB W H\n" and W x H pixels of red, green, blue bytes.
 */
#ifndef SIM_TEST_H
#define SIM_TEST_H

#include <cstdio>

/* 0 when every test could be run (their results are in the lines), 1 when the binary form or
   the script cannot be read. */
int SIM_TestRun(const char* sBinary, const char* sScript, const char* sOutDir, FILE* pOut);

#endif
