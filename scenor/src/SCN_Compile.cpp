/*
 * SCN_Compile: reads a screen description (TOML, through toml++) into the runtime's records
 * and checks it. Owns the words of the description: kinds, setup commands, jobs, events,
 * directions, easings, rule expressions, and the numbering of ids (screens 1000 + index in
 * file order, objects 1 ... in file order within their screen, the background box 999,
 * variables 30000 + index in name order, texts 0 ... in name order).
 */
#define TOML_HEADER_ONLY 1
// The settings of toml++ are read while its header is compiled, so they have to stand before the
// include. This one leaves out the library's writers; the code here reads TOML and does not write
// it back.
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "SCN.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

namespace {

// The id ranges must stay apart, because a bare id has to tell what it names. Objects count from 1
// up to 998, the background box takes 999, and screens start at 1000. Action() relies on
// kVarIdBase too: a source without a kind and with an id of 30000 or more is taken for a variable.
constexpr int32_t kScreenIdBase = 1000;
constexpr int32_t kVarIdBase = 30000;
constexpr int32_t kBackgroundId = 999;
// Object ids are the position in the list plus 1, so the 998th object gets id 998 and the next one
// would collide with kBackgroundId. Raising this limit means moving the background and screen ids
// as well.
constexpr int kMaxObjects = 998;

/* ---- errors ---- */

struct FAIL {};  /* thrown after an error that ends the compilation */

// Shared by the parsing helpers below. The error list, the application and the resource converters
// belong to the caller of SCN_Compile and are not freed here; pRes may be null.
struct CTX {
  std::string File, Dir;
  std::vector<SCN_ERROR>* pErrors;
  SCN_APP* pApp;
  const SCN_RESOURCES* pRes;
};

struct POS {
  int Line = 0, Column = 0;
};
POS PosOf(const toml::node& n) { return {(int)n.source().begin.line, (int)n.source().begin.column}; }
POS PosOf(const toml::key& k) { return {(int)k.source().begin.line, (int)k.source().begin.column}; }

// Records an error and returns, so that one run can report many. The 50th error is still stored
// and then FAIL is thrown, which SCN_Compile catches; callers therefore can't count on this
// returning, and it must be called inside that try block.
void Error(CTX& c, POS p, const std::string& Text) {
  c.pErrors->push_back({c.File, p.Line, p.Column, Text});
  if (c.pErrors->size() >= 50) throw FAIL{};
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Builds the "expected ..." part of a message: {"a", "b", "c"} gives "a, b or c", one name stands
// alone, and an empty list gives an empty text.
std::string JoinNames(const std::vector<std::string>& a) {
  std::string s;
  for (size_t i = 0; i < a.size(); i++) {
    if (i) s += i + 1 == a.size() ? " or " : ", ";
    s += a[i];
  }
  return s;
}

/* ---- typed access ---- */

bool GetInt(CTX& c, const toml::node& n, const char* What, int64_t Min, int64_t Max, int64_t* pOut) {
  // TOML keeps integers and floats apart, so 3.0 is refused here although its value is whole. On
  // any failure *pOut keeps its old value, which lets callers preset a default and ignore the
  // result.
  if (!n.is_integer()) {
    Error(c, PosOf(n), std::string(What) + ": expected a whole number");
    return false;
  }
  int64_t v = n.as_integer()->get();
  // The limits are inclusive. Callers cast the 64-bit value to a narrower type afterwards, so Min
  // and Max have to fit that type.
  if (v < Min || v > Max) {
    Error(c, PosOf(n), std::string(What) + ": " + std::to_string(v) + " is out of range, expected " +
                           std::to_string(Min) + " ... " + std::to_string(Max));
    return false;
  }
  *pOut = v;
  return true;
}

bool GetString(CTX& c, const toml::node& n, const char* What, std::string* pOut) {
  if (!n.is_string()) {
    Error(c, PosOf(n), std::string(What) + ": expected a text in double quotes");
    return false;
  }
  *pOut = n.as_string()->get();
  return true;
}

bool GetBool(CTX& c, const toml::node& n, const char* What, bool* pOut) {
  if (!n.is_boolean()) {
    Error(c, PosOf(n), std::string(What) + ": expected true or false");
    return false;
  }
  *pOut = n.as_boolean()->get();
  return true;
}

/* A colour: "#RRGGBB" (opaque), "#AARRGGBB", or a number 0xAARRGGBB. */
bool GetColor(CTX& c, const toml::node& n, const char* What, uint32_t* pOut) {
  // A number is taken as it stands, including its alpha byte: 0x102030 has alpha 0, whereas the
  // text "#102030" becomes 0xFF102030. Only the six-digit text form gets the opaque alpha added.
  if (n.is_integer()) {
    int64_t v;
    if (!GetInt(c, n, What, 0, 0xFFFFFFFFll, &v)) return false;
    *pOut = (uint32_t)v;
    return true;
  }
  if (n.is_string()) {
    const std::string s = n.as_string()->get();
    // Length and digits are checked before the conversion, so std::stoul sees six or eight
    // hexadecimal digits: it can't throw, and the result fits 32 bits.
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
        std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit((unsigned char)ch); })) {
      uint32_t v = (uint32_t)std::stoul(s.substr(1), nullptr, 16);
      *pOut = s.size() == 7 ? 0xFF000000u | v : v;
      return true;
    }
  }
  Error(c, PosOf(n), std::string(What) + ": expected a colour \"#RRGGBB\", \"#AARRGGBB\" or 0xAARRGGBB");
  return false;
}

/* Looks Name up in a list of words; reports what was expected when it is not there. */
int Lookup(CTX& c, const toml::node& n, const char* What, const std::vector<std::pair<std::string, int>>& aWord,
           int* pOut) {
  std::string s;
  if (!GetString(c, n, What, &s)) return false;
  // The first match wins. Action() depends on this: it appends a kind's own events behind the
  // general ones, so a general event name keeps its code even when a kind declares the same name.
  for (auto& w : aWord) {
    if (w.first == s) {
      *pOut = w.second;
      return true;
    }
  }
  // The message lists the whole vocabulary, so a word added to one of the tables shows up in the
  // messages without further work.
  std::vector<std::string> aName;
  for (auto& w : aWord) aName.push_back(Quote(w.first));
  Error(c, PosOf(n), std::string(What) + ": unknown word " + Quote(s) + ", expected " + JoinNames(aName));
  return false;
}

/* Checks that a table has only the keys given; reports the others. */
void OnlyKeys(CTX& c, const toml::table& t, const char* What, std::vector<std::string> aKey) {
  // Unknown keys are reported at the key itself, and the table is read on regardless. The check
  // exists because a misspelt optional key would otherwise be dropped without a word.
  for (auto&& [k, v] : t) {
    (void)v;
    if (std::find(aKey.begin(), aKey.end(), std::string(k.str())) == aKey.end()) {
      std::vector<std::string> aName;
      for (auto& s : aKey) aName.push_back(s);
      Error(c, PosOf(k), std::string("unknown key ") + Quote(std::string(k.str())) + " in " + What + ", expected " +
                             JoinNames(aName));
    }
  }
}

// Returns null after reporting the error, so callers only have to skip the item. The table belongs
// to the parsed document and stays valid as long as that does.
const toml::table* AsTable(CTX& c, const toml::node& n, const char* What) {
  if (!n.is_table()) {
    Error(c, PosOf(n), std::string(What) + ": expected a table");
    return nullptr;
  }
  return n.as_table();
}

// Names that pass end up inside generated C symbols, hence the rule of a letter or '_' first, then
// letters, digits and '_'. A passing name also can't contain '.', which keeps it distinct from the
// "var.NAME" form.
bool IsIdent(const std::string& s) {
  if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char ch) { return std::isalnum((unsigned char)ch) || ch == '_'; });
}

/* ---- the words ---- */

const std::vector<std::pair<std::string, int>> kEvents = {
    {"pressed", 1}, {"released", 2}, {"value_changed", 5}, {"motion", 23}, {"anim_ended", 25}, {"anim_started", 26}};
// The order of these number pairs is part of the records: the second value is written as the
// parameter's number, so a word may be renamed freely but its number may not.
const std::vector<std::pair<std::string, int>> kDirections = {{"left", 0}, {"right", 1}, {"up", 2}, {"down", 3}};
// The numbers equal the index of the edge in SCN_DISPOSE::Coord, the same numbering ParseRule,
// Object and CheckCycles use: bit 0 picks the axis, bit 1 the far edge.
const std::vector<std::pair<std::string, int>> kCoords = {{"x0", 0}, {"y0", 1}, {"x1", 2}, {"y1", 3}};
const std::vector<std::pair<std::string, int>> kAxes = {{"x", 0}, {"y", 1}};
const std::vector<std::pair<std::string, int>> kEnable = {{"disable", 0}, {"enable", 1}, {"toggle", 2}};
const char* const kEasing[][2] = {{"linear", "GUI_ANIM__Linear"},
                                  {"decelerate", "GUI_ANIM__Decel"},
                                  {"accelerate", "GUI_ANIM__Accel"},
                                  {"accelerate_decelerate", "GUI_ANIM__AccelDecel"}};

/* What a parameter of a setup command or a job is. */
enum PTYPE { P_INT, P_COLOR, P_ALIGN, P_TEXT, P_STRING, P_FONT, P_FONTDATA, P_IMAGE, P_IMAGEDATA, P_VAR,
             P_OBJECT, P_SCREEN, P_DIRECTION, P_EASING, P_COORD, P_AXIS, P_BOOL, P_LANGUAGE, P_ENABLE };
// The types an application kind may name in its "GROUP.SLOT:TYPE" specifications. Direction,
// easing, coordinate, axis, language and enable are missing from the list, so they can be used by
// the tables in this file but not by a description.
const std::vector<std::pair<std::string, int>> kTypeNames = {
    {"int", P_INT}, {"color", P_COLOR}, {"align", P_ALIGN}, {"text", P_TEXT}, {"string", P_STRING},
    {"font", P_FONT}, {"font_data", P_FONTDATA}, {"image", P_IMAGE}, {"image_data", P_IMAGEDATA},
    {"variable", P_VAR}, {"object", P_OBJECT}, {"screen", P_SCREEN}, {"bool", P_BOOL}};

// Selects which of the three words of an SCN_PARA a parameter fills. Together with PARAM::Group (0
// to 5, the index into aPara) it fixes the place of the value, so two parameters of one command
// may share a group if their slots differ.
enum SLOT { S_VALUE, S_AUX, S_PTR };
struct PARAM {
  std::string Name;
  int Group;
  SLOT Slot;
  int Type;
  bool Required;
  int64_t Default;  /* when not required and not given (numbers) */
};

// One job word and how its parameters are laid out. Fixed0 is written to the first parameter's
// value when it is 0 or more; -1 stands for "none". That is how show, hide and toggle_visible
// share job 2 and differ only in the values 1, 0 and 2.
struct JOBDEF {
  std::string Name;
  int Job;
  bool NeedsTarget;
  std::vector<PARAM> aParam;
  int64_t Fixed0 = -1;  /* a fixed Params[0].Value (show, hide, ...) */
};

// The list is static, so pointers to its entries and the name pointers handed out by SCN_JobName
// remain valid after the call. Defaults in it apply when an optional key is left out: shift_screen
// without a duration gets 400, for example.
const std::vector<JOBDEF>& RuntimeJobs() {
  static const std::vector<JOBDEF> a = {
      {"show", 2, true, {}, 1},
      {"hide", 2, true, {}, 0},
      {"toggle_visible", 2, true, {}, 2},
      {"animate_coord", 3, true,
       {{"to", 0, S_VALUE, P_INT, true, 0}, {"coord", 1, S_VALUE, P_COORD, true, 0},
        {"easing", 2, S_PTR, P_EASING, false, 0}, {"duration", 3, S_VALUE, P_INT, false, 300}}},
      {"set_coord", 6, true, {{"value", 0, S_VALUE, P_INT, true, 0}, {"coord", 1, S_VALUE, P_COORD, true, 0}}},
      {"swap_screen", 7, false, {{"screen", 0, S_VALUE, P_SCREEN, true, 0}}},
      {"set_size", 12, true, {{"size", 0, S_VALUE, P_INT, true, 0}, {"axis", 1, S_VALUE, P_AXIS, true, 0}}},
      {"shift_screen", 14, false,
       {{"screen", 0, S_VALUE, P_SCREEN, true, 0}, {"direction", 1, S_VALUE, P_DIRECTION, true, 0},
        {"easing", 2, S_PTR, P_EASING, false, 0}, {"duration", 3, S_VALUE, P_INT, false, 400},
        {"cover", 4, S_VALUE, P_BOOL, false, 0}}},
      {"animate_value", 4, true,
       {{"to", 0, S_VALUE, P_INT, true, 0}, {"easing", 1, S_PTR, P_EASING, false, 0},
        {"duration", 2, S_VALUE, P_INT, false, 300}}},
      {"animate_range", 5, true,
       {{"from", 0, S_VALUE, P_INT, true, 0}, {"to", 1, S_VALUE, P_INT, true, 0},
        {"easing", 2, S_PTR, P_EASING, false, 0}, {"duration", 3, S_VALUE, P_INT, false, 300}}},
      {"show_screen", 19, false, {{"screen", 0, S_VALUE, P_SCREEN, true, 0}}},
      {"set_language", 20, false, {{"language", 0, S_VALUE, P_LANGUAGE, true, 0}}},
      {"set_value", 11, true, {{"value", 0, S_VALUE, P_INT, false, 0}}},
      {"add_value", 10, true, {{"value", 0, S_VALUE, P_INT, true, 0}}},
  };
  return a;
}

