/*
 * CMD: option table, parsing, the command queue, the batch state with its log file, and the
 * argument readers. Saving lives in CMD_Save.cpp, loading by extension in CMD_Load.cpp.
 */
#include "CMD.h"

#include "BEST.h"
#include "CONV.h"
#include "ERR.h"
#include "OP.h"
#include "PALFILE.h"
#include "SETTINGS.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

/* Commands ------------------------------------------------------------------------------------ */

/* Takes the result of an operation that consumed the current image; nullptr keeps it. */
static void _Take(IMAGE_DATA* pResult) {
  if (pResult) IMAGE_pCurrent = pResult;
}

/* Every option that works on the image says so when none is loaded (message 8), instead of
   leaving a batch that did nothing to exit with 0. */
static bool _HaveImage(void) {
  if (IMAGE_pCurrent) return true;
  ERR_ReportCmd(8);
  return false;
}

// Shared body of the fixed-format options: checks for an image, looks the format up by number and
// converts. A format that is not found gives a message, so the batch does not pass over it
// silently.
static void _Convert(int No) {
  if (!_HaveImage()) return;
  const CONV_FORMAT* pFormat = CONV_GetFormat(No);
  if (!pFormat) {
    ERR_Report("Colour conversion is not available in this build.");
    return;
  }
  _Take(CONV_ToFormat(IMAGE_pCurrent, pFormat));
}

static void _OnBW(void) { _Convert(CONV_BW); }
static void _OnGray4(void) { _Convert(CONV_GRAY4); }
static void _OnGray16(void) { _Convert(CONV_GRAY16); }
static void _OnGray64(void) { _Convert(CONV_GRAY64); }
static void _OnGray256(void) { _Convert(CONV_GRAY256); }
static void _On111(void) { _Convert(CONV_111); }
static void _On222(void) { _Convert(CONV_222); }
static void _On233(void) { _Convert(CONV_233); }
static void _On323(void) { _Convert(CONV_323); }
static void _On332(void) { _Convert(CONV_332); }
static void _On8666(void) { _Convert(CONV_8666); }
static void _OnRGB(void) { _Convert(CONV_RGB); }

static void _OnBestPalette(void) {
  if (_HaveImage()) _Take(BEST_Convert(IMAGE_pCurrent));
}

static void _OnTransPalette(void) {
  if (_HaveImage()) _Take(BEST_ConvertTrans(IMAGE_pCurrent, 0xFFFFFF));
}

static void _OnCustomPalette(void) {
  if (!_HaveImage()) return;
  char acName[501];
  // The buffer holds the 500 characters allowed plus the terminator. An empty name reports message
  // 6 but returns 0, so it still goes on to PALFILE_Load.
  if (CMD_ReadString(acName, 500)) return;
  if (PALFILE_Load(acName)) return;
  // Pushed only after the name was read and the palette loaded, so a failure in either leaves no
  // undo step behind.
  UNDO_Push();
  _Take(CUSTOM_Convert(IMAGE_pCurrent));
}

static void _InPlace(IMAGE_DATA* (*pf)(IMAGE_DATA*)) {
  if (_HaveImage()) _Take(pf(IMAGE_pCurrent));
}

static void _OnFlipH(void) { _InPlace(OP_FlipH); }
static void _OnFlipV(void) { _InPlace(OP_FlipV); }
static void _OnRotateCW(void) { _InPlace(OP_RotateCW); }
static void _OnRotateCCW(void) { _InPlace(OP_RotateCCW); }
static void _OnRotate180(void) { _InPlace(OP_Rotate180); }
static void _OnInvertIndices(void) { _InPlace(OP_InvertIndices); }
static void _OnInvertPalette(void) { _InPlace(OP_InvertColors); }

