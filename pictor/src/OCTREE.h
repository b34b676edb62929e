/*
 * OCTREE: the octree colour quantiser. A tree of depth 8 over the bits of red, green and blue
 * (most significant bit first); leaves carry a pixel count and the channel sums. While the
 * number of leaves exceeds the leaf limit, the most recently created inner node of the deepest
 * level that has one is merged into a leaf; when that merge would leave at most half the limit
 * of leaves, only its closest children are merged, down to the limit (their slots then share
 * one leaf). With a leaf limit at or above the number of
 * distinct colours no merge happens and each leaf is one distinct 24-bit colour.
 */
#ifndef OCTREE_H
#define OCTREE_H

#include "IMAGE.h"

#include <cstdint>

struct OCTREE;

/* New empty tree; LeafLimit >= 1, Depth 1..8 (the program always uses 8). nullptr when memory
   is short (message reported). */
OCTREE* OCTREE_Create(uint32_t LeafLimit, int Depth);
void OCTREE_Delete(OCTREE* pTree);
/* Inserts one pixel, then merges while the leaf count exceeds the limit. 0 on success, 1 when
   memory ran out (message reported; the tree stays consistent). */
int OCTREE_AddColor(OCTREE* pTree, unsigned Red, unsigned Green, unsigned Blue);
/* Inserts Count pixels of one colour; the same tree as Count single insertions. */
int OCTREE_AddColors(OCTREE* pTree, unsigned Red, unsigned Green, unsigned Blue, uint32_t Count);
uint32_t OCTREE_GetNumLeaves(const OCTREE* pTree);
/* Walks the leaves depth first, children 0-7, writing each leaf's mean colour (transparency 0)
   and, when pCounts is not null, its pixel count. Returns the number of leaves written; the
   arrays must hold OCTREE_GetNumLeaves entries. */
uint32_t OCTREE_GetColors(const OCTREE* pTree, COLOR* pColors, uint32_t* pCounts);

#endif
