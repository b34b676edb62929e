/*
 * CMDLINE: option table, parameter parsing and execution of the command line.
 */
#include "CMDLINE.h"

#include "BDF.h"
#include "CREAD.h"
#include "EDIT.h"
#include "ERR.h"
#include "FONT.h"
#include "GEN.h"
#include "RANGES.h"
#include "SAVE.h"
#include "SETTINGS.h"
#include "XBF.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <string>
#include <vector>

// Turns the argument list into actions on one current font. CMDLINE_Execute walks the arguments
// from left to right and takes each one as an option or as a font file to load. An option's
// parameters follow its name in the same argument. The handlers read them through a shared cursor
// and work on CMDLINE_pFont, so a font must be loaded or created before it can be edited, merged
// into or saved. Errors are noted in shared flags that stop the walk and decide whether the usage
// hint is printed. Options without a handler wait in a queue until CMDLINE_RunQueue, which tells
// whether the application should end.
FONT_DATA* CMDLINE_pFont;

// Points into the caller's text and is not a copy, so that text must outlive the parsing. It is
// never null, so the readers dereference it unchecked.
static const char* _pCursor = "";
// Stays set until cleared: while it is 1, CMDLINE_CheckSeparator refuses to go on. CMDLINE_Execute
// clears it before each option.
static int _ParseError;
static int _UsageError; /* the command line itself is wrong: the hint to --help follows */
static int _ShowWindow = 1;
static int _ExitQueued;
// Set after a file loaded with nothing reported; a further file argument is then refused.
static int _Loaded;
static std::vector<std::pair<const CMDLINE_OPTION*, std::string>> _Queue;

static void _Exec_create(void);
static void _Exec_edit(void);
static void _Exec_enable(void);
static void _Exec_hide(void);
static void _Exec_merge(void);
static void _Exec_readpattern(void);
static void _Exec_saveas(void);
static void _Exec_nomessages(void);
static void _Exec_help(void);

