/*
 * SCN_Emit: writes the compiled records as C (one source, one header) and in words (the dump).
 * The source defines the resources (streamed bitmaps, external binary fonts, the texts of
 * every language), the records of every screen, the variables, the screens' callback and the
 * install function; nothing in it depends on the time or the machine, so the same description
 * gives the same bytes.
 */
#include "SCN.h"

#include "TEXTOR.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <map>

namespace {

std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* f, ...) {
  char ac[512];
  va_list a;
  va_start(a, f);
  std::vsnprintf(ac, sizeof ac, f, a);
  va_end(a);
  return ac;
}

std::string Upper(const std::string& s) {
  std::string r = s;
  for (auto& ch : r) ch = (char)std::toupper((unsigned char)ch);
  return r;
}

/* C literal of UTF-8 text, through Textor's conversion. */
std::string Literal(const std::string& s) {
  return TEXTOR_Convert((const uint8_t*)s.data(), s.size());
}

void Bytes(std::string& o, const std::string& Name, const std::vector<uint8_t>& a) {
  o += "const unsigned char " + Name + "[" + std::to_string(a.size()) + "] __attribute__((aligned(4))) = {";
  for (size_t i = 0; i < a.size(); i++) {
    o += i % 16 ? " " : "\n  ";
    o += Fmt("0x%02X,", a[i]);
  }
  o += "\n};\n";
}

/* Literals and gradient tables the words refer to ("@string:", "@gradient:"). */
struct POOL {
  std::string Prefix;
  std::map<std::string, std::string> Names;
  std::string Defs;
  std::string Name(const std::string& Sym) {
    auto it = Names.find(Sym);
    if (it != Names.end()) return it->second;
    std::string n;
    if (Sym.rfind("@string:", 0) == 0) {
      n = Fmt("_acString%zu", Names.size());
      Defs += "static const char " + n + "[] = " + Literal(Sym.substr(8)) + ";\n";
    } else {
      n = Fmt("_aGradient%zu", Names.size());
      Defs += "static const KIVO_GRADIENT_POINT " + n + "[] = {";
      std::string p = Sym.substr(10);
      size_t i = 0;
      while (i < p.size()) {
        size_t j = p.find(';', i);
        std::string e = p.substr(i, j - i);
        size_t c = e.find(':');
        Defs += "{" + e.substr(0, c) + ", 0x" + Fmt("%08lX", std::stoul(e.substr(c + 1))) + "u}, ";
        i = j + 1;
      }
      Defs += "};\n";
    }
    Names[Sym] = n;
    return n;
  }
};

std::string Word(POOL& Pool, const SCN_WORD& w, bool Pointer) {
  if (!w.Sym.empty()) {
    std::string s = w.Sym[0] == '@' ? Pool.Name(w.Sym) : w.Sym;
    return Pointer ? "(const void *)" + s : "(KIVO_WORD)" + s;
  }
  std::string n = w.Num < 0 ? Fmt("%" PRId64, w.Num)
                  : w.Num > 0x7FFFFFFF ? Fmt("(KIVO_WORD)0x%08" PRIX64 "u", w.Num)
                  : w.Num > 0xFFFF ? Fmt("0x%" PRIX64, w.Num) : Fmt("%" PRId64, w.Num);
  return Pointer ? (w.Num ? "(const void *)" + n : "0") : n;
}

std::string Paras(POOL& Pool, const SCN_PARA* a) {
  int Last = 5;
  while (Last >= 0 && a[Last].Value.IsZero() && a[Last].Aux.IsZero() && a[Last].Ptr.IsZero()) Last--;
  std::string s = "{";
  for (int i = 0; i <= Last; i++) {
    s += (i ? ", {" : "{") + Word(Pool, a[i].Value, false) + ", " + Word(Pool, a[i].Aux, false) + ", " +
         Word(Pool, a[i].Ptr, true) + "}";
  }
  return s + "}";
}

