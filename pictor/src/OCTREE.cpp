/*
 * OCTREE: the colour tree. Nodes live in two pools (inner nodes and leaves) addressed by
 * 32-bit references, so that a tree of millions of distinct colours stays compact. Channel
 * sums are 64-bit: a leaf may collect every pixel of the largest image.
 */
#include "OCTREE.h"

#include "ERR.h"

#include <new>
#include <vector>

namespace {

constexpr uint32_t kLeafBit = 0x80000000u;
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct INNER {
  uint32_t aChild[8];  /* 0 = empty, kLeafBit | leaf index, or inner index + 1 */
  uint32_t Next;       /* next inner node in the reducible list of this level */
  uint32_t Parent;     /* inner index of the parent, kNone for the root */
  uint8_t ChildNo;
};

struct LEAF {
  uint64_t SumR, SumG, SumB;
  uint32_t Count;
};

}  // namespace

struct OCTREE {
  uint32_t Root = 0;
  uint32_t NumLeaves = 0;
  uint32_t LeafLimit = 1;
  int Depth = 8;
  uint32_t aReducible[8];  /* head of each level's list (inner index), kNone if empty */
  std::vector<INNER> aInner;
  std::vector<LEAF> aLeaf;
  std::vector<uint32_t> FreeInner, FreeLeaf;
  /* The path of the last insertion (references per level down to its leaf), valid until a
     merge frees nodes: a colour sharing its leading bits starts below the shared part. */
  bool PathValid = false;
  int PathLeaf = 0;
  unsigned LastR = 0, LastG = 0, LastB = 0;
  uint32_t aPath[9];
};

static void _ReportMemory(size_t Bytes) {
  ERR_Reportf("Failed to allocate 0x%.8X bytes of memory!", unsigned(Bytes));
}

OCTREE* OCTREE_Create(uint32_t LeafLimit, int Depth) {
  OCTREE* pTree = new (std::nothrow) OCTREE;
  if (!pTree) {
    _ReportMemory(sizeof(OCTREE));
    return nullptr;
  }
  pTree->LeafLimit = LeafLimit ? LeafLimit : 1;
  pTree->Depth = (Depth >= 1 && Depth <= 8) ? Depth : 8;
  for (auto& h : pTree->aReducible) h = kNone;
  return pTree;
}

void OCTREE_Delete(OCTREE* pTree) { delete pTree; }

uint32_t OCTREE_GetNumLeaves(const OCTREE* pTree) { return pTree ? pTree->NumLeaves : 0; }

/* Slot holding a reference: the root or child ChildNo of inner node Parent. */
static uint32_t& _Slot(OCTREE* t, uint32_t Parent, unsigned ChildNo) {
  return Parent == kNone ? t->Root : t->aInner[Parent].aChild[ChildNo];
}

static uint32_t _NewLeaf(OCTREE* t) {
  uint32_t i;
  if (!t->FreeLeaf.empty()) {
    i = t->FreeLeaf.back();
    t->FreeLeaf.pop_back();
    t->aLeaf[i] = LEAF{};
  } else {
    i = uint32_t(t->aLeaf.size());
    t->aLeaf.push_back(LEAF{});
  }
  return i;
}

static uint32_t _NewInner(OCTREE* t, uint32_t Parent, unsigned ChildNo, int Level) {
  uint32_t i;
  INNER n{};
  n.Parent = Parent;
  n.ChildNo = uint8_t(ChildNo);
  n.Next = t->aReducible[Level];
  if (!t->FreeInner.empty()) {
    i = t->FreeInner.back();
    t->FreeInner.pop_back();
    t->aInner[i] = n;
  } else {
    i = uint32_t(t->aInner.size());
    t->aInner.push_back(n);
  }
  t->aReducible[Level] = i;
  return i;
}

/* Makes room for n more entries with geometric growth. */
static void _Room(std::vector<uint32_t>& v, size_t n) {
  if (v.capacity() - v.size() < n) v.reserve(2 * v.capacity() + n);
}

/* Distinct leaves among the children of inner node i, in child order (merged siblings may
   share one leaf). Returns their number. */
