/*
 * CMAP: the Unicode character map of a TrueType/OpenType "cmap" table (big-endian): the
 * segments of the format 4 subtable of platform 3 / encoding 1 (else 3 / 0). Every length
 * is checked against the table before it is trusted.
 */
#ifndef CMAP_H
#define CMAP_H

#include <cstddef>
#include <cstdint>

/* 0 with the segment arrays (malloc'ed, owned by the caller); 1 when the table holds no
   usable map (no table, more than 32 encoding records, no 3/1 or 3/0 record, not format 4,
   or segments that do not fit the table). */
int CMAP_Parse(const uint8_t* pData, size_t Size, int* pNumSegments, uint16_t** ppStart, uint16_t** ppEnd);

/* Sets pHas[c] (65,536 entries) to 1 for every code the same subtable maps to a glyph other
   than 0, the font's ".notdef" box, and to 0 for the others (codes outside the segments, and
   codes inside them that map to glyph 0 or through an offset outside the table). A code
   belongs to the first segment whose end code is not below it, as in a lookup. 0 on success,
   1 (everything 0) when CMAP_Parse finds no map. */
int CMAP_MappedCodes(const uint8_t* pData, size_t Size, uint8_t* pHas);

#endif