// Searched from the top by comparing each name with the start of the argument, and the first match
// wins. A new name that begins with a shorter existing one must therefore stand before it. An
// entry with a null handler is queued instead of run, and the null name ends the table.
const CMDLINE_OPTION CMDLINE_aOption[] = {
    {"exit", nullptr, CMDLINE_CMD_EXIT, 0, "\t\tFinish application after job"},
    {"create", _Exec_create, 0, 0,
     "\t\t<FONTNAME>,<STYLE>,<HEIGHT>,<TYPE>,<ENCODING>[,<METHOD>] Create font\r\n\t\t- FONTNAME:\r\n\t\t\tName of font to "
     "be used\r\n\t\t- STYLE:\r\n\t\t\tTHIN\t\t\t- Creates a thin font\r\n\t\t\tTHIN_ITALIC\t\t- Creates a thin italic "
     "font\r\n\t\t\tEXTRALIGHT\t\t- Creates an extra light font\r\n\t\t\tEXTRALIGHT_ITALIC\t- Creates an extra light "
     "italic font\r\n\t\t\tLIGHT\t\t\t- Creates a light font\r\n\t\t\tLIGHT_ITALIC\t\t- Creates a light italic "
     "font\r\n\t\t\tREGULAR\t\t\t- Creates a regular font\r\n\t\t\tREGULAR_ITALIC\t\t- Creates a regular italic "
     "font\r\n\t\t\tMEDIUM\t\t\t- Creates a medium font\r\n\t\t\tMEDIUM_ITALIC\t\t- Creates a medium italic "
     "font\r\n\t\t\tSEMIBOLD\t\t- Creates a semi bold font\r\n\t\t\tSEMIBOLD_ITALIC\t\t- Creates a semi bold italic "
     "font\r\n\t\t\tBOLD\t\t\t- Creates a bold font\r\n\t\t\tBOLD_ITALIC\t\t- Creates a bold italic "
     "font\r\n\t\t\tEXTRABOLD\t\t- Creates an extra bold font\r\n\t\t\tEXTRABOLD_ITALIC\t- Creates an extra bold italic "
     "font\r\n\t\t\tHEAVY\t\t\t- Creates a heavy font\r\n\t\t\tHEAVY_ITALIC\t\t- Creates a heavy italic font\r\n\t\t- "
     "HEIGHT:\r\n\t\t\tHeight in pixels of font to be created\r\n\t\t- TYPE:\r\n\t\t\tSTD\t\t- Standard 1bpp "
     "font\r\n\t\t\tAA2\t\t- Antialiased font (2bpp)\r\n\t\t\tAA4\t\t- Antialiased font (4bpp)\r\n\t\t\tEXT\t\t- "
     "Extended font\r\n\t\t\tEXT_FRM\t- Extended framed font\r\n\t\t\tEXT_AA2\t\t- Extended antialiased font "
     "(2bpp)\r\n\t\t\tEXT_AA4\t\t- Extended antialiased font (4bpp)\r\n\t\t- ENCODING:\r\n\t\t\tUC16\t- 16 bit Unicode "
     "encoding\r\n\t\t\tISO8859\t- 8 bit ASCII + ISO8859\r\n\t\t\tJIS\t- Shift JIS\r\n\t\t- METHOD:\r\n\t\t\tOS\t\t- "
     "Antialiasing of operating system, default is 'OS'\r\n\t\t\tINTERNAL\t- Internal antialiasing method"},
    {"edit", _Exec_edit, 0, 0,
     "\t\t<ACTION>,<DETAIL>[,<CNT>] Equivalent to the 'Edit/Font height' menu\r\n\t\t- ACTION:\r\n\t\t\tDEL\t- Deletes "
     "pixels\r\n\t\t\tINS\t- Inserts pixels\r\n\t\t- DETAIL:\r\n\t\t\tTOP\t- ...from top\r\n\t\t\tBOTTOM\t- ...from "
     "bottom\r\n\t\t- CNT:\r\n\t\t\tNumber of operations, needs to be >0. Default is 1"},
    {"enable", _Exec_enable, 0, 0,
     "\t\t<FIRST-LAST>,<STATE> Enables or disables the given range of characters\r\n\t\t- FIRST-LAST:\r\n\t\t\tHexadecimal "
     "values separated by a '-' defining the range of characters\r\n\t\t- STATE:\r\n\t\t\t0\t- Disables the given "
     "range\r\n\t\t\t1\t- Enables the given range"},
    {"hide", _Exec_hide, 0, 0, "\t\tHides the application window"},
    {"merge", _Exec_merge, 0, 0, "\t\t<FILENAME> Merges the given file to the current content"},
    {"readpattern", _Exec_readpattern, 0, 0, "\t<FILENAME> Reads a pattern file"},
    {"saveas", _Exec_saveas, 0, 0,
     "\t\t<FILENAME>,<TYPE> Saves the font data as 'C', 'SIF' or 'XBF' file font\r\n\t\t- FILENAME:\r\n\t\t\tFile name "
     "including extension\r\n\t\t- TYPE:\r\n\t\t\tC\t- \"C\" file\r\n\t\t\tSIF\t- System independent font "
     "file\r\n\t\t\tXBF\t- External binary font file"},
    {"nomessages", _Exec_nomessages, 0, 0, "\tSuppress messages in command line mode"},
    {"?", _Exec_help, 0, 0, "\t\tShows this box\n"},
    {nullptr, nullptr, 0, 0, nullptr},
};

std::string CMDLINE_GetOptionList(void) {
  std::string s = "Valid command line options:\r\n\r\n";
  for (const CMDLINE_OPTION* o = CMDLINE_aOption; o->sName; o++) s += std::string("-") + o->sName + o->sHelp + "\r\n";
  return s;
}

// Code that calls the readers directly should also call CMDLINE_ClearParseError first, because an
// error left from earlier parsing makes the separator check fail at once.
void CMDLINE_SetCursor(const char* s) { _pCursor = s ? s : ""; }
const char* CMDLINE_GetCursor(void) { return _pCursor; }
int CMDLINE_GetParseError(void) { return _ParseError; }
void CMDLINE_ClearParseError(void) { _ParseError = 0; }

/* A mistake in the command line (a bad parameter, a missing font, an option in the wrong place). */
static void _Fail(const char* sText) {
  _ParseError = 1;
  _UsageError = 1;
  ERR_Report(sText);
}

/* A failure of the work asked for (a file or face that is not there, a write that failed). */
static void _FailWork(const std::string& sText) {
  _ParseError = 1;
  ERR_Report(sText.c_str());
}

