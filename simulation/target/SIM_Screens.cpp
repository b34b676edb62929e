/*
 * SIM_Screens: see SIM_Screens.h. The reader checks every count and length against the data
 * before it uses it; symbols of the records (resources, literals, gradients, easings) are
 * resolved by name to what the set itself holds.
 */
#include "SIM_Screens.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

// Turns the binary form of a screen description into the tables the runtime works with and
// installs one set at a time. SIM_ScreensLoad reads through IN, makes images and fonts, then reads
// the screen records, whose symbols Resolve turns into pointers into the same set; the roots are
// linked last, when no table grows any more. SIM_ScreensInstall replaces the former set and
// creates a root window, whose messages reach cbScreen. The tables handed over point into the set,
// so it must outlive its windows.
void (*SIM_pfOnScreenMessage)(WM_MESSAGE* pMsg);

namespace {

// One parameter word: Sym counts when IsSym is set, Num otherwise.
struct WORDSRC {
  bool IsSym = false;
  int64_t Num = 0;
  std::string Sym;
};

// Reads fields in sequence. Once a read would pass the end, Bad stays set and further reads give
// zero or empty without moving, so a caller can read a whole run of fields and test Bad once.
struct IN {
  const uint8_t* p;
  size_t n, i = 0;
  bool Bad = false;
  bool Need(size_t k) {
    // Written as a subtraction because i never exceeds n, while i + k could wrap around for a huge
    // length.
    if (Bad || n - i < k) {
      Bad = true;
      return false;
    }
    return true;
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    // Lowest byte first: 01 02 00 00 gives 513. The top byte is made unsigned before the shift so
    // that it cannot run into a sign bit.
    uint32_t v = p[i] | p[i + 1] << 8 | p[i + 2] << 16 | (uint32_t)p[i + 3] << 24;
    i += 4;
    return v;
  }
  int32_t I32() { return (int32_t)U32(); }
  uint8_t U8() { return Need(1) ? p[i++] : 0; }
  int64_t I64() {
    // The low half comes first in the data, and the two declarations are evaluated in that order.
    uint64_t lo = U32(), hi = U32();
    return (int64_t)(lo | hi << 32);
  }
  std::string Str() {
    uint32_t k = U32();
    if (!Need(k)) return "";
    std::string s((const char*)p + i, k);
    i += k;
    return s;
  }
  std::vector<uint8_t> Blob() {
    uint32_t k = U32();
    if (!Need(k)) return {};
    std::vector<uint8_t> a(p + i, p + i + k);
    i += k;
    return a;
  }
  /* a count of records of at least MinSize bytes each */
  uint32_t Count(size_t MinSize) {
    uint32_t k = U32();
    // With 100 bytes left and records of at least 12, a count above 8 is refused before any loop
    // runs on it. Dividing avoids the overflow a product could have.
    if (!Bad && k > (n - i) / MinSize) Bad = true;
    return Bad ? 0 : k;
  }
  WORDSRC Word() {
    WORDSRC w;
    w.IsSym = U8() != 0;
    if (w.IsSym) w.Sym = Str();
    else w.Num = I64();
    return w;
  }
};

struct FONT {
  std::string Name;
  std::vector<uint8_t> Data;
  GUI_FONT Font;
  GUI_XBF_DATA Xbf;
  KIVO_RES_FONT Res;
};
struct IMAGE {
  std::string Name;
  std::vector<uint8_t> Data;
  KIVO_DRAW Draw;
};
struct SCREEN {
  std::string Name;
  std::vector<KIVO_CREATE_ITEM> aCreate;
  std::vector<std::string> aObjName;
  std::vector<KIVO_SETUP_ITEM> aSetup;
  std::vector<KIVO_ACTION_ITEM> aAction;
  KIVO_ROOT_INFO Root;
  bool HasSwipe = false;
  KIVO_SWIPE Swipe;
  // Screen indices as read, -1 for none. They become root pointers only after all screens are
  // loaded, since a partner may come later in the data.
  int aPartner[2];
  // Pairs of object id and variable id.
  std::vector<std::pair<int32_t, int32_t>> aBind;
};

std::map<std::string, KIVO_CREATE_FUNC*>& Kinds() {
  // A static inside the function exists from the first call on, so kinds can be registered even
  // during the start-up of other files.
  static std::map<std::string, KIVO_CREATE_FUNC*> m = {{"WM_OBJECT_BOX_Create", WM_OBJECT_BOX_Create},
                                                        {"WM_OBJECT_SWITCH_Create", WM_OBJECT_SWITCH_Create}};
  return m;
}

SIM_SCREENS* s_pInstalled;
int s_Current = -1;

// Does nothing; it gives every loaded action a slot function that can be called.
void Slot(const KIVO_ACTION_ITEM*, WM_HWIN, WM_MESSAGE*, int*) {}
void cbScreen(WM_MESSAGE* pMsg);

}  // namespace

