/*
 * SIM_Screens: the live preview's loader. It turns the binary form of a compiled screen
 * description (scenor --binary) into the screen runtime's records in memory (root infos,
 * create, setup and action items, variables, swipe records) with their resources (streamed
 * bitmaps, external binary fonts, the texts of every language), and installs them. The
 * create functions of the application's kinds are registered by their C names; the runtime's
 * box and switch are known. A simulation program keeps one set installed and replaces it by a
 * newly loaded one when the description changes (the screen shown stays shown when the new
 * set still has it). Host side only (the simulation), never part of nuvel_target.
 */
#ifndef SIM_SCREENS_H
#define SIM_SCREENS_H

#include "Kivo.h"

#include <cstddef>
#include <string>

struct SIM_SCREENS;

/* Registers the create function of an application kind under its C name (the name the
   description's kind gives). Later registrations of a name replace earlier ones. */
void SIM_ScreensRegisterKind(const char* sName, KIVO_CREATE_FUNC* pfCreate);

/* Builds the records from the binary form; null with the reason in *pError when the data is
   malformed, names a kind that is not registered or a resource that cannot be made. */
SIM_SCREENS* SIM_ScreensLoad(const void* pData, size_t NumBytes, std::string* pError);
/* Frees a set that is not installed. */
void SIM_ScreensFree(SIM_SCREENS* p);

/* Installs a loaded set (after KIVO_Init): the texts, KIVO_SetData, window motion, and
   creates the screen named sScreen when the set has it, else its first screen. Any set
   installed before is uninstalled first (and freed). 0 on success. */
int SIM_ScreensInstall(SIM_SCREENS* p, const char* sScreen);
/* Deletes the installed set's screens and frees it; the runtime gets empty lists. */
void SIM_ScreensUninstall(void);

/* The installed set (null when none). */
SIM_SCREENS* SIM_ScreensGet(void);
/* Name of the screen on the display (while two are, the one that was there before), "" when
   none. */
std::string SIM_ScreensCurrent(void);
/* Id of an object of a screen, of a variable ("var.NAME" or NAME), or of a screen (its name);
   -1 when the installed set has none. */
int SIM_ScreensObjectId(const char* sScreen, const char* sName);
int SIM_ScreensVarId(const char* sName);
int SIM_ScreensScreenIndex(const char* sName);
/* Called first with every message of a screen window (null: none). */
extern void (*SIM_pfOnScreenMessage)(WM_MESSAGE* pMsg);

#endif
