/*
 * The screen compiler: descriptions compiled into records checked field by field against the
 * values the runtime's record layouts and job tables give them; every error case with its
 * message and position; the same bytes for the same input; the generated C compiled by gcc
 * for a 32-bit target against the runtime's headers; the program's outputs, and its images
 * and fonts against what pictor and glyvex write for the same conversion on their command lines.
 */
#include "SCN.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kHead = "[app]\nname = \"t\"\ndisplay = [320, 240]\n";

// Compiles without resource functions. A failure is recorded but does not stop the test: the
// description returned may then have no screens, so check that before indexing.
SCN_APP Compile(const std::string& Text) {
  SCN_APP App;
  std::vector<SCN_ERROR> aError;
  bool Ok = SCN_Compile("t.toml", Text, nullptr, &App, &aError);
  for (auto& e : aError) ADD_FAILURE() << SCN_FormatError(e);
  EXPECT_TRUE(Ok);
  return App;
}

// Finds a record by name. The pointer leads into a, which must outlive it.
const SCN_CREATE* Obj(const SCN_APP& a, int Screen, const char* sName) {
  for (auto& c : a.aScreen[Screen].aCreate) {
    if (c.Name == sName) return &c;
  }
  ADD_FAILURE() << "no object " << sName;
  // An empty record is returned for a missing object, so the checks that follow fail normally
  // instead of dereferencing null.
  static SCN_CREATE None;
  return &None;
}