// Special selects a branch in COMPILER::Setup for values that aParam can't describe. With Special
// 0 the parameter list decides: none takes true or false, one takes the value itself or a table,
// several take a table.
struct SETUPDEF {
  std::string Name;
  uint32_t Command;
  std::vector<PARAM> aParam;  /* a command with one parameter takes the value itself */
  int Special = 0;            /* 1 gradient points, 2 switch bitmaps, 3 three colours, 4 fixed */
};

// The vocabulary of one kind of object: its create function, the keys allowed on the object, and
// the jobs and events added to the general ones for actions. Built-in and application kinds are
// treated alike after this.
struct KIND {
  std::string Name, CreateFunc;
  std::vector<SETUPDEF> aSetup;
  std::vector<JOBDEF> aJob;
  std::vector<std::pair<std::string, int>> aEvent;
};

// Returns a fresh list for each compilation, because Kinds() appends the description's own kinds
// to it.
std::vector<KIND> BuiltinKinds() {
  KIND Box{"box", "WM_OBJECT_BOX_Create", {}, {}, {}};
  Box.aSetup = {{"color", 0, {{"color", 0, S_VALUE, P_COLOR, true, 0}}},
                {"gradient_h", 15, {}, 1},
                {"gradient_v", 16, {}, 1}};
  Box.aJob = {{"set_color", 8, true, {{"color", 0, S_VALUE, P_COLOR, true, 0}}}};
  KIND Sw{"switch", "WM_OBJECT_SWITCH_Create", {}, {}, {}};
  // The switch takes its font as raw data in the Aux word (P_FONTDATA), not as a pointer to a font
  // object, so Param writes the name of the data array there. The texts go into Value as text ids.
  Sw.aSetup = {{"text_colors", 1, {}, 3},
               {"bitmaps", 8, {}, 2},
               {"text0", 11, {{"text", 0, S_VALUE, P_TEXT, true, 0}}},
               {"text1", 35, {{"text", 0, S_VALUE, P_TEXT, true, 0}}},
               {"font", 14, {{"font", 0, S_AUX, P_FONTDATA, true, 0}}},
               {"period", 26, {{"period", 0, S_VALUE, P_INT, true, 0}}},
               {"alternate_mode", 32, {}, 4}};
  // set_state uses job number 11, the number of the runtime's set_value. Object() looks for that
  // number to decide whether a kind can follow a variable, so a switch accepts value = "var.NAME"
  // while a box, which has only set_color, is refused.
  Sw.aJob = {{"enable", 1, true, {{"state", 0, S_VALUE, P_ENABLE, true, 0}}},
             {"set_state", 11, true, {{"value", 0, S_VALUE, P_INT, false, 0}}},
             {"set", 15, true, {}},
             {"clear", 16, true, {}},
             {"toggle", 17, true, {}}};
  return {Box, Sw};
}

/* ---- rule expressions ---- */

struct OBJREF {
  int Screen;
  int Index;  /* in aCreate */
};

// What the records can't hold but later checks need: source positions for the messages, and the
// sibling names that ResolveRefs turns into ids once all objects are known.
struct LAYOUT_SRC {
  POS aPos[4];          /* where each rule was written (0: defaulted) */
  std::string aRef[4];  /* the object a rule names */
  POS SizePos[2];
};

// The vectors run parallel to SCN_SCREEN::aCreate: index 0 is the screen window, and index 1 the
// background box if the screen has a colour. Whoever appends a create item must append to each of
// them too. aObj is null for items without a table of their own, and the parent index of the
// screen window is -1.
struct SCREEN_SRC {
  std::vector<LAYOUT_SRC> aLayout;  /* per create item */
  std::vector<const toml::table*> aObj;
  std::map<std::string, int> Names;  /* object name -> create index */
  std::vector<int> aParentIndex;     /* per create item */
};

/* Parses one rule expression for coordinate Index; on success fills *pCoord (ObjId 0 and
   *pRef the named object for modes 3 and 4). */
bool ParseRule(CTX& c, const toml::node& n, int Index, SCN_COORD* pCoord, std::string* pRef) {
  // Index follows the order x0, y0, x1, y1. Bit 1 says far edge and bit 0 says vertical, so index
  // 3 (y1) speaks of "bottom" and index 0 (x0) of "left".
  const char* const asCoord[] = {"x0", "y0", "x1", "y1"};
  const bool Far = Index >= 2, Vertical = Index & 1;
  const char* NearEdge = Vertical ? "top" : "left";
  const char* FarEdge = Vertical ? "bottom" : "right";
  const char* Axis = Vertical ? "y" : "x";
  std::string What = std::string("rule for ") + asCoord[Index];
  auto Expected = [&]() {
    return std::string("expected e.g. \"parent.") + (Far ? FarEdge : NearEdge) + (Far ? " - 8" : " + 8") +
           "\", \"display." + (Far ? FarEdge : NearEdge) + "\", \"beside(NAME)" + (Far ? " - 4" : " + 4") +
           "\", \"NAME." + (Far ? FarEdge : NearEdge) + "\", \"parent.center + 0\", \"display.center\", \"50% of parent\" "
           "or \"25% of display\"";
  };
  // A bare number is a distance from the parent's edge (mode 2), counted inwards on both sides. So
  // x0 = 8 equals "parent.left + 8", and x1 = 8 equals "parent.right - 8": the text forms flip the
  // sign for far edges further down, the number form needs no flip.
  if (n.is_integer()) {
    int64_t v;
    if (!GetInt(c, n, What.c_str(), -32768, 32767, &v)) return false;
    *pCoord = {2, (int32_t)v, 0};
    return true;
  }
  if (!n.is_string()) {
    Error(c, PosOf(n), What + ": " + Expected());
    return false;
  }
  std::string s = n.as_string()->get();
  /* tokens: words, numbers, '%', '(', ')', '.', '+', '-' */
  std::vector<std::string> t;
  // Blanks separate words but carry no meaning, so "parent.left+8" and "parent . left + 8" give
  // the same five tokens. Digits and letters form one word, so "8px" becomes a single token that
  // is not a number.
  for (size_t i = 0; i < s.size();) {
    unsigned char ch = (unsigned char)s[i];
    if (std::isspace(ch)) {
      i++;
    } else if (std::isalnum(ch) || ch == '_') {
      size_t j = i;
      while (j < s.size() && (std::isalnum((unsigned char)s[j]) || s[j] == '_')) j++;
      t.push_back(s.substr(i, j - i));
      i = j;
    } else if (std::strchr("%().+-", ch)) {
      t.push_back(std::string(1, (char)ch));
      i++;
    } else {
      Error(c, PosOf(n), What + ": unexpected character '" + std::string(1, (char)ch) + "', " + Expected());
      return false;
    }
  }
  // Digits only. A sign is a token of its own, which is why Offset handles '+' and '-' separately.
  auto IsNum = [](const std::string& w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char ch) { return std::isdigit((unsigned char)ch); });
  };
  size_t k = 0;
  // Consumes the token at k if it equals w. It is shared with Offset through k, so a caller has to
  // set k behind the part it has already matched.
  auto Next = [&](const char* w) {
    if (k < t.size() && t[k] == w) {
      k++;
      return true;
    }
    return false;
  };
  /* trailing "+ N" / "- N": returns the signed offset */
  auto Offset = [&](int64_t* pOff) {
    *pOff = 0;
    // A rule without an offset is complete and means offset 0.
    if (k == t.size()) return true;
    int Sign = 0;
    if (Next("+")) Sign = 1;
    else if (Next("-")) Sign = -1;
    // At most six digits are accepted, which keeps std::stoll from overflowing. Up to 999999 the
    // value then reaches Range, which names the allowed limits; longer numbers get the general
    // message.
    if (!Sign || k >= t.size() || !IsNum(t[k]) || t[k].size() > 6) return false;
    *pOff = Sign * std::stoll(t[k++]);
    // Anything left behind the offset makes the rule invalid, so "parent.left + 8 9" is refused
    // and not cut short.
    return k == t.size();
  };
  auto Range = [&](int64_t v) {
    if (v < -32768 || v > 32767) {
      Error(c, PosOf(n), What + ": offset " + std::to_string(v) + " is out of range, expected -32768 ... 32767");
      return false;
    }
    return true;
  };
  int64_t Off = 0;
  /* "N% of parent" / "N% of display" */
  if (t.size() == 4 && IsNum(t[0]) && t[1] == "%" && t[2] == "of" && (t[3] == "parent" || t[3] == "display")) {
    // A number of more than six digits is replaced by 1000000 without converting it. This avoids
    // an overflow and still fails the check against 100.
    int64_t v = t[0].size() > 6 ? 1000000 : std::stoll(t[0]);
    if (v > 100) {
      Error(c, PosOf(n), What + ": " + std::to_string(v) + "% is out of range, expected 0 ... 100");
      return false;
    }
    *pCoord = {t[3] == "parent" ? 8 : 7, (int32_t)v, 0};
    return true;
  }
  // This comes after the percent form, which also starts with a number. What arrives here is
  // mostly a quoted plain number such as "8", and the message points to the form without quotes.
  if (t.size() >= 1 && IsNum(t[0])) {
    Error(c, PosOf(n), What + ": a number alone is written as a number without quotes (" + t[0] +
                           " pixels from the parent's edge); " + Expected());
    return false;
  }
  /* beside(NAME) [+- N] */
  if (t.size() >= 4 && t[0] == "beside" && t[1] == "(" && t[3] == ")") {
    // Skips the four tokens beside ( NAME ) so that Offset sees only what follows. For a far
    // coordinate the sign is turned: x1 = "beside(A) - 4" is stored as mode 3 with value 4, so a
    // positive value is a gap on either side.
    k = 4;
    if (!IsIdent(t[2]) || !Offset(&Off)) {
      Error(c, PosOf(n), What + ": " + Expected());
      return false;
    }
    if (!Range(Off)) return false;
    *pCoord = {3, (int32_t)(Far ? -Off : Off), 0};
    *pRef = t[2];
    return true;
  }
  /* BASE.EDGE [+- N] */
  if (t.size() >= 3 && t[1] == ".") {
    const std::string Base = t[0], Edge = t[2];
    k = 3;
    if (!IsIdent(Base) || !Offset(&Off)) {
      Error(c, PosOf(n), What + ": " + Expected());
      return false;
    }
    if (!Range(Off)) return false;
    // The named edge chooses the mode for a sibling. x0 = "A.right + 4" names the far edge for a
    // near coordinate and gives mode 3 with value 4; x1 = "A.right" names the far edge for a far
    // one and gives mode 4 with value 0; x1 = "A.left - 4" gives mode 3 with value 4.
    const bool IsNear = Edge == NearEdge, IsFar = Edge == FarEdge, IsCentre = Edge == "center";
    if (!IsNear && !IsFar && !IsCentre) {
      Error(c, PosOf(n), What + ": unknown edge " + Quote(Edge) + ", expected " + NearEdge + ", " + FarEdge +
                             " or center (the " + Axis + " axis)");
      return false;
    }
    if (Base == "parent" || Base == "display") {
      const bool Parent = Base == "parent";
      // Centre offsets keep their sign for near and far coordinates alike: "parent.center - 10" is
      // stored as -10 for x0 and for x1. Only distances from an edge are turned to point inwards.
      if (IsCentre) {
        *pCoord = {Parent ? 6 : 5, (int32_t)Off, 0};
        return true;
      }
      // The modes for parent and display carry no edge of their own; it is implied by the
      // coordinate. So x0 can be measured from the left edge only, and x0 = "parent.right" has no
      // record that could express it.
      if (IsFar != Far) {
        Error(c, PosOf(n), What + ": " + asCoord[Index] + " is measured from the " + Base + "'s " +
                               (Far ? FarEdge : NearEdge) + " edge, expected " + Base + "." +
                               (Far ? FarEdge : NearEdge) + " (use width/height to fix the size)");
        return false;
      }
      *pCoord = {Parent ? 2 : 1, (int32_t)(Far ? -Off : Off), 0};
      return true;
    }
    // Modes 3 and 4 refer to an edge of the sibling, and there is no mode for a sibling's centre,
    // so the form is refused with the two edges that are possible.
    if (IsCentre) {
      Error(c, PosOf(n), What + ": the center of an object cannot be named, expected " + Base + "." + NearEdge +
                             " or " + Base + "." + FarEdge);
      return false;
    }
    /* near coordinate: the object's far edge is beside (3), its near edge aligned (4);
       far coordinate the other way round */
    const int Mode = (IsFar != Far) ? 3 : 4;
    *pCoord = {Mode, (int32_t)(Far ? -Off : Off), 0};
    *pRef = Base;
    return true;
  }
  Error(c, PosOf(n), What + ": " + Expected());
  return false;
}

/* ---- the compiler ---- */

struct COMPILER {
  CTX c;
  // Filled completely by Kinds() before Screens() runs. Object and Action hold pointers into this
  // vector, so nothing may be appended to it while they work.
  std::vector<KIND> aKind;
  // One entry per screen, in step with SCN_APP::aScreen.
  std::vector<SCREEN_SRC> aSrc;
  // Each maps a name to an index in the matching list of the application. For texts the index is
  // at the same time the text's id, while variables and screens get their ids by adding a base.
  std::map<std::string, int> ScreenNames, VarNames, ImageNames, FontNames, TextNames;
  // A set, so the characters come out unique and in ascending order when MakeResources hands them
  // to the font converter.
  std::set<uint32_t> Chars;  /* characters the texts use */
  std::string aStringLit;    /* unused */
  std::vector<std::string>* pStrings;

  SCN_APP& App() { return *c.pApp; }