int64_t CMD_ScaleAxis(int64_t Value, bool Percent, int64_t Original) {
  if (!Percent) return Value;
  /* The reader saturates near 2^43; a percentage that large is refused as too big anyway. */
  const int64_t Big = INT64_C(1) << 32;
  // With the percentage held within 2^32 and an original size below 2^31, the product stays below
  // 2^63.
  if (Value > Big || Value < -Big) Value = Value < 0 ? -Big : Big;
  // Multiplies before dividing to keep precision and drops the fraction: 33 percent of 10 is 330 /
  // 100 = 3. A small percentage can give 0 (5 percent of 10), which CMD_ScaleSizeOk then refuses.
  return (Value * Original) / 100;
}

bool CMD_ScaleSizeOk(int64_t w, int64_t h) {
  // The range tests come first because the casts would otherwise wrap: 2^32 + 1 would turn into 1
  // and pass as a legal size.
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX || !IMAGE_SizeOk(int32_t(w), int32_t(h), 32)) {
    ERR_ReportCmd(25);
    return false;
  }
  return true;
}

/* One size of "scale": pixels, or percent of the original. */
static int _ReadSize(int64_t Original, int64_t* pSize, int* pEnd) {
  int64_t v;
  if (CMD_ReadDec(&v, pEnd)) return 1;
  bool Percent = (*pEnd == '%');
  // The reader consumed the "%" as its terminator, so the separator behind it is still unread.
  // Fetching it here lets the caller test for "," in both forms: "50%,200" and "320,200" each
  // leave "," in *pEnd.
  if (Percent) *pEnd = CMD_ReadChar();
  *pSize = CMD_ScaleAxis(v, Percent, Original);
  return 0;
}

static void _OnScale(void) {
  if (!_HaveImage()) return;
  int64_t w, h;
  int End;
  // Width and height are read in the order of the text, since both calls advance the same argument
  // position. With a 640 pixel wide image, "50%,200" gives w = 320 and h = 200.
  if (_ReadSize(IMAGE_pCurrent->xSize, &w, &End)) return;
  if (End != ',') {
    ERR_ReportCmd(24);
    return;
  }
  if (_ReadSize(IMAGE_pCurrent->ySize, &h, &End)) return;
  if (!CMD_ScaleSizeOk(w, h)) return;
  _Take(OP_Scale(IMAGE_pCurrent, int(w), int(h)));
}

static void _OnReduceColors(void) {
  if (!_HaveImage()) return;
  int64_t n;
  int End;
  if (CMD_ReadDec(&n, &End)) return;
  // Tested on the 64-bit value, before the cast to int could cut it down to something that looks
  // valid.
  if (n < 1 || n > 256) {
    ERR_ReportCmd(26);
    return;
  }
  _Take(BEST_Reduce(IMAGE_pCurrent, int(n)));
}

/* "transparency": the colour value (0xBBGGRR, as the palette shows it) is looked up in the
   palette; the first entry of that colour becomes the transparent index 0. */
static void _OnTransparency(void) {
  if (!_HaveImage()) return;
  int64_t v;
  if (CMD_ReadHex(&v)) return;
  // The reader accepts a leading "-" and more than six digits, so both ends of the range need a
  // test.
  if (v < 0 || v > 0xFFFFFF) {
    ERR_ReportCmd(18);
    return;
  }
  // An image without palette entries has nothing to search and gets its own message, distinct from
  // a colour that is not found (19).
  if (!IMAGE_pCurrent->NumColors) {
    ERR_ReportCmd(17);
    return;
  }
  for (unsigned i = 0; i < IMAGE_pCurrent->NumColors; i++) {
    // The mask drops the top byte of the entry, so only the three colour bytes are compared. The
    // argument FF0000 therefore matches an entry whose blue is 255 and whose red and green are 0.
    if ((IMAGE_GetPalEntry(IMAGE_pCurrent, i) & 0xFFFFFF) == uint32_t(v)) {
      _Take(OP_SetTransIndex(IMAGE_pCurrent, int(i)));
      return;
    }
  }
  ERR_ReportCmd(19);
}

