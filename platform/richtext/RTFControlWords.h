#pragma once

// The RTF control words the reader knows, in one table: each name maps to
// the word it acts as, to a character for the words that stand for one, or
// to a destination whose content is skipped. Spellings that act alike share
// one word: every underline kind is ul, every border kind brdrs, every
// picture format we cannot show wmetafile, every group whose content is read
// as it comes shppict. Words not in the table are ignored.

#include <cstdint>
#include <string_view>

namespace zel::rtf {

enum class TWord : uint16_t {
    unknown,
    symbol,   // stands for the character of its table entry
    skipped,  // a destination whose content is of no use to us
    ansicpg, b, bin, blue, brdrb, brdrcf, brdrl, brdrnone, brdrr, brdrs, brdrt, brdrw, cb, cbpat,
    cell, cellx, cf, clbrdrb, clbrdrl, clbrdrr, clbrdrt, clcbpat, clmrg, clvertalb, clvertalc,
    clvertalt, clvmgf, clvmrg, colortbl, deff, dn, f, fcharset, fi, field, fldinst, fldrslt,
    fonttbl, fs, green, i, ilvl, intbl, itap, jpegblip, keep, keepn, levelnfc, levelstartat,
    leveltext, li, lin, line, list, listid, listlevel, listoverride, listoverridetable, listtable,
    ls, nestcell, nestrow, nesttableprops, nosupersub, page, pagebb, par, pard, pichgoal, picscalex,
    picscaley, pict, picwgoal, plain, pn, pnindent, pnlcltr, pnlcrm, pnlvl, pnlvlblt, pnlvlbody,
    pnlvlcont, pndec, pnstart, pntxta, pntxtb, pnucltr, pnucrm, pngblip, qc, qj, ql, qr, red, ri, row, sa, sb, shppict, sl,
    slmult, shp, shprslt, sn, sp, strike, sub, super, sv, trgaph, trleft, trowd, trqc, u, uc, ul, ulnone, up, v, wmetafile,
};

struct TWordInfo {
    std::string_view Name;
    TWord Word = TWord::unknown;
    char16_t Symbol = 0;
};

// The table entry of a control word's name; an entry of TWord::unknown for
// names not in the table.
const TWordInfo& FindWord(std::string_view AName);

}  // namespace zel::rtf