  // Returns null for an unknown name. The screen window's kind "screen" is deliberately not found
  // either, since Kinds() refuses that name; Source and Action rely on the null.
  const KIND* FindKind(const std::string& Name) {
    for (auto& k : aKind) {
      if (k.Name == Name) return &k;
    }
    return nullptr;
  }

  // Relative names are taken from the folder of the description, not from the working directory:
  // for "ui/home.toml" the file "img/a.png" becomes "ui/img/a.png". A leading '/' leaves the name
  // as it is.
  std::string Path(const std::string& File) {
    if (!File.empty() && File[0] == '/') return File;
    return c.Dir.empty() ? File : c.Dir + "/" + File;
  }

  bool FileExists(const std::string& p) {
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
  }

  // Without app.name the prefix is the file name up to its first dot, so "ui/home.v2.toml" gives
  // "home". It runs before the other sections because the texts need the list of languages and the
  // resource symbols need the prefix.
  void App(const toml::table& root) {
    SCN_APP& a = App();
    const toml::node* pApp = root.get("app");
    std::string Stem = c.File;
    size_t s = Stem.find_last_of('/');
    if (s != std::string::npos) Stem = Stem.substr(s + 1);
    s = Stem.find('.');
    if (s != std::string::npos) Stem = Stem.substr(0, s);
    a.Prefix = Stem;
    if (!pApp) {
      Error(c, {1, 1}, "missing table [app], expected the display size, first screen and languages");
      return;
    }
    const toml::table* t = AsTable(c, *pApp, "app");
    if (!t) return;
    OnlyKeys(c, *t, "[app]", {"name", "display", "bpp", "first", "languages"});
    if (auto* n = t->get("name")) GetString(c, *n, "app.name", &a.Prefix);
    // Checks the name derived from the file as well as a given one. A file "my-app.toml" without
    // app.name fails here because of the '-', and setting the name cures it.
    if (!IsIdent(a.Prefix)) {
      Error(c, pApp ? PosOf(*pApp) : POS{1, 1},
            "app.name " + Quote(a.Prefix) + ": expected a C name (letters, digits, '_'), it prefixes the generated names");
    }
    if (auto* n = t->get("display")) {
      const toml::array* d = n->as_array();
      if (!d || d->size() != 2) {
        Error(c, PosOf(*n), "app.display: expected [width, height]");
      } else {
        int64_t w = 0, h = 0;
        // Both numbers have to pass before either is stored, so a wrong entry leaves the default
        // size as a pair.
        if (GetInt(c, (*d)[0], "display width", 1, 4096, &w) && GetInt(c, (*d)[1], "display height", 1, 4096, &h)) {
          a.xSize = (int)w;
          a.ySize = (int)h;
        }
      }
    }
    if (auto* n = t->get("bpp")) {
      int64_t v = 0;
      // The range check gives a short message for far-off numbers; the list behind it then rejects
      // values such as 3 or 12 that lie within the range.
      if (GetInt(c, *n, "app.bpp", 1, 32, &v)) {
        if (v != 1 && v != 2 && v != 4 && v != 8 && v != 16 && v != 24 && v != 32) {
          Error(c, PosOf(*n), "app.bpp: " + std::to_string(v) + " bits per pixel, expected 1, 2, 4, 8, 16, 24 or 32");
        } else {
          a.Bpp = (int)v;
        }
      }
    }
    if (auto* n = t->get("languages")) {
      const toml::array* l = n->as_array();
      if (!l || l->empty()) {
        Error(c, PosOf(*n), "app.languages: expected a list of language names, e.g. [\"en\", \"de\"]");
      } else {
        // The order of this list matters: a language's position is the number set_language
        // carries, and the texts are stored in the same order. Reordering languages changes the
        // meaning of variables that hold such an index.
        for (auto& e : *l) {
          std::string Name;
          if (GetString(c, e, "language", &Name)) {
            if (!IsIdent(Name)) Error(c, PosOf(e), "language " + Quote(Name) + ": expected a name of letters and digits");
            if (std::find(a.aLanguage.begin(), a.aLanguage.end(), Name) != a.aLanguage.end()) {
              Error(c, PosOf(e), "duplicate language " + Quote(Name));
            }
            a.aLanguage.push_back(Name);
          }
        }
      }
    }
    // There is one language at least, so a text given as a plain string still gets one entry, and
    // index 0 exists.
    if (a.aLanguage.empty()) a.aLanguage.push_back("default");
  }

  void Variables(const toml::table& root) {
    const toml::node* n = root.get("variables");
    if (!n) return;
    const toml::table* t = AsTable(c, *n, "variables");
    if (!t) return;
    // toml++ walks a table in key order, not in file order, so the ids follow the sorted names.
    // Adding a variable shifts the ids of those sorted behind it: with "b" alone, b is 30000;
    // after adding "a" it is 30001.
    for (auto&& [k, v] : *t) {
      std::string Name(k.str());
      if (!IsIdent(Name)) Error(c, PosOf(k), "variable " + Quote(Name) + ": expected a C name");
      int64_t Value = 0;
      // If the value is wrong the error is recorded, Value stays 0 and the variable is still
      // registered. Rules and actions that name it then don't raise follow-up errors.
      GetInt(c, v, ("variable " + Name).c_str(), INT32_MIN, INT32_MAX, &Value);
      VarNames[Name] = (int)App().aVar.size();
      App().aVar.push_back({Name, kVarIdBase + (int32_t)App().aVar.size(), (int32_t)Value});
    }
  }

  void Texts(const toml::table& root) {
    const toml::node* n = root.get("texts");
    if (!n) return;
    const toml::table* t = AsTable(c, *n, "texts");
    if (!t) return;
    const auto& aLang = App().aLanguage;
    for (auto&& [k, v] : *t) {
      std::string Name(k.str());
      SCN_TEXT x;
      x.Name = Name;
      x.Id = (int32_t)App().aText.size();
      if (v.is_string()) {
        // One plain text serves all languages: it is copied once per language, so aPerLang has the
        // same length for both ways of writing a text.
        x.aPerLang.assign(aLang.size(), v.as_string()->get());
      } else if (v.is_table()) {
        const toml::table& tl = *v.as_table();
        OnlyKeys(c, tl, ("text " + Name).c_str(), aLang);
        // Goes through the languages and not through the table, so the entries land in the order
        // of aLanguage. A missing language leaves the list short, but then an error has been
        // recorded and the compilation fails.
        for (auto& l : aLang) {
          const toml::node* e = tl.get(l);
          std::string s;
          if (!e) {
            Error(c, PosOf(v), "text " + Name + ": missing the language " + Quote(l));
          } else if (GetString(c, *e, ("text " + Name + "." + l).c_str(), &s)) {
            x.aPerLang.push_back(s);
          }
        }
      } else {
        Error(c, PosOf(v), "text " + Name + ": expected a text, or a table with one text per language");
        continue;
      }
      for (auto& s : x.aPerLang) {
        if (s.find('\n') != std::string::npos || s.find('\r') != std::string::npos) {
          Error(c, PosOf(v), "text " + Name + ": a text is one line, expected no line break");
        }
        // Collects the characters of all languages, as a font made with the collected characters
        // has to show the text after a language change too.
        AddChars(s);
      }
      TextNames[Name] = x.Id;
      App().aText.push_back(x);
    }
  }

