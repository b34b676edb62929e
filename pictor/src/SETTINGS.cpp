/*
 * SETTINGS: user settings, recent files and last directory over the registry stand-in.
 * Registry failures are silent: memory stays as it is, nothing is stored.
 */
#include "SETTINGS.h"

#include "REG.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

// Copies the settings, the recent-file list and the last directory between memory and three
// registry keys. Each read or write opens its own key and closes it before returning, so no key
// stays open between calls. Adding a recent file reorders the slots in memory, calls the change
// callback and then stores the list.
USER_SETTINGS SETTINGS;
char RECENT_aacSlot[RECENT_NUM_SLOTS][RECENT_SLOT_SIZE];
void (*RECENT_pfOnChange)(void);

static const char _sKeySettings[] = "Software\\Tarvex\\Pictor\\Settings";
static const char _sKeyRecent[] = "Software\\Tarvex\\Pictor\\RecentFileList";
static const char _sKeyLastDir[] = "Software\\Tarvex\\Pictor\\LastUsedDir";

void SETTINGS_Read(void) {
  REG_KEY* k = REG_CreateKey(_sKeySettings);
  if (!k) return;
  REG_QueryDword(k, "BigEndianMode", &SETTINGS.BigEndianMode);
  REG_QueryDword(k, "BkColor", &SETTINGS.BkColor);
  REG_QueryDword(k, "PreserveTrans", &SETTINGS.PreserveTrans);
  REG_QueryDword(k, "UseARGB", &SETTINGS.UseARGB);
  REG_QueryDword(k, "ViewOption", &SETTINGS.ViewOption);
  REG_QueryDword(k, "RefinePalette", &SETTINGS.RefinePalette);
  REG_CloseKey(k);
}

void SETTINGS_Write(void) {
  REG_KEY* k = REG_CreateKey(_sKeySettings);
  if (!k) return;
  REG_SetDword(k, "BigEndianMode", SETTINGS.BigEndianMode);
  REG_SetDword(k, "BkColor", SETTINGS.BkColor);
  REG_SetDword(k, "PreserveTrans", SETTINGS.PreserveTrans);
  REG_SetDword(k, "UseARGB", SETTINGS.UseARGB);
  REG_SetDword(k, "ViewOption", SETTINGS.ViewOption);
  REG_SetDword(k, "RefinePalette", SETTINGS.RefinePalette);
  REG_CloseKey(k);
}

void RECENT_Clear(void) { std::memset(RECENT_aacSlot, 0, sizeof RECENT_aacSlot); }

void RECENT_Read(void) {
  // Clearing first leaves an empty list when the key cannot be opened.
  RECENT_Clear();
  REG_KEY* k = REG_CreateKey(_sKeyRecent);
  if (!k) return;
  int n = 0;
  for (int i = 1; i <= RECENT_NUM_SLOTS; i++) {
    char acName[16], acPath[RECENT_SLOT_SIZE] = {0};
    std::snprintf(acName, sizeof acName, "File%i", i);
    if (!REG_QueryString(k, acName, acPath, sizeof acPath)) continue;
    struct stat st;
    // n advances for kept files alone, so the list closes up over entries that are empty or no
    // longer on disk: if File1 is gone and File2 exists, File2 lands in slot 0.
    if (acPath[0] && stat(acPath, &st) == 0) {
      std::memcpy(RECENT_aacSlot[n++], acPath, RECENT_SLOT_SIZE);
    }
  }
  REG_CloseKey(k);
}

void RECENT_Add(const char* sPath) {
  char acPath[RECENT_SLOT_SIZE] = {0};
  std::strncpy(acPath, sPath ? sPath : "", RECENT_SLOT_SIZE - 1);
  int Found = -1;
  // Compares the shortened copy, so a path over 255 characters still matches its stored slot.
  for (int i = 0; i < RECENT_NUM_SLOTS; i++) {
    if (std::strcmp(RECENT_aacSlot[i], acPath) == 0) {
      Found = i;
      break;
    }
  }
  if (Found != 0) {
    // A new path drops slot 9; a known one leaves the slots behind it alone. Found = 3 moves slots
    // 2, 1, 0 to 3, 2, 1. Counting down copies a slot before it is overwritten.
    int Last = (Found < 0) ? RECENT_NUM_SLOTS - 1 : Found;
    for (int i = Last; i > 0; i--) std::memcpy(RECENT_aacSlot[i], RECENT_aacSlot[i - 1], RECENT_SLOT_SIZE);
    std::memcpy(RECENT_aacSlot[0], acPath, RECENT_SLOT_SIZE);
  }
  if (RECENT_pfOnChange) RECENT_pfOnChange();
  RECENT_Write();
}

void RECENT_Write(void) {
  REG_KEY* k = REG_CreateKey(_sKeyRecent);
  if (!k) return;
  for (int i = 0; i < RECENT_NUM_SLOTS; i++) {
    if (!RECENT_aacSlot[i][0]) continue;
    char acName[16];
    // Names count from 1, as RECENT_Read expects: slot 0 is File1.
    std::snprintf(acName, sizeof acName, "File%i", i + 1);
    if (!REG_SetString(k, acName, RECENT_aacSlot[i], RECENT_SLOT_SIZE)) break;
  }
  REG_CloseKey(k);
}

void LASTDIR_Read(char* acBuffer) {
  // The caller gets an empty string if the key cannot be opened.
  acBuffer[0] = 0;
  REG_KEY* k = REG_CreateKey(_sKeyLastDir);
  if (!k) return;
  REG_QueryString(k, "LastUsedDir", acBuffer, 256);
  REG_CloseKey(k);
}

void LASTDIR_Write(const char* sDir) {
  REG_KEY* k = REG_CreateKey(_sKeyLastDir);
  if (!k) return;
  REG_SetString(k, "LastUsedDir", sDir, 255);
  REG_CloseKey(k);
}
