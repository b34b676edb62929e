/*
 * SETTINGS: the user settings, the recent-file list and the last used directory of Pictor,
 * kept in the registry stand-in under "Software\Tarvex\Pictor\...".
 */
#ifndef SETTINGS_H
#define SETTINGS_H

#include <cstdint>

struct USER_SETTINGS {
  uint32_t BkColor;        /* 0x00RRGGBB */
  uint32_t ViewOption;     /* 0 alternating tiles, 1 tiles, 2 background colour */
  uint32_t PreserveTrans;  /* 1: transparent pixels become index 0 with HasTrans */
  uint32_t BigEndianMode;
  uint32_t UseARGB;        /* 1: palette colours written as ARGB, 0: ABGR */
  uint32_t RefinePalette;  /* 1: best palettes are refined after the octree (k-means) */
};
extern USER_SETTINGS SETTINGS;

void SETTINGS_Read(void);
void SETTINGS_Write(void);

#define RECENT_NUM_SLOTS 10
#define RECENT_SLOT_SIZE 256
extern char RECENT_aacSlot[RECENT_NUM_SLOTS][RECENT_SLOT_SIZE];
/* Called after the list changed so the window can update its menu actions (may be null). */
extern void (*RECENT_pfOnChange)(void);
void RECENT_Clear(void);
void RECENT_Read(void);
void RECENT_Add(const char* sPath);
void RECENT_Write(void);

void LASTDIR_Read(char* acBuffer /* 256 bytes */);
void LASTDIR_Write(const char* sDir);

#endif