static int _DistinctLeaves(const OCTREE* t, uint32_t i, uint32_t* aRef) {
  int n = 0;
  for (uint32_t c : t->aInner[i].aChild) {
    if (!c) continue;
    bool Seen = false;
    for (int k = 0; k < n; k++) Seen |= aRef[k] == c;
    if (!Seen) aRef[n++] = c;
  }
  return n;
}

/* Merges sibling leaves of inner node i, the cheapest pair first (least growth of the squared
   error: Na Nb / (Na + Nb) times the squared distance of the means; ties: the first pair in
   child order), until the leaf count is at the limit. The slots of a merged leaf then share
   the surviving one; the node stays an inner node. */
static void _MergeSiblings(OCTREE* t, uint32_t i) {
  while (t->NumLeaves > t->LeafLimit) {
    uint32_t aRef[8];
    int n = _DistinctLeaves(t, i, aRef);
    if (n < 2) return;
    double Best = 0;
    int a = -1, b = -1;
    for (int p = 0; p < n; p++)
      for (int q = p + 1; q < n; q++) {
        const LEAF& x = t->aLeaf[aRef[p] & ~kLeafBit];
        const LEAF& y = t->aLeaf[aRef[q] & ~kLeafBit];
        double nx = x.Count ? x.Count : 1, ny = y.Count ? y.Count : 1;
        double dr = double(x.SumR) / nx - double(y.SumR) / ny, dg = double(x.SumG) / nx - double(y.SumG) / ny,
               db = double(x.SumB) / nx - double(y.SumB) / ny;
        double Cost = nx * ny / (nx + ny) * (dr * dr + dg * dg + db * db);
        if (a < 0 || Cost < Best) Best = Cost, a = p, b = q;
      }
    LEAF& x = t->aLeaf[aRef[a] & ~kLeafBit];
    const LEAF y = t->aLeaf[aRef[b] & ~kLeafBit];
    x.SumR += y.SumR;
    x.SumG += y.SumG;
    x.SumB += y.SumB;
    x.Count += y.Count;
    t->FreeLeaf.push_back(aRef[b] & ~kLeafBit);
    for (uint32_t& c : t->aInner[i].aChild)
      if (c == aRef[b]) c = aRef[a];
    t->NumLeaves--;
  }
}

/* Merges the head of the deepest non-empty reducible list into a leaf. When that merge would
   leave at most half the limit of leaves (a shallow node of a small limit: noise reduced to 4
   colours would end with 1 and keep it), only as many of its children are merged as bring the
   count down to the limit. */
static void _Reduce(OCTREE* t) {
  int Level = 7;
  while (Level >= 0 && t->aReducible[Level] == kNone) Level--;
  if (Level < 0) return;
  uint32_t i = t->aReducible[Level];
  t->PathValid = false;
  /* Allocate before taking anything apart so a failed allocation leaves the tree intact. */
  _Room(t->FreeInner, 1);
  _Room(t->FreeLeaf, 8);
  uint32_t aRef[8];
  /* Deeper levels hold no inner nodes when this level is reduced: every child is a leaf. */
  int NumChildren = _DistinctLeaves(t, i, aRef);
  uint32_t After = t->NumLeaves + 1 - uint32_t(NumChildren);
  if (NumChildren >= 2 && 2 * uint64_t(After) <= t->LeafLimit) {
    _MergeSiblings(t, i);
    return;
  }
  INNER n = t->aInner[i];
  uint32_t l = _NewLeaf(t);
  t->aReducible[Level] = n.Next;
  LEAF Sum{};
  for (int k = 0; k < NumChildren; k++) {
    const LEAF& s = t->aLeaf[aRef[k] & ~kLeafBit];
    Sum.SumR += s.SumR;
    Sum.SumG += s.SumG;
    Sum.SumB += s.SumB;
    Sum.Count += s.Count;
    t->FreeLeaf.push_back(aRef[k] & ~kLeafBit);
  }
  t->aLeaf[l] = Sum;
  t->FreeInner.push_back(i);
  _Slot(t, n.Parent, n.ChildNo) = kLeafBit | l;
  t->NumLeaves = After;
}