  // Decodes UTF-8 by hand. The first byte gives the length n, the mask 0x7F >> n keeps its payload
  // bits, and each following byte adds six. For "é" (C3 A9): n is 2, C3 & 1F gives 3, and 3 << 6 |
  // 29 gives E9. The bound on i + j keeps a cut-off sequence from reading past the end; codes
  // below 0x20 are not collected.
  void AddChars(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      unsigned char b = (unsigned char)s[i];
      uint32_t u = b;
      int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (n > 1) u = b & (0x7F >> n);
      for (int j = 1; j < n && i + j < s.size(); j++) u = (u << 6) | ((unsigned char)s[i + j] & 0x3F);
      i += n;
      if (u >= 0x20) Chars.insert(u);
    }
  }

  void Images(const toml::table& root) {
    const toml::node* n = root.get("images");
    if (!n) return;
    const toml::table* t = AsTable(c, *n, "images");
    if (!t) return;
    for (auto&& [k, v] : *t) {
      std::string Name(k.str());
      if (!IsIdent(Name)) Error(c, PosOf(k), "image " + Quote(Name) + ": expected a C name");
      const toml::table* ti = AsTable(c, v, ("image " + Name).c_str());
      if (!ti) continue;
      OnlyKeys(c, *ti, ("image " + Name).c_str(), {"file", "format", "palette"});
      SCN_IMAGE x;
      x.Name = Name;
      x.Format = "auto";
      x.Palette = "keep";
      const toml::node* f = ti->get("file");
      if (!f) {
        Error(c, PosOf(v), "image " + Name + ": missing file, expected file = \"NAME.png\"");
        continue;
      }
      if (!GetString(c, *f, "image file", &x.File)) continue;
      x.Path = Path(x.File);
      // An unreadable file is reported but the image is still registered below, so objects that
      // use it don't produce an "unknown image" as well. A missing file key, in contrast, skips
      // the image.
      if (!FileExists(x.Path)) {
        Error(c, PosOf(*f), "image " + Name + ": the file " + Quote(x.Path) + " cannot be read, expected an image file (BMP, PNG, GIF, JPEG)");
      }
      // Listed even if the file can't be read, since the result depends on it either way.
      App().aInput.push_back(x.Path);
      static const std::vector<std::pair<std::string, int>> kFormats = {
          {"auto", 0}, {"index1", 1}, {"index2", 2}, {"index4", 4}, {"index8", 5}, {"rle4", 6}, {"rle8", 7},
          {"565", 8}, {"m565", 9}, {"555", 10}, {"m555", 11}, {"rle565", 12}, {"rlem565", 13},
          {"alpha_rle", 15}, {"alpha", 16}, {"rgb", 17}, {"alpha_mask", 18}, {"444_12", 19}, {"m444_12", 20},
          {"444_12_1", 21}, {"m444_12_1", 22}, {"444_16", 23}, {"m444_16", 24}, {"a555", 25}, {"am555", 26},
          {"a565", 27}, {"am565", 28}, {"m8888i", 29}};
      static const std::vector<std::pair<std::string, int>> kPalettes = {
          {"keep", 0}, {"bw", 1}, {"gray4", 2}, {"gray16", 3}, {"gray64", 4}, {"gray256", 5}, {"111", 6},
          {"222", 7}, {"233", 8}, {"323", 9}, {"332", 10}, {"8666", 11}, {"truecolor", 12}, {"best", 13},
          {"refined", 14}, {"best_transparent", 15}};
      // Lookup serves only as a check here. The record keeps the word, not the number, and a wrong
      // word leaves the presets "auto" and "keep".
      int dummy;
      if (auto* e = ti->get("format")) {
        if (Lookup(c, *e, "image format", kFormats, &dummy)) x.Format = e->as_string()->get();
      }
      if (auto* e = ti->get("palette")) {
        if (Lookup(c, *e, "image palette", kPalettes, &dummy)) x.Palette = e->as_string()->get();
      }
      ImageNames[Name] = (int)App().aImage.size();
      App().aImage.push_back(x);
    }
  }

  void Fonts(const toml::table& root) {
    const toml::node* n = root.get("fonts");
    if (!n) return;
    const toml::table* t = AsTable(c, *n, "fonts");
    if (!t) return;
    for (auto&& [k, v] : *t) {
      std::string Name(k.str());
      if (!IsIdent(Name)) Error(c, PosOf(k), "font " + Quote(Name) + ": expected a C name");
      const toml::table* tf = AsTable(c, v, ("font " + Name).c_str());
      if (!tf) continue;
      OnlyKeys(c, *tf, ("font " + Name).c_str(), {"face", "file", "style", "height", "type", "ranges", "auto_chars"});
      SCN_FONT x;
      x.Name = Name;
      x.Style = "regular";
      x.Type = "ext";
      const toml::node* pFace = tf->get("face");
      const toml::node* pFile = tf->get("file");
      // Turns both pointers into truth values: equal means that both keys or neither was given,
      // and exactly one of them is wanted.
      if (!!pFace == !!pFile) {
        Error(c, PosOf(v), "font " + Name + ": expected either face = \"DejaVu Sans\" or file = \"NAME.ttf\"");
      }
      if (pFace) GetString(c, *pFace, "font face", &x.Face);
      if (pFile && GetString(c, *pFile, "font file", &x.File)) {
        // Only a font given by file has a path and becomes an input file; one named by its face
        // has neither.
        x.Path = Path(x.File);
        if (!FileExists(x.Path)) {
          Error(c, PosOf(*pFile), "font " + Name + ": the file " + Quote(x.Path) +
                                      " cannot be read, expected a font file (.ttf, .otf, .pcf, .bdf ...)");
        }
        App().aInput.push_back(x.Path);
      }
      int dummy;
      if (auto* e = tf->get("style")) {
        if (Lookup(c, *e, "font style",
                   {{"thin", 1}, {"light", 3}, {"regular", 4}, {"medium", 5}, {"bold", 7}, {"heavy", 9},
                    {"italic", 14}, {"bold_italic", 17}},
                   &dummy)) {
          x.Style = e->as_string()->get();
        }
      }
      int64_t h = 0;
      if (auto* e = tf->get("height")) {
        if (GetInt(c, *e, "font height", 4, 200, &h)) x.Height = (int)h;
      } else {
        Error(c, PosOf(v), "font " + Name + ": missing height, expected height = 16 (pixels)");
      }
      if (auto* e = tf->get("type")) {
        if (Lookup(c, *e, "font type", {{"ext", 3}, {"framed", 4}, {"ext_aa2", 5}, {"ext_aa4", 6}}, &dummy)) {
          x.Type = e->as_string()->get();
        }
      }
      if (auto* e = tf->get("auto_chars")) GetBool(c, *e, "font auto_chars", &x.AutoChars);
      if (auto* e = tf->get("ranges")) {
        const toml::array* a = e->as_array();
        if (!a) {
          Error(c, PosOf(*e), "font ranges: expected a list such as [\"20-7E\", \"A0-FF\"]");
        } else {
          for (auto& r : *a) {
            std::string s;
            if (!GetString(c, r, "font range", &s)) continue;
            unsigned long First = 0, Last = 0;
            char* End = nullptr;
            First = std::strtoul(s.c_str(), &End, 16);
            // strtoul leaves End at the start when it finds no digits, which is how an empty part
            // is noticed. "20-7E" gives 0x20 to 0x7E; "41" without a dash is the single code 0x41.
            // Whatever follows the last number makes the range invalid.
            bool Ok = End != s.c_str();
            if (Ok && *End == '-') {
              const char* p2 = End + 1;
              Last = std::strtoul(p2, &End, 16);
              Ok = End != p2 && !*End;
            } else {
              Last = First;
              Ok = Ok && !*End;
            }
            if (!Ok || First > Last || Last > 0xFFFF) {
              Error(c, PosOf(r), "font range " + Quote(s) + ": expected hexadecimal codes FIRST-LAST within 0-FFFF");
              continue;
            }
            x.aRange.push_back({(uint32_t)First, (uint32_t)Last});
          }
        }
      }
      FontNames[Name] = (int)App().aFont.size();
      App().aFont.push_back(x);
    }
  }

  void Kinds(const toml::table& root) {
    // The built-in kinds go in first, so the check below refuses a description that tries to
    // redefine "box" or "switch".
    aKind = BuiltinKinds();
    const toml::node* n = root.get("kinds");
    if (!n) return;
    const toml::table* t = AsTable(c, *n, "kinds");
    if (!t) return;
    for (auto&& [k, v] : *t) {
      std::string Name(k.str());
      if (FindKind(Name)) {
        Error(c, PosOf(k), "kind " + Quote(Name) + " is already defined");
        continue;
      }
      // "screen" is the kind of create item 0 and must not become findable: Source returns no kind
      // for the screen window because FindKind fails on that name.
      if (!IsIdent(Name) || Name == "screen") Error(c, PosOf(k), "kind " + Quote(Name) + ": expected a name");
      const toml::table* tk = AsTable(c, v, ("kind " + Name).c_str());
      if (!tk) continue;
      OnlyKeys(c, *tk, ("kind " + Name).c_str(), {"create", "setup", "jobs", "events"});
      KIND x;
      x.Name = Name;
      const toml::node* pc = tk->get("create");
      if (!pc || !GetString(c, *pc, "create", &x.CreateFunc) || !IsIdent(x.CreateFunc)) {
        Error(c, pc ? PosOf(*pc) : PosOf(v),
              "kind " + Name + ": expected create = \"C_FUNCTION\", the C name of the create function");
      }
      if (auto* ps = tk->get("setup")) {
        if (const toml::table* ts = AsTable(c, *ps, "setup")) {
          for (auto&& [sk, sv] : *ts) {
            SETUPDEF d;
            d.Name = std::string(sk.str());
            const toml::table* td = AsTable(c, sv, ("setup command " + d.Name).c_str());
            if (!td) continue;
            int64_t Cmd = 0;
            const toml::node* pn = td->get("command");
            if (!pn) Error(c, PosOf(sv), "setup command " + d.Name + ": expected command = NUMBER");
            else if (GetInt(c, *pn, "command", 0, 0x7FFFFFFF, &Cmd)) d.Command = (uint32_t)Cmd;
            // Each key other than "command" describes one parameter. As the table is walked in key
            // order, parameters are held in name order; this doesn't affect the records, where the
            // group and slot decide the place.
            for (auto&& [pk, pv] : *td) {
              if (pk.str() == "command") continue;
              PARAM p;
              if (ParamSpec(pv, std::string(pk.str()), &p)) d.aParam.push_back(p);
            }
            x.aSetup.push_back(d);
          }
        }
      }
      if (auto* pj = tk->get("jobs")) {
        if (const toml::table* tj = AsTable(c, *pj, "jobs")) {
          for (auto&& [jk, jv] : *tj) {
            JOBDEF d;
            d.Name = std::string(jk.str());
            // A kind's own jobs are found through the kind of the action's target, so they make no
            // sense without one.
            d.NeedsTarget = true;
            int64_t Job = 0;
            // A job without parameters can be written as its number alone, name = NUMBER. The
            // table form with job = NUMBER is needed when parameters follow.
            if (jv.is_integer()) {
              if (GetInt(c, jv, "job", 0, 0x7FFFFFFF, &Job)) d.Job = (int)Job;
            } else if (const toml::table* tjd = AsTable(c, jv, ("job " + d.Name).c_str())) {
              const toml::node* pn = tjd->get("job");
              if (!pn) Error(c, PosOf(jv), "job " + d.Name + ": expected job = NUMBER");
              else if (GetInt(c, *pn, "job", 0, 0x7FFFFFFF, &Job)) d.Job = (int)Job;
              for (auto&& [pk, pv] : *tjd) {
                if (pk.str() == "job") continue;
                PARAM p;
                if (ParamSpec(pv, std::string(pk.str()), &p)) d.aParam.push_back(p);
              }
            }
            x.aJob.push_back(d);
          }
        }
      }
      if (auto* pe = tk->get("events")) {
        if (const toml::table* te = AsTable(c, *pe, "events")) {
          for (auto&& [ek, ev] : *te) {
            int64_t Code = 0;
            if (GetInt(c, ev, "event code", 0, 0x7FFFFFFF, &Code)) x.aEvent.push_back({std::string(ek.str()), (int)Code});
          }
        }
      }
      App().aKindFunc.push_back(x.CreateFunc);
      aKind.push_back(x);
    }
  }

  /* "GROUP.SLOT:TYPE", e.g. "0.ptr:text" */
  bool ParamSpec(const toml::node& n, const std::string& Name, PARAM* p) {
    std::string s;
    const char* Expect = ": expected \"GROUP.SLOT:TYPE\" with GROUP 0-5, SLOT value, aux or ptr, TYPE int, color, "
                         "align, text, string, font, font_data, image, image_data, variable, object, screen or bool";
    if (!GetString(c, n, ("parameter " + Name).c_str(), &s)) return false;
    // The dot has to be the second character, which limits the group to a single digit, and the
    // colon then lies at index 2 or later, so Colon - 2 can't go below zero. "0.ptr:text" splits
    // into group 0, slot "ptr" and type "text".
    size_t Dot = s.find('.'), Colon = s.find(':');
    if (s.size() < 5 || Dot != 1 || Colon == std::string::npos || s[0] < '0' || s[0] > '5') {
      Error(c, PosOf(n), "parameter " + Name + Expect);
      return false;
    }
    std::string Slot = s.substr(2, Colon - 2), Type = s.substr(Colon + 1);
    p->Name = Name;
    p->Group = s[0] - '0';
    // An unknown slot word lands on S_PTR for the moment; the check below compares the word itself
    // and refuses the parameter.
    p->Slot = Slot == "value" ? S_VALUE : Slot == "aux" ? S_AUX : S_PTR;
    // In an action such a parameter may be left out and then counts as 0. Setup() asks for all
    // parameters of a command regardless of this flag.
    p->Required = false;
    p->Default = 0;
    auto it = std::find_if(kTypeNames.begin(), kTypeNames.end(), [&](auto& e) { return e.first == Type; });
    if ((Slot != "value" && Slot != "aux" && Slot != "ptr") || it == kTypeNames.end()) {
      Error(c, PosOf(n), "parameter " + Name + Expect);
      return false;
    }
    p->Type = it->second;
    return true;
  }

  /* ---- screens ---- */

  void Screens(const toml::table& root) {
    const toml::node* n = root.get("screens");
    const toml::array* a = n ? n->as_array() : nullptr;
    if (!a || a->empty()) {
      Error(c, n ? PosOf(*n) : POS{1, 1}, "expected at least one screen: [[screens]] with name = \"...\"");
      return;
    }
    /* first the names, so that actions and swipes can name later screens */
    for (size_t i = 0; i < a->size(); i++) {
      const toml::table* t = AsTable(c, (*a)[i], "screen");
      SCN_SCREEN s;
      s.Id = kScreenIdBase + (int32_t)i;
      if (t) {
        const toml::node* pn = t->get("name");
        if (!pn || !GetString(c, *pn, "screen name", &s.Name) || !IsIdent(s.Name)) {
          Error(c, pn ? PosOf(*pn) : PosOf((*a)[i]), "screen: expected name = \"NAME\" (letters, digits, '_')");
        } else if (ScreenNames.count(s.Name)) {
          Error(c, PosOf(*pn), "duplicate screen name " + Quote(s.Name));
        } else {
          ScreenNames[s.Name] = (int)i;
        }
      }
      App().aScreen.push_back(s);
      aSrc.emplace_back();
    }
    // Three separate passes. ObjectNames creates all items with their ids, Objects fills kinds,
    // parents and layout, and Actions needs both: it looks at the kind of the source and target to
    // find their events and jobs. An entry that isn't a table was reported above and is skipped in
    // silence.
    for (size_t i = 0; i < a->size(); i++) {
      if (const toml::table* t = (*a)[i].as_table()) ObjectNames(*t, (int)i);
    }
    for (size_t i = 0; i < a->size(); i++) {
      if (const toml::table* t = (*a)[i].as_table()) Objects(*t, (int)i);
    }
    for (size_t i = 0; i < a->size(); i++) {
      if (const toml::table* t = (*a)[i].as_table()) {
        Swipe(*t, (int)i);
        Actions(*t, (int)i);
      }
    }
  }

  void ObjectNames(const toml::table& t, int si) {
    SCN_SCREEN& s = App().aScreen[si];
    SCREEN_SRC& src = aSrc[si];
    OnlyKeys(c, t, ("screen " + s.Name).c_str(), {"name", "color", "swipe", "objects", "actions"});
    // Item 0 is the screen window, with all four edges at the display's edges (mode 1, offset 0).
    // Its CreateFunc stays empty.
    SCN_CREATE Root;
    Root.Name = s.Name;
    Root.Kind = "screen";
    Root.Id = s.Id;
    for (int i = 0; i < 4; i++) Root.Dispose.Coord[i] = {1, 0, 0};
    s.aCreate.push_back(Root);
    src.aLayout.emplace_back();
    src.aObj.push_back(nullptr);
    src.aParentIndex.push_back(-1);
    // The screen's own name maps to item 0. This lets an object write it as its parent, and it
    // makes an object with the same name a duplicate.
    src.Names[s.Name] = 0;
    // A screen colour is turned into a box over the whole screen window: item 1, with offset 0
    // from each parent edge, plus a setup item with command 0, the box's "color". It stands ahead
    // of the described objects, which then start at index 2. The name "background" is taken only
    // when there is a colour.
    if (auto* pc = t.get("color")) {
      uint32_t Color;
      if (GetColor(c, *pc, "screen color", &Color)) {
        SCN_CREATE b;
        b.Name = "background";
        b.Kind = "box";
        b.CreateFunc = "WM_OBJECT_BOX_Create";
        b.Id = kBackgroundId;
        for (int i = 0; i < 4; i++) b.Dispose.Coord[i] = {2, 0, 0};
        s.aCreate.push_back(b);
        src.aLayout.emplace_back();
        src.aObj.push_back(nullptr);
        src.aParentIndex.push_back(0);
        src.Names["background"] = 1;
        SCN_SETUP u;
        u.Id = kBackgroundId;
        u.Command = 0;
        u.What = "background color";
        u.aPara[0].Value.Num = Color;
        s.aSetup.push_back(u);
      }
    }
    const toml::node* po = t.get("objects");
    // The screen window and a background are in place by now, so a screen without objects is
    // valid.
    if (!po) return;
    const toml::array* ao = po->as_array();
    if (!ao) {
      Error(c, PosOf(*po), "objects: expected [[screens.objects]] tables");
      return;
    }
    if ((int)ao->size() > kMaxObjects) {
      Error(c, PosOf(*po), "screen " + s.Name + ": " + std::to_string(ao->size()) + " objects, expected at most " +
                               std::to_string(kMaxObjects));
      return;
    }
    /* names first: parents and rules may name objects written later */
    std::vector<const toml::table*> aT;
    for (size_t j = 0; j < ao->size(); j++) {
      const toml::table* to = AsTable(c, (*ao)[j], "object");
      aT.push_back(to);
      SCN_CREATE o;
      // The id follows from the position in the file and doesn't depend on the background, so
      // adding a screen colour leaves object ids unchanged.
      o.Id = (int32_t)j + 1;
      if (to) {
        const toml::node* pn = to->get("name");
        if (!pn || !GetString(c, *pn, "object name", &o.Name) || !IsIdent(o.Name)) {
          Error(c, pn ? PosOf(*pn) : PosOf((*ao)[j]), "object: expected name = \"NAME\" (letters, digits, '_')");
        } else if (src.Names.count(o.Name)) {
          Error(c, PosOf(*pn), "duplicate id " + Quote(o.Name) + " in screen " + s.Name);
        } else {
          src.Names[o.Name] = (int)s.aCreate.size();
        }
      }
      // Appended even when the table or name is wrong, so that Objects() can find the j-th object
      // by counting. The parent index 0, the screen window, holds until Object() reads a parent
      // key.
      s.aCreate.push_back(o);
      src.aLayout.emplace_back();
      src.aObj.push_back(to);
      src.aParentIndex.push_back(0);
    }
  }

  void Objects(const toml::table& t, int si) {
    SCN_SCREEN& s = App().aScreen[si];
    SCREEN_SRC& src = aSrc[si];
    const toml::node* po = t.get("objects");
    const toml::array* ao = po ? po->as_array() : nullptr;
    // Repeats the limit of ObjectNames. That method adds no objects when there are too many, and
    // First would then be computed from items that don't exist.
    if (ao && (int)ao->size() <= kMaxObjects) {
      // The objects are the last items in the list, so this gives 1 without and 2 with a
      // background box.
      const size_t First = s.aCreate.size() - ao->size();
      for (size_t j = 0; j < ao->size(); j++) {
        if (src.aObj[First + j]) Object(*src.aObj[First + j], si, (int)(First + j));
      }
    }
    // The order counts. CheckParents settles the parents, ResolveRefs compares them to accept
    // siblings and fills in the object ids, and CheckCycles follows those ids.
    CheckParents(si);
    ResolveRefs(si);
    CheckCycles(si);
  }

  void Object(const toml::table& t, int si, int ci) {
    SCN_SCREEN& s = App().aScreen[si];
    SCREEN_SRC& src = aSrc[si];
    // This reference and the pointers into o.Dispose below stay valid because ObjectNames has
    // already appended all items; aCreate must not grow in here.
    SCN_CREATE& o = s.aCreate[ci];
    const toml::node* pk = t.get("kind");
    std::string KindName;
    if (!pk || !GetString(c, *pk, "kind", &KindName)) {
      if (!pk) Error(c, PosOf(t), "object " + o.Name + ": missing kind, expected kind = \"box\", \"switch\" or a kind of [kinds]");
      return;
    }
    const KIND* k = FindKind(KindName);
    if (!k) {
      std::vector<std::string> aName;
      for (auto& e : aKind) aName.push_back(Quote(e.Name));
      Error(c, PosOf(*pk), "unknown kind " + Quote(KindName) + ", expected " + JoinNames(aName) +
                               " (application kinds are declared in [kinds.NAME] with create = \"C_FUNCTION\")");
      return;
    }
    o.Kind = k->Name;
    o.CreateFunc = k->CreateFunc;
    if (auto* pp = t.get("parent")) {
      std::string Parent;
      if (GetString(c, *pp, "parent", &Parent)) {
        auto it = src.Names.find(Parent);
        if (it == src.Names.end()) {
          Error(c, PosOf(*pp), "unknown object " + Quote(Parent) + " as parent of " + o.Name + ", expected an object of screen " + s.Name + OtherScreen(Parent, si));
        } else {
          // The parent may turn out to stand later in the file; CheckParents deals with that when
          // all objects have been read.
          src.aParentIndex[ci] = it->second;
        }
      }
    }
    /* layout */
    const char* const asCoord[] = {"x0", "y0", "x1", "y1"};
    LAYOUT_SRC& L = src.aLayout[ci];
    bool Has[4] = {};
    for (int i = 0; i < 4; i++) {
      if (const toml::node* pr = t.get(asCoord[i])) {
        // Set even if the rule fails to parse. The edge was given, so the defaults below must not
        // treat it as omitted.
        Has[i] = true;
        L.aPos[i] = PosOf(*pr);
        ParseRule(c, *pr, i, &o.Dispose.Coord[i], &L.aRef[i]);
      }
    }
    const char* const asSize[] = {"width", "height", "xmin", "ymin"};
    int32_t* apSize[] = {&o.Dispose.xSize, &o.Dispose.ySize, &o.Dispose.xMin, &o.Dispose.yMin};
    for (int i = 0; i < 4; i++) {
      if (const toml::node* pv = t.get(asSize[i])) {
        int64_t v;
        if (i < 2) L.SizePos[i] = PosOf(*pv);
        // Width and height start at 1 because 0 means "no fixed size" in the record; the minimum
        // sizes may be 0.
        if (GetInt(c, *pv, asSize[i], i < 2 ? 1 : 0, 32767, &v)) *apSize[i] = (int32_t)v;
      }
    }
    /* omitted edges: the parent's, unless a fixed size places them */
    for (int i = 0; i < 4; i++) {
      // The opposite edge differs in bit 1: 0 and 2 are x0 and x1, 1 and 3 are y0 and y1. With
      // width = 100 and x1 = 8, x0 stays in mode 0 and follows from x1. With width = 100 alone, x0
      // gets the parent's left edge and x1 stays in mode 0. Without a width both omitted edges
      // take the parent's.
      const int Opp = i ^ 2;
      const int32_t Size = (i & 1) ? o.Dispose.ySize : o.Dispose.xSize;
      if (!Has[i]) {
        if (Size && Has[Opp]) continue;          /* follows from the opposite edge */
        if (Size && i >= 2) continue;            /* near edge defaulted below, far follows */
        o.Dispose.Coord[i] = {2, 0, 0};
      } else if (Size && Has[Opp]) {
        Error(c, L.aPos[i], std::string("object ") + o.Name + ": " + asCoord[i] + ", " + asCoord[Opp] + " and " +
                                ((i & 1) ? "height" : "width") + " all given, expected two of the three");
      }
    }
    /* setup commands and binding: every other key */
    static const std::vector<std::string> kLayoutKeys = {"name", "kind", "parent", "x0", "y0", "x1", "y1",
                                                         "width", "height", "xmin", "ymin", "value"};
    // The walk is in key order, so an object's setup items are stored sorted by command name and
    // not as written. A box with "gradient_v" and "color" gets the colour first.
    for (auto&& [key, v] : t) {
      std::string Key(key.str());
      if (std::find(kLayoutKeys.begin(), kLayoutKeys.end(), Key) != kLayoutKeys.end()) continue;
      auto it = std::find_if(k->aSetup.begin(), k->aSetup.end(), [&](auto& d) { return d.Name == Key; });
      if (it == k->aSetup.end()) {
        std::vector<std::string> aName;
        for (auto& d : k->aSetup) aName.push_back(d.Name);
        for (auto& w : kLayoutKeys) aName.push_back(w);
        Error(c, PosOf(key), "unknown setup command " + Quote(Key) + " for kind " + k->Name + ", expected " + JoinNames(aName));
        continue;
      }
      Setup(*it, v, si, o);
    }
    if (auto* pv = t.get("value")) {
      std::string Var;
      if (GetString(c, *pv, "value", &Var)) {
        // The "var." prefix is required here, and substr(4) cuts it off before the lookup.
        if (Var.rfind("var.", 0) != 0 || !VarNames.count(Var.substr(4))) {
          Error(c, PosOf(*pv), "value " + Quote(Var) + ": expected \"var.NAME\" naming a variable of [variables]");
        } else if (std::none_of(k->aJob.begin(), k->aJob.end(), [](auto& j) { return j.Job == 11; })) {
          Error(c, PosOf(*pv), "kind " + k->Name + " has no job that sets its value (11), so it cannot follow a variable");
        } else {
          // Stores the pair of ids only. Bindings() later adds the action for the other direction,
          // from the object to the variable.
          s.aBind.push_back({o.Id, App().aVar[VarNames[Var.substr(4)]].Id});
        }
      }
    }
  }

  // Gives a hint for messages about unknown names: if another screen has an object of that name it
  // says so, otherwise the result is empty. The first such screen is named.
  std::string OtherScreen(const std::string& Name, int si) {
    for (size_t i = 0; i < aSrc.size(); i++) {
      if ((int)i != si && aSrc[i].Names.count(Name)) {
        return " (" + Quote(Name) + " is an object of screen " + App().aScreen[i].Name +
               "; a rule or an action names objects of its own screen only)";
      }
    }
    return "";
  }

  void CheckParents(int si) {
    SCN_SCREEN& s = App().aScreen[si];
    SCREEN_SRC& src = aSrc[si];
    // Starts at 1, since the screen window has no parent. The test p >= ci also catches an object
    // that names itself.
    for (size_t ci = 1; ci < s.aCreate.size(); ci++) {
      int p = src.aParentIndex[ci];
      /* a parent must be created first: the runtime creates in order */
      if (p >= (int)ci) {
        const toml::node* pp = src.aObj[ci] ? src.aObj[ci]->get("parent") : nullptr;
        Error(c, pp ? PosOf(*pp) : POS{}, "object " + s.aCreate[ci].Name + ": its parent " + s.aCreate[p].Name +
                                              " is written after it, expected the parent first");
        // Falls back to the screen window after the error, so the later checks work with a valid
        // parent.
        src.aParentIndex[ci] = 0;
        p = 0;
      }
      // Children of the screen window get ParentId 0, not the screen's id of 1000 or more; deeper
      // ones get the id of their parent object.
      s.aCreate[ci].ParentId = p == 0 ? 0 : s.aCreate[p].Id;
    }
  }

  void ResolveRefs(int si) {
    SCN_SCREEN& s = App().aScreen[si];
    SCREEN_SRC& src = aSrc[si];
    const char* const asCoord[] = {"x0", "y0", "x1", "y1"};
    for (size_t ci = 1; ci < s.aCreate.size(); ci++) {
      for (int i = 0; i < 4; i++) {
        const std::string& Ref = src.aLayout[ci].aRef[i];
        if (Ref.empty()) continue;
        POS p = src.aLayout[ci].aPos[i];
        auto it = src.Names.find(Ref);
        // Index 0 is the screen window. It is no sibling of anything, so a rule that names the
        // screen is treated like one with an unknown name.
        if (it == src.Names.end() || it->second == 0) {
          Error(c, p, std::string("rule for ") + asCoord[i] + " of " + s.aCreate[ci].Name + ": unknown object " +
                          Quote(Ref) + ", expected an object of screen " + s.Name + OtherScreen(Ref, si));
          continue;
        }
        if (it->second == (int)ci) {
          Error(c, p, std::string("rule for ") + asCoord[i] + " of " + s.aCreate[ci].Name +
                          " names the object itself, expected a sibling (parent.* names the parent)");
          continue;
        }
        // Compares indexes after CheckParents has corrected them. On this and the other errors
        // ObjId stays 0, which CheckCycles reads as no dependency.
        if (src.aParentIndex[it->second] != src.aParentIndex[ci]) {
          Error(c, p, std::string("rule for ") + asCoord[i] + " of " + s.aCreate[ci].Name + ": " + Ref +
                          " has another parent, expected a sibling (an object with the same parent)");
          continue;
        }
        s.aCreate[ci].Dispose.Coord[i].ObjId = s.aCreate[it->second].Id;
      }
    }
  }

  /* A coordinate waits for the edge of a sibling it names, and one without rule for the
     opposite edge of its own object (fixed size). A circle of such waits never resolves. */
  void CheckCycles(int si) {
    SCN_SCREEN& s = App().aScreen[si];
    SCREEN_SRC& src = aSrc[si];
    const int N = (int)s.aCreate.size();
    std::map<int32_t, int> ById;
    for (int ci = 0; ci < N; ci++) ById[s.aCreate[ci].Id] = ci;
    // Numbers each edge as item * 4 + edge and returns the one edge it waits for, or -1. Mode 3
    // waits for the sibling's opposite edge: x0 beside A needs A.x1, as 0 ^ 2 is 2. Mode 4 waits
    // for the same edge. Mode 0 with a fixed size waits for the object's own opposite edge.
    auto Dep = [&](int node) -> int {
      int ci = node / 4, i = node % 4;
      const SCN_COORD& r = s.aCreate[ci].Dispose.Coord[i];
      if (r.Mode == 3 || r.Mode == 4) {
        auto it = ById.find(r.ObjId);
        if (it == ById.end() || r.ObjId == 0) return -1;
        const int Edge = (r.Mode == 3) ? (i ^ 2) : i;
        return it->second * 4 + Edge;
      }
      if (r.Mode == 0) {
        const int32_t Size = (i & 1) ? s.aCreate[ci].Dispose.ySize : s.aCreate[ci].Dispose.xSize;
        if (Size) return ci * 4 + (i ^ 2);
      }
      return -1;
    };
    std::vector<int> State(N * 4, 0);  /* 0 new, 1 on the path, 2 done */
    const char* const asCoord[] = {"x0", "y0", "x1", "y1"};
    for (int start = 0; start < N * 4; start++) {
      if (State[start]) continue;
      std::vector<int> Path;
      int node = start;
      // Each edge waits for at most one other, so following a single chain is enough and no
      // branching search is needed. Example: item 1, A, has x0 = "B.right" and item 2, B, has x1 =
      // "A.left". Edge 4 waits for edge 10 and edge 10 for edge 4.
      while (node >= 0 && State[node] == 0) {
        State[node] = 1;
        Path.push_back(node);
        node = Dep(node);
      }
      // State 1 can only belong to the current chain, because finished chains are set to 2 below.
      // Running into a finished one means its end is known, and any circle in it has been
      // reported.
      if (node >= 0 && State[node] == 1) {
        std::string Text = "layout cycle in screen " + s.Name + ": ";
        // The chain may lead into the circle from outside; the message starts at the first edge
        // that is part of it.
        auto it = std::find(Path.begin(), Path.end(), node);
        POS p;
        for (auto q = it; q != Path.end(); ++q) {
          Text += s.aCreate[*q / 4].Name + "." + asCoord[*q % 4] + " -> ";
          if (!p.Line && src.aLayout[*q / 4].aPos[*q % 4].Line) p = src.aLayout[*q / 4].aPos[*q % 4];
        }
        Text += s.aCreate[node / 4].Name + "." + asCoord[node % 4] + "; expected rules that end at the parent or the display";
        Error(c, p, Text);
      }
      for (int q : Path) State[q] = 2;
    }
  }

  /* ---- parameters ---- */

  /* Fills one parameter from node n; Flags bit Group set for a variable. */
  bool Param(const PARAM& p, const toml::node& n, int si, SCN_PARA* aPara, uint32_t* pFlags, const std::string& Ctx) {
    SCN_WORD w;
    const std::string What = Ctx + " " + p.Name;
    // Resolves a name to its index, or reports the known names and returns -1. The map's value is
    // what comes back, so callers still have to turn it into an id or a symbol.
    auto Named = [&](std::map<std::string, int>& Names, const char* Sort, std::string* pName) -> int {
      std::string Name;
      if (!GetString(c, n, What.c_str(), &Name)) return -1;
      auto it = Names.find(Name);
      if (it == Names.end()) {
        std::vector<std::string> aName;
        for (auto& e : Names) aName.push_back(Quote(e.first));
        Error(c, PosOf(n), What + ": unknown " + Sort + " " + Quote(Name) + ", expected " +
                               (aName.empty() ? std::string("one declared in the description") : JoinNames(aName)));
        return -1;
      }
      *pName = Name;
      return it->second;
    };
    std::string Name;
    switch (p.Type) {
      case P_INT: {
        // A variable in place of a number works only when the caller passes flags, that is in
        // actions. The word then holds the variable's id, and the bit of the group marks it as
        // such: a variable for group 3 sets flag 8. In setup commands pFlags is null, and the text
        // fails as "not a whole number".
        if (n.is_string() && pFlags) {
          std::string s = n.as_string()->get();
          if (s.rfind("var.", 0) == 0 && VarNames.count(s.substr(4))) {
            w.Num = App().aVar[VarNames[s.substr(4)]].Id;
            *pFlags |= 1u << p.Group;
            break;
          }
          Error(c, PosOf(n), What + ": expected a whole number or \"var.NAME\" naming a variable");
          return false;
        }
        int64_t v;
        if (!GetInt(c, n, What.c_str(), INT32_MIN, INT32_MAX, &v)) return false;
        w.Num = v;
        break;
      }
      case P_BOOL: {
        bool b;
        if (!GetBool(c, n, What.c_str(), &b)) return false;
        w.Num = b;
        break;
      }
      case P_COLOR: {
        uint32_t v;
        if (!GetColor(c, n, What.c_str(), &v)) return false;
        w.Num = v;
        break;
      }
      case P_ALIGN: {
        std::string s;
        if (!GetString(c, n, What.c_str(), &s)) return false;
        int h = 0, v = 0;
        size_t i = 0;
        // Splits at blanks; repeated ones give empty words that are skipped. Horizontal and
        // vertical parts are kept separately, so the last word per axis wins. "right vcenter"
        // gives 1 | 12 = 13, "center" gives 2 | 12 = 14, and an empty text gives 0.
        while (i < s.size()) {
          size_t j = s.find(' ', i);
          if (j == std::string::npos) j = s.size();
          std::string word = s.substr(i, j - i);
          i = j + 1;
          if (word.empty()) continue;
          if (word == "left") h = 0;
          else if (word == "right") h = 1;
          else if (word == "hcenter") h = 2;
          else if (word == "top") v = 0;
          else if (word == "bottom") v = 4;
          else if (word == "vcenter") v = 12;
          else if (word == "center") h = 2, v = 12;
          else {
            Error(c, PosOf(n), What + ": unknown alignment " + Quote(word) +
                                   ", expected words of left, right, hcenter, top, bottom, vcenter, center");
            return false;
          }
        }
        w.Num = h | v;
        break;
      }
      case P_TEXT: {
        int i = Named(TextNames, "text", &Name);
        if (i < 0) return false;
        w.Num = i;
        break;
      }
      case P_STRING: {
        std::string s;
        if (!GetString(c, n, What.c_str(), &s)) return false;
        // Strings written directly into a command or action need their characters in the fonts
        // too. This is one reason why the fonts are made after the screens have been read.
        AddChars(s);
        w.Sym = "@string:" + s;  /* the emitter turns it into a literal */
        break;
      }
      case P_FONT:
      case P_FONTDATA: {
        int i = Named(FontNames, "font", &Name);
        if (i < 0) return false;
        // With the prefix "demo" and a font "body", the object form gives "&demo_Font_body" and
        // the data form "demo_acFontData_body". The generated source has to define the same names,
        // so both places must change together.
        w.Sym = p.Type == P_FONT ? "&" + App().Prefix + "_Font_" + Name : App().Prefix + "_acFontData_" + Name;
        break;
      }
      case P_IMAGE:
      case P_IMAGEDATA: {
        int i = Named(ImageNames, "image", &Name);
        if (i < 0) return false;
        w.Sym = p.Type == P_IMAGE ? "&" + App().Prefix + "_Image_" + Name : App().Prefix + "_acImageData_" + Name;
        break;
      }
      case P_VAR: {
        int i = Named(VarNames, "variable", &Name);
        if (i < 0) return false;
        w.Num = App().aVar[i].Id;
        break;
      }
      case P_OBJECT: {
        // Looks in the names of the action's or object's own screen only, as object ids repeat
        // from screen to screen.
        int i = Named(aSrc[si].Names, "object", &Name);
        if (i < 0) return false;
        w.Num = App().aScreen[si].aCreate[i].Id;
        break;
      }
      case P_SCREEN: {
        int i = Named(ScreenNames, "screen", &Name);
        if (i < 0) return false;
        w.Num = App().aScreen[i].Id;
        break;
      }
      case P_DIRECTION: {
        int v;
        if (!Lookup(c, n, What.c_str(), kDirections, &v)) return false;
        w.Num = v;
        break;
      }
      case P_COORD: {
        int v;
        if (!Lookup(c, n, What.c_str(), kCoords, &v)) return false;
        w.Num = v;
        break;
      }
      case P_AXIS: {
        int v;
        if (!Lookup(c, n, What.c_str(), kAxes, &v)) return false;
        w.Num = v;
        break;
      }
      case P_ENABLE: {
        int v;
        if (!Lookup(c, n, What.c_str(), kEnable, &v)) return false;
        w.Num = v;
        break;
      }
      case P_LANGUAGE: {
        std::string s;
        if (!GetString(c, n, What.c_str(), &s)) return false;
        // Checked before the language names. The two can't be confused, since a valid language
        // name contains no dot.
        if (pFlags && s.rfind("var.", 0) == 0 && VarNames.count(s.substr(4))) {
          w.Num = App().aVar[VarNames[s.substr(4)]].Id;  /* the variable's value is the index */
          *pFlags |= 1u << p.Group;
          break;
        }
        auto& L = App().aLanguage;
        auto it = std::find(L.begin(), L.end(), s);
        if (it == L.end()) {
          std::vector<std::string> aName;
          for (auto& e : L) aName.push_back(Quote(e));
          Error(c, PosOf(n), What + ": unknown language " + Quote(s) + ", expected " + JoinNames(aName));
          return false;
        }
        w.Num = it - L.begin();
        break;
      }
      case P_EASING: {
        std::string s;
        if (!GetString(c, n, What.c_str(), &s)) return false;
        bool Found = false;
        for (auto& e : kEasing) {
          if (s == e[0]) {
            w.Sym = e[1];
            Found = true;
          }
        }
        if (!Found) {
          Error(c, PosOf(n), What + ": unknown easing " + Quote(s) +
                                 ", expected \"linear\", \"decelerate\", \"accelerate\" or \"accelerate_decelerate\"");
          return false;
        }
        break;
      }
    }
    // Replaces the one word chosen by group and slot and leaves the other two words of the group
    // alone, so several parameters can fill one group. Nothing is written when a case above has
    // returned false.
    SCN_PARA& g = aPara[p.Group];
    (p.Slot == S_VALUE ? g.Value : p.Slot == S_AUX ? g.Aux : g.Ptr) = w;
    return true;
  }

  void Setup(const SETUPDEF& d, const toml::node& v, int si, const SCN_CREATE& o) {
    SCN_SETUP u;
    u.Id = o.Id;
    u.Command = d.Command;
    u.What = o.Name + " " + d.Name;
    const std::string Ctx = o.Name + "." + d.Name;
    // A branch that returns leaves the command out of the records; only those that break reach the
    // push_back at the end.
    switch (d.Special) {
      case 1: {  /* gradient points: [[pos, colour], ...], pos 0 ... 65535 or "N%" */
        const toml::array* a = v.as_array();
        if (!a || a->size() < 2) {
          Error(c, PosOf(v), Ctx + ": expected a list of at least two points [[POSITION, COLOUR], ...]");
          return;
        }
        // The points travel as text in a symbol starting with "@gradient:", as position:colour
        // pairs. Black at "0%" and white at "50%" give "0:4278190080;32767:4294967295;".
        std::string Sym = "@gradient:";
        for (auto& e : *a) {
          const toml::array* pt = e.as_array();
          if (!pt || pt->size() != 2) {
            Error(c, PosOf(e), Ctx + ": expected a point [POSITION, COLOUR], POSITION 0 ... 65535 or \"N%\"");
            return;
          }
          int64_t Pos = 0;
          if ((*pt)[0].is_string()) {
            std::string s = (*pt)[0].as_string()->get();
            char* End;
            long pc = std::strtol(s.c_str(), &End, 10);
            // Behind the number there must be exactly one '%' and nothing else. The scaling below
            // is integer division that rounds down: 50 * 65535 / 100 is 32767, and 100% gives the
            // full 65535.
            if (End == s.c_str() || std::strcmp(End, "%") || pc < 0 || pc > 100) {
              Error(c, PosOf((*pt)[0]), Ctx + ": expected a position \"0%\" ... \"100%\"");
              return;
            }
            Pos = pc * 0xFFFF / 100;
          } else if (!GetInt(c, (*pt)[0], (Ctx + " position").c_str(), 0, 0xFFFF, &Pos)) {
            return;
          }
          uint32_t Color;
          if (!GetColor(c, (*pt)[1], (Ctx + " colour").c_str(), &Color)) return;
          char ac[40];
          std::snprintf(ac, sizeof ac, "%lld:%u;", (long long)Pos, Color);
          Sym += ac;
        }
        // The number of points goes into Value and the points themselves into Aux of the same
        // group.
        u.aPara[0].Value.Num = (int64_t)a->size();
        u.aPara[0].Aux.Sym = Sym;
        break;
      }
      case 2: {  /* six switch bitmaps by image name, "" for none */
        const toml::array* a = v.as_array();
        if (!a || a->empty() || a->size() > 6) {
          Error(c, PosOf(v), Ctx + ": expected up to six image names [TRACK_OFF, TRACK_ON, TRACK_DISABLED, THUMB, "
                                   "THUMB_PRESSED, THUMB_DISABLED], \"\" for none");
          return;
        }
        // The position in the list is the parameter group, so an empty name keeps its place and
        // leaves a zero word there. ["a", "", "", "b"] fills groups 0 and 3.
        for (size_t k = 0; k < a->size(); k++) {
          std::string Name;
          if (!GetString(c, (*a)[k], (Ctx + " image").c_str(), &Name)) return;
          if (Name.empty()) continue;
          PARAM p{"image", (int)k, S_AUX, P_IMAGEDATA, true, 0};
          if (!Param(p, (*a)[k], si, u.aPara, nullptr, Ctx)) return;
        }
        break;
      }
      case 3: {  /* three colours */
        const toml::array* a = v.as_array();
        if (!a || a->size() != 3) {
          Error(c, PosOf(v), Ctx + ": expected three colours [OFF, ON, DISABLED]");
          return;
        }
        for (int k = 0; k < 3; k++) {
          PARAM p{"colour", k, S_VALUE, P_COLOR, true, 0};
          if (!Param(p, (*a)[k], si, u.aPara, nullptr, Ctx)) return;
        }
        break;
      }
      case 4: {
        bool b;
        if (!GetBool(c, v, Ctx.c_str(), &b)) return;
        if (!b) return;  /* false: the command is left out */
        break;
      }
      default:
        // A command with one parameter takes the value directly, as in period = 200. If a table is
        // given instead, it falls through to the branch that reads parameters by name.
        if (d.aParam.size() == 1 && !v.is_table()) {
          if (!Param(d.aParam[0], v, si, u.aPara, nullptr, Ctx)) return;
        } else if (d.aParam.empty()) {
          // A command without parameters is switched on by true; false leaves it out, like the
          // fixed command above.
          bool b;
          if (!GetBool(c, v, Ctx.c_str(), &b) || !b) return;
        } else {
          const toml::table* t = AsTable(c, v, Ctx.c_str());
          if (!t) return;
          std::vector<std::string> aName;
          for (auto& p : d.aParam) aName.push_back(p.Name);
          OnlyKeys(c, *t, Ctx.c_str(), aName);
          for (auto& p : d.aParam) {
            const toml::node* e = t->get(p.Name);
            // Goes on after a missing parameter so that the others are still checked. The record
            // is added incomplete, but the error makes the compilation fail.
            if (!e) {
              Error(c, PosOf(v), Ctx + ": missing " + p.Name);
              continue;
            }
            Param(p, *e, si, u.aPara, nullptr, Ctx);
          }
        }
        break;
    }
    App().aScreen[si].aSetup.push_back(u);
  }

  /* ---- swipes and actions ---- */

  void Swipe(const toml::table& t, int si) {
    const toml::node* n = t.get("swipe");
    if (!n) return;
    SCN_SCREEN& s = App().aScreen[si];
    const toml::table* ts = AsTable(c, *n, "swipe");
    if (!ts) return;
    OnlyKeys(c, *ts, "swipe", {"axis", "previous", "next", "previous_mode", "next_mode", "period"});
    SCN_SWIPE& w = s.Swipe;
    // Set as soon as the table exists, even without a neighbour on either side. What isn't given
    // keeps the defaults of SCN_SWIPE: horizontal axis, no partners, period 300.
    w.Present = true;
    int v;
    if (auto* e = ts->get("axis")) {
      if (Lookup(c, *e, "swipe axis", {{"horizontal", 17}, {"vertical", 18}}, &v)) w.Axis = v;
    }
    /* side 0 is reached by a positive step (dragging right or down): the previous screen;
       side 1 by a negative one: the next */
    const char* const asSide[] = {"previous", "next"};
    for (int k = 0; k < 2; k++) {
      if (auto* e = ts->get(asSide[k])) {
        std::string Name;
        if (GetString(c, *e, "swipe screen", &Name)) {
          auto it = ScreenNames.find(Name);
          if (it == ScreenNames.end()) {
            Error(c, PosOf(*e), "swipe " + std::string(asSide[k]) + ": unknown screen " + Quote(Name) +
                                    ", expected a screen name");
          } else if (it->second == si) {
            Error(c, PosOf(*e), "swipe " + std::string(asSide[k]) + ": the screen itself, expected another screen");
          } else {
            // Stores the index of the screen, not its id, and -1 remains for "no screen on this
            // side". The names of all screens were collected in the first pass, so a later screen
            // can be named here.
            w.Partner[k] = it->second;
          }
        }
      }
      if (auto* e = ts->get(std::string(asSide[k]) + "_mode")) {
        if (Lookup(c, *e, "swipe mode", {{"beside", 0}, {"beneath", 1}}, &v)) w.Mode[k] = v;
      }
    }
    if (auto* e = ts->get("period")) {
      int64_t p;
      if (GetInt(c, *e, "swipe period", 0, 10000, &p)) w.Period = (int32_t)p;
    }
  }

  void Actions(const toml::table& t, int si) {
    const toml::node* n = t.get("actions");
    if (!n) return;
    const toml::array* a = n->as_array();
    if (!a) {
      Error(c, PosOf(*n), "actions: expected [[screens.actions]] tables");
      return;
    }
    for (auto& e : *a) {
      if (const toml::table* ta = AsTable(c, e, "action")) Action(*ta, si);
    }
  }

  /* An object of screen si or a variable: its id and (objects) its kind. */
  bool Source(const toml::node& n, int si, const char* What, int32_t* pId, const KIND** ppKind) {
    std::string Name;
    if (!GetString(c, n, What, &Name)) return false;
    SCN_SCREEN& s = App().aScreen[si];
    // Objects are looked up first. If an object and a variable are both called "level", the plain
    // name means the object and "var.level" the variable; an object's name can't contain a dot.
    auto it = aSrc[si].Names.find(Name);
    *ppKind = nullptr;
    if (it != aSrc[si].Names.end()) {
      *pId = s.aCreate[it->second].Id;
      *ppKind = FindKind(s.aCreate[it->second].Kind);
      return true;
    }
    std::string v = Name.rfind("var.", 0) == 0 ? Name.substr(4) : Name;
    if (VarNames.count(v)) {
      *pId = App().aVar[VarNames[v]].Id;
      return true;
    }
    Error(c, PosOf(n), std::string(What) + ": unknown object " + Quote(Name) + ", expected an object of screen " +
                           s.Name + " or a variable" + OtherScreen(Name, si));
    return false;
  }

  void Action(const toml::table& t, int si) {
    SCN_SCREEN& s = App().aScreen[si];
    SCN_ACTION x;
    const toml::node* pOn = t.get("on");
    const toml::node* pJob = t.get("job");
    if (!pOn || !pJob) {
      Error(c, PosOf(t), "action: expected on = \"OBJECT\" (or a variable), event = \"...\" and job = \"...\"");
      return;
    }
    const KIND* SrcKind = nullptr;
    if (!Source(*pOn, si, "action on", &x.IdSrc, &SrcKind)) return;
    // No kind alone doesn't mean a variable, since the screen window has none either; its id of
    // 1000 or more but below the variables' base tells them apart.
    const bool SrcIsVar = !SrcKind && x.IdSrc >= kVarIdBase;
    // Code 5 is "value_changed". It is the default for a variable as source, and for an object the
    // missing event is reported below.
    x.Code = 5;
    if (auto* pe = t.get("event")) {
      // A copy, extended by the events of the source's kind. An event can also be given as a
      // number, which skips the list entirely.
      std::vector<std::pair<std::string, int>> aEvent = kEvents;
      if (SrcKind) aEvent.insert(aEvent.end(), SrcKind->aEvent.begin(), SrcKind->aEvent.end());
      if (pe->is_integer()) {
        int64_t v;
        if (GetInt(c, *pe, "event", 0, 0x7FFFFFFF, &v)) x.Code = (int32_t)v;
      } else {
        int v;
        if (Lookup(c, *pe, "event", aEvent, &v)) x.Code = v;
      }
    } else if (!SrcIsVar) {
      Error(c, PosOf(t), "action: missing event, expected event = \"released\", \"value_changed\", ...");
    }
    std::string JobName;
    if (!GetString(c, *pJob, "job", &JobName)) return;
    const KIND* TgtKind = nullptr;
    bool HasTarget = false;
    if (auto* pt = t.get("target")) {
      if (!Source(*pt, si, "action target", &x.IdTarget, &TgtKind)) return;
      HasTarget = true;
    }
    const JOBDEF* d = nullptr;
    /* the target's own jobs first, then the runtime's */
    if (TgtKind) {
      // A kind's job hides a runtime job of the same name, but only for targets of that kind. That
      // lets an application kind give "set_value" a number and parameters of its own.
      for (auto& j : TgtKind->aJob) {
        if (j.Name == JobName) d = &j;
      }
    }
    if (!d) {
      for (auto& j : RuntimeJobs()) {
        if (j.Name == JobName) d = &j;
      }
    }
    if (!d) {
      std::vector<std::string> aName;
      for (auto& j : RuntimeJobs()) aName.push_back(Quote(j.Name));
      if (TgtKind) {
        for (auto& j : TgtKind->aJob) aName.push_back(Quote(j.Name));
      }
      Error(c, PosOf(*pJob), "unknown job " + Quote(JobName) + ", expected " + JoinNames(aName));
      return;
    }
    // Jobs such as swap_screen or set_language act on the whole display and carry target 0.
    if (d->NeedsTarget && !HasTarget) {
      Error(c, PosOf(*pJob), "job " + JobName + " acts on an object: expected target = \"OBJECT\" (or a variable)");
      return;
    }
    x.Job = d->Job;
    x.What = s.aCreate.size() ? std::string(pOn->as_string()->get()) + " -> " + JobName : JobName;
    if (d->Fixed0 >= 0) x.aPara[0].Value.Num = d->Fixed0;
    // The allowed keys depend on the job, so this check can't run before the job has been found.
    std::vector<std::string> aKey = {"on", "event", "job", "target"};
    for (auto& p : d->aParam) aKey.push_back(p.Name);
    OnlyKeys(c, t, ("action " + JobName).c_str(), aKey);
    // Tracks whether the first parameter is filled by the description. "set_value" without a
    // value, on a value change, leaves flag 16 clear, and the sender's new value is used; with
    // value = 0 the flag is set and the 0 counts. The record alone couldn't tell these two apart.
    bool Given0 = d->Fixed0 >= 0;
    for (auto& p : d->aParam) {
      const toml::node* e = t.get(p.Name);
      if (!e) {
        if (p.Required) {
          Error(c, PosOf(t), "action " + JobName + ": missing " + p.Name);
          continue;
        }
        // An omitted easing becomes the linear one, since the number 0 would be no function. Other
        // optional parameters take their default only in the Value slot; those in Aux or Ptr
        // remain zero words.
        if (p.Type == P_EASING) {
          (p.Slot == S_PTR ? x.aPara[p.Group].Ptr : x.aPara[p.Group].Value).Sym = "GUI_ANIM__Linear";
        } else if (p.Slot == S_VALUE) {
          x.aPara[p.Group].Value.Num = p.Default;
        }
        continue;
      }
      if (p.Group == 0) Given0 = true;
      Param(p, *e, si, x.aPara, &x.Flags, "action " + JobName);
    }
    /* on a value change the runtime hands the sender's new value as the first parameter,
       unless the description gives it */
    if (x.Code == 5 && Given0) x.Flags |= 1u << 16;
    s.aAction.push_back(x);
  }

  /* Bound objects: the object's value changes set the variable; the screens' callback sets the
     object from the variable when its screen is created and when the variable changes. */
  void Bindings() {
    // Runs after the screens have been read, so these actions stand behind the ones written in the
    // description. Job 11 is set_value. Flag 16 is left clear, so the object's new value itself
    // reaches the variable.
    for (auto& s : App().aScreen) {
      for (auto& b : s.aBind) {
        SCN_ACTION a;
        a.IdSrc = b.first;
        a.Code = 5;
        a.IdTarget = b.second;
        a.Job = 11;
        a.What = "bound value -> set_value";
        s.aAction.push_back(a);
      }
    }
  }

  void First(const toml::table& root) {
    const toml::node* pApp = root.get("app");
    // App() accepted the key "first" without reading it, because the screen names were not known
    // then. A wrong name or none leaves index 0, the first screen in the file.
    const toml::node* pf = pApp && pApp->is_table() ? pApp->as_table()->get("first") : nullptr;
    if (!pf) return;
    std::string Name;
    if (!GetString(c, *pf, "app.first", &Name)) return;
    auto it = ScreenNames.find(Name);
    if (it == ScreenNames.end()) {
      Error(c, PosOf(*pf), "app.first: unknown screen " + Quote(Name) + ", expected a screen name");
      return;
    }
    App().First = it->second;
  }

  /* [[tests]]: name, steps = [{ press = "OBJECT" | [X, Y] }, { release = ... }, { click = ... },
     { drag = [[X0, Y0], [X1, Y1]] }, { wait = MS }, { set = "VAR", value = N },
     { expect_screen = "NAME" }, { expect_var = "VAR", value = N },
     { expect_rect = "OBJECT", rect = [X0, Y0, X1, Y1] },
     { expect_picture = "FILE.png", tolerance = N }] */
  void Tests(const toml::table& root) {
    const toml::node* n = root.get("tests");
    if (!n) return;
    const toml::array* a = n->as_array();
    if (!a) {
      Error(c, PosOf(*n), "tests: expected [[tests]] tables with name and steps");
      return;
    }
    // The names of all screens are thrown together, because which screen is showing at a given
    // step is known only when the test runs. A name is accepted if at least one screen has it;
    // screen names are in the set as well.
    std::set<std::string> Objects;
    for (auto& src : aSrc) {
      for (auto& e : src.Names) Objects.insert(e.first);
    }
    std::set<std::string> TestNames;
    for (auto& e : *a) {
      const toml::table* t = AsTable(c, e, "test");
      if (!t) continue;
      OnlyKeys(c, *t, "test", {"name", "steps"});
      SCN_TEST x;
      x.Line = PosOf(e).Line;
      const toml::node* pn = t->get("name");
      if (!pn || !GetString(c, *pn, "test name", &x.Name) || x.Name.empty() ||
          x.Name.find('\n') != std::string::npos) {
        Error(c, pn ? PosOf(*pn) : PosOf(e), "test: expected name = \"WHAT IT CHECKS\" (one line)");
        continue;
      }
      // A repeated name is reported, but the test's steps are still checked.
      if (!TestNames.insert(x.Name).second) Error(c, PosOf(*pn), "duplicate test name " + Quote(x.Name));
      const toml::node* ps = t->get("steps");
      const toml::array* as = ps ? ps->as_array() : nullptr;
      if (!as || as->empty()) {
        Error(c, ps ? PosOf(*ps) : PosOf(e), "test " + x.Name + ": expected steps = [{ press = \"OBJECT\" }, ...]");
        continue;
      }
      for (auto& se : *as) {
        const toml::table* st = AsTable(c, se, "step");
        if (st) Step(*st, Objects, &x);
      }
      App().aTest.push_back(x);
    }
  }

  void Step(const toml::table& t, const std::set<std::string>& Objects, SCN_TEST* pTest) {
    static const std::vector<std::pair<std::string, int>> kKinds = {
        {"press", SCN_PRESS}, {"release", SCN_RELEASE}, {"click", SCN_CLICK}, {"drag", SCN_DRAG},
        {"wait", SCN_WAIT}, {"set", SCN_SET}, {"expect_screen", SCN_EXPECT_SCREEN}, {"expect_var", SCN_EXPECT_VAR},
        {"expect_rect", SCN_EXPECT_RECT}, {"expect_picture", SCN_EXPECT_PICTURE}};
    const toml::node* pMain = nullptr;
    SCN_STEP s;
    // Finds the key that names the action. With two of them the later one in key order is used for
    // the further checks, and the error has been recorded.
    for (auto&& [k, v] : t) {
      for (auto& w : kKinds) {
        if (w.first == k.str()) {
          if (pMain) Error(c, PosOf(k), "step: two actions in one step, expected one of them per { }");
          pMain = &v;
          s.Kind = (SCN_STEP_KIND)w.second;
        }
      }
    }
    if (!pMain) {
      Error(c, PosOf(t), "step: expected one of press, release, click, drag, wait, set, expect_screen, expect_var, "
                         "expect_rect, expect_picture");
      return;
    }
    const POS p = PosOf(*pMain);
    // The step remembers where its action is written, so that a failing run can point to the line.
    s.Line = p.Line;
    s.Column = p.Column;
    auto Point = [&](const toml::node& n, int* px, int* py) {
      const toml::array* a = n.as_array();
      int64_t x = 0, y = 0;
      if (!a || a->size() != 2) {
        Error(c, PosOf(n), "step: expected a point [X, Y]");
        return false;
      }
      if (!GetInt(c, (*a)[0], "x", -32768, 32767, &x) || !GetInt(c, (*a)[1], "y", -32768, 32767, &y)) return false;
      *px = (int)x;
      *py = (int)y;
      return true;
    };
    auto Object = [&](const toml::node& n) {
      if (!GetString(c, n, "step object", &s.Name)) return false;
      if (!Objects.count(s.Name)) {
        Error(c, PosOf(n), "step: unknown object " + Quote(s.Name) + ", expected an object of a screen");
        return false;
      }
      return true;
    };
    auto Value = [&](const char* What) {
      const toml::node* pv = t.get("value");
      if (!pv) {
        Error(c, p, std::string("step ") + What + ": expected value = NUMBER");
        return;
      }
      GetInt(c, *pv, "value", INT32_MIN, INT32_MAX, &s.Value);
    };
    // Accepts "level" and "var.level" and stores the plain name in both cases.
    auto Var = [&](const toml::node& n) {
      if (!GetString(c, n, "variable", &s.Name)) return false;
      if (s.Name.rfind("var.", 0) == 0) s.Name = s.Name.substr(4);
      if (!VarNames.count(s.Name)) {
        Error(c, PosOf(n), "step: unknown variable " + Quote(s.Name) + ", expected a variable of [variables]");
        return false;
      }
      return true;
    };
    // The extra keys the step's action allows beside its own word; each case sets them, and the
    // loop at the end refuses the others.
    std::vector<std::string> aKey;
    switch (s.Kind) {
      case SCN_PRESS:
      case SCN_RELEASE:
      case SCN_CLICK:
        // A text names an object and anything else has to be a point. AtObject is set only if the
        // object is known, otherwise the coordinates stay 0.
        if (pMain->is_string()) {
          s.AtObject = Object(*pMain);
        } else {
          Point(*pMain, &s.x0, &s.y0);
        }
        break;
      case SCN_DRAG: {
        const toml::array* a = pMain->as_array();
        // Point reports a bad point itself, so the general message is given only when the outer
        // list has the wrong shape. Otherwise one mistake would show up twice.
        if (!a || a->size() != 2 || !Point((*a)[0], &s.x0, &s.y0) || !Point((*a)[1], &s.x1, &s.y1)) {
          if (!a || a->size() != 2) Error(c, p, "step drag: expected [[X0, Y0], [X1, Y1]]");
        }
        break;
      }
      case SCN_WAIT:
        GetInt(c, *pMain, "wait", 0, 600000, &s.Value);
        break;
      case SCN_SET:
        aKey = {"value"};
        if (Var(*pMain)) Value("set");
        break;
      case SCN_EXPECT_SCREEN:
        if (GetString(c, *pMain, "expect_screen", &s.Name) && !ScreenNames.count(s.Name)) {
          Error(c, p, "expect_screen: unknown screen " + Quote(s.Name) + ", expected a screen name");
        }
        break;
      case SCN_EXPECT_VAR:
        aKey = {"value"};
        if (Var(*pMain)) Value("expect_var");
        break;
      case SCN_EXPECT_RECT: {
        aKey = {"rect"};
        Object(*pMain);
        const toml::node* pr = t.get("rect");
        const toml::array* a = pr ? pr->as_array() : nullptr;
        int64_t v[4] = {};
        if (!a || a->size() != 4) {
          Error(c, pr ? PosOf(*pr) : p, "expect_rect: expected rect = [X0, Y0, X1, Y1]");
          break;
        }
        // The results are not looked at: a wrong entry stays 0 and is reported, and the remaining
        // ones are still checked.
        for (int i = 0; i < 4; i++) GetInt(c, (*a)[i], "rect", -32768, 32767, &v[i]);
        s.x0 = (int)v[0], s.y0 = (int)v[1], s.x1 = (int)v[2], s.y1 = (int)v[3];
        break;
      }
      case SCN_EXPECT_PICTURE: {
        aKey = {"tolerance"};
        std::string f;
        if (GetString(c, *pMain, "expect_picture", &f)) {
          // Five characters at least, so ".png" without a name is refused; the length test also
          // keeps the subtraction in substr from going below zero. The comparison is
          // case-sensitive.
          if (f.size() < 5 || f.substr(f.size() - 4) != ".png") {
            Error(c, p, "expect_picture: expected a PNG file name (\"NAME.png\")");
          }
          s.Path = Path(f);
        }
        if (const toml::node* pt = t.get("tolerance")) {
          int64_t v;
          if (GetInt(c, *pt, "tolerance", 0, 255, &v)) s.Tolerance = (int)v;
        }
        break;
      }
    }
    std::vector<std::string> aAll;
    for (auto& w : kKinds) aAll.push_back(w.first);
    for (auto& k : aKey) aAll.push_back(k);
    for (auto&& [k, v] : t) {
      (void)v;
      bool IsMain = false;
      // Action words are passed over here, as a second one in the same step was reported when the
      // action was looked for.
      for (auto& w : kKinds) IsMain |= w.first == k.str();
      if (!IsMain && std::find(aKey.begin(), aKey.end(), std::string(k.str())) == aKey.end()) {
        Error(c, PosOf(k), "step: unknown key " + Quote(std::string(k.str())) +
                               (aKey.empty() ? std::string(", expected nothing beside the action") : ", expected " + JoinNames(aKey)));
      }
    }
    pTest->aStep.push_back(s);
  }

  void MakeResources() {
    // Nothing is converted once an error is recorded, as the result would be thrown away. This has
    // to be the last stage: the converters fill the Data of the entries, and the set of characters
    // is complete only after texts, setup commands and actions.
    if (!c.pRes || !c.pErrors->empty()) return;
    for (auto& i : App().aImage) {
      std::string r = c.pRes->pfImage(&i);
      if (!r.empty()) Error(c, {1, 1}, "image " + i.Name + " (" + i.Path + "): " + r);
    }
    std::vector<uint32_t> aChars(Chars.begin(), Chars.end());
    // Each font gets the same characters along with its record; whether they are used is up to the
    // converter, which can see AutoChars and aRange.
    for (auto& f : App().aFont) {
      std::string r = c.pRes->pfFont(&f, aChars);
      if (!r.empty()) Error(c, {1, 1}, "font " + f.Name + ": " + r);
    }
  }
};

