/* SAVE: the save request handed to the writers (FORMAT catalogue in IMAGE.h). */
#ifndef SAVE_H
#define SAVE_H

enum { SAVE_TYPE_C = 1, SAVE_TYPE_BMP = 2, SAVE_TYPE_STREAM = 3, SAVE_TYPE_GIF = 4, SAVE_TYPE_PNG = 5 };

struct SAVE_REQUEST {
  int Type;       /* SAVE_TYPE_* */
  int Format;     /* FORMAT number, 0 = the writer decides */
  int NoPalette;  /* 1: write a palette image without its palette block */
  int Enable99;   /* format 99 may be offered (window only) */
};

#endif