struct SIM_SCREENS {
  std::string Prefix;
  int xSize = 0, ySize = 0, First = 0;
  std::vector<std::string> aLang;
  std::vector<std::string> aVarName;
  std::vector<KIVO_VAR> aVar;
  std::vector<std::string> aTextPerLang;
  std::vector<KIVO_RES_TEXT> aTextRes;
  KIVO_TEXT_INIT TextInit;
  // Deques, because appending leaves existing elements where they are, and pointers to elements
  // are handed out.
  std::deque<FONT> aFont;
  std::deque<IMAGE> aImage;
  std::deque<SCREEN> aScreen;
  std::vector<KIVO_ROOT_INFO*> apRoot;
  // Grows while records are being read, and earlier records already hold pointers to its texts; a
  // vector would move short strings when it grows.
  std::deque<std::string> aString;
  std::deque<std::vector<KIVO_GRADIENT_POINT>> aGradient;
  bool AnySwipe = false;

  /* A symbol of the records: what it names in this set, or false. */
  bool Resolve(const std::string& s, const void** pp, std::string* pError) {
    const std::string P = Prefix + "_";
    // Gives what follows Head, or an empty string when s does not begin with it. With the prefix
    // App, "&App_Font_Big" yields "Big".
    auto Named = [&](const std::string& Head) { return s.rfind(Head, 0) == 0 ? s.substr(Head.size()) : std::string(); };
    std::string n;
    if (!(n = Named("&" + P + "Font_")).empty()) {
      for (auto& f : aFont) if (f.Name == n) return *pp = &f.Font, true;
    } else if (!(n = Named(P + "acFontData_")).empty()) {
      for (auto& f : aFont) if (f.Name == n) return *pp = f.Data.data(), true;
    } else if (!(n = Named("&" + P + "Image_")).empty()) {
      for (auto& i : aImage) if (i.Name == n) return *pp = &i.Draw, true;
    } else if (!(n = Named(P + "acImageData_")).empty()) {
      for (auto& i : aImage) if (i.Name == n) return *pp = i.Data.data(), true;
    } else if (s.rfind("@string:", 0) == 0) {
      aString.push_back(s.substr(8));
      return *pp = aString.back().c_str(), true;
    } else if (s.rfind("@gradient:", 0) == 0) {
      std::vector<KIVO_GRADIENT_POINT> a;
      // 10 is the length of "@gradient:". Each point is position, colon, colour, semicolon:
      // "0:255;100:65280;" gives the points (0, 255) and (100, 65280). A last entry without its
      // semicolon is not taken.
      for (size_t i = 10; i < s.size();) {
        size_t j = s.find(';', i);
        if (j == std::string::npos) break;
        KIVO_GRADIENT_POINT pt;
        unsigned long Pos = std::strtoul(s.c_str() + i, nullptr, 10);
        size_t c = s.find(':', i);
        pt.Pos = (U16)Pos;
        pt.Color = (U32)std::strtoul(s.c_str() + c + 1, nullptr, 10);
        a.push_back(pt);
        i = j + 1;
      }
      aGradient.push_back(a);
      return *pp = aGradient.back().data(), true;
    } else {
      static const struct {
        const char* sName;
        GUI_ANIM_GETPOS_FUNC* pf;
      } kEasing[] = {{"GUI_ANIM__Linear", GUI_ANIM__Linear},
                     {"GUI_ANIM__Decel", GUI_ANIM__Decel},
                     {"GUI_ANIM__Accel", GUI_ANIM__Accel},
                     {"GUI_ANIM__AccelDecel", GUI_ANIM__AccelDecel}};
      for (auto& e : kEasing) if (s == e.sName) return *pp = (const void*)e.pf, true;
    }
    *pError = "the records name " + s + ", which the set does not have";
    return false;
  }