// Set when the queued "exit" runs, whereas _ExitGiven is already set while the arguments are
// parsed. The sink needs the early flag, because messages of options placed before "exit" must
// also yield an exit code.
static bool _ExitRequested;

static void _OnExit(void) { _ExitRequested = true; }
static void _OnARGB(void) { SETTINGS.UseARGB = 1; }
/* "refinepalette0" / "refinepalette1": refinement of best palettes for this run only (the
   stored setting is unchanged, as with ARGB/ABGR). */
static void _OnRefinePalette(void) {
  int64_t v;
  int End;
  if (CMD_ReadDec(&v, &End)) return;
  // Anything but 0 and 1 is refused before the setting is touched, so a bad value leaves the
  // previous one in force.
  if (v != 0 && v != 1) {
    ERR_Report("Illegal value for refinepalette: 0 (off) or 1 (on).");
    return;
  }
  SETTINGS.RefinePalette = uint32_t(v);
}
static void _OnABGR(void) { SETTINGS.UseARGB = 0; }
static void _OnNothing(void) {}

/* Option table ------------------------------------------------------------------------------- */

#define SAVEAS_HELP                                                                              \
  "\t\t<FNAME>,<TYPE>[,<FORMAT>[,<NOPALETTE>]]"                                                  \
  "\r\n\t\tSave image file\r\n\t\t- FNAME:\r\n\t\tFilename to be used\r\n\t\t- TYPE:"            \
  "\r\n\t\t 1  \t- C-bitmap file\r\n\t\t 2  \t- Windows Bitmap file\r\n\t\t 3  \t- C-stream"     \
  "\r\n\t\t 4  \t- GIF file\r\n\t\t 5  \t- PNG file"                                             \
  "\r\n\t\t- FORMAT: [C or C-stream]"                                                            \
  "\r\n\t\t 1  \t- 1bpp\r\n\t\t 2  \t- 2bpp\r\n\t\t 4  \t- 4bpp\r\n\t\t 5  \t- 8bpp"              \
  "\r\n\t\t 6  \t- RLE4 compression\r\n\t\t 7  \t- RLE8 compression"                            \
  "\r\n\t\t 8  \t- High color (565)\r\n\t\t 9  \t- High color (565), RB swap"                    \
  "\r\n\t\t 10 \t- High color (555)\r\n\t\t 11 \t- High color (555), RB swap"                    \
  "\r\n\t\t 12 \t- High color (565), compressed\r\n\t\t 13 \t- High color (565), RB swap, compr." \
  "\r\n\t\t 15 \t- True color with alpha, compr.\r\n\t\t 16 \t- True color with alpha"           \
  "\r\n\t\t 18 \t- Alpha channel, compr."                                                        \
  "\r\n\t\t 19 \t- 16bpp (444_12)\r\n\t\t 20 \t- 16bpp (444_12), RB swap"                        \
  "\r\n\t\t 21 \t- 16bpp (444_12_1)\r\n\t\t 22 \t- 16bpp (444_12_1), RB swap"                    \
  "\r\n\t\t 23 \t- 16bpp (444_16)\r\n\t\t 24 \t- 16bpp (444_16), RB swap"                        \
  "\r\n\t\t 25 \t- High color with alpha (555)\r\n\t\t 26 \t- High color with alpha (555), RB swap" \
  "\r\n\t\t 27 \t- High color with alpha (565)\r\n\t\t 28 \t- High color with alpha (565), RB swap" \
  "\r\n\t\t 29 \t- True color with alpha, RB swap, alpha inverted"                               \
  "\r\n\t\t 99 \t- True color with alpha, both variants"                                         \
  "\r\n\t\t- NOPALETTE:\r\n\t\t 0  \t - Save with palette (default)\r\n\t\t 1  \t - Save without palette"

// KIND_HELP and KIND_HIDE are finished during parsing and never enter the queue. KIND_EXIT sets
// _ExitGiven at once and is then queued like KIND_QUEUE.
enum { KIND_QUEUE, KIND_EXIT, KIND_HIDE, KIND_HELP };