/* TOML allows other than ASCII characters in strings and comments only. The parser's test for
   whitespace outside them is unsafe for many such characters (toml++ 3.3 reaches an
   "unreachable" point), so they are refused here, before it sees them, with their position. */
bool OnlyAsciiOutsideStrings(CTX& c, const std::string& Text) {
  // A small scanner that follows just enough of TOML to know whether a byte lies in a string or a
  // comment. It doesn't check the syntax; that is left to the parser, which sees the text
  // afterwards.
  enum { NORMAL, COMMENT, BASIC, LITERAL, ML_BASIC, ML_LITERAL } State = NORMAL;
  int Line = 1, Column = 1;
  char Before = '\n';  /* the last character outside strings but blanks: a quote opens a string
                          only where a key or a value may begin */
  for (size_t i = 0; i < Text.size(); i++) {
    const unsigned char ch = (unsigned char)Text[i];
    auto Starts = [&](const char* w) { return Text.compare(i, std::strlen(w), w) == 0; };
    if (ch == '\n') {
      Line++;
      Column = 1;
      // A line break ends a comment and a single-line string, even an unclosed one, so a missing
      // quote doesn't hide the rest of the file. The multi-line states carry on.
      if (State == COMMENT || State == BASIC || State == LITERAL) State = NORMAL;
      if (State == NORMAL) Before = '\n';
      continue;
    }
    // Two further characters to step over when three quotes start here. Together with the loop's
    // own i++ the scan moves on by three.
    const int Skip = (Starts("\"\"\"") || Starts("'''")) ? 2 : 0;
    switch (State) {
      case NORMAL:
        if (ch >= 0x80) {
          Error(c, {Line, Column}, "a character other than ASCII outside a string or comment, expected "
                                   "names of letters, digits, '_' and '-' (other characters go in \"...\")");
          return false;
        }
        if (ch == '#') {
          State = COMMENT;
        } else if ((ch == '"' || ch == '\'') && !std::strchr("\n=[,{.", Before)) {
          Before = (char)ch;  /* no string: the parser stops here, and so does this scan's trust */
        } else if (Skip && ch == '"') {
          State = ML_BASIC, i += 2, Column += 2;
        } else if (Skip) {
          State = ML_LITERAL, i += 2, Column += 2;
        } else if (ch == '"') {
          State = BASIC;
        } else if (ch == '\'') {
          State = LITERAL;
        } else if (ch != ' ' && ch != '\t' && ch != '\r') {
          Before = (char)ch;
        }
        break;
      case BASIC:
      case ML_BASIC:
        // Steps over the character behind a backslash, so that \" doesn't end the string. A
        // backslash at the end of a line is not paired, because the line break has to be seen by
        // the line counter above.
        if (ch == '\\' && i + 1 < Text.size() && Text[i + 1] != '\n') {
          i++;
          Column++;
        } else if (State == ML_BASIC && Skip && ch == '"') {
          // Before is set to a quote after each closing, which is not among the characters a
          // string may follow. A quote directly behind a finished string therefore doesn't open
          // another one.
          State = NORMAL, i += 2, Column += 2, Before = '"';
        } else if (State == BASIC && ch == '"') {
          State = NORMAL, Before = '"';
        }
        break;
      case LITERAL:
        if (ch == '\'') State = NORMAL, Before = '"';
        break;
      case ML_LITERAL:
        if (Skip && ch == '\'') State = NORMAL, i += 2, Column += 2, Before = '"';
        break;
      case COMMENT:
        break;
    }
    // Counts characters and not bytes: the continuation bytes of UTF-8 (10xxxxxx) are left out, so
    // "é" advances the column by one.
    if ((ch & 0xC0) != 0x80) Column++;
  }
  return true;
}

}  // namespace