  bool Paras(IN& in, KIVO_PARA* a, std::string* pError) {
    for (int k = 0; k < 6; k++) {
      // Braces guarantee evaluation from left to right, so the words are read in the order of the
      // data.
      WORDSRC w[3] = {in.Word(), in.Word(), in.Word()};
      const void* ap[3] = {};
      for (int j = 0; j < 3; j++) {
        if (w[j].IsSym) {
          if (!Resolve(w[j].Sym, &ap[j], pError)) return false;
        } else {
          // Numbers pass through the same pointer-sized slot as resolved symbols, so both kinds
          // are stored alike below.
          ap[j] = (const void*)(intptr_t)w[j].Num;
        }
      }
      a[k].Value = (KIVO_WORD)ap[0];
      a[k].Aux = (KIVO_WORD)ap[1];
      a[k].Ptr = ap[2];
    }
    // False here leaves pError untouched; the caller tells cut-off data from an unknown symbol by
    // the empty text.
    return !in.Bad;
  }
};

namespace {

int IndexOf(WM_HWIN hWin) {
  int Index = -1;
  KIVO_GetRootInfo(hWin, &Index);
  return Index;
}

/* Bound objects take their variables' values through their own job 11: all of a new screen
   (VarId -1), and those of a variable that changed. */
void SetBound(WM_HWIN hScreen, int Index, int VarId) {
  SIM_SCREENS* p = s_pInstalled;
  // The index comes from the runtime and is -1 for a window it gives none for.
  if (!p || Index < 0 || Index >= (int)p->aScreen.size()) return;
  for (auto& b : p->aScreen[Index].aBind) {
    if (VarId >= 0 && b.second != VarId) continue;
    WM_HWIN hObj = WM_GetDialogItem(hScreen, b.first);
    // A bound object that is not found under this screen is passed over.
    if (!hObj) continue;
    WM_MESSAGE Msg = {};
    Msg.MsgId = KIVO_MSG_GET_JOBS;
    // The object answers in the same message, with its job table in Data and the row count as read
    // below.
    WM_SendMessage(hObj, &Msg);
    const KIVO_JOB* pJob = (const KIVO_JOB*)Msg.Data.p;
    /* the row count: in hWinSrc (as the runtime reads it) or in MsgId */
    const int n = Msg.hWinSrc ? (int)Msg.hWinSrc : Msg.MsgId != KIVO_MSG_GET_JOBS ? Msg.MsgId : 0;
    for (int k = 0; pJob && k < n; k++) {
      if (pJob[k].Job == 11 && pJob[k].pfJob) {
        KIVO_PARA aPara[6] = {};
        // The value goes into the first parameter; the others stay zero.
        aPara[0].Value = KIVO_GetVarData(b.second);
        pJob[k].pfJob(hObj, hScreen, aPara, Index);
      }
    }
  }
}

void cbScreen(WM_MESSAGE* pMsg) {
  const int Index = IndexOf(pMsg->hWin);
  // The program's hook sees each message before the screen acts on it.
  if (SIM_pfOnScreenMessage) SIM_pfOnScreenMessage(pMsg);
  SIM_SCREENS* p = s_pInstalled;
  switch (pMsg->MsgId) {
    case WM_NOTIFY_PARENT:
      KIVO_ProcessActions(pMsg, Index);
      // The sender is the window that stands for the variables, and its id at that moment is the
      // id of the changed variable.
      if (pMsg->Data.v == KIVO_NOTIFICATION_VALUE_CHANGED && pMsg->hWinSrc == KIVO_GetVarWin()) {
        SetBound(pMsg->hWin, Index, WM_GetId(pMsg->hWinSrc));
      }
      break;
    case WM_MOTION:
      if (p && Index >= 0 && Index < (int)p->aScreen.size() && p->aScreen[Index].HasSwipe) {
        KIVO_ProcessMotion(pMsg, &p->aScreen[Index].Swipe);
      }
      break;
    case KIVO_MSG_ROOT_CREATED:
      // -1 selects all bindings, so a new screen starts with the current values.
      SetBound(pMsg->hWin, Index, -1);
      break;
    default:
      WM_DefaultProc(pMsg);
      break;
  }
}

}  // namespace

