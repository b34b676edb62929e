/*
 * GUI_ALLOC_Private.h: the allocator's table of handles as the window manager reads it on every
 * call, inline: handle h is slot h - 1, a slot without a block has p null. The table moves
 * when it grows; only GUI_ALLOC writes it.
 */
#ifndef GUI_ALLOC_PRIVATE_H
#define GUI_ALLOC_PRIVATE_H

#include "GUI_Core.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  U8 *p;
  GUI_ALLOC_DATATYPE Size;
  int Locks;
} GUI_ALLOC_SLOT;

extern GUI_ALLOC_SLOT *GUI_ALLOC__paSlot;
extern size_t GUI_ALLOC__NumSlots;

/* The block of handle h when it has at least MinSize bytes, else null. */
static inline void *GUI_ALLOC__h2pMin(GUI_HMEM h, GUI_ALLOC_DATATYPE MinSize) {
  if (h <= 0 || (size_t)h > GUI_ALLOC__NumSlots) {
    return NULL;
  }
  const GUI_ALLOC_SLOT *s = &GUI_ALLOC__paSlot[h - 1];
  return s->p && s->Size >= MinSize ? s->p : NULL;
}

#ifdef __cplusplus
}
#endif

#endif