std::string SCN_FormatError(const SCN_ERROR& e) {
  return e.File + ":" + std::to_string(e.Line) + ":" + std::to_string(e.Column) + ": error: " + e.Text;
}

const char* SCN_ModeName(int Mode) {
  // The index is the Mode value that ParseRule and the defaults write, so a new mode needs its
  // name at the same position and a higher limit in the test below.
  static const char* const as[] = {"none", "display edge", "parent edge", "beside object", "aligned with object",
                                   "display centre", "parent centre", "percent of display", "percent of parent"};
  return Mode >= 0 && Mode <= 8 ? as[Mode] : "unknown";
}

const char* SCN_JobName(int Job) {
  for (auto& j : RuntimeJobs()) {
    // Job 2 is skipped because three words share it and the first, "show", would be wrong for the
    // other two. Other numbers give the first matching word, so 11 reads "set_value" even where a
    // switch was told "set_state".
    if (j.Job == Job && Job != 2) return j.Name.c_str();
  }
  // The numbers here belong to the jobs of the built-in kinds, which RuntimeJobs doesn't contain;
  // they have to be kept in step with BuiltinKinds. Numbers of application kinds end in the
  // default.
  switch (Job) {
    case 2: return "set_visibility";
    case 1: return "enable";
    case 8: return "set_color";
    case 15: return "set";
    case 16: return "clear";
    case 17: return "toggle";
    default: return "object job";
  }
}

