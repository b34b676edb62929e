/*
 * CMD: the command line of Pictor. Options are "-" + name + argument text in one word; they
 * are matched by prefix against the option table, queued (at most CMD_MAX_QUEUE) and run in
 * order on the current image after the optional image file is loaded. While the batch runs,
 * every message goes to the log file and sets the exit code (see ERR).
 */
#ifndef CMD_H
#define CMD_H

#include "IMAGE.h"
#include "SAVE.h"

#include <cstdint>

#define CMD_MAX_QUEUE 20
#define CMD_MAX_ARG 499

/* Stores the log file name and the arguments and runs the batch (parse, load, execute).
   Returns the exit code. Without arguments nothing happens. */
int CMD_Process(const char* sLogFile, int argc, char** argv);

/* Batch state. */
bool CMD_IsBatch(void);
bool CMD_IsExitGiven(void);
bool CMD_IsExitRequested(void);
int CMD_GetExitCode(void);
void CMD_SetExitCode(int ExitCode);
/* Appends a text to the log file (opened and emptied at the first text of the run). */
void CMD_Log(const char* sText);

/* The help text: "-" + name + help + "\r\n" for every option, in table order. */
const char* CMD_GetHelpText(void);

/* Argument readers over the current argument text. */
/* Next character (consumed), 0 at the end. */
int CMD_ReadChar(void);
/* Next character without consuming it, 0 at the end. */
int CMD_PeekChar(void);
/* Reads up to the end or a "," that is not the first character (left unread) into acBuffer
   (MaxLen characters + terminator). No character: message 6, empty string, 0. More than
   MaxLen: message 5, 1 (the calling option ends). */
int CMD_ReadString(char* acBuffer, int MaxLen);
/* Hexadecimal value ("0-9a-fA-F", a leading "-" negates, "-" or "," after a digit ends it and
   is consumed). 0 on success; 1 with message 3 (other character) or 4 (no digit). */
int CMD_ReadHex(int64_t* pValue);
/* Decimal value ("0-9", a leading "-" negates; "%", "," or "-" after a digit ends it and is
   consumed, returned in *pEnd, 0 at the end of the text). 0 on success; 1 with message 23
   (other character) or 24 (no digit). */
int CMD_ReadDec(int64_t* pValue, int* pEnd);
/* Makes sText the current argument text (for the commands and tests). */
void CMD_SetArgument(const char* sText);

/* One axis of "scale" (and of the window's Scale dialog): Value pixels, or Value percent of
   Original with the percentage clamped so that the product cannot overflow. */
int64_t CMD_ScaleAxis(int64_t Value, bool Percent, int64_t Original);
/* True when w x h is a size a scaled image may have; otherwise message 25 ("Illegal size."). */
bool CMD_ScaleSizeOk(int64_t w, int64_t h);

/* Loads an image file by its extension (.bmp/.BMP, .sbmp, .gif/.GIF, .png/.PNG,
   .jpg/.JPG/.jpeg/.JPEG) into the current image; 0 on success (message reported otherwise). */
int CMD_LoadImage(const char* sFileName);

/* saveas: FNAME,TYPE[,FORMAT[,NOPALETTE]] from the current argument text. */
void CMD_SaveAs(void);
/* The output name: missing directory or base name from sSourcePath, missing extension by
   Type ("c", "bmp", "dta", "gif", "png"). Longer than 500 characters: sName unchanged. */
void CMD_CompleteFileName(const char* sName, const char* sSourcePath, int Type, char* acOut, size_t OutSize);
/* Writes the image with the writer of pRequest->Type into a temporary file beside sFileName
   (missing folders created) and renames it over sFileName on success; the target is never
   left half-written. A writer may replace the image (*ppImage). 0 on success, 1 on failure
   (message reported). */
int CMD_WriteFile(const char* sFileName, const SAVE_REQUEST* pRequest, IMAGE_DATA** ppImage);

/* Clears the batch state (queue, flags, exit code, log file) for a new run. */
void CMD_Reset(void);

#endif
