/*
 * TEXTOR: turns a UTF-8 text file into C string literals. The file starts with the byte order
 * mark, or is valid UTF-8 throughout without zero bytes (as Linux editors write text). Every
 * byte from 0x80 up becomes "\xhh"; a line end (CR LF, LF or a lone CR) ends the literal and
 * starts a new one on the next line; other control bytes are dropped; '"' and '\' are escaped, and so is a '?' that
 * follows a '?' (no trigraphs); a hexadecimal digit right after an escape starts a new literal
 * so that it is not read as part of the escape.
 */
#ifndef TEXTOR_H
#define TEXTOR_H

#include <cstddef>
#include <cstdint>
#include <string>

/* Result of a conversion; TEXTOR_OK and TEXTOR_SKIPPED are no failure. */
enum TEXTOR_RESULT {
  TEXTOR_OK, TEXTOR_SKIPPED, TEXTOR_NOT_FOUND, TEXTOR_BAD_HANDLE, TEXTOR_READ_ERROR,
  TEXTOR_NOT_UTF8, TEXTOR_DECLINED, TEXTOR_WRITE_ERROR, TEXTOR_CREATE_ERROR
};

/* The user-visible text of a failure ("" for TEXTOR_OK, TEXTOR_SKIPPED, TEXTOR_DECLINED). */
const char* TEXTOR_Message(TEXTOR_RESULT r);

/* The conversion's state between pieces of a text read in parts. */
struct TEXTOR_STATE {
  bool Hex = false;       /* the last byte was written as a hexadecimal escape */
  char Last = '"';        /* the last character written */
  bool Ended = false;     /* a zero byte was met: the rest of the text is ignored */
  bool AfterCR = false;   /* the last byte was a carriage return: a line feed adds no break */
};

/* Checks a text for UTF-8 in pieces: sequences may be split between pieces. */
struct TEXTOR_UTF8_CHECK {
  int Need = 0;           /* continuation bytes still expected */
  uint8_t Lo = 0x80, Hi = 0xBF; /* the range of the next continuation byte */
  bool Bad = false;       /* an invalid sequence or a zero byte was met */
};

/* Feeds the next piece; false once the text is known not to be valid UTF-8 without zero
   bytes (overlong forms, surrogates and code points beyond U+10FFFF are invalid). */
bool TEXTOR_CheckUtf8(TEXTOR_UTF8_CHECK* check, const uint8_t* text, size_t size);

/* True when the text checked so far ends with a complete sequence and nothing was bad. */
bool TEXTOR_Utf8Complete(const TEXTOR_UTF8_CHECK* check);

/* Appends the C text of the next piece of the text to *out. The opening double quote is
   written by the caller before the first piece, the closing one after the last. */
void TEXTOR_ConvertPiece(TEXTOR_STATE* state, const uint8_t* text, size_t size, std::string* out);

/* The output name: the source's folder and base name with the extension ".c". */
std::string TEXTOR_OutputName(const std::string& source);

/* True when the source's extension is ".c" in any case (such sources are not converted). */
bool TEXTOR_IsCSource(const std::string& source);

/* The C text for the bytes of the text (after any byte order mark), up to the first zero byte. */
std::string TEXTOR_Convert(const uint8_t* text, size_t size);

/* Asked before an existing output is replaced (dialog mode); true means replace. */
typedef bool (*TEXTOR_ASK)(void* ctx, const std::string& output);

/* Converts a file: checks the byte order mark first (a file without it is read once through
   to check that all of it is UTF-8 before anything is written), then reads and converts the text in
   pieces of bounded size, writing the output through the platform's safe writer (temporary
   file beside it), so a failure leaves any existing output as it was. ask is null on the
   command line (an existing output is replaced). With text, a failure's full message is put
   there: the text of TEXTOR_Message, the file it concerns and the system's reason, e.g.
   Error writing file "notes.c": No space left on device */
TEXTOR_RESULT TEXTOR_ConvertFile(const std::string& source, TEXTOR_ASK ask, void* ctx, std::string* text = nullptr);

/* Takes the file name from the first program argument: leading blanks are skipped, and a name
   that starts with a double quote ends at the closing quote (which must be there). False
   when there is no usable name: the dialog starts instead. */
bool TEXTOR_ParseArgument(const char* arg, std::string* name);

#endif