// Runs the stages in a fixed order on one COMPILER and collects their errors. Both outputs are
// reset first, so old contents don't survive. After a failure *pApp may be partly filled and is
// not meant to be used.
bool SCN_Compile(const std::string& File, const std::string& Text, const SCN_RESOURCES* pRes, SCN_APP* pApp,
                 std::vector<SCN_ERROR>* pErrors) {
  *pApp = SCN_APP();
  pErrors->clear();
  COMPILER k;
  k.c.File = File;
  size_t s = File.find_last_of('/');
  k.c.Dir = s == std::string::npos ? "" : File.substr(0, s);
  k.c.pErrors = pErrors;
  k.c.pApp = pApp;
  k.c.pRes = pRes;
  pApp->File = File;
  pApp->aInput.push_back(File);
  try {
    // The parsed document has to outlive all stages, because SCREEN_SRC::aObj points into it. The
    // pointers are not used once this block is left.
    toml::table root;
    // Has to come before the parser, and ends the run at its first finding.
    if (!OnlyAsciiOutsideStrings(k.c, Text)) return false;
    try {
      root = toml::parse(std::string_view(Text), std::string_view(File));
    } catch (const toml::parse_error& e) {
      // A syntax error is turned into an ordinary entry with its position. There is no document to
      // check then, so it stays the only one.
      Error(k.c, {(int)e.source().begin.line, (int)e.source().begin.column},
            std::string(e.description()) + " (the file is not valid TOML)");
      return false;
    }
    OnlyKeys(k.c, root, "the description", {"app", "variables", "images", "fonts", "texts", "kinds", "screens", "tests"});
    // Each stage uses names from the earlier ones: texts need the languages, objects and actions
    // need variables, texts, images, fonts and kinds, and First and Tests need the screens. An
    // error in one stage doesn't stop the next, so a single run shows mistakes from several
    // sections.
    k.App(root);
    k.Variables(root);
    k.Texts(root);
    k.Images(root);
    k.Fonts(root);
    k.Kinds(root);
    k.Screens(root);
    k.First(root);
    k.Bindings();
    k.Tests(root);
    k.MakeResources();
  } catch (const FAIL&) {
  }
  // The list of errors is the one sign of success, also after FAIL has cut the run short, since an
  // error was stored before each throw.
  return pErrors->empty();
}