static inline unsigned _ChildNo(unsigned r, unsigned g, unsigned b, int Level) {
  int Shift = 7 - Level;
  return ((r >> Shift) & 1) << 2 | ((g >> Shift) & 1) << 1 | ((b >> Shift) & 1);
}

static inline void _AddToLeaf(OCTREE* t, uint32_t Ref, unsigned r, unsigned g, unsigned b, uint32_t Count) {
  LEAF& l = t->aLeaf[Ref & ~kLeafBit];
  l.Count += Count;
  l.SumR += uint64_t(r) * Count;
  l.SumG += uint64_t(g) * Count;
  l.SumB += uint64_t(b) * Count;
}

int OCTREE_AddColors(OCTREE* t, unsigned Red, unsigned Green, unsigned Blue, uint32_t Count) {
  if (!t || !Count) return 0;
  unsigned r = Red & 0xFF, g = Green & 0xFF, b = Blue & 0xFF;
  try {
    uint32_t Parent = kNone;
    unsigned ChildNo = 0;
    int Level = 0;
    if (t->PathValid) {
      unsigned Diff = (r ^ t->LastR) | (g ^ t->LastG) | (b ^ t->LastB);
      int Same = Diff ? __builtin_clz(Diff) - 24 : 8;  /* leading levels with the same child */
      if (Same >= t->PathLeaf) {
        _AddToLeaf(t, t->aPath[t->PathLeaf], r, g, b, Count);
        t->LastR = r, t->LastG = g, t->LastB = b;
        return 0;
      }
      Parent = t->aPath[Same] - 1;
      ChildNo = _ChildNo(r, g, b, Same);
      Level = Same + 1;
    }
    for (;; Level++) {
      uint32_t Ref = _Slot(t, Parent, ChildNo);
      if (!Ref) {
        if (Level == t->Depth) {
          Ref = kLeafBit | _NewLeaf(t);
          t->NumLeaves++;
        } else {
          Ref = _NewInner(t, Parent, ChildNo, Level) + 1;
        }
        _Slot(t, Parent, ChildNo) = Ref;
      }
      t->aPath[Level] = Ref;
      if (Ref & kLeafBit) {
        _AddToLeaf(t, Ref, r, g, b, Count);
        t->PathLeaf = Level;
        break;
      }
      ChildNo = _ChildNo(r, g, b, Level);
      Parent = Ref - 1;
    }
    t->LastR = r, t->LastG = g, t->LastB = b;
    t->PathValid = true;
    while (t->NumLeaves > t->LeafLimit) _Reduce(t);
  } catch (const std::bad_alloc&) {
    t->PathValid = false;
    _ReportMemory((t->aInner.size() + 1) * sizeof(INNER));
    return 1;
  }
  return 0;
}

int OCTREE_AddColor(OCTREE* pTree, unsigned Red, unsigned Green, unsigned Blue) {
  return OCTREE_AddColors(pTree, Red, Green, Blue, 1);
}

uint32_t OCTREE_GetColors(const OCTREE* t, COLOR* pColors, uint32_t* pCounts) {
  if (!t || !t->Root) return 0;
  uint32_t n = 0;
  std::vector<uint32_t> Stack{t->Root};
  while (!Stack.empty()) {
    uint32_t Ref = Stack.back();
    Stack.pop_back();
    if (Ref & kLeafBit) {
      const LEAF& l = t->aLeaf[Ref & ~kLeafBit];
      uint64_t c = l.Count ? l.Count : 1;
      if (pColors) pColors[n] = COLOR_Make(uint32_t(l.SumR / c), uint32_t(l.SumG / c), uint32_t(l.SumB / c), 0);
      if (pCounts) pCounts[n] = l.Count;
      n++;
      continue;
    }
    const INNER& in = t->aInner[Ref - 1];
    for (int c = 7; c >= 0; c--) {  /* pushed in reverse: child 0 is visited first */
      uint32_t Child = in.aChild[c];
      bool Shared = false;  /* a merged sibling: visited at its first slot */
      for (int k = 0; k < c; k++) Shared |= in.aChild[k] == Child;
      if (Child && !Shared) Stack.push_back(Child);
    }
  }
  return n;
}