struct OPTION {
  const char* sName;
  void (*pfCommand)(void);
  const char* sHelp;
  int Kind;
};

// The first entry whose name is a prefix of the argument wins. No name here is a prefix of
// another; if one is ever added, the longer name must stand first or it can never be reached. The
// order is also that of the help text.
static const OPTION _aOption[] = {
  {"convertintobw", _OnBW, "\t\tConverts image into BW", KIND_QUEUE},
  {"convertintogray4", _OnGray4, "\tConverts image into Gray4", KIND_QUEUE},
  {"convertintogray16", _OnGray16, "\tConverts image into Gray16", KIND_QUEUE},
  {"convertintogray64", _OnGray64, "\tConverts image into Gray64", KIND_QUEUE},
  {"convertintogray256", _OnGray256, "\tConverts image into Gray256", KIND_QUEUE},
  {"convertinto111", _On111, "\t\tConverts image into 111", KIND_QUEUE},
  {"convertinto222", _On222, "\t\tConverts image into 222", KIND_QUEUE},
  {"convertinto233", _On233, "\t\tConverts image into 233", KIND_QUEUE},
  {"convertinto323", _On323, "\t\tConverts image into 323", KIND_QUEUE},
  {"convertinto332", _On332, "\t\tConverts image into 332", KIND_QUEUE},
  {"convertinto8666", _On8666, "\tConverts image into 8666", KIND_QUEUE},
  {"convertintorgb", _OnRGB, "\t\tConverts image into RGB", KIND_QUEUE},
  {"convertintobestpalette", _OnBestPalette, "\tConverts image into best palette", KIND_QUEUE},
  {"convertintotranspalette", _OnTransPalette, "\tConverts image into best palette + transparency", KIND_QUEUE},
  {"convertintocustompalette", _OnCustomPalette,
   "\t<FNAME>\r\n\t\tConverts image into custom palette\r\n\t\t- FNAME:\r\n\t\tName of palette file to be used",
   KIND_QUEUE},
  {"fliph", _OnFlipH, "\t\tFlips image horizontally", KIND_QUEUE},
  {"flipv", _OnFlipV, "\t\tFlips image vertically", KIND_QUEUE},
  {"hide", _OnNothing, "\t\tHides the application window", KIND_HIDE},
  {"rotate90cw", _OnRotateCW, "\t\tRotates image by 90 degrees CW", KIND_QUEUE},
  {"rotate90ccw", _OnRotateCCW, "\t\tRotates image by 90 degrees CCW", KIND_QUEUE},
  {"rotate180", _OnRotate180, "\t\tRotates image by 180 degrees", KIND_QUEUE},
  {"invertindices", _OnInvertIndices, "\t\tInverts indices", KIND_QUEUE},
  {"invertpalette", _OnInvertPalette, "\t\tInverts palette entries", KIND_QUEUE},
  {"saveas", CMD_SaveAs, SAVEAS_HELP, KIND_QUEUE},
  {"scale", _OnScale,
   "\t\t<WIDTH[%]>,<HEIGHT[%]>\r\n\t\tScale image to desired size\r\n\t\t- WIDTH/HEIGHT:\r\n\t\tSize in pixels to "
   "be used\r\n\t\t [%] \t - Size in percent",
   KIND_QUEUE},
  {"reducecolors", _OnReduceColors,
   "\t\t<NUM_COLORS>\r\n\t\tReduce number of colors\r\n\t\t- NUM_COLORS:\r\n\t\tNumber of colors to be used", KIND_QUEUE},
  {"transparency", _OnTransparency,
   "\t\t<COLOR>\r\n\t\tSets image transparency\r\n\t\t- COLOR:\r\n\t\tColor to be used as transparent color",
   KIND_QUEUE},
  {"refinepalette", _OnRefinePalette,
   "\t\t<0|1>\r\n\t\tRefine best palettes (k-means after the octree)\r\n\t\t- 0/1:\r\n\t\tOff / on for this run",
   KIND_QUEUE},
  {"exit", _OnExit, "\t\tTerminates the Pictor", KIND_EXIT},
  {"ARGB", _OnARGB, "\t\tSave colors in ARGB mode", KIND_QUEUE},
  {"ABGR", _OnABGR, "\t\tSave colors in ABGR mode", KIND_QUEUE},
  {"help", _OnNothing, "\t\tDisplays this box", KIND_HELP},
  {"?", _OnNothing, "\t\tDisplays this box", KIND_HELP},
};

