/*
 * GEN: font generation from the installed system fonts: the system font, its Unicode map,
 * availability, metrics, and the rasteriser that renders one character on demand (1-bit,
 * grey levels from the system, or the internal 4 x 4 supersampling with its phase choice).
 */
#ifndef GEN_H
#define GEN_H

#include "FONT.h"

/* Builds the gamma index tables and display colours (once per run). */
void GEN_InitTables(void);
/* New font or nullptr (the reason reported through the message channel). With sFile the face
   is that font file's instead of the installed face the description names. */
FONT_DATA* GEN_CreateFont(const SYSFONT_LOGFONT* pLogFont, int Type, int Encoding, int Method,
                          const char* sFile = nullptr);
/* Takes the settings rendering uses (gamma, fixed phases); generation and saving call it. */
void GEN_RefreshSettings(void);
/* Renders one character into its planes and sets its metrics. */
void GEN_RenderChar(FONT_DATA* pFont, unsigned Code);

/* Gamma index of a grey value (Bits 2 or 4) and display grey of a pixel index. */
int GEN_GetGammaIndex(int Bits, int Grey);
int GEN_GetDisplayGrey(int Bits, int Index);
/* Pixel index of a grey surface value for the type (and method), as rendering stores it. */
int GEN_MapGrey(int Type, int Method, int Gamma, int Grey);

/* The supersampling conversion on a drawn bitmap (w x h, 0 = ink, 255 = background) into
   W x H intensities 0-15 of the chosen phase. Exposed for tests. */
void GEN_Supersample(const uint8_t* pDrawn, int Stride, int w, int h, int SuppressOpt, uint8_t* pOut);
/* Phase state of the run: default vertical phase (-1 until chosen) and reset for tests. */
int GEN_GetDefaultVPhase(void);
void GEN_ResetPhases(void);

#endif