// Has to happen before SIM_ScreensLoad, which looks the names up while reading. A name registered
// again takes the newer function.
void SIM_ScreensRegisterKind(const char* sName, KIVO_CREATE_FUNC* pfCreate) { Kinds()[sName] = pfCreate; }

SIM_SCREENS* SIM_ScreensLoad(const void* pData, size_t NumBytes, std::string* pError) {
  IN in{(const uint8_t*)pData, NumBytes};
  auto p = std::make_unique<SIM_SCREENS>();
  std::string Error;
  auto Fail = [&](const std::string& s) -> SIM_SCREENS* {
    if (pError) *pError = s;
    return nullptr;
  };
  // 8 bytes cover the tag and the version, so the comparison stays inside the data.
  if (NumBytes < 8 || std::memcmp(pData, "SCNB", 4)) return Fail("not the binary form of a screen description");
  in.i = 4;
  if (in.U32() != 1) return Fail("a version of the binary form this loader does not read");
  p->Prefix = in.Str();
  p->xSize = in.I32();
  p->ySize = in.I32();
  // Not kept, but it has to be read so that the next field is found at its place.
  in.I32();
  p->First = in.I32();
  for (uint32_t k = in.Count(4), i = 0; i < k; i++) p->aLang.push_back(in.Str());
  // At least 12 bytes each: the length of the name, the id and the value.
  for (uint32_t k = in.Count(12), i = 0; i < k; i++) {
    p->aVarName.push_back(in.Str());
    KIVO_VAR v = {};
    v.Id = (U16)in.I32();
    v.Value = in.I32();
    p->aVar.push_back(v);
  }
  // A set without languages still gets one text table.
  const size_t NumLang = p->aLang.empty() ? 1 : p->aLang.size();
  p->aTextPerLang.assign(NumLang, "");
  for (uint32_t k = in.Count(12), i = 0; i < k; i++) {
    in.Str();
    in.I32();
    uint32_t n = in.Count(4);
    for (uint32_t l = 0; l < n; l++) {
      std::string s = in.Str();
      // Each language's texts are joined into one block, one line per text. Texts beyond the known
      // languages are read to keep the position, then dropped.
      if (l < NumLang) p->aTextPerLang[l] += s + "\n";
    }
  }
  for (uint32_t k = in.Count(8), i = 0; i < k; i++) {
    p->aImage.emplace_back();
    p->aImage.back().Name = in.Str();
    p->aImage.back().Data = in.Blob();
  }
  for (uint32_t k = in.Count(8), i = 0; i < k; i++) {
    p->aFont.emplace_back();
    p->aFont.back().Name = in.Str();
    p->aFont.back().Data = in.Blob();
  }
  // Checked before images and fonts are made, so none is built from a partial read.
  if (in.Bad) return Fail("the binary form is cut short");
  /* resources first: the records point into them */
  for (auto& i : p->aImage) {
    KIVO_RES_IMAGE Res = {nullptr, i.Data.data()};
    GUI_BITMAPSTREAM_INFO Info;
    i.Draw = {};
    if (GUI_GetStreamedBitmapInfo(i.Data.data(), &Info) == 0 && i.Data.size() >= 16) KIVO_SetStreamedBitmap(&i.Draw, &Res, &Info);
    if (!i.Draw.pfDraw) return Fail("image " + i.Name + " is not a streamed bitmap the runtime draws");
  }
  for (auto& f : p->aFont) {
    f.Res = {{0, 0}, 0, f.Data.data()};
    if (f.Data.empty() || KIVO_MakeFont(&f.Res, &f.Font, &f.Xbf)) return Fail("font " + f.Name + " cannot be made");
  }
  const uint32_t NumScreens = in.Count(8);
  for (uint32_t si = 0; si < NumScreens && !in.Bad; si++) {
    p->aScreen.emplace_back();
    SCREEN& s = p->aScreen.back();
    s.Name = in.Str();
    const int32_t Id = in.I32();
    for (uint32_t k = in.Count(80), i = 0; i < k; i++) {
      KIVO_CREATE_ITEM c = {};
      s.aObjName.push_back(in.Str());
      in.Str();
      std::string Func = in.Str();
      c.Id = in.I32();
      c.ParentId = in.I32();
      for (auto& r : c.Dispose.Coord) {
        r.Mode = in.I32();
        r.Value = in.I32();
        r.ObjId = in.I32();
      }
      c.Dispose.xSize = in.I32();
      c.Dispose.ySize = in.I32();
      c.Dispose.xMin = in.I32();
      c.Dispose.yMin = in.I32();
      if (!Func.empty()) {
        auto it = Kinds().find(Func);
        // Refused while loading, so a set with an unknown kind never replaces the installed one.
        if (it == Kinds().end()) return Fail("the kind with create function " + Func + " is not registered in this program");
        c.pfCreate = it->second;
      }
      s.aCreate.push_back(c);
    }
    // Two 4-byte fields and 6 parameters of 3 words, a word counted as 9 bytes for its flag and
    // number: 8 + 162 = 170.
    for (uint32_t k = in.Count(8 + 6 * 3 * 9), i = 0; i < k; i++) {
      KIVO_SETUP_ITEM u = {};
      u.Id = in.I32();
      u.Command = in.U32();
      if (!p->Paras(in, u.aPara, &Error)) return Fail(Error.empty() ? "the binary form is cut short" : Error);
      s.aSetup.push_back(u);
    }
    for (uint32_t k = in.Count(20 + 6 * 3 * 9), i = 0; i < k; i++) {
      KIVO_ACTION_ITEM x = {};
      x.IdSrc = in.I32();
      x.Code = in.I32();
      x.IdTarget = in.I32();
      x.Job = in.I32();
      x.pfSlot = Slot;
      if (!p->Paras(in, x.aPara, &Error)) return Fail(Error.empty() ? "the binary form is cut short" : Error);
      x.Flags = in.U32();
      s.aAction.push_back(x);
    }
    s.HasSwipe = in.U8() != 0;
    s.Swipe = {};
    s.Swipe.Axis = in.I32();
    s.Swipe.Mode0 = in.I32();
    s.aPartner[0] = in.I32();
    s.Swipe.Mode1 = in.I32();
    s.aPartner[1] = in.I32();
    s.Swipe.Period = in.I32();
    for (uint32_t k = in.Count(8), i = 0; i < k; i++) {
      int32_t Obj = in.I32(), Var = in.I32();
      s.aBind.push_back({Obj, Var});
    }
    if (s.aCreate.empty()) return Fail("screen " + s.Name + " has no screen window");
    s.Root = {};
    s.Root.Id = Id;
    p->AnySwipe |= s.HasSwipe;
  }
  // The position must meet the end exactly; leftover bytes mean the data was not laid out as it
  // was read.
  if (in.Bad || in.i != in.n) return Fail("the binary form is cut short or has bytes after its end");
  // SIM_ScreensInstall uses First as an index without a further test and relies on this one.
  if (p->aScreen.empty() || p->First < 0 || p->First >= (int)p->aScreen.size()) return Fail("the set has no first screen");
  for (auto& s : p->aScreen) {
    // Taken only now, as a vector may move its contents while it grows.
    s.Root.aCreate = s.aCreate.data();
    s.Root.NumCreate = (I32)s.aCreate.size();
    s.Root.aSetup = s.aSetup.empty() ? nullptr : s.aSetup.data();
    s.Root.NumSetup = (I32)s.aSetup.size();
    s.Root.aAction = s.aAction.empty() ? nullptr : s.aAction.data();
    s.Root.NumActions = (I32)s.aAction.size();
    s.Root.pVoid = (const void*)cbScreen;
    for (int k = 0; k < 2; k++) {
      int q = s.aPartner[k];
      if (q < -1 || q >= (int)p->aScreen.size()) return Fail("a swipe names a screen the set does not have");
      (k ? s.Swipe.Partner1 : s.Swipe.Partner0) = q < 0 ? 0 : (KIVO_WORD)&p->aScreen[q].Root;
    }
    p->apRoot.push_back(&s.Root);
  }
  for (size_t l = 0; l < NumLang; l++) {
    // Points into the joined texts, which must not change from here on.
    p->aTextRes.push_back({nullptr, p->aTextPerLang[l].data(), (U32)p->aTextPerLang[l].size()});
  }
  p->TextInit = {p->aTextRes.data(), (int)p->aTextRes.size()};
  // The caller now owns the set and passes it either to SIM_ScreensInstall or to SIM_ScreensFree.
  // On the failing returns above, the unique_ptr deletes it.
  return p.release();
}