// Capacity does not count the terminating zero, so the buffer needs Capacity + 1 bytes; the
// handlers pass 199 for 200 bytes. The comma that ends the string is left for
// CMDLINE_CheckSeparator. A comma in the first position is taken as text, so "Missing string"
// means that the text had already ended.
int CMDLINE_GetString(char* pBuffer, int Capacity) {
  int n = 0;
  while (*_pCursor && !(*_pCursor == ',' && n > 0)) {
    if (n >= Capacity) {
      _Fail("CMDLINE_GetString: String to long");
      pBuffer[0] = 0;
      return 1;
    }
    pBuffer[n++] = *_pCursor++;
  }
  pBuffer[n] = 0;
  if (n == 0) {
    _Fail("CMDLINE_GetString: Missing string");
    return 1;
  }
  return 0;
}

/* Reads the text of a value: accepted characters only, '-' or ',' end it once something was
   read. 0 with the text, 1 after an error (reported). */
static int _ReadValue(const char* sAccepted, int MaxLen, bool XSecond, const char* sNotValue, const char* sMissing,
                      std::string* pText) {
  std::string t;
  while (*_pCursor) {
    char c = *_pCursor;
    // An 'x' passes as the second character alone, as in "0x41". "1x2" passes here too and is
    // refused later by the digit loop of CMDLINE_GetHexValue.
    if (!std::strchr(sAccepted, c) || (XSecond && c == 'x' && t.size() != 1)) {
      _Fail(sNotValue);
      return 1;
    }
    // A '-' is a sign at the start and a separator after that: "20-7E" yields "20" and leaves the
    // cursor on the '-', while "-5" is read whole.
    if ((c == '-' || c == ',') && !t.empty()) break;
    if (static_cast<int>(t.size()) >= MaxLen) {
      _Fail(sNotValue);
      return 1;
    }
    t += c;
    _pCursor++;
  }
  if (t.empty()) {
    _Fail(sMissing);
    return 1;
  }
  *pText = t;
  return 0;
}

// Returns -1 after an error, which is also a legal value, so callers must look at _ParseError. The
// limit of 11 characters is just enough for "-2147483647".
int CMDLINE_GetDecValue(void) {
  static const char sNot[] = "CMDLINE_GetDecValue: Not a decimal value";
  std::string t;
  if (_ReadValue("01234567890-,", 11, false, sNot, "CMDLINE_GetDecValue: Missing value", &t)) return -1;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i >= t.size()) {
    _Fail(sNot);
    return -1;
  }
  long long v = 0;
  for (; i < t.size(); i++) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) {
      _Fail(sNot);
      return -1;
    }
    v = v * 10 + (t[i] - '0');
    // Tested before the sign is applied, so the range is symmetric: -2147483647 is accepted and
    // -2147483648 is not.
    if (v > 0x7FFFFFFFLL) {
      _Fail(sNot);
      return -1;
    }
  }
  return static_cast<int>(t[0] == '-' ? -v : v);
}

// Returns -1 or 0 after an error, depending on where it is found. Both are also legal results, so
// _ParseError alone tells failure. The "0x" prefix is optional: "7E" and "0x7E" both give 7 x 16 +
// 14 = 126.
int CMDLINE_GetHexValue(void) {
  static const char sNot[] = "CMDLINE_GetHexValue: Not a hex value";
  std::string t;
  if (_ReadValue("01234567890abcdefxABCDEF-,", 99, true, sNot, "CMDLINE_GetHexValue: Missing value", &t)) return -1;
  size_t i = 0;
  bool neg = false;
  if (t[i] == '-') neg = true, i++;
  if (t.size() >= i + 2 && t[i] == '0' && t[i + 1] == 'x') i += 2;
  if (i >= t.size()) {
    _Fail(sNot);
    return 0;
  }
  long long v = 0;
  for (; i < t.size(); i++) {
    char c = t[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) {
      _Fail(sNot);
      return 0;
    }
    v = v * 16 + d;
    // Must be tested at each digit: up to 99 characters are let through, enough to overflow v if
    // the check came after the loop.
    if (v > 0x7FFFFFFFLL) {
      _Fail(sNot);
      return 0;
    }
  }
  return static_cast<int>(neg ? -v : v);
}

// After an earlier error it returns 0 without a message, so one bad value is not reported twice.
// Handlers rely on this to check a value and its separator in one step. The character is consumed
// even when it is the wrong one, but the cursor never moves past the end of the text.
int CMDLINE_CheckSeparator(char c) {
  if (_ParseError) return 0;
  char got = *_pCursor;
  if (got) _pCursor++;
  if (got != c) {
    _Fail("Wrong separator");
    return 0;
  }
  return 1;
}