const char* CMD_GetHelpText(void) {
  // Built at the first call and kept, so the returned pointer stays valid for later use and must
  // not be freed.
  static std::string s;
  if (s.empty()) {
    for (const auto& o : _aOption) {
      s += "-";
      s += o.sName;
      s += o.sHelp;
      s += "\r\n";
    }
  }
  return s.c_str();
}

/* Batch state --------------------------------------------------------------------------------- */

struct QUEUE_ENTRY {
  const OPTION* pOption;
  char acArg[CMD_MAX_ARG + 1];
};

static QUEUE_ENTRY _aQueue[CMD_MAX_QUEUE];
static int _NumQueued;
static bool _IsBatch, _ExitGiven;
static int _ExitCode;
static std::string _sLogFile = "Pictor.log";
// -1 while no log is open. The descriptor stays open between messages and is closed by CMD_Reset.
static int _hLog = -1;
// Remembers a failed open, so that later messages do not try again until CMD_Reset clears it.
static bool _LogFailed;
static std::string _sArg;
static size_t _ArgPos;

bool CMD_IsBatch(void) { return _IsBatch; }

/* The sink of the batch: the text goes to stderr and, without separator, to the log file;
   the exit code becomes the text's code when "exit" was given, else 0. */
static void _BatchSink(const char* sText, int ExitCode) {
  std::fprintf(stderr, "%s\n", sText);
  CMD_Log(sText);
  // Each message overwrites the code of the one before, so with "exit" given a later message
  // decides over an earlier one.
  CMD_SetExitCode(_ExitGiven ? ExitCode : 0);
}

// The sink that was active before the batch; _EndBatch puts it back.
static ERR_SINK _pfSinkBefore;

static void _BeginBatch(void) {
  _IsBatch = true;
  _pfSinkBefore = ERR_SetSink(_BatchSink);
}

static void _EndBatch(void) {
  // CMD_Process can come here twice in one run, and CMD_Reset calls it too. The test makes further
  // calls do nothing, so a sink installed after the batch is not replaced by the saved one.
  if (!_IsBatch) return;
  _IsBatch = false;
  ERR_SetSink(_pfSinkBefore);
}
bool CMD_IsExitGiven(void) { return _ExitGiven; }
bool CMD_IsExitRequested(void) { return _ExitRequested; }
int CMD_GetExitCode(void) { return _ExitCode; }
void CMD_SetExitCode(int ExitCode) { _ExitCode = ExitCode; }

void CMD_Log(const char* sText) {
  // Opened only when the first text arrives, so a run without messages creates no log and leaves
  // an existing one untouched.
  if (_hLog < 0 && !_LogFailed) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(_sLogFile).parent_path();
    // A plain name such as "Pictor.log" has no parent and skips this step. The error code keeps
    // the call from throwing; if the folder is still missing, the open below fails and sets
    // _LogFailed.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    _hLog = open(_sLogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    _LogFailed = (_hLog < 0);  // the text is lost; the exit code is still set
  }
  if (_hLog < 0) return;
  size_t n = std::strlen(sText), done = 0;
  while (done < n) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. An error
    // or a zero result drops the rest of the text.
    ssize_t r = write(_hLog, sText + done, n - done);
    if (r <= 0) break;
    done += size_t(r);
  }
}