void SIM_ScreensFree(SIM_SCREENS* p) {
  // The installed set is left alone because its windows still use it; SIM_ScreensUninstall is what
  // removes it.
  if (p && p != s_pInstalled) delete p;
}

void SIM_ScreensUninstall(void) {
  SIM_SCREENS* p = s_pInstalled;
  if (!p) return;
  KIVO_ClearShiftScreenActive();
  for (auto* r : p->apRoot) {
    // Windows go before the set is deleted, since their callback and tables lead into it. The test
    // covers a window that has already been closed.
    if (r->hWin && WM_IsWindow(r->hWin)) WM_DeleteWindow(r->hWin);
    r->hWin = 0;
  }
  // Takes the root and variable tables away from the runtime before their memory is freed.
  KIVO_SetData(nullptr, 0, nullptr, 0);
  s_pInstalled = nullptr;
  s_Current = -1;
  delete p;
}

int SIM_ScreensInstall(SIM_SCREENS* p, const char* sScreen) {
  if (!p) return 1;
  // The former set is deleted here, so sScreen must not point into it. From the next line on the
  // module owns p, even if creating the window fails, and the caller must not free it.
  SIM_ScreensUninstall();
  s_pInstalled = p;
  // Texts, roots and variables have to be in place before the root window is created, as its
  // objects are built from them.
  KIVO_TextInitMem(&p->TextInit);
  KIVO_SetData(p->apRoot.data(), (int)p->apRoot.size(), p->aVar.empty() ? nullptr : p->aVar.data(), (int)p->aVar.size());
  if (p->AnySwipe) WM_MOTION_Enable(1);
  int Index = p->First;
  for (size_t i = 0; sScreen && i < p->aScreen.size(); i++) {
    // A name the set does not have leaves the first screen chosen.
    if (p->aScreen[i].Name == sScreen) Index = (int)i;
  }
  WM_HWIN h = KIVO_CreateRoot(p->apRoot[Index], 0);
  if (!h) return 1;
  WM_InvalidateWindow(h);
  s_Current = Index;
  return 0;
}