// Consumes one character even when it is not c. A 0 therefore means that no further parameter
// follows, not that the character can be tested again.
int CMDLINE_TestOptional(char c) {
  char got = *_pCursor;
  if (got) _pCursor++;
  return got == c && got ? 1 : 0;
}

// Returns the position counted from 1, so that 0 is free to mean "not found", which is already
// reported. The comparison is exact, so "std" does not match "STD".
int CMDLINE_Lookup(const char* s, const char* const* asList, int NumItems) {
  for (int i = 0; i < NumItems; i++) {
    if (std::strcmp(s, asList[i]) == 0) return i + 1;
  }
  char ac[300];
  std::snprintf(ac, sizeof ac, "Illegal option: %s", s);
  _Fail(ac);
  return 0;
}

static int _LoadFailed; /* a font file of the command line could not be read */

// The two branches differ in the hint: _Fail marks a usage error and _FailWork does not.
static int _NeedFont(void) {
  if (CMDLINE_pFont) return 1;
  /* After a file that could not be read, the reader's message tells what went wrong. */
  if (_LoadFailed) _FailWork("No font data");
  else _Fail("No font data");
  return 0;
}

// The order carries the meaning: _Exec_create computes weight and italic from the position. Each
// weight needs its upright name first and its italic name second, in steps of 100.
static const char* const _asStyle[] = {"THIN",     "THIN_ITALIC",     "EXTRALIGHT", "EXTRALIGHT_ITALIC",
                                       "LIGHT",    "LIGHT_ITALIC",    "REGULAR",    "REGULAR_ITALIC",
                                       "MEDIUM",   "MEDIUM_ITALIC",   "SEMIBOLD",   "SEMIBOLD_ITALIC",
                                       "BOLD",     "BOLD_ITALIC",     "EXTRABOLD",  "EXTRABOLD_ITALIC",
                                       "HEAVY",    "HEAVY_ITALIC"};
// The position less 1 is passed on as the font type, so the order must follow the type numbers.
// The same holds for the encodings and methods below.
static const char* const _asType[] = {"STD", "AA2", "AA4", "EXT", "EXT_FRM", "EXT_AA2", "EXT_AA4"};
static const char* const _asEnc[] = {"UC16", "ISO8859", "JIS"};
static const char* const _asMethod[] = {"OS", "INTERNAL"};

/* "W<weight>I0" / "W<weight>I1". 0 with weight and italic, 1 when malformed. */
static int _ParseWeightStyle(const char* s, int* pWeight, int* pItalic) {
  const char* p = s + 1;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 1;
  long w = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    w = w * 10 + (*p++ - '0');
    // Tested inside the loop so that a long row of digits cannot overflow w. 1000 itself is
    // accepted.
    if (w > 1000) return 1;
  }
  // Nothing may follow the italic digit: "W650I1" gives weight 650 and italic 1, "W650I1x" is
  // malformed. The tests run from left to right and stop at the end of the string, so nothing
  // behind it is read.
  if (p[0] != 'I' || (p[1] != '0' && p[1] != '1') || p[2]) return 1;
  *pWeight = static_cast<int>(w);
  *pItalic = p[1] == '1';
  return 0;
}

// Takes ownership of pNew. Pointers to the former font are invalid afterwards.
static void _ReplaceFont(FONT_DATA* pNew) {
  FONT_Delete(CMDLINE_pFont);
  CMDLINE_pFont = pNew;
}

/* A FACE argument names a font file when it ends in a font file's extension and is a path
   (holds a '/') or an existing file. Returns the path, nullptr for a face name, or
   _sNoSuchFile for a path that names no file. */
static const char _sNoSuchFile[] = "";
static const char* _FontFileOf(const char* sFace) {
  static const char* const asExt[] = {".ttf", ".otf", ".ttc", ".pfb", ".pcf", ".bdf"};
  size_t n = std::strlen(sFace);
  bool ext = false;
  for (const char* e : asExt) {
    // The length test demands at least one character before the extension, and it keeps sFace + n
    // - 4 inside the string.
    if (n > 4 && strcasecmp(sFace + n - 4, e) == 0) ext = true;
  }
  if (!ext) return nullptr;
  struct stat st;
  bool isFile = stat(sFace, &st) == 0 && S_ISREG(st.st_mode);
  // An existing file is taken even without a '/', so "a.ttf" in the current directory is used as a
  // file and not looked up as a face name.
  if (isFile) return sFace;
  return std::strchr(sFace, '/') ? _sNoSuchFile : nullptr;
}

