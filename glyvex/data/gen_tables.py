#!/usr/bin/env python3
"""Generates the fixed tables of Glyvex (UNI_Blocks.inc, UNI_Chars.inc, SJIS_Table.inc).

Inputs (Debian packages):
  unicode-data  /usr/share/unicode/Blocks.txt, UnicodeData.txt, DerivedAge.txt
  locales       /usr/share/i18n/charmaps/SHIFT_JIS.gz (glibc's Shift-JIS charmap)

The tables hold older editions of the Unicode data than the package ships; the current files
are cut back by age:
  blocks      Basic Multilingual Plane blocks that hold a character assigned by Unicode 11.0
              (163 blocks);
  characters  UnicodeData records of the Basic Multilingual Plane assigned by Unicode 4.1
              (13,076 records); a range (<..., First> / <..., Last>) ends at its last code of
              that age. Names never change between editions; bidirectional classes are today's.
  Shift-JIS   the one-byte codes 0x20-0x7E and 0xA1-0xDF and the two-byte JIS X 0208 codes
              0x8140-0xEAA4 of the charmap (7,037 records), with 0x815F mapped to U+005C
              REVERSE SOLIDUS as JIS X 0208 has it (the charmap says U+FF3C); names are the
              Unicode names, ideographs "<CJK>".

Run: python3 gen_tables.py [output folder]   (default: the folder of this script)
"""
import gzip
import os
import re
import sys

UNI = "/usr/share/unicode"
SJIS_MAP = "/usr/share/i18n/charmaps/SHIFT_JIS.gz"

BIDI = {"ON": 1, "L": 2, "R": 3, "AN": 4, "EN": 5, "AL": 6, "NSM": 7, "CS": 8, "ES": 9,
        "ET": 10, "BN": 11, "S": 12, "WS": 13, "B": 14, "RLO": 15, "RLE": 16, "LRO": 17,
        "LRE": 18, "PDF": 19}


def ages():
    """code -> (major, minor) of the version that assigned it."""
    out = {}
    with open(os.path.join(UNI, "DerivedAge.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            rng, ver = [s.strip() for s in line.split(";")]
            a, _, b = rng.partition("..")
            lo = int(a, 16)
            hi = int(b, 16) if b else lo
            if lo > 0xFFFF:
                continue
            v = tuple(int(x) for x in ver.split("."))
            for c in range(lo, min(hi, 0xFFFF) + 1):
                out[c] = v
    return out


def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def blocks(age):
    res = []
    with open(os.path.join(UNI, "Blocks.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^([0-9A-F]+)\.\.([0-9A-F]+); (.+)$", line.strip())
            if not m:
                continue
            lo, hi, name = int(m.group(1), 16), int(m.group(2), 16), m.group(3)
            if lo > 0xFFFF:
                continue
            if any(age.get(c, (99,)) <= (11, 0) for c in range(lo, hi + 1)):
                res.append((lo, hi, name))
    return res


def chars(age):
    recs = []
    pending = None
    with open(os.path.join(UNI, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fld = line.rstrip("\n").split(";")
            code = int(fld[0], 16)
            if code > 0xFFFF:
                break
            name, cat, ccc, bidi = fld[1], fld[2], int(fld[3]), fld[4]
            if name.endswith(", First>"):
                pending = (code, name, cat, ccc, bidi)
                continue
            if name.endswith(", Last>"):
                lo = pending[0]
                old = [c for c in range(lo, code + 1) if age.get(c, (99,)) <= (4, 1)]
                if old:
                    recs.append((lo, pending[3], pending[2], pending[4], pending[1]))
                    recs.append((old[-1], ccc, cat, bidi, name))
                pending = None
                continue
            if age.get(code, (99,)) <= (4, 1):
                recs.append((code, ccc, cat, bidi, name))
    return recs


def sjis(names):
    res = []
    with gzip.open(SJIS_MAP, "rt", encoding="ascii", errors="replace") as f:
        inmap = False
        for line in f:
            if line.startswith("CHARMAP"):
                inmap = True
                continue
            if not inmap or not line.startswith("<U"):
                continue
            m = re.match(r"<U([0-9A-F]+)>\s+((?:/x[0-9a-f]{2})+)", line)
            if not m:
                continue
            uni = int(m.group(1), 16)
            by = [int(x, 16) for x in m.group(2).split("/x")[1:]]
            code = by[0] if len(by) == 1 else by[0] * 256 + by[1]
            if len(by) == 1 and not (0x20 <= code <= 0x7E or 0xA1 <= code <= 0xDF):
                continue
            if len(by) == 2 and not (0x8140 <= code <= 0xEAA4):
                continue
            if code == 0x815F:
                uni = 0x005C
            res.append((code, uni))
    res.sort()
    out = []
    for code, uni in res:
        n = names.get(uni, "")
        if n.startswith("<CJK Ideograph") or (0x4E00 <= uni <= 0x9FFF) or (0xF900 <= uni <= 0xFAFF):
            n = "<CJK>"
        out.append((code, uni, n))
    return out


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    age = ages()
    head = "/* Generated by gen_tables.py from Debian's unicode-data and glibc's charmaps. */\n"

    bl = blocks(age)
    with open(os.path.join(outdir, "UNI_Blocks.inc"), "w", encoding="ascii", newline="\n") as f:
        f.write(head + "/* %d blocks: first, last, name */\n" % len(bl))
        for lo, hi, name in bl:
            f.write("{0x%04X, 0x%04X, %s},\n" % (lo, hi, cstr(name)))

    ch = chars(age)
    with open(os.path.join(outdir, "UNI_Chars.inc"), "w", encoding="ascii", newline="\n") as f:
        f.write(head + "/* %d records: code, combining class, category, bidi class, name */\n" % len(ch))
        for code, ccc, cat, bidi, name in ch:
            f.write("{0x%04X, %d, \"%s\", %d, %s},\n" % (code, ccc, cat, BIDI.get(bidi, 0), cstr(name)))

    names = {}
    with open(os.path.join(UNI, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fld = line.split(";")
            names[int(fld[0], 16)] = fld[1]
    sj = sjis(names)
    with open(os.path.join(outdir, "SJIS_Table.inc"), "w", encoding="ascii", newline="\n") as f:
        f.write(head + "/* %d records: Shift-JIS code, Unicode code, name; then the zero record */\n" % len(sj))
        for code, uni, name in sj:
            f.write("{0x%04X, 0x%04X, %s},\n" % (code, uni, cstr(name)))
        f.write("{0x0000, 0x0000, \"\"},\n")
    print("blocks %d, characters %d, shift-jis %d" % (len(bl), len(ch), len(sj)))


if __name__ == "__main__":
    main()