SIM_SCREENS* SIM_ScreensGet(void) { return s_pInstalled; }

std::string SIM_ScreensCurrent(void) {
  SIM_SCREENS* p = s_pInstalled;
  if (!p) return "";
  int Index = -1, Num = 0;
  for (size_t i = 0; i < p->apRoot.size(); i++) {
    // Looks for the roots that have a live window. With exactly one, that is the current screen;
    // with none or several, for example while two screens are shifting, the last known one stands.
    if (p->apRoot[i]->hWin && WM_IsWindow(p->apRoot[i]->hWin)) {
      Index = (int)i;
      Num++;
    }
  }
  if (Num == 1) s_Current = Index;
  return s_Current >= 0 ? p->aScreen[s_Current].Name : "";
}

int SIM_ScreensScreenIndex(const char* sName) {
  SIM_SCREENS* p = s_pInstalled;
  for (size_t i = 0; p && i < p->aScreen.size(); i++) {
    if (p->aScreen[i].Name == sName) return (int)i;
  }
  return -1;
}

int SIM_ScreensObjectId(const char* sScreen, const char* sName) {
  int si = SIM_ScreensScreenIndex(sScreen);
  if (si < 0) return -1;
  const SCREEN& s = s_pInstalled->aScreen[si];
  for (size_t i = 0; i < s.aObjName.size(); i++) {
    // Names and create items are added together while loading, so one index fits both.
    if (s.aObjName[i] == sName) return s.aCreate[i].Id;
  }
  return -1;
}

int SIM_ScreensVarId(const char* sName) {
  SIM_SCREENS* p = s_pInstalled;
  std::string n = sName;
  // "var.Speed" and "Speed" find the same variable.
  if (n.rfind("var.", 0) == 0) n = n.substr(4);
  for (size_t i = 0; p && i < p->aVarName.size(); i++) {
    if (p->aVarName[i] == n) return p->aVar[i].Id;
  }
  return -1;
}
