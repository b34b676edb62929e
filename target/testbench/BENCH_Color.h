/*
 * BENCH_Color: the colour reference of the test bench, for direct-colour indices of r, g and b
 * bits per channel. Colours are 0xAABBGGRR. A channel of n bits is the level l whose linear
 * value l * 255 / (2^n - 1) is nearest to the 8-bit value (found by search over all levels); a
 * level goes back to 8 bits by repeating its bits from the top (l = 0b10110 of 5 bits gives
 * 0b10110101). RedHigh: red in the most significant bits, else blue.
 */
#ifndef BENCH_COLOR_H
#define BENCH_COLOR_H

#include "LCD.h"

U32 BENCH_Color2Index(LCD_COLOR Color, int RBits, int GBits, int BBits, bool RedHigh);
LCD_COLOR BENCH_Index2Color(U32 Index, int RBits, int GBits, int BBits, bool RedHigh);

#endif