/* "Font does not exist" with the face and why: a face that differs only in case is named
   (faces are compared exactly), otherwise where the installed faces are listed. */
static std::string _NoSuchFace(const char* sFace) {
  struct FIND {
    const char* sFace;
    std::string Near;
  } find = {sFace, ""};
  // The callback captures nothing, so its state travels through the void pointer. The first face
  // that matches apart from case is kept.
  SYSFONT_EnumFaces(
      [](const char* s, void* p) {
        FIND* f = static_cast<FIND*>(p);
        if (f->Near.empty() && strcasecmp(s, f->sFace) == 0) f->Near = s;
      },
      &find);
  std::string s = std::string("Font does not exist \"") + sFace + "\": ";
  if (!find.Near.empty()) return s + "the installed face is named \"" + find.Near + "\" (names are compared exactly)";
  return s + "no installed font has this face name (fc-list : family lists them)";
}

// All parameters are read and checked before the font is generated, and the current font is
// replaced after success alone. A failing -create therefore leaves the previous font in place.
static void _Exec_create(void) {
  char face[200], style[200], type[200], enc[200], method[200] = "OS";
  if (CMDLINE_GetString(face, 199) || !CMDLINE_CheckSeparator(',')) return;
  if (CMDLINE_GetString(style, 199) || !CMDLINE_CheckSeparator(',')) return;
  int height = CMDLINE_GetDecValue();
  if (_ParseError || !CMDLINE_CheckSeparator(',')) return;
  if (CMDLINE_GetString(type, 199) || !CMDLINE_CheckSeparator(',')) return;
  if (CMDLINE_GetString(enc, 199)) return;
  if (CMDLINE_TestOptional(',')) {
    if (CMDLINE_GetString(method, 199)) return;
  }
  /* FACE may name a font file instead of an installed face. */
  const char* sFile = _FontFileOf(face);
  // Compares addresses: the marker is recognised by being that very array, not by its text.
  if (sFile == _sNoSuchFile) {
    _FailWork(std::string("Font file not found: ") + face);
    return;
  }
  if (!sFile && !SYSFONT_FaceExists(face)) {
    _FailWork(_NoSuchFace(face));
    return;
  }
  int weight = 0, italic = 0;
  // None of the named styles begins with 'W', so this letter selects the numeric form without
  // ambiguity.
  if (style[0] == 'W') {
    if (_ParseWeightStyle(style, &weight, &italic)) {
      char ac[300];
      std::snprintf(ac, sizeof ac, "Illegal option: %s", style);
      _Fail(ac);
      return;
    }
  } else {
    int n = CMDLINE_Lookup(style, _asStyle, 18);
    if (!n) return;
    // Names come in pairs, and even positions are italic. SEMIBOLD_ITALIC is number 12: (12 + 1) /
    // 2 = 6 in integer division, giving weight 600, and 12 % 2 = 0 makes it italic.
    weight = (n + 1) / 2 * 100;
    italic = (n % 2) == 0;
  }
  int t = CMDLINE_Lookup(type, _asType, 7);
  if (!t) return;
  int e = CMDLINE_Lookup(enc, _asEnc, 3);
  if (!e) return;
  int m = CMDLINE_Lookup(method, _asMethod, 2);
  if (!m) return;
  if (FONT_IsExtType(t - 1) && e - 1 != FONT_ENC_UC16) {
    _Fail("Extended fonts can only be created using Unicode encoding.");
    return;
  }
  SYSFONT_LOGFONT lf = {};
  lf.Height = height;
  lf.Weight = weight;
  lf.Italic = static_cast<uint8_t>(italic);
  lf.CharSet = 1;
  // lf starts zeroed and at most size - 1 bytes are copied, so the name stays terminated. For a
  // font file the name is left empty, and the path goes to GEN_CreateFont separately.
  if (!sFile) std::memcpy(lf.FaceName, face, std::min(std::strlen(face), sizeof lf.FaceName - 1));
  unsigned before = ERR_GetCount();
  FONT_DATA* f = GEN_CreateFont(&lf, t - 1, e - 1, m - 1, sFile);
  if (!f) {
    // The general message is used when GEN_CreateFont reported nothing itself, so that one failure
    // does not give two messages.
    if (ERR_GetCount() == before) ERR_Report(ERR_WithName("Could not create font!", sFile ? sFile : face).c_str());
    _ParseError = 1;
    return;
  }
  _ReplaceFont(f);
}