void CMD_Reset(void) {
  _NumQueued = 0;
  _EndBatch();
  _ExitGiven = _ExitRequested = false;
  _ExitCode = 0;
  // Closing the log makes the next message open it again, which empties it. The log file name
  // itself is kept.
  if (_hLog >= 0) close(_hLog);
  _hLog = -1;
  _LogFailed = false;
  _sArg.clear();
  _ArgPos = 0;
}

/* Argument readers ---------------------------------------------------------------------------- */

void CMD_SetArgument(const char* sText) {
  _sArg = sText ? sText : "";
  _ArgPos = 0;
}

// The cast keeps bytes above 127 positive, as in non-ASCII file names. 0 can only mean the end,
// because the text was taken from a C string.
int CMD_PeekChar(void) { return _ArgPos < _sArg.size() ? (unsigned char)_sArg[_ArgPos] : 0; }

int CMD_ReadChar(void) {
  int c = CMD_PeekChar();
  if (c) _ArgPos++;
  return c;
}

int CMD_ReadString(char* acBuffer, int MaxLen) {
  int n = 0;
  for (;;) {
    int c = CMD_PeekChar();
    // Tested before the length, so a text of exactly MaxLen characters still succeeds when it is
    // followed by "," or the end. "a.bmp,2" yields "a.bmp" and leaves ",2" for the next reader.
    if (!c || (c == ',' && n > 0)) break;
    if (n == MaxLen) {
      acBuffer[n] = 0;
      ERR_ReportCmd(5);
      return 1;
    }
    acBuffer[n++] = char(CMD_ReadChar());
  }
  acBuffer[n] = 0;
  if (!n) ERR_ReportCmd(6);
  return 0;
}

static int _DigitValue(int c, int Base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // Filters by base, so "a" counts as 10 in hexadecimal but is no digit in decimal.
  return (v >= 0 && v < Base) ? v : -1;
}

/* The shared value reader; sEnds are the terminators after at least one digit. */
static int _ReadValue(int Base, const char* sEnds, int MsgBad, int MsgMissing, int64_t* pValue, int* pEnd) {
  int64_t v = 0;
  int NumDigits = 0;
  bool Negative = false;
  int End = 0;
  // Where the value begins; a sign is accepted only at this position.
  const size_t Start = _ArgPos;
  for (;;) {
    int c = CMD_PeekChar();
    if (!c) break;
    int d = _DigitValue(c, Base);
    if (d >= 0) {
      CMD_ReadChar();
      NumDigits++;
      // Further digits are still consumed and counted but no longer added. The last step starts
      // below 2^40, so the result stays below 2^44 even in base 16.
      if (v < (INT64_C(1) << 40)) v = v * Base + d;  // saturates far above any valid value
      continue;
    }
    // Only one leading sign passes: in "--5" the second "-" falls through to the bad-character
    // message, while in "5-" it acts as a terminator.
    if (c == '-' && NumDigits == 0 && !Negative && _ArgPos == Start) {
      CMD_ReadChar();
      Negative = true;
      continue;
    }
    // strchr would also find the terminating zero of sEnds, but c cannot be 0 here because the end
    // of the text left the loop above.
    if (NumDigits > 0 && std::strchr(sEnds, c)) {
      End = CMD_ReadChar();
      break;
    }
    if (NumDigits == 0 && c == ',') break;  // an empty field
    ERR_ReportCmd(MsgBad);
    return 1;
  }
  // Reached with no digit for an empty text, a lone "-" or an empty field. The "," of an empty
  // field is left unread.
  if (!NumDigits) {
    ERR_ReportCmd(MsgMissing);
    return 1;
  }
  *pValue = Negative ? -v : v;
  if (pEnd) *pEnd = End;
  return 0;
}

// The terminator is consumed but not handed back, so callers cannot tell "-" or "," from the end
// of the text.
int CMD_ReadHex(int64_t* pValue) { return _ReadValue(16, "-,", 3, 4, pValue, nullptr); }

int CMD_ReadDec(int64_t* pValue, int* pEnd) { return _ReadValue(10, "%,-", 23, 24, pValue, pEnd); }

/* Parsing and execution ----------------------------------------------------------------------- */