std::string Dispose(const SCN_DISPOSE& d) {
  std::string s = "{{";
  for (int i = 0; i < 4; i++) {
    s += Fmt("%s{%d, %d, %d, 0}", i ? ", " : "", d.Coord[i].Mode, d.Coord[i].Value, d.Coord[i].ObjId);
  }
  return s + Fmt("}, %d, %d, %d, %d, 0, {0}, 0}", d.xSize, d.ySize, d.xMin, d.yMin);
}

}  // namespace

std::string SCN_SourceName(const SCN_APP& App) { return App.Prefix + "_screens.c"; }
std::string SCN_HeaderName(const SCN_APP& App) { return App.Prefix + "_screens.h"; }

std::string SCN_EmitH(const SCN_APP& a) {
  const std::string P = a.Prefix, U = Upper(a.Prefix);
  std::string o;
  o += "/* " + SCN_HeaderName(a) + ": the screens of " + P + ", made by scenor from its description; do not edit. */\n";
  o += "#ifndef " + U + "_SCREENS_H\n#define " + U + "_SCREENS_H\n\n#include \"Kivo.h\"\n\n";
  o += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
  o += Fmt("#define %s_XSIZE %d\n#define %s_YSIZE %d\n#define %s_BPP %d\n", U.c_str(), a.xSize, U.c_str(), a.ySize,
           U.c_str(), a.Bpp);
  o += Fmt("#define %s_NUM_SCREENS %zu\n#define %s_NUM_VARS %zu\n#define %s_NUM_LANGUAGES %zu\n\n", U.c_str(),
           a.aScreen.size(), U.c_str(), a.aVar.size(), U.c_str(), a.aLanguage.size());
  o += "/* Screens: index in " + P + "_apRoot and id. */\n";
  for (size_t i = 0; i < a.aScreen.size(); i++) {
    o += Fmt("#define %s_SCREEN_%s %zu\n#define %s_ID_%s %d\n", U.c_str(), Upper(a.aScreen[i].Name).c_str(), i,
             U.c_str(), Upper(a.aScreen[i].Name).c_str(), a.aScreen[i].Id);
  }
  o += "/* Objects: ids within their screen. */\n";
  for (auto& s : a.aScreen) {
    for (size_t i = 1; i < s.aCreate.size(); i++) {
      o += Fmt("#define %s_ID_%s_%s %d\n", U.c_str(), Upper(s.Name).c_str(), Upper(s.aCreate[i].Name).c_str(),
               s.aCreate[i].Id);
    }
  }
  o += "/* Variables: ids. */\n";
  for (auto& v : a.aVar) o += Fmt("#define %s_VAR_%s %d\n", U.c_str(), Upper(v.Name).c_str(), v.Id);
  o += "/* Texts: ids for GUI_LANG_GetText. Languages: indices. */\n";
  for (auto& t : a.aText) o += Fmt("#define %s_TEXT_%s %d\n", U.c_str(), Upper(t.Name).c_str(), t.Id);
  for (size_t i = 0; i < a.aLanguage.size(); i++) {
    o += Fmt("#define %s_LANG_%s %zu\n", U.c_str(), Upper(a.aLanguage[i]).c_str(), i);
  }
  o += "\n/* Create functions of the application's kinds (the application defines them). */\n";
  for (auto& f : a.aKindFunc) o += "WM_HWIN " + f + "(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);\n";
  o += "\n/* The records (KIVO_SetData takes them) and the resources. */\n";
  o += "extern KIVO_ROOT_INFO *" + P + "_apRoot[" + U + "_NUM_SCREENS];\n";
  o += "extern const KIVO_SWIPE *const " + P + "_apSwipe[" + U + "_NUM_SCREENS];\n";
  if (!a.aVar.empty()) o += "extern KIVO_VAR " + P + "_aVar[" + U + "_NUM_VARS];\n";
  for (auto& i : a.aImage) {
    o += "extern KIVO_DRAW " + P + "_Image_" + i.Name + ";            /* " + Fmt("%d x %d", i.xSize, i.ySize) + " */\n";
    o += "extern const unsigned char " + P + "_acImageData_" + i.Name + "[];  /* the streamed bitmap */\n";
  }
  for (auto& f : a.aFont) {
    o += "extern GUI_FONT " + P + "_Font_" + f.Name + ";\n";
    o += "extern const unsigned char " + P + "_acFontData_" + f.Name + "[];   /* the external binary font */\n";
  }
  o += "\n/* Called first with every message of a screen window (null: none), e.g. to watch its\n"
       "   notifications; the screens' callback then hands notifications to the actions and\n"
       "   motion to the swipes. */\n";
  o += "extern void (*" + P + "_pfOnScreenMessage)(WM_MESSAGE *pMsg);\n\n";
  o += "/* Installs everything after KIVO_Init: makes the images and fonts, loads the texts of every\n"
       "   language, hands the screens and variables to the runtime (KIVO_SetData), enables window\n"
       "   motion when a screen can be swiped and creates the first screen. 0 on success, 1 when a\n"
       "   resource or the first screen cannot be made. The application then calls KIVO_Exec and\n"
       "   GUI_Exec from its main loop. */\n";
  o += "int " + P + "_Install(void);\n";
  o += "/* Deletes the screens and hands the runtime empty lists. */\n";
  o += "void " + P + "_Uninstall(void);\n\n";
  o += "#ifdef __cplusplus\n}\n#endif\n\n#endif\n";
  return o;
}

