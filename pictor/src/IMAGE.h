/*
 * IMAGE: the image model of Pictor. One IMAGE_DATA is a Windows device-independent bitmap in
 * memory: a 40-byte BITMAPINFOHEADER with the palette behind it, and a bottom-up pixel buffer
 * with 32-bit aligned rows. Palette images hold one index byte per pixel (BitsPerPixel 8,
 * 1-256 entries); true-colour images hold four bytes per pixel (BitsPerPixel 32, no palette).
 *
 * Colour value (COLOR): red bits 0-7, green 8-15, blue 16-23, transparency (255 - alpha)
 * 24-31. Stored colours (pixels and palette entries) are the bytes blue, green, red,
 * transparency.
 *
 * Also here: the FORMAT catalogue shared by the writers and the command line, and the
 * document state (current image, source path, ten-slot undo history).
 */
#ifndef IMAGE_H
#define IMAGE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

typedef uint32_t COLOR;

/* Largest pixel buffer any image of the program may have. */
#define IMAGE_MAX_BYTES (256u * 1024u * 1024u)

struct IMAGE_DATA {
  int32_t xSize;
  int32_t ySize;
  uint8_t HasTrans;
  uint32_t BytesPerLine;
  uint32_t NumColors;
  uint32_t NumColorsUsed;
  uint32_t BitsPerPixel;
  uint32_t HasAlpha;
  uint8_t* pData;   /* ySize * BytesPerLine bytes, bottom-up */
  uint8_t* pInfo;   /* 40-byte BITMAPINFOHEADER + NumColors * 4 palette bytes */
};

/* Memory of the image model; reports "Failed to allocate 0x%.8X bytes of memory!" through
   ERR_Report on failure and returns nullptr. Released with IMAGE_Free. */
void* IMAGE_Alloc(size_t size);
void IMAGE_Free(void* p);

/* Reads the rest of an open file into *pBytes for a reader that decodes from memory. A file
   longer than Limit bytes gives "File too long", a read error sReadError (both reported);
   false then. */
bool IMAGE_ReadFile(FILE* pFile, std::vector<uint8_t>* pBytes, size_t Limit, const char* sReadError);

/* BytesPerLine of a row of xSize pixels at bpp bits per pixel. */
uint32_t IMAGE_GetBytesPerLine(int32_t xSize, uint32_t bpp);
/* True when an image of this size and depth may exist (sizes >= 1, buffer within
   IMAGE_MAX_BYTES). */
bool IMAGE_SizeOk(int32_t xSize, int32_t ySize, uint32_t bpp);

/* New zeroed image: 8 bits per pixel with NumColors > 0 (1..256), else 32. nullptr when the
   size is not allowed (message "Illegal image size." or "Image too large: ...") or memory
   is short. */
IMAGE_DATA* IMAGE_Create(int32_t xSize, int32_t ySize, uint32_t NumColors);
IMAGE_DATA* IMAGE_Copy(const IMAGE_DATA* pImage);
void IMAGE_Delete(IMAGE_DATA* pImage);

uint32_t IMAGE_GetPixel(const IMAGE_DATA* pImage, int x, int y);
void IMAGE_SetPixel(IMAGE_DATA* pImage, int x, int y, uint32_t value);
COLOR IMAGE_GetColor(const IMAGE_DATA* pImage, int x, int y);
COLOR IMAGE_GetPalEntry(const IMAGE_DATA* pImage, unsigned index);
void IMAGE_SetPalEntry(IMAGE_DATA* pImage, unsigned index, COLOR color);
/* Replaces the palette by a zeroed one of NumColors (1..256) entries; false on failure. */
bool IMAGE_SetPalSize(IMAGE_DATA* pImage, uint32_t NumColors);
/* Start of pixel row y (0 = top) in the buffer. */
uint8_t* IMAGE_GetRow(const IMAGE_DATA* pImage, int y);

/* Consumes pImage: returns it unchanged when it has no palette and no alpha, else a new
   opaque-flagged true-colour copy (pImage deleted). nullptr on failure (pImage kept). */
IMAGE_DATA* IMAGE_ToTrueColor(IMAGE_DATA* pImage);
/* Number of distinct 24-bit colours, cached in NumColorsUsed. */
uint32_t IMAGE_CountColors(IMAGE_DATA* pImage);

/* Colour helpers. */
static inline uint32_t COLOR_R(COLOR c) { return c & 0xFF; }
static inline uint32_t COLOR_G(COLOR c) { return (c >> 8) & 0xFF; }
static inline uint32_t COLOR_B(COLOR c) { return (c >> 16) & 0xFF; }
static inline uint32_t COLOR_T(COLOR c) { return c >> 24; }
static inline COLOR COLOR_Make(uint32_t r, uint32_t g, uint32_t b, uint32_t t) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16) | ((t & 0xFF) << 24);
}

/* FORMAT catalogue. */
struct IMAGE_FORMAT_INFO {
  int Format;
  const char* sName;       /* as the format dialog lists it */
  int BitsPerPixel;        /* written into GUI_BITMAP */
  bool Swap;
  bool Compressed;
  enum { FOR_PALETTE_2, FOR_PALETTE_4, FOR_PALETTE_16, FOR_PALETTE_256, FOR_NO_ALPHA, FOR_ALPHA, FOR_ALWAYS, FOR_ENABLED } OfferedFor;
};
/* The entry of a FORMAT number, nullptr for numbers that are not formats (3, 14, 30...). */
const IMAGE_FORMAT_INFO* IMAGE_GetFormatInfo(int Format);
/* The offered formats for an image, in the dialog's order; returns the count. */
int IMAGE_GetOfferedFormats(const IMAGE_DATA* pImage, bool Enable99, int* pFormats, int MaxFormats);

/* Document state. */
#define IMAGE_MAX_PATH 255
#define UNDO_NUM_SLOTS 10
extern IMAGE_DATA* IMAGE_pCurrent;
extern char IMAGE_acSourcePath[IMAGE_MAX_PATH + 1];
/* Replaces the current image (the old one is deleted unless it is pNew itself). */
void IMAGE_SetCurrent(IMAGE_DATA* pNew);
void IMAGE_SetSourcePath(const char* sPath);
void UNDO_Push(void);
void UNDO_Pop(void);
void UNDO_Clear(void);
/* Forgets the most recent slot without restoring it (a command that pushed and then failed). */
void UNDO_Discard(void);
/* Undo slot n (0 = most recent), for tests and the window. */
IMAGE_DATA* UNDO_GetSlot(int n);

#endif