static const OPTION* _FindOption(const char* sRest) {
  for (const auto& o : _aOption) {
    // Compares only as many characters as the name has, since the argument text follows without a
    // separator. Case matters: "ARGB" is found, "argb" is not.
    if (std::strncmp(sRest, o.sName, std::strlen(o.sName)) == 0) return &o;
  }
  return nullptr;
}

// Works in two passes: all arguments are checked and queued first, and only then is the image
// loaded and the queue run. One bad argument therefore cancels the whole run before any image or
// file is touched.
int CMD_Process(const char* sLogFile, int argc, char** argv) {
  if (sLogFile) _sLogFile = sLogFile;
  if (argc <= 1) return _ExitCode;
  _BeginBatch();
  // Empties the queue, so a second call without CMD_Reset does not repeat the options of the
  // first.
  _NumQueued = 0;
  const char* sImage = nullptr;
  bool Bad = false, HelpShown = false;
  for (int i = 1; i < argc; i++) {
    const char* sArg = argv[i];
    if (sArg[0] != '-') {
      // Only the first argument may be an image name; a later word without "-" makes the command
      // line bad.
      if (i == 1) {
        sImage = sArg;
      } else {
        std::fprintf(stderr, "\"%s\" is not a valid command !\n", sArg);
        Bad = true;
      }
      continue;
    }
    const OPTION* pOption = _FindOption(sArg + 1);
    if (!pOption) {
      std::fprintf(stderr, "\"%s\" is not a valid command !\n", sArg + 1);
      Bad = true;
      continue;
    }
    // Whatever follows the name is the argument: "-scale50%,200" matches the 5 characters of
    // "scale" and leaves "50%,200".
    const char* sText = sArg + 1 + std::strlen(pOption->sName);
    switch (pOption->Kind) {
    case KIND_HELP:
      if (!HelpShown) std::fputs(CMD_GetHelpText(), stdout);
      HelpShown = true;
      continue;
    case KIND_HIDE:
      // Here continue moves on to the next argument and skips the queue, while the break of
      // KIND_EXIT goes on to the queueing code below.
      continue;
    case KIND_EXIT:
      _ExitGiven = true;
      break;
    }
    if (_NumQueued == CMD_MAX_QUEUE) {
      std::fprintf(stderr, "\"%s\": more than %d options.\n", sArg + 1, CMD_MAX_QUEUE);
      Bad = true;
      continue;
    }
    // Protects the strcpy below: acArg has room for CMD_MAX_ARG characters and the terminator.
    if (std::strlen(sText) > CMD_MAX_ARG) {
      std::fprintf(stderr, "\"-%s\": the argument is longer than %d characters.\n", pOption->sName, CMD_MAX_ARG);
      Bad = true;
      continue;
    }
    _aQueue[_NumQueued].pOption = pOption;
    std::strcpy(_aQueue[_NumQueued].acArg, sText);
    _NumQueued++;
  }
  if (Bad) {
    // Reported before _EndBatch, while the batch sink is still in place, so that the message
    // reaches the log and sets the exit code.
    ERR_ReportCmd(2);
    _EndBatch();
    return _ExitCode;
  }
  // File name only: the window shows the image and its errors. A single option still runs.
  if (argc == 2 && sImage) _EndBatch();
  // The result is not tested, so the queue runs even after a failed load. Options that need an
  // image then report message 8 if none is loaded.
  if (sImage) CMD_LoadImage(sImage);
  // The loop does not stop at "exit", which only sets a flag, so options placed after it still
  // run. _IsBatch is checked in each round, so ending the batch also ends the loop.
  for (int i = 0; _IsBatch && i < _NumQueued; i++) {
    // The readers share one text and position, so both must be set anew for each command;
    // otherwise it would read on in the argument of the one before.
    CMD_SetArgument(_aQueue[i].acArg);
    _aQueue[i].pOption->pfCommand();
  }
  _EndBatch();
  return _ExitCode;
}