std::string SCN_EmitC(const SCN_APP& a) {
  const std::string P = a.Prefix, U = Upper(a.Prefix);
  POOL Pool;
  Pool.Prefix = P;
  std::string o, Res, Rec;
  o += "/* " + SCN_SourceName(a) + ": the screens of " + P + ", made by scenor from its description; do not edit. */\n";
  o += "#include \"" + SCN_HeaderName(a) + "\"\n\n";
  /* resources */
  for (auto& i : a.aImage) {
    Res += "/* image " + i.Name + ": " + i.File + ", " + i.Format + ", palette " + i.Palette + " */\n";
    Bytes(Res, P + "_acImageData_" + i.Name, i.Data);
    Res += "KIVO_DRAW " + P + "_Image_" + i.Name + ";\n";
  }
  for (auto& f : a.aFont) {
    Res += "/* font " + f.Name + ": " + (f.Face.empty() ? f.File : f.Face) + ", " + f.Style + ", " +
           std::to_string(f.Height) + " px, " + f.Type + " */\n";
    Bytes(Res, P + "_acFontData_" + f.Name, f.Data);
    Res += "GUI_FONT " + P + "_Font_" + f.Name + ";\n";
    Res += "static GUI_XBF_DATA _Xbf_" + f.Name + ";\n";
    Res += "static const KIVO_RES_FONT _ResFont_" + f.Name + " = {{0, 0}, 0, " + P + "_acFontData_" + f.Name + "};\n";
  }
  if (!a.aText.empty()) {
    for (size_t l = 0; l < a.aLanguage.size(); l++) {
      Res += "/* texts in " + a.aLanguage[l] + ", one a line in id order */\n";
      Res += "static const char _acText_" + a.aLanguage[l] + "[] =";
      for (auto& t : a.aText) Res += "\n  " + Literal(t.aPerLang[l]) + " \"\\n\"";
      Res += ";\n";
    }
    Res += "static const KIVO_RES_TEXT _aText[] = {";
    for (size_t l = 0; l < a.aLanguage.size(); l++) {
      Res += (l ? ", " : "") + std::string("{0, _acText_") + a.aLanguage[l] + ", sizeof _acText_" + a.aLanguage[l] + " - 1}";
    }
    Res += "};\nstatic const KIVO_TEXT_INIT _TextInit = {_aText, " + std::to_string(a.aLanguage.size()) + "};\n";
  }
  /* records */
  Rec += "\n/* Generated actions run as they are: the slot vetoes nothing. */\n";
  Rec += "static void _Slot(const KIVO_ACTION_ITEM *pAction, WM_HWIN hScreen, WM_MESSAGE *pMsg, int *pResult) {\n"
         "  (void)pAction; (void)hScreen; (void)pMsg; (void)pResult;\n}\n";
  Rec += "static void _cbScreen(WM_MESSAGE *pMsg);\n";
  for (auto& s : a.aScreen) {
    Rec += "\n/* ---- screen " + s.Name + " (id " + std::to_string(s.Id) + ") ---- */\n";
    Rec += "static const KIVO_CREATE_ITEM _aCreate_" + s.Name + "[] = {\n";
    for (auto& c : s.aCreate) {
      Rec += "  {" + (c.CreateFunc.empty() ? std::string("0") : c.CreateFunc) + Fmt(", %d, %d, ", c.Id, c.ParentId) +
             Dispose(c.Dispose) + "},  /* " + c.Name + " (" + c.Kind + ") */\n";
    }
    Rec += "};\n";
    if (!s.aSetup.empty()) {
      Rec += "static const KIVO_SETUP_ITEM _aSetup_" + s.Name + "[] = {\n";
      for (auto& u : s.aSetup) Rec += Fmt("  {%d, %u, ", u.Id, u.Command) + Paras(Pool, u.aPara) + "},  /* " + u.What + " */\n";
      Rec += "};\n";
    }
    if (!s.aAction.empty()) {
      Rec += "static const KIVO_ACTION_ITEM _aAction_" + s.Name + "[] = {\n";
      for (auto& x : s.aAction) {
        Rec += Fmt("  {%d, %d, %d, %d, _Slot, ", x.IdSrc, x.Code, x.IdTarget, x.Job) + Paras(Pool, x.aPara) +
               Fmt(", 0x%X},  /* ", x.Flags) + x.What + " */\n";
      }
      Rec += "};\n";
    }
    Rec += "static KIVO_ROOT_INFO _Root_" + s.Name + " = {" + std::to_string(s.Id) + ", _aCreate_" + s.Name +
           ", " + std::to_string(s.aCreate.size()) + ", " +
           (s.aSetup.empty() ? std::string("0, 0") : "_aSetup_" + s.Name + ", " + std::to_string(s.aSetup.size())) +
           ", " +
           (s.aAction.empty() ? std::string("0, 0") : "_aAction_" + s.Name + ", " + std::to_string(s.aAction.size())) +
           ", (const void *)_cbScreen, 0};\n";
  }
  Rec += "\nKIVO_ROOT_INFO *" + P + "_apRoot[" + U + "_NUM_SCREENS] = {";
  for (size_t i = 0; i < a.aScreen.size(); i++) Rec += (i ? ", &_Root_" : "&_Root_") + a.aScreen[i].Name;
  Rec += "};\n";
  bool AnySwipe = false;
  for (auto& s : a.aScreen) {
    if (!s.Swipe.Present) continue;
    AnySwipe = true;
    auto Partner = [&](int k) {
      return s.Swipe.Partner[k] < 0 ? std::string("0") : "(KIVO_WORD)&_Root_" + a.aScreen[s.Swipe.Partner[k]].Name;
    };
    Rec += "static const KIVO_SWIPE _Swipe_" + s.Name + " = {0, " + (s.Swipe.Axis == 17 ? "KIVO_SWIPE_AXIS_X" : "KIVO_SWIPE_AXIS_Y") +
           Fmt(", %d, ", s.Swipe.Mode[0]) + Partner(0) + Fmt(", 0, %d, ", s.Swipe.Mode[1]) + Partner(1) +
           Fmt(", 0, %d};\n", s.Swipe.Period);
  }
  Rec += "const KIVO_SWIPE *const " + P + "_apSwipe[" + U + "_NUM_SCREENS] = {";
  for (size_t i = 0; i < a.aScreen.size(); i++) {
    Rec += (i ? ", " : "") + (a.aScreen[i].Swipe.Present ? "&_Swipe_" + a.aScreen[i].Name : std::string("0"));
  }
  Rec += "};\n";
  if (!a.aVar.empty()) {
    Rec += "KIVO_VAR " + P + "_aVar[" + U + "_NUM_VARS] = {";
    for (size_t i = 0; i < a.aVar.size(); i++) {
      Rec += Fmt("%s{%d, 0, 0, %d}", i ? ", " : "", a.aVar[i].Id, a.aVar[i].Value);
    }
    Rec += "};  /* ";
    for (auto& v : a.aVar) Rec += v.Name + " ";
    Rec += "*/\n";
  }
  /* objects that follow a variable: screen index, object id, variable id */
  bool AnyBind = false;
  std::string Bind = "static const I32 _aBind[][3] = {";
  for (size_t i = 0; i < a.aScreen.size(); i++) {
    for (auto& b : a.aScreen[i].aBind) {
      Bind += Fmt("%s{%zu, %d, %d}", AnyBind ? ", " : "", i, b.first, b.second);
      AnyBind = true;
    }
  }
  Bind += "};\n";
  Rec += "\nvoid (*" + P + "_pfOnScreenMessage)(WM_MESSAGE *pMsg);\n";
  if (AnyBind) {
    Rec += Bind;
    Rec += "\n/* Bound objects take their variables' values through their own job 11: all of a new screen,\n"
           "   and those of a variable that changed. */\n"
           "static void _SetBound(WM_HWIN hScreen, int Index, int VarId) {\n"
           "  for (unsigned i = 0; i < sizeof _aBind / sizeof _aBind[0]; i++) {\n"
           "    WM_HWIN hObj = _aBind[i][0] == Index && (VarId < 0 || _aBind[i][2] == VarId) ? WM_GetDialogItem(hScreen, _aBind[i][1]) : 0;\n"
           "    WM_MESSAGE Msg = {0};\n"
           "    if (!hObj) continue;\n"
           "    Msg.MsgId = KIVO_MSG_GET_JOBS;\n"
           "    WM_SendMessage(hObj, &Msg);\n"
           "    const KIVO_JOB *pJob = (const KIVO_JOB *)Msg.Data.p;\n"
           "    /* the row count: in hWinSrc (as the runtime reads it) or in MsgId */\n"
           "    const int n = Msg.hWinSrc ? (int)Msg.hWinSrc : Msg.MsgId != KIVO_MSG_GET_JOBS ? Msg.MsgId : 0;\n"
           "    for (int k = 0; pJob && k < n; k++) {\n"
           "      if (pJob[k].Job == 11 && pJob[k].pfJob) {\n"
           "        KIVO_PARA aPara[6] = {{0}};\n"
           "        aPara[0].Value = KIVO_GetVarData(_aBind[i][2]);\n"
           "        pJob[k].pfJob(hObj, hScreen, aPara, Index);\n"
           "      }\n"
           "    }\n"
           "  }\n"
           "}\n";
  }
  Rec += "\nstatic void _cbScreen(WM_MESSAGE *pMsg) {\n"
         "  int Index = -1;\n"
         "  KIVO_GetRootInfo(pMsg->hWin, &Index);\n"
         "  if (" + P + "_pfOnScreenMessage) {\n"
         "    " + P + "_pfOnScreenMessage(pMsg);\n"
         "  }\n"
         "  switch (pMsg->MsgId) {\n"
         "    case WM_NOTIFY_PARENT:\n"
         "      KIVO_ProcessActions(pMsg, Index);\n" + std::string(AnyBind ?
         "      if (pMsg->Data.v == KIVO_NOTIFICATION_VALUE_CHANGED && pMsg->hWinSrc == KIVO_GetVarWin()) {\n"
         "        _SetBound(pMsg->hWin, Index, WM_GetId(pMsg->hWinSrc));\n"
         "      }\n" : "") +
         "      break;\n"
         "    case WM_MOTION:\n"
         "      if (Index >= 0 && Index < " + U + "_NUM_SCREENS && " + P + "_apSwipe[Index]) {\n"
         "        KIVO_ProcessMotion(pMsg, " + P + "_apSwipe[Index]);\n"
         "      }\n"
         "      break;\n";
  if (AnyBind) {
    Rec += "    case KIVO_MSG_ROOT_CREATED:\n"
           "      _SetBound(pMsg->hWin, Index, -1);\n"
           "      break;\n";
  }
  Rec += "    default:\n"
         "      WM_DefaultProc(pMsg);\n"
         "      break;\n"
         "  }\n"
         "}\n";
  Rec += "\nint " + P + "_Install(void) {\n";
  for (auto& i : a.aImage) {
    Rec += "  {\n    const KIVO_RES_IMAGE Res = {0, " + P + "_acImageData_" + i.Name + "};\n"
           "    GUI_BITMAPSTREAM_INFO Info;\n"
           "    KIVO_SetStreamedBitmap(&" + P + "_Image_" + i.Name + ", &Res, &Info);\n"
           "    if (!" + P + "_Image_" + i.Name + ".pfDraw) {\n      return 1;\n    }\n  }\n";
  }
  for (auto& f : a.aFont) {
    Rec += "  if (KIVO_MakeFont(&_ResFont_" + f.Name + ", &" + P + "_Font_" + f.Name + ", &_Xbf_" + f.Name + ")) {\n"
           "    return 1;\n  }\n";
  }
  if (!a.aText.empty()) Rec += "  KIVO_TextInitMem(&_TextInit);\n  GUI_LANG_SetLang(0);\n";
  Rec += "  KIVO_SetData(" + P + "_apRoot, " + U + "_NUM_SCREENS, " + (a.aVar.empty() ? "0, 0" : P + "_aVar, " + U + "_NUM_VARS") + ");\n";
  if (AnySwipe) Rec += "  WM_MOTION_Enable(1);\n";
  Rec += "  return KIVO_CreateRoot(" + P + "_apRoot[" + std::to_string(a.First) + "], 0) ? 0 : 1;\n}\n";
  Rec += "\nvoid " + P + "_Uninstall(void) {\n"
         "  for (int i = 0; i < " + U + "_NUM_SCREENS; i++) {\n"
         "    if (WM_IsWindow(" + P + "_apRoot[i]->hWin)) {\n"
         "      WM_DeleteWindow(" + P + "_apRoot[i]->hWin);\n"
         "    }\n"
         "    " + P + "_apRoot[i]->hWin = 0;\n"
         "  }\n"
         "  KIVO_SetData(0, 0, 0, 0);\n"
         "}\n";
  return o + Res + (Pool.Defs.empty() ? "" : "\n" + Pool.Defs) + Rec;
}