static void _Exec_edit(void) {
  static const char* const asAction[] = {"DEL", "INS"};
  static const char* const asDetail[] = {"TOP", "BOTTOM"};
  if (!_NeedFont()) return;
  char action[200], detail[200];
  if (CMDLINE_GetString(action, 199)) return;
  int a = CMDLINE_Lookup(action, asAction, 2);
  if (!a || !CMDLINE_CheckSeparator(',')) return;
  if (CMDLINE_GetString(detail, 199)) return;
  int d = CMDLINE_Lookup(detail, asDetail, 2);
  if (!d) return;
  int cnt = 1;
  if (CMDLINE_TestOptional(',')) {
    cnt = CMDLINE_GetDecValue();
    if (_ParseError) return;
    if (cnt < 1) {
      _Fail("Illegal edit commandline parameter <CNT>. Needs to be >0");
      return;
    }
  }
  if (FONT_pfStatus) FONT_pfStatus("Executing command...");
  // The lookups count from 1, so 2 stands for INS and for BOTTOM.
  if (EDIT_FontHeight(CMDLINE_pFont, a == 2, d == 2, cnt)) _ParseError = 1;
}

// Accepts several groups in one option, for example "20-7E,1,A0-FF,0". Each group is applied as
// soon as it is read, so the earlier ones stay in effect when a later one fails.
static void _Exec_enable(void) {
  if (!_NeedFont()) return;
  do {
    int first = CMDLINE_GetHexValue();
    if (!CMDLINE_CheckSeparator('-')) return;
    int last = CMDLINE_GetHexValue();
    if (!CMDLINE_CheckSeparator(',')) return;
    int state = CMDLINE_GetDecValue();
    if (_ParseError) return;
    bool rejected = false;
    // These range errors go to ERR_Report directly and not through _Fail, which would set
    // _ParseError and stop the reading of the following groups. The flag for the hint must
    // therefore be set here.
    if (last < first || last > 0xFFFF || first < 0) _UsageError = 1;
    if (last < first) {
      ERR_Report("Wrong parameters in '-enable' command: First > Last!");
      rejected = true;
    } else if (last > 0xFFFF) {
      ERR_Report("Wrong parameters in '-enable' command: Last exceeds 0xFFFF!");
      rejected = true;
    } else if (first < 0) {
      ERR_Report("Wrong parameters in '-enable' command: First > Last!");
      rejected = true;
    }
    if (state != 0 && state != 1) {
      _Fail("Illegal state");
      return;
    }
    // A rejected range is skipped, but the loop still goes on to the next group.
    if (!rejected) ApplyRange(CMDLINE_pFont, state, static_cast<unsigned>(first), static_cast<unsigned>(last));
  } while (CMDLINE_TestOptional(','));
}

static void _Exec_hide(void) { _ShowWindow = 0; }

