/*
 * SCN: the screen compiler. A screen description (TOML) is read into the records the screen
 * runtime executes: per screen the create items with their layout records, the setup items,
 * the action items and the swipe record, plus the variables and the resources (images, fonts,
 * texts) the records point to. The records are kept here independent of the target's pointer
 * width: a word is a number or the C name of something the generated source defines.
 *
 * SCN_Compile reads and checks a description; every error carries the file, line and column
 * it concerns and says what was expected, and a description with an error gives no records.
 * Resources are made through SCN_RESOURCES (the host program plugs the image, font and text
 * converters in; a build without them refuses descriptions that need them). SCN_EmitC writes
 * the C source and header, SCN_Dump the records in words, SCN_Depends the input files.
 */
#ifndef SCN_H
#define SCN_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/* One error: where, and what was expected. */
struct SCN_ERROR {
  std::string File;
  int Line = 0, Column = 0;
  std::string Text;
};
/* "file:line:column: error: text" */
std::string SCN_FormatError(const SCN_ERROR& e);

/* A word of a record: a number, or (Sym not empty) the address of a generated symbol
   (Sym is a C expression such as "&sample_Font_body"). */
struct SCN_WORD {
  int64_t Num = 0;
  std::string Sym;
  bool IsZero() const { return Num == 0 && Sym.empty(); }
};

struct SCN_PARA {
  SCN_WORD Value, Aux, Ptr;
};

struct SCN_COORD {
  int32_t Mode = 0, Value = 0, ObjId = 0;
};

struct SCN_DISPOSE {
  SCN_COORD Coord[4];  /* x0, y0, x1, y1 */
  int32_t xSize = 0, ySize = 0, xMin = 0, yMin = 0;
};

struct SCN_CREATE {
  std::string Name;        /* the object's name in the description */
  std::string Kind;        /* "screen", "box", "switch" or an application kind */
  std::string CreateFunc;  /* C name; empty for the screen window (item 0) */
  int32_t Id = 0, ParentId = 0;
  SCN_DISPOSE Dispose;
};

struct SCN_SETUP {
  int32_t Id = 0;
  uint32_t Command = 0;
  std::string What;        /* "box color" ... for the dump */
  SCN_PARA aPara[6];
};

struct SCN_ACTION {
  int32_t IdSrc = 0, Code = 0, IdTarget = 0, Job = 0;
  std::string What;        /* "home.next released: shift_screen" ... for the dump */
  SCN_PARA aPara[6];
  uint32_t Flags = 0;
};

struct SCN_SWIPE {
  bool Present = false;
  int32_t Axis = 17;
  int32_t Mode[2] = {0, 0};
  int Partner[2] = {-1, -1};  /* screen index, -1 none */
  int32_t Period = 300;
};

struct SCN_SCREEN {
  std::string Name;
  int32_t Id = 0;
  std::vector<SCN_CREATE> aCreate;  /* [0] the screen window */
  std::vector<SCN_SETUP> aSetup;
  std::vector<SCN_ACTION> aAction;
  SCN_SWIPE Swipe;
  /* Objects whose value follows a variable: (object id, variable id). */
  std::vector<std::pair<int32_t, int32_t>> aBind;
};

struct SCN_VAR {
  std::string Name;
  int32_t Id = 0;
  int32_t Value = 0;
};

/* Resources as they go into the generated source. */
struct SCN_IMAGE {
  std::string Name, File;   /* File: the source image, as given */
  std::string Path;         /* resolved path */
  std::string Format, Palette;
  std::vector<uint8_t> Data;   /* the streamed bitmap */
  int xSize = 0, ySize = 0;
};
struct SCN_FONT {
  std::string Name;
  std::string Face, File, Path, Style, Type;
  int Height = 0;
  bool AutoChars = true;
  std::vector<std::pair<uint32_t, uint32_t>> aRange;
  std::vector<uint8_t> Data;   /* the external binary font */
};
struct SCN_TEXT {
  std::string Name;
  int32_t Id = 0;              /* index into every language's text list */
  std::vector<std::string> aPerLang;  /* UTF-8 */
};

/* UI tests of the description: steps run in the simulation on its virtual clock. */
enum SCN_STEP_KIND {
  SCN_PRESS, SCN_RELEASE, SCN_CLICK, SCN_DRAG, SCN_WAIT, SCN_SET,
  SCN_EXPECT_SCREEN, SCN_EXPECT_VAR, SCN_EXPECT_RECT, SCN_EXPECT_PICTURE
};
struct SCN_STEP {
  SCN_STEP_KIND Kind;
  int Line = 0, Column = 0;
  std::string Name;           /* object (press/release/click/rect), variable, screen */
  bool AtObject = false;      /* press/release/click on the object's centre, else at x0, y0 */
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int64_t Value = 0;          /* wait ms, variable value */
  std::string Path;           /* expected picture (PNG), resolved */
  int Tolerance = 0;          /* largest difference per colour channel */
};
struct SCN_TEST {
  std::string Name;
  int Line = 0;
  std::vector<SCN_STEP> aStep;
};

struct SCN_APP {
  std::string File;            /* the description */
  std::string Prefix;          /* C prefix and file stem */
  int xSize = 320, ySize = 240, Bpp = 32;
  int First = 0;               /* index of the first screen */
  std::vector<std::string> aLanguage;
  std::vector<SCN_SCREEN> aScreen;
  std::vector<SCN_VAR> aVar;
  std::vector<SCN_IMAGE> aImage;
  std::vector<SCN_FONT> aFont;
  std::vector<SCN_TEXT> aText;
  std::vector<std::string> aInput;  /* every file the description depends on, itself first */
  std::vector<std::string> aKindFunc;  /* create functions of application kinds (declared) */
  std::vector<SCN_TEST> aTest;
};

/* The converters of the resources (host program). Each returns an empty string on success,
   else what went wrong. */
struct SCN_RESOURCES {
  std::string (*pfImage)(SCN_IMAGE* pImage);
  /* Chars: the characters the texts use (when the font takes them automatically). */
  std::string (*pfFont)(SCN_FONT* pFont, const std::vector<uint32_t>& aChars);
};

/* Reads and checks the description in Text (named File in messages; relative resource paths
   are taken from File's folder). With pRes null, resources are listed but not made. Returns
   true and fills *pApp, or false with the errors (at least one). */
bool SCN_Compile(const std::string& File, const std::string& Text, const SCN_RESOURCES* pRes, SCN_APP* pApp,
                 std::vector<SCN_ERROR>* pErrors);

/* The output file names in Dir for the app. */
std::string SCN_SourceName(const SCN_APP& App);
std::string SCN_HeaderName(const SCN_APP& App);
/* The generated C source and header. */
std::string SCN_EmitC(const SCN_APP& App);
std::string SCN_EmitH(const SCN_APP& App);
/* The binary form (see SCN_Binary.cpp) that a loader turns into the records at run time. */
std::vector<uint8_t> SCN_EmitBinary(const SCN_APP& App);
/* The records in words. */
std::string SCN_Dump(const SCN_APP& App);

/* Names of the words used in the description, for the dump and the messages. */
const char* SCN_ModeName(int Mode);
const char* SCN_JobName(int Job);

#endif