std::string SCN_Dump(const SCN_APP& a) {
  std::string o;
  static const char* const asCoord[] = {"x0", "y0", "x1", "y1"};
  o += Fmt("app %s: display %d x %d, %d bpp, first screen %s, languages", a.Prefix.c_str(), a.xSize, a.ySize, a.Bpp,
           a.aScreen.empty() ? "-" : a.aScreen[a.First].Name.c_str());
  for (auto& l : a.aLanguage) o += " " + l;
  o += "\n";
  for (auto& v : a.aVar) o += Fmt("variable %s: id %d, value %d\n", v.Name.c_str(), v.Id, v.Value);
  for (auto& t : a.aText) {
    o += Fmt("text %s: id %d", t.Name.c_str(), t.Id);
    for (size_t l = 0; l < t.aPerLang.size(); l++) o += " " + a.aLanguage[l] + "=\"" + t.aPerLang[l] + "\"";
    o += "\n";
  }
  for (auto& i : a.aImage) {
    o += Fmt("image %s: %s, format %s, palette %s, %zu bytes\n", i.Name.c_str(), i.File.c_str(), i.Format.c_str(),
             i.Palette.c_str(), i.Data.size());
  }
  for (auto& f : a.aFont) {
    o += Fmt("font %s: %s, %s, %d px, %s, %zu bytes\n", f.Name.c_str(), (f.Face.empty() ? f.File : f.Face).c_str(),
             f.Style.c_str(), f.Height, f.Type.c_str(), f.Data.size());
  }
  std::map<int32_t, std::string> Names;
  for (auto& v : a.aVar) Names[v.Id] = "var." + v.Name;
  for (auto& s : a.aScreen) {
    std::map<int32_t, std::string> N = Names;
    for (auto& c : s.aCreate) N[c.Id] = c.Name;
    auto Name = [&](int32_t Id) { return N.count(Id) ? N[Id] : std::to_string(Id); };
    o += Fmt("screen %s: id %d\n", s.Name.c_str(), s.Id);
    for (size_t i = 0; i < s.aCreate.size(); i++) {
      const SCN_CREATE& c = s.aCreate[i];
      o += Fmt("  create %s: kind %s, id %d, parent %s, function %s\n", c.Name.c_str(), c.Kind.c_str(), c.Id,
               i == 0 ? "-" : c.ParentId ? Name(c.ParentId).c_str() : s.Name.c_str(),
               c.CreateFunc.empty() ? "screen window" : c.CreateFunc.c_str());
      for (int k = 0; k < 4; k++) {
        const SCN_COORD& r = c.Dispose.Coord[k];
        if (!r.Mode) continue;
        o += Fmt("    %s: %s, value %d", asCoord[k], SCN_ModeName(r.Mode), r.Value);
        if (r.Mode == 3 || r.Mode == 4) o += ", object " + Name(r.ObjId);
        o += "\n";
      }
      if (c.Dispose.xSize || c.Dispose.ySize || c.Dispose.xMin || c.Dispose.yMin) {
        o += Fmt("    width %d, height %d, xmin %d, ymin %d\n", c.Dispose.xSize, c.Dispose.ySize, c.Dispose.xMin,
                 c.Dispose.yMin);
      }
    }
    auto DumpPara = [&](const SCN_PARA* p) {
      std::string r;
      for (int k = 0; k < 6; k++) {
        if (p[k].Value.IsZero() && p[k].Aux.IsZero() && p[k].Ptr.IsZero()) continue;
        auto W = [](const SCN_WORD& w) {
          return w.Sym.empty() ? std::to_string(w.Num) : w.Sym.rfind("@string:", 0) == 0 ? "\"" + w.Sym.substr(8) + "\"" : w.Sym;
        };
        r += Fmt(" [%d] value %s, aux %s, ptr %s;", k, W(p[k].Value).c_str(), W(p[k].Aux).c_str(), W(p[k].Ptr).c_str());
      }
      return r;
    };
    for (auto& u : s.aSetup) o += Fmt("  setup %s: command %u,", u.What.c_str(), u.Command) + DumpPara(u.aPara) + "\n";
    for (auto& x : s.aAction) {
      o += Fmt("  action on %s code %d: job %d %s, target %s, flags 0x%X,", Name(x.IdSrc).c_str(), x.Code, x.Job,
               SCN_JobName(x.Job), x.IdTarget ? Name(x.IdTarget).c_str() : "none", x.Flags) + DumpPara(x.aPara) + "\n";
    }
    if (s.Swipe.Present) {
      o += Fmt("  swipe %s: previous %s (%s), next %s (%s), period %d\n", s.Swipe.Axis == 17 ? "horizontal" : "vertical",
               s.Swipe.Partner[0] < 0 ? "none" : a.aScreen[s.Swipe.Partner[0]].Name.c_str(),
               s.Swipe.Mode[0] ? "beneath" : "beside",
               s.Swipe.Partner[1] < 0 ? "none" : a.aScreen[s.Swipe.Partner[1]].Name.c_str(),
               s.Swipe.Mode[1] ? "beneath" : "beside", s.Swipe.Period);
    }
  }
  return o;
}