/* Lower-case extension of a file name ("" when there is none). */
static std::string _Extension(const char* sName) {
  std::string ext = sName;
  size_t dot = ext.rfind('.');
  size_t slash = ext.rfind('/');
  // A dot before the last slash belongs to a directory: "fonts.c/readme" has its dot at 5 and its
  // slash at 7, so the result is "".
  ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : ext.substr(dot);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

/* Reads a C or XBF font file by its extension (".c" or ".xbf"). */
static FONT_DATA* _ReadFontFile(const char* sName, const std::string& Ext) {
  // Anything but ".c" goes to the XBF reader, so callers must have checked the extension.
  return Ext == ".c" ? ReadCFont(sName) : ReadXBF(sName);
}

static void _Exec_merge(void) {
  if (!_NeedFont()) return;
  char name[260];
  if (CMDLINE_GetString(name, 259)) return;
  std::string ext = _Extension(name);
  if (ext != ".c" && ext != ".xbf") {
    _Fail("File extension must be 'XBF' or 'C'");
    return;
  }
  /* The edit log of the current font is kept. */
  FONT_DATA* other = _ReadFontFile(name, ext);
  if (!other) {
    _FailWork(ERR_WithName(ext == ".c" ? "Error reading 'C' file" : "Error reading 'XBF' file", name));
    return;
  }
  char msg[200];
  if (FONT_Merge(CMDLINE_pFont, other, msg, sizeof msg)) _FailWork(msg);
  // The second font belongs to this function and is released whether or not the merge succeeded.
  FONT_Delete(other);
  if (FONT_pfRepaint) FONT_pfRepaint();
}

static void _Exec_readpattern(void) {
  if (!_NeedFont()) return;
  char name[260];
  if (CMDLINE_GetString(name, 259)) return;
  if (ReadPattern(CMDLINE_pFont, name)) _ParseError = 1;
}

// The position in asFormat is handed to SaveFont as the format number, so the order must match the
// SAVE_FORMAT constants.
static void _Exec_saveas(void) {
  static const char* const asFormat[] = {"C", "SIF", "XBF"};
  if (!_NeedFont()) return;
  char name[260], type[200];
  if (CMDLINE_GetString(name, 259) || !CMDLINE_CheckSeparator(',')) return;
  if (CMDLINE_GetString(type, 199)) return;
  int f = CMDLINE_Lookup(type, asFormat, 3);
  if (!f) return;
  // Refused before the file name is set, so the font keeps its former name.
  if (f == SAVE_FORMAT_XBF && (CMDLINE_pFont->Type == FONT_TYPE_AA2 || CMDLINE_pFont->Type == FONT_TYPE_AA4)) {
    _Fail("Fonts of the type Standard 2bpp or 4bpp can not be saved in XBF-format.");
    return;
  }
  // SaveFont is given no name as a parameter, so the target must be stored in the font first.
  FONT_SetFileName(CMDLINE_pFont, name);
  if (SaveFont(CMDLINE_pFont, f, 0)) _ParseError = 1;
}

static void _Exec_nomessages(void) { ERR_SetNoMessages(1); }

static void _PrintOptionList(FILE* f) {
  std::string s = CMDLINE_GetOptionList();
  std::fwrite(s.data(), 1, s.size(), f);
  std::fflush(f);
}

static void _Exec_help(void) {
  if (!ERR_GetCmdLineMode()) return;
  _PrintOptionList(stdout);
  ERR_RequestQuit();
}

/* ".bdf", or ".bdf.gz" (gzip-compressed), in any case. */
static bool _IsBdfName(const char* sName) {
  std::string s = sName;
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto ends = [&](const char* t) {
    size_t n = std::strlen(t);
    return s.size() > n && s.compare(s.size() - n, n, t) == 0;
  };
  // Needs its own test because _Extension sees just the last part: for "a.bdf.gz" it returns
  // ".gz".
  return ends(".bdf") || ends(".bdf.gz");
}

// Returns 1 for an unsupported extension alone. A file that cannot be read gives 0 and sets
// _LoadFailed; the caller notices a reported error by the error count.
static int _LoadFile(const char* sArg) {
  std::string ext = _Extension(sArg);
  bool bdf = _IsBdfName(sArg);
  if (ext != ".c" && ext != ".xbf" && !bdf) {
    _UsageError = 1;
    if (!ERR_GetNoMessages()) {
      ERR_SetCmdLineMode(1);
      ERR_CmdLineError("File extension must be 'XBF', 'C' or 'BDF'");
    }
    return 1;
  }
  ERR_SetCmdLineMode(1);
  /* A file that cannot be read leaves the current font and its edit log. */
  FONT_DATA* f = bdf ? ReadBDF(sArg) : _ReadFontFile(sArg, ext);
  if (f) {
    _ReplaceFont(f);
    // The log belongs to the font just replaced, so it is cleared after a successful read and not
    // before.
    LogClear();
  } else {
    _LoadFailed = 1;
  }
  return 0;
}

/* An argument beginning with '/' is an option unless it names an existing file or matches no
   option: on this system absolute file names begin with '/' too. */
static bool _IsAbsolutePath(const char* sArg) {
  struct stat st;
  if (stat(sArg, &st) == 0) return true;
  for (const CMDLINE_OPTION* o = CMDLINE_aOption; o->sName; o++) {
    // The same prefix comparison as in CMDLINE_Execute, so both agree on what an option is. A path
    // to a missing file such as "/created/a.c" counts as the option "create", while "/home/a.c"
    // matches no name and is a path.
    if (std::strncmp(sArg + 1, o->sName, std::strlen(o->sName)) == 0) return false;
  }
  return true;
}

// Depends on the order of the arguments: an -exit or -nomessages silences the hint if it was
// processed before the mistake.
static void _Hint(void) {
  if (!ERR_GetNoMessages() && !_ExitQueued) std::fprintf(stderr, "%s\n", CMDLINE_HINT);
}

// argv must start with the first real argument, since index 0 is processed like the others. Flags,
// queue and font persist between calls until CMDLINE_Reset. Returns 1 when the walk was stopped by
// a failure, else 0.
int CMDLINE_Execute(int argc, char** argv) {
  if (argc <= 0) return 0;
  int failed = 0;
  for (int i = 0; i < argc && !failed; i++) {
    const char* arg = argv[i];
    if (std::strlen(arg) >= 260) {
      _UsageError = 1;
      ERR_SetCmdLineMode(1);
      ERR_Report("Argument too long!");
      _Hint();
      return 1;
    }
    if (arg[0] == '-' || (arg[0] == '/' && !_IsAbsolutePath(arg))) {
      const char* text = arg + 1;
      ERR_SetCmdLineMode(1);
      const CMDLINE_OPTION* o = CMDLINE_aOption;
      for (; o->sName; o++) {
        // Compares just the length of the name because the parameters follow it directly:
        // "-editINS,TOP,2" finds "edit" and leaves the cursor at "INS,TOP,2".
        if (std::strncmp(text, o->sName, std::strlen(o->sName)) == 0) break;
      }
      if (!o->sName) {
        char ac[400];
        std::snprintf(ac, sizeof ac, "\n\"%s\" is not a valid command !", text);
        ERR_Console(ac);
        ERR_SetCmdLineMode(0);
        _UsageError = 1;
        failed = 1;
        break;
      }
      _ParseError = 0;
      unsigned before = ERR_GetCount();
      CMDLINE_SetCursor(text + std::strlen(o->sName));
      if (o->pfExec) {
        o->pfExec();
      } else {
        // The parameter text is copied, up to 199 characters, because the cursor moves on with the
        // next option.
        _Queue.emplace_back(o, std::string(_pCursor).substr(0, 199));
        // Set at once and not when the queue runs, so that errors in later arguments already
        // follow the quiet rules.
        _ExitQueued = 1;
        ERR_SetExitQueued(1);
      }
      // The count catches errors that other modules reported without setting _ParseError.
      if (_ParseError || ERR_GetCount() != before) failed = 1;
    } else {
      if (_Loaded) {
        ERR_SetCmdLineMode(1);
        _UsageError = 1;
        ERR_Report("Only one font file can be loaded from the command line!");
        failed = 1;
        break;
      }
      unsigned before = ERR_GetCount();
      if (_LoadFile(arg)) failed = 1;
      else if (ERR_GetCount() == before) _Loaded = 1;
    }
  }
  if (!failed) return 0;
  /* With exit queued the run ends quietly; errors are in the error file. A mistake in the
     command line is followed by one line that points to the option list, nothing else is. */
  if (_UsageError) _Hint();
  return 1;
}

int CMDLINE_GetShowWindow(void) { return _ShowWindow; }
int CMDLINE_GetExitQueued(void) { return _ExitQueued; }

// Meant to run after CMDLINE_Execute. It empties the queue but leaves _ExitQueued set, so a second
// call still returns 1 after an -exit.
int CMDLINE_RunQueue(void) {
  bool exitCmd = false;
  for (const auto& e : _Queue) {
    if (e.first->Command == CMDLINE_CMD_EXIT) exitCmd = true;
  }
  _Queue.clear();
  ERR_SetCmdLineMode(0);
  return exitCmd || _ExitQueued ? 1 : 0;
}

// Deletes the current font, so pointers to it must not be used afterwards. The cursor is reset as
// well because it may point into argument text that is gone. Settings passed to ERR, such as
// -nomessages, are not restored here.
void CMDLINE_Reset(void) {
  FONT_Delete(CMDLINE_pFont);
  CMDLINE_pFont = nullptr;
  _pCursor = "";
  _ParseError = 0;
  _UsageError = 0;
  _LoadFailed = 0;
  _ShowWindow = 1;
  _ExitQueued = 0;
  _Loaded = 0;
  _Queue.clear();
}