// A file that cannot be opened reads as an empty string. Tests that compare two files therefore
// also check that the content is not empty.
std::string ReadFile(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The caller removes the folder. The name is copied into the returned string, so the local array
// may go.
std::string TempDir() {
  char aDir[] = "/tmp/scenor_test_XXXXXX";
  EXPECT_NE(nullptr, mkdtemp(aDir));
  return aDir;
}

// Returns the exit code of the command, or -1 when the shell did not end normally; -1 equals no
// real exit code, so a crash cannot pass for an expected failure.
int Shell(const std::string& Cmd) {
  int rc = std::system(Cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

/* ---- rules: expression -> mode, value, object ---- */

struct RULE_CASE {
  const char* sKey;
  const char* sExpr;  /* TOML value */
  // Index is the place in Dispose.Coord: 0 is x0, 1 is y0, 2 is x1 and 3 is y1.
  int Index, Mode, Value;
  // When set, the record must hold the id of the object b, else 0.
  bool RefersToB;
};

// Modes 1 and 2 measure from the display's and the parent's edge, 3 from the facing edge of a
// sibling, 4 from its same edge, 5 and 6 from the centres, 7 and 8 are percentages. Far edges
// count inwards: "parent.right - 8" gives 8, "parent.right + 3" gives -3. Offsets from a centre
// keep their sign, so "display.center - 5" gives -5.
const RULE_CASE kRules[] = {
    {"x0", "8", 0, 2, 8, false},
    {"x0", "\"parent.left + 8\"", 0, 2, 8, false},
    {"x1", "\"parent.right - 8\"", 2, 2, 8, false},
    {"x1", "\"parent.right + 3\"", 2, 2, -3, false},
    {"y0", "\"parent.top - 2\"", 1, 2, -2, false},
    {"y1", "\"display.bottom - 4\"", 3, 1, 4, false},
    {"x0", "\"display.left\"", 0, 1, 0, false},
    {"x0", "\"beside(b) + 4\"", 0, 3, 4, true},
    {"x1", "\"beside(b) - 4\"", 2, 3, 4, true},
    {"x0", "\"b.right + 4\"", 0, 3, 4, true},
    {"x1", "\"b.left - 6\"", 2, 3, 6, true},
    {"x0", "\"b.left + 2\"", 0, 4, 2, true},
    {"x1", "\"b.right - 2\"", 2, 4, 2, true},
    {"y0", "\"b.bottom + 1\"", 1, 3, 1, true},
    {"y1", "\"b.top - 1\"", 3, 3, 1, true},
    {"x0", "\"display.center + 5\"", 0, 5, 5, false},
    {"x1", "\"display.center - 5\"", 2, 5, -5, false},
    {"y0", "\"parent.center\"", 1, 6, 0, false},
    {"x0", "\"25% of display\"", 0, 7, 25, false},
    {"y1", "\"50% of parent\"", 3, 8, 50, false},
};

TEST(Scenor, RuleExpressionsGiveModeValueAndObject) {
  for (const RULE_CASE& c : kRules) {
    SCOPED_TRACE(std::string(c.sKey) + " = " + c.sExpr);
    // Both objects exist in each case, also where the rule does not name b, so the ids are the
    // same throughout.
    SCN_APP a = Compile(std::string(kHead) +
                        "[[screens]]\nname = \"s\"\n"
                        "[[screens.objects]]\nname = \"b\"\nkind = \"box\"\n"
                        "[[screens.objects]]\nname = \"a\"\nkind = \"box\"\n" + c.sKey + " = " + c.sExpr + "\n");
    // The compile error is already recorded; going on would index a screen that does not exist.
    if (a.aScreen.empty()) continue;
    const SCN_COORD& r = Obj(a, 0, "a")->Dispose.Coord[c.Index];
    EXPECT_EQ(c.Mode, r.Mode);
    EXPECT_EQ(c.Value, r.Value);
    // 0 stands for no sibling and cannot be mistaken for b, since the ids of objects start at 1.
    EXPECT_EQ(c.RefersToB ? Obj(a, 0, "b")->Id : 0, r.ObjId);
  }
}

/* ---- records field by field ---- */

TEST(Scenor, RecordsOfScreensObjectsSetupsActionsAndSwipes) {
  // One description that uses many features at once. The first two keys still belong to [app]. The
  // kind label is declared here, so its command, event and job numbers (3, 7 and 40) come from
  // this text and not from tables of the compiler.
  SCN_APP a = Compile(std::string(kHead) +
                      "first = \"two\"\nlanguages = [\"en\", \"fr\"]\n"
                      "[variables]\nlevel = -7\nanswer = 42\n"
                      "[texts]\nhello = { en = \"Hello\", fr = \"Bonjour\" }\nbye = \"Bye\"\n"
                      "[kinds.label]\ncreate = \"APP_Label_Create\"\n"
                      "setup.text = { command = 3, text = \"0.value:text\", color = \"0.aux:color\", align = \"1.value:align\", words = \"1.ptr:string\" }\n"
                      "events = { tapped = 7 }\n"
                      "jobs = { blink = { job = 40, times = \"2.value:int\" } }\n"
                      "[[screens]]\nname = \"one\"\ncolor = \"#102030\"\n"
                      "swipe = { axis = \"vertical\", previous = \"two\", previous_mode = \"beneath\", period = 250 }\n"
                      "[[screens.objects]]\nname = \"box\"\nkind = \"box\"\nx0 = 4\ny0 = 5\nwidth = 50\nheight = 20\nxmin = 3\n"
                      "gradient_v = [[0, \"#000000\"], [\"100%\", \"#80FFFFFF\"]]\n"
                      "[[screens.objects]]\nname = \"lab\"\nkind = \"label\"\nparent = \"box\"\n"
                      "text = { text = \"hello\", color = 0x11223344, align = \"right vcenter\", words = \"x\" }\n"
                      "[[screens.objects]]\nname = \"sw\"\nkind = \"switch\"\nperiod = 120\ntext1 = \"bye\"\n"
                      "text_colors = [\"#FF0000\", \"#00FF00\", \"#0000FF\"]\nvalue = \"var.answer\"\n"
                      "[[screens.actions]]\non = \"lab\"\nevent = \"tapped\"\njob = \"shift_screen\"\nscreen = \"two\"\n"
                      "direction = \"up\"\nduration = 250\neasing = \"accelerate\"\ncover = true\n"
                      "[[screens.actions]]\non = \"var.level\"\njob = \"animate_value\"\ntarget = \"var.answer\"\nto = \"var.level\"\n"
                      "[[screens.actions]]\non = \"sw\"\nevent = \"value_changed\"\njob = \"set_color\"\ntarget = \"box\"\ncolor = \"#FF00FF\"\n"
                      "[[screens.actions]]\non = \"lab\"\nevent = \"released\"\njob = \"blink\"\ntarget = \"lab\"\ntimes = 3\n"
                      "[[screens.actions]]\non = \"sw\"\nevent = 5\njob = \"set_language\"\nlanguage = \"fr\"\n"
                      "[[screens]]\nname = \"two\"\n");
  ASSERT_EQ(2u, a.aScreen.size());
  // First is an index into aScreen, not a screen id: "two" is the second screen.
  EXPECT_EQ(1, a.First);
  /* variables by name: answer 30000, level 30001; texts by name: bye 0, hello 1 */
  ASSERT_EQ(2u, a.aVar.size());
  // The order is by name and not as written: level stands first in the text but gets the second
  // id, 30001.
  EXPECT_EQ("answer", a.aVar[0].Name);
  EXPECT_EQ(30000, a.aVar[0].Id);
  EXPECT_EQ(42, a.aVar[0].Value);
  EXPECT_EQ(30001, a.aVar[1].Id);
  EXPECT_EQ(-7, a.aVar[1].Value);
  ASSERT_EQ(2u, a.aText.size());
  EXPECT_EQ("bye", a.aText[0].Name);
  // A text given as one plain string is repeated for each language, here en and fr.
  EXPECT_EQ((std::vector<std::string>{"Bye", "Bye"}), a.aText[0].aPerLang);
  EXPECT_EQ((std::vector<std::string>{"Hello", "Bonjour"}), a.aText[1].aPerLang);

  const SCN_SCREEN& s = a.aScreen[0];
  EXPECT_EQ(1000, s.Id);
  // Screen ids count up from 1000 in the order of the description.
  EXPECT_EQ(1001, a.aScreen[1].Id);
  /* item 0: the screen window on the display's edges */
  ASSERT_EQ(5u, s.aCreate.size());
  // The five records are the screen window, the background box and the objects box, lab and sw.
  // The screen window has no create function and carries the id of the screen.
  EXPECT_EQ("", s.aCreate[0].CreateFunc);
  EXPECT_EQ(1000, s.aCreate[0].Id);
  for (auto& r : s.aCreate[0].Dispose.Coord) EXPECT_EQ(1, r.Mode);
  /* the background box */
  EXPECT_EQ("WM_OBJECT_BOX_Create", s.aCreate[1].CreateFunc);
  // The background box comes from the screen's color key. Its id 999 lies just below the screen
  // ids and apart from the objects, which count from 1.
  EXPECT_EQ(999, s.aCreate[1].Id);
  const SCN_CREATE* b = Obj(a, 0, "box");
  EXPECT_EQ(1, b->Id);
  // 0 means that the object lies directly in the screen window; lab below names box as its parent
  // and gets its id 1.
  EXPECT_EQ(0, b->ParentId);
  // The size is kept as written, and the far edges need no rule of their own.
  EXPECT_EQ(50, b->Dispose.xSize);
  EXPECT_EQ(20, b->Dispose.ySize);
  EXPECT_EQ(3, b->Dispose.xMin);
  EXPECT_EQ(0, b->Dispose.Coord[2].Mode);  /* x1 follows from the width */
  EXPECT_EQ(0, b->Dispose.Coord[3].Mode);
  const SCN_CREATE* l = Obj(a, 0, "lab");
  EXPECT_EQ("APP_Label_Create", l->CreateFunc);
  EXPECT_EQ(2, l->Id);
  EXPECT_EQ(1, l->ParentId);
  // lab gives no coordinates, so its four edges default to those of its parent with mode 2.
  for (auto& r : l->Dispose.Coord) EXPECT_EQ(2, r.Mode);  /* the parent's edges */
  EXPECT_EQ("WM_OBJECT_SWITCH_Create", Obj(a, 0, "sw")->CreateFunc);

  /* setup items in object order: background colour, gradient, label, switch */
  ASSERT_EQ(6u, s.aSetup.size());
  // The six items are the screen's colour, the gradient of box, the text of lab and three for sw.
  // The key value of sw makes no setup item; it becomes the binding checked at the end.
  EXPECT_EQ(999, s.aSetup[0].Id);
  EXPECT_EQ(0u, s.aSetup[0].Command);
  // A colour of six digits is made opaque: "#102030" becomes 0xFF102030.
  EXPECT_EQ(0xFF102030, s.aSetup[0].aPara[0].Value.Num);
  EXPECT_EQ(1, s.aSetup[1].Id);
  EXPECT_EQ(16u, s.aSetup[1].Command);            /* vertical gradient */
  EXPECT_EQ(2, s.aSetup[1].aPara[0].Value.Num);   /* two points */
  // Each point is position:colour in decimal. "100%" becomes 65535, 4278190080 is 0xFF000000 and
  // 2164260863 is 0x80FFFFFF, so the alpha of an eight-digit colour is kept.
  EXPECT_EQ("@gradient:0:4278190080;65535:2164260863;", s.aSetup[1].aPara[0].Aux.Sym);
  const SCN_SETUP& t = s.aSetup[2];
  EXPECT_EQ(2, t.Id);
  EXPECT_EQ(3u, t.Command);
  // Texts are numbered by name as well, so hello is 1 although it is written first.
  EXPECT_EQ(1, t.aPara[0].Value.Num);             /* text hello */
  // A colour given as a number is taken as it stands, without alpha being added.
  EXPECT_EQ(0x11223344, t.aPara[0].Aux.Num);
  // The words of align are joined by or: 1 | 12 = 13.
  EXPECT_EQ(1 | 12, t.aPara[1].Value.Num);        /* right, vertically centred */
  // The string has no address yet in the records, so a marked symbol takes its place. It shares
  // parameter 1 with align, one in Ptr and the other in Value.
  EXPECT_EQ("@string:x", t.aPara[1].Ptr.Sym);
  /* switch: keys in name order: period, text1, text_colors */
  EXPECT_EQ(26u, s.aSetup[3].Command);
  EXPECT_EQ(120, s.aSetup[3].aPara[0].Value.Num);
  EXPECT_EQ(35u, s.aSetup[4].Command);
  EXPECT_EQ(0, s.aSetup[4].aPara[0].Value.Num);   /* text bye */
  EXPECT_EQ(1u, s.aSetup[5].Command);
  // The three colours fill parameters 0 to 2 in the order written; the last is blue, again with
  // full alpha.
  EXPECT_EQ(0xFF0000FF, s.aSetup[5].aPara[2].Value.Num);

  /* actions, then the binding's action */
  ASSERT_EQ(6u, s.aAction.size());
  // Actions keep the order in which they are written, so the index below is the position in the
  // description.
  const SCN_ACTION& sh = s.aAction[0];
  EXPECT_EQ(2, sh.IdSrc);
  // The number that the kind label gives to its event "tapped", not a code of the runtime.
  EXPECT_EQ(7, sh.Code);
  // Shifting a screen names no target object, so the target is 0; the screen goes into parameter 0
  // by its id.
  EXPECT_EQ(0, sh.IdTarget);
  EXPECT_EQ(14, sh.Job);
  EXPECT_EQ(1001, sh.aPara[0].Value.Num);
  EXPECT_EQ(2, sh.aPara[1].Value.Num);            /* up */
  EXPECT_EQ("GUI_ANIM__Accel", sh.aPara[2].Ptr.Sym);
  EXPECT_EQ(250, sh.aPara[3].Value.Num);
  EXPECT_EQ(1, sh.aPara[4].Value.Num);            /* cover */
  // No parameter is to be replaced at run time, and "tapped" needs no filter on code 5.
  EXPECT_EQ(0u, sh.Flags);
  const SCN_ACTION& av = s.aAction[1];
  EXPECT_EQ(30001, av.IdSrc);
  EXPECT_EQ(5, av.Code);                          /* a variable's value changed */
  // The target of a value animation is a variable, so a variable id stands where other jobs have
  // an object id.
  EXPECT_EQ(30000, av.IdTarget);
  EXPECT_EQ(4, av.Job);
  EXPECT_EQ(30001, av.aPara[0].Value.Num);        /* the variable's id ... */
  // Bit 0 belongs to parameter 0 and bit 16 is the filter, together 65537. Without bit 0 the job
  // would animate towards the number 30001 instead of the value of level.
  EXPECT_EQ(1u | (1u << 16), av.Flags);           /* ... replaced by its value, kept on code 5 */
  // The action names neither easing nor duration, so these two lines pin the defaults: linear and
  // 300.
  EXPECT_EQ("GUI_ANIM__Linear", av.aPara[1].Ptr.Sym);
  EXPECT_EQ(300, av.aPara[2].Value.Num);
  const SCN_ACTION& sc = s.aAction[2];
  EXPECT_EQ(8, sc.Job);
  EXPECT_EQ(1, sc.IdTarget);
  EXPECT_EQ(0xFFFF00FF, sc.aPara[0].Value.Num);
  // The colour is a constant, so the replacement bits stay clear; the filter bit is set because
  // the event is value_changed.
  EXPECT_EQ(1u << 16, sc.Flags);
  const SCN_ACTION& bl = s.aAction[3];
  // The job number and the place of times, parameter 2, come from the jobs entry of the kind
  // label.
  EXPECT_EQ(40, bl.Job);
  // "released" is a built-in event with code 2; it works on label although that kind declares only
  // "tapped".
  EXPECT_EQ(2, bl.Code);
  EXPECT_EQ(3, bl.aPara[2].Value.Num);
  EXPECT_EQ(20, s.aAction[4].Job);
  // A language is passed by its index in the languages list: en is 0 and fr is 1.
  EXPECT_EQ(1, s.aAction[4].aPara[0].Value.Num);  /* fr */
  // The binding of sw to var.answer appends its own action after the five written ones. Job 11
  // then stores the new state in the variable whenever the switch changes.
  const SCN_ACTION& bind = s.aAction[5];
  EXPECT_EQ(Obj(a, 0, "sw")->Id, bind.IdSrc);
  EXPECT_EQ(5, bind.Code);
  EXPECT_EQ(30000, bind.IdTarget);
  EXPECT_EQ(11, bind.Job);
  // Zero here although the code is 5: the parameter must stay untouched, so that the value sent by
  // the switch reaches the variable.
  EXPECT_EQ(0u, bind.Flags);                      /* the switch's new value */
  // The same binding is also listed on its own, apart from its action.
  ASSERT_EQ(1u, s.aBind.size());

  /* swipe: vertical, side 0 (previous) the screen two beneath */
  EXPECT_TRUE(s.Swipe.Present);
  EXPECT_EQ(18, s.Swipe.Axis);
  // Partners are screen indices, not ids: "two" is 1. Element 0 is the previous side and element 1
  // the next.
  EXPECT_EQ(1, s.Swipe.Partner[0]);
  EXPECT_EQ(1, s.Swipe.Mode[0]);
  // -1 marks a side without a partner; 0 would mean the first screen.
  EXPECT_EQ(-1, s.Swipe.Partner[1]);
  EXPECT_EQ(250, s.Swipe.Period);
}

/* ---- errors: message and position ---- */

struct ERROR_CASE {
  const char* sWhat;
  const char* sText;  /* after kHead (3 lines) */
  int Line, Column;
  // Needs to be just a part of the message, so the rest of the wording may change without breaking
  // the case.
  const char* sMessage;
};

const ERROR_CASE kErrors[] = {
    {"not TOML", "[[screens]\n", 4, 11, "not valid TOML"},
    {"not ASCII outside a string", "# \xC3\xA9 in a comment\nx = \"\xC3\xA9\"\ny = '''\n\xC3\xA9'''\n\xC3\xA9 = 1\n", 8, 1,
     "a character other than ASCII outside a string or comment"},
    {"unknown kind", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"boxx\"\n", 8, 8,
     "unknown kind \"boxx\", expected \"box\" or \"switch\""},
    {"unknown parent object", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nparent = \"nope\"\n",
     9, 10, "unknown object \"nope\" as parent of a"},
    {"unknown object in a rule", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nx0 = \"beside(q) + 1\"\n",
     9, 6, "unknown object \"q\""},
    {"rule naming another screen's object",
     "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nx0 = \"beside(z)\"\n"
     "[[screens]]\nname = \"u\"\n[[screens.objects]]\nname = \"z\"\nkind = \"box\"\n",
     9, 6, "\"z\" is an object of screen u"},
    {"layout cycle",
     "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nx0 = \"beside(b)\"\nwidth = 5\n"
     "[[screens.objects]]\nname = \"b\"\nkind = \"box\"\nx0 = \"beside(a)\"\nwidth = 5\n",
     9, 6, "layout cycle in screen s: a.x0 -> b.x1 -> b.x0 -> a.x1 -> a.x0"},
    {"duplicate id", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\n",
     10, 8, "duplicate id \"a\" in screen s"},
    {"unknown setup command", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\ncolour = \"#FFFFFF\"\n",
     9, 1, "unknown setup command \"colour\" for kind box, expected color, gradient_h"},
    {"unknown job", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\n[[screens.actions]]\non = \"a\"\nevent = \"released\"\njob = \"jump\"\n",
     12, 7, "unknown job \"jump\", expected \"show\""},
    {"unknown event", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\n[[screens.actions]]\non = \"a\"\nevent = \"clicked\"\njob = \"hide\"\ntarget = \"a\"\n",
     11, 9, "unknown word \"clicked\", expected \"pressed\", \"released\""},
    {"action on another screen's object",
     "[[screens]]\nname = \"s\"\n[[screens.actions]]\non = \"z\"\nevent = \"released\"\njob = \"show_screen\"\nscreen = \"u\"\n"
     "[[screens]]\nname = \"u\"\n[[screens.objects]]\nname = \"z\"\nkind = \"box\"\n",
     7, 6, "\"z\" is an object of screen u"},
    {"missing image file", "[images.logo]\nfile = \"no_such.png\"\n[[screens]]\nname = \"s\"\n", 5, 8, "no_such.png\" cannot be read"},
    {"missing font file", "[fonts.f]\nfile = \"no_such.ttf\"\nheight = 16\n[[screens]]\nname = \"s\"\n", 5, 8, "no_such.ttf\" cannot be read"},
    {"value out of range: width", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nwidth = 40000\n",
     9, 9, "width: 40000 is out of range, expected 1 ... 32767"},
    {"value out of range: offset", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nx0 = \"parent.left + 40000\"\n",
     9, 6, "offset 40000 is out of range"},
    {"value out of range: percent", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nx0 = \"150% of parent\"\n",
     9, 6, "150% is out of range, expected 0 ... 100"},
    {"value out of range: colour", "[[screens]]\nname = \"s\"\ncolor = 0x1FFFFFFFF\n", 6, 9, "out of range, expected 0 ... 4294967295"},
    {"wrong edge for the coordinate", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nx0 = \"parent.right - 8\"\n",
     9, 6, "x0 is measured from the parent's left edge"},
    {"unknown word in a rule", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"box\"\ny0 = \"parent.middle\"\n",
     9, 6, "unknown edge \"middle\", expected top, bottom or center"},
    {"unknown screen", "[[screens]]\nname = \"s\"\nswipe = { next = \"nowhere\" }\n", 6, 18, "unknown screen \"nowhere\""},
    {"unknown variable", "[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"switch\"\nvalue = \"var.x\"\n",
     9, 9, "expected \"var.NAME\" naming a variable"},
    {"unknown key", "[[screens]]\nname = \"s\"\nbackground = 3\n", 6, 1, "unknown key \"background\" in screen s"},
    {"no screens", "", 1, 1, "expected at least one screen"},
    {"job without its target", "[[screens]]\nname = \"s\"\n[[screens.actions]]\non = \"var.v\"\njob = \"hide\"\n[variables]\nv = 1\n",
     8, 7, "job hide acts on an object: expected target"},
};

TEST(Scenor, EveryErrorNamesItsPositionAndWhatWasExpected) {
  for (const ERROR_CASE& c : kErrors) {
    SCOPED_TRACE(c.sWhat);
    SCN_APP App;
    std::vector<SCN_ERROR> aError;
    // The file name need not exist, since the text is passed in; it has a folder so that the test
    // sees the path come back unshortened.
    EXPECT_FALSE(SCN_Compile("dir/app.toml", std::string(kHead) + c.sText, nullptr, &App, &aError));
    ASSERT_FALSE(aError.empty());
    // Just the first error is compared. Later ones may follow from it and are not pinned.
    const SCN_ERROR& e = aError[0];
    EXPECT_EQ("dir/app.toml", e.File);
    EXPECT_EQ(c.Line, e.Line) << e.Text;
    EXPECT_EQ(c.Column, e.Column) << e.Text;
    // The full text is added to the output, so a failing case shows what the compiler said
    // instead.
    EXPECT_NE(std::string::npos, e.Text.find(c.sMessage)) << e.Text;
  }
}

/* ---- outputs ---- */

const char* const kSample =
    "[app]\nname = \"demo\"\ndisplay = [320, 240]\nlanguages = [\"en\", \"de\"]\n"
    "[variables]\nv = 3\n"
    "[texts]\ntitle = { en = \"H\xC3\xA9llo \\\"you\\\"\", de = \"Gr\xC3\xBC\xC3\x9F" "e\" }\n"
    "[kinds.label]\ncreate = \"APP_Label_Create\"\nsetup.text = { command = 1, text = \"0.value:text\", s = \"0.ptr:string\" }\n"
    "[[screens]]\nname = \"a\"\ncolor = \"#808080\"\nswipe = { next = \"b\" }\n"
    "[[screens.objects]]\nname = \"box\"\nkind = \"box\"\nheight = 10\ngradient_h = [[0, \"#FF0000\"], [65535, \"#0000FF\"]]\n"
    "[[screens.objects]]\nname = \"lab\"\nkind = \"label\"\ny0 = \"box.bottom + 2\"\ntext = { text = \"title\", s = \"caf\xC3\xA9\" }\n"
    "[[screens.objects]]\nname = \"sw\"\nkind = \"switch\"\nvalue = \"var.v\"\nwidth = 40\nheight = 20\n"
    "[[screens.actions]]\non = \"lab\"\nevent = \"released\"\njob = \"shift_screen\"\nscreen = \"b\"\ndirection = \"left\"\n"
    "[[screens]]\nname = \"b\"\nswipe = { previous = \"a\" }\n";

// Two separate compilations are compared, so an order that depends on addresses or on leftover
// state would show here. The source, the header and the binary form are each covered.
TEST(Scenor, SameInputGivesTheSameBytes) {
  SCN_APP a = Compile(kSample), b = Compile(kSample);
  EXPECT_EQ(SCN_EmitC(a), SCN_EmitC(b));
  EXPECT_EQ(SCN_EmitH(a), SCN_EmitH(b));
  EXPECT_EQ(SCN_EmitBinary(a), SCN_EmitBinary(b));
  // The file names follow app.name, "demo" in the sample, and not the "t.toml" passed by Compile.
  EXPECT_EQ("demo_screens.c", SCN_SourceName(a));
  EXPECT_EQ("demo_screens.h", SCN_HeaderName(a));
}

/* gcc compiles the generated source as C99 for a 32-bit target against the runtime's and the
   core's headers, with the record sizes pinned by static asserts. */
TEST(Scenor, GeneratedSourceCompilesFor32BitTargets) {
  // Tries an empty source first. Without this a machine lacking 32-bit support would report an
  // error in the generated code.
  if (Shell("gcc -m32 -x c -fsyntax-only /dev/null 2>/dev/null")) GTEST_SKIP() << "no 32-bit gcc";
  std::string Dir = TempDir();
  SCN_APP a = Compile(kSample);
  // The asserts are appended to the generated source, so they see the runtime's headers through
  // its own includes. A record that changes its size then fails the compilation.
  std::ofstream(Dir + "/demo_screens.c") << SCN_EmitC(a)
                                         << "\n_Static_assert(sizeof(KIVO_CREATE_ITEM) == 100, \"create\");\n"
                                            "_Static_assert(sizeof(KIVO_SETUP_ITEM) == 80, \"setup\");\n"
                                            "_Static_assert(sizeof(KIVO_ACTION_ITEM) == 96, \"action\");\n"
                                            "_Static_assert(sizeof(KIVO_VAR) == 8, \"var\");\n";
  // The header must lie in Dir under its real name, because -I Dir is how the source finds it.
  std::ofstream(Dir + "/demo_screens.h") << SCN_EmitH(a);
  // Nothing is linked or written with -fsyntax-only, so the runtime itself is not needed. -Werror
  // turns a mere warning in the generated code into a failure.
  std::string Cmd = "gcc -m32 -std=c99 -Wall -Wextra -Werror -fsyntax-only -I" + Dir + " -I" NUVEL_SOURCE_DIR "/target/GUI/Kivo -I" NUVEL_GUI_H_DIR " " + Dir +
                    "/demo_screens.c 2>&1";
  EXPECT_EQ(0, Shell(Cmd)) << Cmd;
  /* the texts are Textor's literals, one line per text and language */
  std::string C = SCN_EmitC(a);
  // The two UTF-8 bytes of the accented letter appear as \xc3\xa9. The literal may go on directly
  // after them, because l is not a hexadecimal digit.
  EXPECT_NE(std::string::npos, C.find("\"H\\xc3\\xa9llo \\\"you\\\"\" \"\\n\"")) << C;
  // Here the literal is split before the e. A hexadecimal escape in C takes as many digits as
  // follow, so \x9fe would be read as one number.
  EXPECT_NE(std::string::npos, C.find("\"Gr\\xc3\\xbc\\xc3\\x9f\"\"e\" \"\\n\"")) << C;
  Shell("rm -rf " + Dir);
}

/* The program: an error writes nothing (and keeps what was there), --depends and --depfile
   list the inputs, the outputs are the two stable names. */
TEST(Scenor, ProgramWritesBothFilesOrNothing) {
  // Here Bin is the program itself, not its folder as in the test of the resources below.
  const std::string Bin = NUVEL_BIN_DIR "/scenor", Dir = TempDir();
  std::ofstream(Dir + "/app.toml") << "[app]\nname = \"x\"\n[images.logo]\nfile = \"logo.bmp\"\n[[screens]]\nname = \"s\"\n";
  Shell("cp " NUVEL_SOURCE_DIR "/demo/samples/logo.bmp " + Dir + "/logo.bmp");
  // The folder out does not exist yet, so this also checks that the program makes it.
  EXPECT_EQ(0, Shell(Bin + " " + Dir + "/app.toml -o " + Dir + "/out --depfile " + Dir + "/out/x.d"));
  struct stat st;
  EXPECT_EQ(0, stat((Dir + "/out/x_screens.c").c_str(), &st));
  EXPECT_EQ(0, stat((Dir + "/out/x_screens.h").c_str(), &st));
  // Pins the whole rule: both outputs as targets, then the description first and the image it
  // reads after it, each on a continued line.
  EXPECT_EQ(Dir + "/out/x_screens.c " + Dir + "/out/x_screens.h: \\\n  " + Dir + "/app.toml \\\n  " + Dir + "/logo.bmp\n",
            ReadFile(Dir + "/out/x.d"));
  EXPECT_EQ(0, Shell(Bin + " --depends " + Dir + "/app.toml > " + Dir + "/deps.txt"));
  EXPECT_EQ(Dir + "/app.toml\n" + Dir + "/logo.bmp\n", ReadFile(Dir + "/deps.txt"));
  // Taken before the failing run, to show afterwards that the old output was left alone.
  const std::string Before = ReadFile(Dir + "/out/x_screens.c");
  std::ofstream(Dir + "/app.toml") << "[app]\nname = \"x\"\n[[screens]]\nname = \"s\"\n[[screens.objects]]\nname = \"a\"\nkind = \"nope\"\n";
  EXPECT_EQ(1, Shell(Bin + " " + Dir + "/app.toml -o " + Dir + "/out 2> " + Dir + "/err.txt"));
  EXPECT_EQ(Before, ReadFile(Dir + "/out/x_screens.c"));
  // A position of 0 means that the output of the program starts with this message, so nothing may
  // be printed before it.
  EXPECT_EQ(0u, ReadFile(Dir + "/err.txt").find(Dir + "/app.toml:7:8: error: unknown kind \"nope\""));
  EXPECT_EQ(2, Shell(Bin + " " + Dir + "/app.toml 2>/dev/null"));  /* no -o */
  EXPECT_EQ(0, Shell(Bin + " --version > /dev/null"));
  Shell("rm -rf " + Dir);
}

/* Images and fonts are what pictor and glyvex write for the same conversion on their command
   lines. */
TEST(Scenor, ResourcesEqualThePeerProgramsOutputs) {
  // The folder is also given to the peer programs as XDG_CONFIG_HOME, so settings saved by the
  // user running the test cannot change what they write.
  const std::string Bin = NUVEL_BIN_DIR, Dir = TempDir();
  Shell("cp " NUVEL_CORPUS_DIR "/jpeg/libjpeg-turbo/testorig.jpg " + Dir + "/photo.jpg");
  // The text has the characters A, z and e-acute, and ranges adds the digits. The font must hold
  // exactly their union, which is what the glyvex call below enables one range at a time.
  std::ofstream(Dir + "/app.toml")
      << "[app]\nname = \"r\"\n[texts]\nt = \"Az\xC3\xA9\"\n"
         "[images.photo]\nfile = \"photo.jpg\"\npalette = \"refined\"\nformat = \"index8\"\n"
         "[fonts.f]\nface = \"DejaVu Sans\"\nheight = 16\ntype = \"ext_aa4\"\nranges = [\"30-39\"]\n"
         "[[screens]]\nname = \"s\"\n";
  // Fatal on failure, since the comparisons below have nothing to read without the generated
  // source.
  ASSERT_EQ(0, Shell(Bin + "/scenor " + Dir + "/app.toml -o " + Dir));
  /* pictor: best palette refined, streamed bitmap format 5 (8 bpp palette) */
  ASSERT_EQ(0, Shell("cd " + Dir + " && XDG_CONFIG_HOME=" + Dir + " " + Bin + "/pictor photo.jpg -refinepalette1 -convertintobestpalette -saveasp.dta,3,5 -exit"));
  /* glyvex: the ranges and the text's characters A, z, e-acute */
  ASSERT_EQ(0, Shell("cd " + Dir + " && XDG_CONFIG_HOME=" + Dir + " " + Bin + "/glyvex \"-createDejaVu Sans,REGULAR,16,EXT_AA4,UC16\" -enable0-FFFF,0 "
                   "-enable30-39,1 -enable41-41,1 -enable7A-7A,1 -enableE9-E9,1 -saveasf.xbf,XBF -exit"));
  std::string C = ReadFile(Dir + "/r_screens.c");
  for (auto& e : {std::make_pair(std::string("r_acImageData_photo"), Dir + "/p.dta"),
                  std::make_pair(std::string("r_acFontData_f"), Dir + "/f.xbf")}) {
    SCOPED_TRACE(e.first);
    // The file of the peer is the expected value; the array in the C source is turned back into
    // bytes to match it.
    std::string Peer = ReadFile(e.second);
    // Guards against a peer that wrote nothing, as ReadFile gives an empty string for a missing
    // file.
    ASSERT_FALSE(Peer.empty());
    // The length stands in the declaration, so a different size is already noticed here, before
    // any byte is decoded.
    size_t At = C.find("const unsigned char " + e.first + "[" + std::to_string(Peer.size()) + "]");
    ASSERT_NE(std::string::npos, At) << "the size differs from the peer's " << Peer.size();
    std::string Got;
    // Collects the bytes between the opening brace and the closing "};" of this array. Each 0x is
    // followed by two digits, so "0x1F" adds the byte 31, and separators and line breaks are
    // passed over.
    for (size_t i = C.find('{', At), End = C.find("};", At); i < End; i++) {
      if (C[i] == '0' && C[i + 1] == 'x') Got += (char)std::stoul(C.substr(i + 2, 2), nullptr, 16);
    }
    // EXPECT_TRUE instead of EXPECT_EQ, so that a difference does not print the complete binary
    // data.
    EXPECT_TRUE(Got == Peer);
  }
  Shell("rm -rf " + Dir);
}

}  // namespace

namespace {

/* The sample application's description (which the builds compile with nuvel_add_screens)
   compiles into its two files, and into the same bytes a second time. */
TEST(Scenor, SampleDescriptionCompiles) {
  const std::string Dir = TempDir();
  // Two runs of the program into separate folders; unlike the test of kSample this covers the
  // resources and two different processes.
  for (const char* sub : {"/a", "/b"}) {
    ASSERT_EQ(0, Shell("mkdir -p " + Dir + sub + " && " NUVEL_BIN_DIR "/scenor " NUVEL_SOURCE_DIR
                       "/demo/app/app.toml -o " + Dir + sub));
  }
  for (const char* s : {"sample_screens.c", "sample_screens.h"}) {
    SCOPED_TRACE(s);
    // Needed for the next line to mean something: two missing files would both read as empty and
    // compare equal.
    EXPECT_FALSE(ReadFile(Dir + "/a/" + s).empty());
    EXPECT_TRUE(ReadFile(Dir + "/a/" + s) == ReadFile(Dir + "/b/" + s));
  }
  Shell("rm -rf " + Dir);
}

}  // namespace

namespace {

/* scenor test: a passing and a failing test of every expectation kind, run in the sample's
   simulation program (built-in kinds only here); the expected pictures are drawn by
   ImageMagick. */
TEST(Scenor, UiTestsPassAndFailForEveryExpectationKind) {
  // The simulation comes from another build than this test, so it may be absent; the test is then
  // skipped, not failed.
  const std::string Sim = NUVEL_SOURCE_DIR "/build/target-i386/bin/nuvel_sample_sim";
  if (access(Sim.c_str(), X_OK) != 0) GTEST_SKIP() << "needs " << Sim << " (build the target-i386 preset)";
  if (access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP() << "needs ImageMagick";
  const std::string Dir = TempDir();
  // The layer as it should look: the box at x0 = 10, y0 = 10 with 50 x 30 pixels reaches to 59, 39
  // inclusive.
  ASSERT_EQ(0, Shell("convert -size 320x240 xc:'#336699' -fill '#FF0000' -draw 'rectangle 10,10 59,39' PNG24:" + Dir + "/right.png"));
  // The same box moved right by one pixel. Columns 10 and 60 then differ over 30 rows each, which
  // gives the 60 pixels in the expected output.
  ASSERT_EQ(0, Shell("convert -size 320x240 xc:'#336699' -fill '#FF0000' -draw 'rectangle 11,10 60,39' PNG24:" + Dir + "/wrong.png"));
  // The tests come in pairs, first the one that passes and then the one that fails, for screen,
  // variable, rectangle and picture. The click in the second test moves nothing, so screen a
  // stays; the fourth finds level at 5 because a value set in an earlier test does not carry over.
  std::ofstream(Dir + "/ui.toml")
      << "[app]\nname = \"ui\"\ndisplay = [320, 240]\n[variables]\nlevel = 5\n"
         "[[screens]]\nname = \"a\"\ncolor = \"#336699\"\nswipe = { next = \"b\" }\n"
         "[[screens.objects]]\nname = \"red\"\nkind = \"box\"\nx0 = 10\ny0 = 10\nwidth = 50\nheight = 30\ncolor = \"#FF0000\"\n"
         "[[screens]]\nname = \"b\"\ncolor = \"#FFFFFF\"\nswipe = { previous = \"a\" }\n"
         "[[tests]]\nname = \"screen after a swipe\"\nsteps = [{ drag = [[300, 200], [20, 200]] }, { wait = 400 }, { expect_screen = \"b\" }]\n"
         "[[tests]]\nname = \"screen without a swipe\"\nsteps = [{ click = [300, 200] }, { wait = 400 }, { expect_screen = \"b\" }]\n"
         "[[tests]]\nname = \"variable set\"\nsteps = [{ set = \"level\", value = 7 }, { expect_var = \"level\", value = 7 }]\n"
         "[[tests]]\nname = \"variable unchanged\"\nsteps = [{ expect_var = \"level\", value = 6 }]\n"
         "[[tests]]\nname = \"rectangle\"\nsteps = [{ expect_rect = \"red\", rect = [10, 10, 59, 39] }]\n"
         "[[tests]]\nname = \"rectangle elsewhere\"\nsteps = [{ expect_rect = \"red\", rect = [10, 10, 60, 39] }]\n"
         "[[tests]]\nname = \"picture\"\nsteps = [{ expect_picture = \"right.png\" }]\n"
         "[[tests]]\nname = \"picture one pixel off\"\nsteps = [{ expect_picture = \"wrong.png\", tolerance = 10 }]\n";
  // Only the standard output is kept, where scenor prints its results; its error messages would go
  // to stderr.
  const std::string Cmd = NUVEL_BIN_DIR "/scenor test " + Dir + "/ui.toml --sim " + Sim + " > " + Dir + "/out.txt";
  // 1 because some tests fail, which is intended here. A wrong command line would give 2.
  EXPECT_EQ(1, Shell(Cmd));
  const std::string F = Dir + "/ui.toml";
  // The whole output is compared, so order and wording are pinned. A finding points at the value
  // in its step: 27:68 is the opening quote of "b". The 204 is the red channel at 10, 10, where
  // the layer has 255 and the expected picture 0x33 = 51.
  EXPECT_EQ("ok     screen after a swipe\n"
            "FAILED screen without a swipe: " + F + ":27:68: the screen shown is a, expected b\n"
            "ok     variable set\n"
            "FAILED variable unchanged: " + F + ":33:25: variable level is 5, expected 6\n"
            "ok     rectangle\n"
            "FAILED rectangle elsewhere: " + F + ":39:26: red is at [10, 10, 59, 39], expected [10, 10, 60, 39]\n"
            "ok     picture\n"
            "FAILED picture one pixel off: " + F + ":45:29: 60 pixels differ by more than 10 (at most 204, the first at 10, 10); "
            "the layer is saved as " + Dir + "/wrong.got.png\n"
            "4 passed, 4 failed\n",
            ReadFile(Dir + "/out.txt"));
  /* the picture saved is the layer: ImageMagick finds it equal to the right one */
  EXPECT_EQ(0, Shell("compare -metric AE " + Dir + "/wrong.got.png " + Dir + "/right.png null: 2>/dev/null"));
  // The folder also holds wrong.got.png, because the layer is saved beside the expected picture.
  Shell("rm -rf " + Dir);
}

}  // namespace

namespace {

/* The complete description of the README compiles (with a photograph and a track image). */
TEST(Scenor, ReadmeExampleCompiles) {
  const std::string Readme = ReadFile(NUVEL_SOURCE_DIR "/README.md");
  // The sentence marks which of the README's TOML blocks is meant, so it must stay in front of the
  // complete example.
  const size_t At = Readme.find("A complete description:");
  ASSERT_NE(std::string::npos, At);
  // 8 is the length of the opening fence with its line break; the search for the closing fence
  // starts behind it.
  const size_t Open = Readme.find("```toml\n", At), Close = Readme.find("```\n", Open + 8);
  ASSERT_NE(std::string::npos, Close);
  const std::string Dir = TempDir();
  // Copies just the lines between the two fences, so the example is compiled exactly as a reader
  // would copy it.
  std::ofstream(Dir + "/app.toml") << Readme.substr(Open + 8, Close - Open - 8);
  // The example names photo.jpg and track.png next to the description, so files with these names
  // must be there.
  Shell("cp " NUVEL_CORPUS_DIR "/jpeg/libjpeg-turbo/testorig.jpg " + Dir + "/photo.jpg");
  Shell("cp " NUVEL_SOURCE_DIR "/demo/app/assets/switch_on.png " + Dir + "/track.png");
  // --check still makes the resources, so the images of the example are really read and converted
  // although no output is written.
  EXPECT_EQ(0, Shell(std::string(NUVEL_BIN_DIR "/scenor --check ") + Dir + "/app.toml"));
  Shell("rm -rf " + Dir);
}

}  // namespace
