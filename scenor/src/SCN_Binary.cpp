/*
 * SCN_Binary: the compiled records in a binary form for loaders that build them in memory at
 * run time (the simulation's live preview). Little-endian; every count and length is checked
 * by the reader (simulation/target/SIM_Screens.cpp describes the layout it reads).
 *
 *   "SCNB" u32 version(1)
 *   str prefix, i32 xSize, ySize, bpp, first
 *   u32 n, n x str language
 *   u32 n, n x {str name, i32 id, i32 value}                       variables
 *   u32 n, n x {str name, i32 id, u32 n, n x str}                  texts per language
 *   u32 n, n x {str name, blob stream}                             images
 *   u32 n, n x {str name, blob xbf}                                fonts
 *   u32 n, n x screen:
 *     str name, i32 id
 *     u32 n, n x {str name, str kind, str create function, i32 id, i32 parent id,
 *                 4 x {i32 mode, i32 value, i32 object id}, i32 xSize, ySize, xMin, yMin}
 *     u32 n, n x {i32 id, u32 command, 6 x para}                   setup items
 *     u32 n, n x {i32 src, i32 code, i32 target, i32 job, 6 x para, u32 flags}
 *     u8 swipe, i32 axis, mode0, partner0, mode1, partner1, period  (partners: screen index or -1)
 *     u32 n, n x {i32 object id, i32 variable id}                  bound objects
 *   para: 3 x word; word: u8 0 + i64 number, or u8 1 + str symbol
 *   str, blob: u32 length + bytes
 */
#include "SCN.h"

namespace {

struct OUT {
  std::vector<uint8_t> b;
  void U8(unsigned v) { b.push_back((uint8_t)v); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
  }
  void I32(int32_t v) { U32((uint32_t)v); }
  void I64(int64_t v) {
    for (int i = 0; i < 8; i++) b.push_back((uint8_t)((uint64_t)v >> (8 * i)));
  }
  void Str(const std::string& s) {
    U32((uint32_t)s.size());
    b.insert(b.end(), s.begin(), s.end());
  }
  void Blob(const std::vector<uint8_t>& a) {
    U32((uint32_t)a.size());
    b.insert(b.end(), a.begin(), a.end());
  }
  void Word(const SCN_WORD& w) {
    if (w.Sym.empty()) {
      U8(0);
      I64(w.Num);
    } else {
      U8(1);
      Str(w.Sym);
    }
  }
  void Paras(const SCN_PARA* a) {
    for (int i = 0; i < 6; i++) {
      Word(a[i].Value);
      Word(a[i].Aux);
      Word(a[i].Ptr);
    }
  }
};

}  // namespace

std::vector<uint8_t> SCN_EmitBinary(const SCN_APP& a) {
  OUT o;
  o.b = {'S', 'C', 'N', 'B'};
  o.U32(1);
  o.Str(a.Prefix);
  o.I32(a.xSize);
  o.I32(a.ySize);
  o.I32(a.Bpp);
  o.I32(a.First);
  o.U32((uint32_t)a.aLanguage.size());
  for (auto& l : a.aLanguage) o.Str(l);
  o.U32((uint32_t)a.aVar.size());
  for (auto& v : a.aVar) {
    o.Str(v.Name);
    o.I32(v.Id);
    o.I32(v.Value);
  }
  o.U32((uint32_t)a.aText.size());
  for (auto& t : a.aText) {
    o.Str(t.Name);
    o.I32(t.Id);
    o.U32((uint32_t)t.aPerLang.size());
    for (auto& s : t.aPerLang) o.Str(s);
  }
  o.U32((uint32_t)a.aImage.size());
  for (auto& i : a.aImage) {
    o.Str(i.Name);
    o.Blob(i.Data);
  }
  o.U32((uint32_t)a.aFont.size());
  for (auto& f : a.aFont) {
    o.Str(f.Name);
    o.Blob(f.Data);
  }
  o.U32((uint32_t)a.aScreen.size());
  for (auto& s : a.aScreen) {
    o.Str(s.Name);
    o.I32(s.Id);
    o.U32((uint32_t)s.aCreate.size());
    for (auto& c : s.aCreate) {
      o.Str(c.Name);
      o.Str(c.Kind);
      o.Str(c.CreateFunc);
      o.I32(c.Id);
      o.I32(c.ParentId);
      for (auto& r : c.Dispose.Coord) {
        o.I32(r.Mode);
        o.I32(r.Value);
        o.I32(r.ObjId);
      }
      o.I32(c.Dispose.xSize);
      o.I32(c.Dispose.ySize);
      o.I32(c.Dispose.xMin);
      o.I32(c.Dispose.yMin);
    }
    o.U32((uint32_t)s.aSetup.size());
    for (auto& u : s.aSetup) {
      o.I32(u.Id);
      o.U32(u.Command);
      o.Paras(u.aPara);
    }
    o.U32((uint32_t)s.aAction.size());
    for (auto& x : s.aAction) {
      o.I32(x.IdSrc);
      o.I32(x.Code);
      o.I32(x.IdTarget);
      o.I32(x.Job);
      o.Paras(x.aPara);
      o.U32(x.Flags);
    }
    o.U8(s.Swipe.Present);
    o.I32(s.Swipe.Axis);
    o.I32(s.Swipe.Mode[0]);
    o.I32(s.Swipe.Partner[0]);
    o.I32(s.Swipe.Mode[1]);
    o.I32(s.Swipe.Partner[1]);
    o.I32(s.Swipe.Period);
    o.U32((uint32_t)s.aBind.size());
    for (auto& b : s.aBind) {
      o.I32(b.first);
      o.I32(b.second);
    }
  }
  return o.b;
}
