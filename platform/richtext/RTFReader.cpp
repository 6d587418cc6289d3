// RTF reading: a tokenizer over the bytes, a stack of groups with their
// character and paragraph properties, and builders of paragraphs, lists and
// (nested) tables. Control words are looked up in the table of
// RTFControlWords; text in a Windows code page is decoded by RTFCodePages.

#include "platform/richtext/RichRTF.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <array>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "platform/richtext/RTFCodePages.h"
#include "platform/richtext/RTFControlWords.h"
#include "platform/richtext/RVBinaryIO.h"

namespace zel {

namespace {

using RW = rtf::TWord;

// Opening a group beyond this depth fails the check in Run, so malformed input cannot grow the
// group stack without end.
constexpr int kMaxGroupDepth = 1000;
// Table nesting levels from \itap, \nestcell and \nestrow are clamped to 1..16, which also bounds
// FRowDefs and FTables.
constexpr int kMaxTableLevel = 16;
// Lengths beyond this many twips (about 7 metres) are damage.
constexpr int kMaxTwips = 10000000;

// Fifteen twips make one pixel (1440 twips an inch at 96 pixels an inch), rounded to nearest: 1440
// gives 96, 22 gives 1.
int TwipsToPixels(qint64 ATwips) { return static_cast<int>(std::lround(double(ATwips) / 15.0)); }

// ---- reader state ----

enum TDest {
    // Each group's destination decides where its bytes and control words go: dText and dField feed
    // the paragraph being built, the table and list destinations fill the reader's definitions,
    // and dSkip drops everything except that \bin still jumps over its binary bytes.
    dText,
    dSkip,
    dFontTable,
    dColorTable,
    dPict,
    dField,
    dFieldInst,
    dListTable,
    dList,
    dListLevel,
    dLevelText,
    dListOverrideTable,
    dListOverride,
    // An old-style paragraph number (\pn) and its texts before and after.
    dPn,
    dPnText,
    dNestTableProps,
    // A drawing shape's property group, its name and its value: none of it
    // is text; a picture value may be the shape's picture.
    dShapeProp,
    dShapeName,
    dShapeValue,
};

// The character look of a group: a new group starts with a copy, so closing it brings the
// enclosing look back. Font -1 means the document's \deff font; HalfPoints 24 is 12 points; Color
// and Back index the colour table, 0 meaning none.
struct TCharProps {
    int Font = -1;
    int HalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    int Color = 0;
    int Back = 0;
    int VShift = 0;      // percent
    int ShiftHalf = 0;   // \up / \dn in half points
    bool Super = false;
    bool Sub = false;
    bool Hidden = false;
};

// A paragraph's old-style number or bullet, as simpler word processors
// write lists: read into the same list levels as the list table's.
struct TPnDef {
    bool Set = false;   // the paragraph shows a number or bullet
    bool Cont = false;  // it goes on after the item before, without a marker
    bool Bullet = false;
    int Level = 0;
    int Nfc = 0;  // as \levelnfc counts kinds
    QString Before, After;
    int Indent = 0;  // twips
    int Start = 1;
    bool operator==(const TPnDef&) const = default;
};

// Paragraph properties, kept per group; a paragraph takes those in force at its first item.
// Indents and spacing are twips as written; Level only counts when InTable is set.
struct TParaProps {
    TRVAlignment Align = rvaLeft;
    int Left = 0, Right = 0, First = 0, Before = 0, After = 0;  // twips
    int LineSpacing = 0;
    bool LineMult = false;
    bool Keep = false;
    bool KeepNext = false;
    bool InTable = false;
    int Level = 1;  // \itap
    int ListOverride = 0;
    int ListLevel = 0;
    TPnDef Pn;
    bool BorderBottom = false;
    bool BorderTop = false;
    bool BorderLeft = false;
    bool BorderRight = false;
    int BorderWidth = 0;  // twips
    int BorderColor = 0;
    int Shading = 0;
    bool PageBreakBefore = false;
};

// One entry of the group stack: '{' pushes a copy of the top and '}' pops it, so everything here
// is scoped to the braces.
struct TGroup {
    TDest Dest = dText;
    TCharProps Char;
    TParaProps Para;
    int UC = 1;
    QString LinkTarget;
    QString FieldTarget;  // of a field group, once its instruction is read
    bool ShapeOwner = false;  // the group of a \shp, which owns an entry of FShapePictured
};

// One cell of a row definition, filled by the \cl words before its \cellx; Right is the cell's
// right edge from that \cellx and Borders holds rvs side bits.
struct TCellDef {
    int Right = 0;  // twips
    int Color = 0;
    TRVCellVAlign VAlign = rvcvaTop;
    unsigned Borders = 0;
    int BorderWidth = 0;
    int BorderColor = 0;
    bool HMerge = false;
    bool VMergeFirst = false;
    bool VMerge = false;
};

// Row definition of one table level: Cells in \cellx order, Pending gathering the next cell's
// words until its \cellx, Gap from \trgaph and Left from \trleft.
struct TRowDef {
    std::vector<TCellDef> Cells;
    TCellDef Pending;
    int Gap = 0;
    int Left = 0;
    bool Centre = false;
};

// A finished row: its cell documents and the row definition in force at its \row.
struct TRowBuild {
    std::vector<TRichDocument> Cells;
    TRowDef Def;
};

// A table being read at one level: its finished rows, the finished cells of the row in progress,
// and the cell now receiving paragraphs.
struct TTableBuild {
    std::vector<TRowBuild> Rows;
    std::vector<TRichDocument> Cells;
    TRichDocument Current;
};

// A level of a \list as read: Text keeps the raw \leveltext, whose first character is its length.
struct TListLevelDef {
    int Nfc = 0;
    int StartAt = 1;
    int Left = 0;
    int First = 0;
    QString Text;
    bool HasText = false;
};

// A picture being read: Data gathers its bytes, Nibble holds a pending hex digit or -1, goal sizes
// are twips and scales percent.
struct TPict {
    QByteArray Data;
    TRichPictureFormat Format = rpfUnknown;
    int GoalW = 0, GoalH = 0, ScaleX = 100, ScaleY = 100;
    int Nibble = -1;
};

// Reads one RTF byte array into a document in one pass. Run is the only entry point and is called
// once; the bytes, document, style sheet and options are held by reference and must outlive the
// reader.
class TRTFReader {
public:
    TRTFReader(const QByteArray& AData, TRichDocument& ADoc, TRVStyle& AStyle, const TRTFReadOptions& AOptions)
        : D(AData), FDoc(ADoc), S(AStyle), O(AOptions) {}

    // Only white space may come before the {\rtf header; the check fails otherwise.
    void Run() {
        qsizetype start = 0;
        while (start < D.size() && QChar::isSpace(uchar(D[start])))
            ++start;
        rvio::Check(D.mid(start, 5) == "{\\rtf");
        FPos = start;
        FPollClock.start();
        // The root group holds the defaults; CloseGroup never pops it.
        FGroups.push_back(TGroup());
        while (FPos < D.size()) {
            ReportProgress();
            const char c = D[FPos];
            if (c == '{') {
                ++FPos;
                // Text gathered so far belongs to the look before the brace, so it is ended before
                // the new group can change it.
                EndTextRun();
                FSkipFallback = 0;
                rvio::Check(FGroups.size() < size_t(kMaxGroupDepth));
                TGroup group = FGroups.back();
                // A field's target and a shape's ownership belong to the group that set them, not
                // to groups inside it.
                group.FieldTarget.clear();
                group.ShapeOwner = false;
                FGroups.push_back(group);
                // Only the first word after '{' (after an optional \*) can start a destination.
                FDestinationAllowed = true;
            } else if (c == '}') {
                ++FPos;
                EndTextRun();
                FSkipFallback = 0;
                CloseGroup();
            } else if (c == '\\') {
                ++FPos;
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                ++FPos;
            } else if (const qsizetype plain = PlainTextSpan(); plain > 0) {
                FDestinationAllowed = false;
                FRunText.append(QLatin1StringView(D.constData() + FPos, plain));
                FPos += plain;
            } else {
                ++FPos;
                FDestinationAllowed = false;
                Byte(static_cast<uchar>(c));
            }
        }
        EndTextRun();
        // Text without a final \par still becomes a paragraph, and a trailing line break keeps one
        // open.
        if (!FPara.empty() || FParaOpen)
            EndParagraph(false);
        // Tables left open at the end are closed into the document.
        EnsureDepth(0);
    }

private:
    TGroup& G() { return FGroups.back(); }

    // The ASCII text from FPos on that Byte would add to the run one
    // character at a time (no code page to decode, nothing pending), taken
    // at once; 0 when the next byte needs Byte. Short enough that the poll
    // is still asked often.
    qsizetype PlainTextSpan() {
        if (FSkipFallback > 0 || !FRunBytes.isEmpty() || (G().Dest != dText && G().Dest != dField) || G().Char.Hidden)
            return 0;
        // At most 256 bytes at a time, so ReportProgress still runs between spans.
        const qsizetype end = std::min(D.size(), FPos + 256);
        qsizetype at = FPos;
        for (; at < end; ++at) {
            const uchar c = static_cast<uchar>(D[at]);
            if (c >= 0x80 || c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n')
                break;
        }
        return at - FPos;
    }

    // Called once per main-loop step. Every 1024th step may run OnPoll, at most once per 10 ms
    // after the first; OnProgress is told every 64 KiB of input, and only when the percentage
    // changed: at 0x10000 bytes of a 1 MiB input it gets 6.
    void ReportProgress() {
        // The clock is read every few thousand steps, the poll told when
        // its interval has passed.
        if (O.OnPoll && ++FPollSteps >= kPollStride) {
            FPollSteps = 0;
            if (!FPolled || FPollClock.elapsed() >= kPollIntervalMs) {
                FPolled = true;
                FPollClock.restart();
                O.OnPoll();
            }
        }
        if (!O.OnProgress || FPos < FNextProgress)
            return;
        FNextProgress = FPos + 0x10000;
        const int percent = static_cast<int>(FPos * 100 / std::max<qsizetype>(1, D.size()));
        if (percent != FLastProgress) {
            FLastProgress = percent;
            O.OnProgress(percent);
        }
    }

    // ---- tokens ----

    void ControlWord() {
        // A backslash at the very end of the input is dropped.
        if (FPos >= D.size())
            return;
        const char c = D[FPos];
        if (!std::isalpha(static_cast<uchar>(c))) {
            ++FPos;
            ControlSymbol(c);
            return;
        }
        const qsizetype wordStart = FPos;
        // A name is at most 32 letters; any further letters are not part of it.
        while (FPos < D.size() && std::isalpha(static_cast<uchar>(D[FPos])) && FPos - wordStart < 32)
            ++FPos;
        const std::string_view word(D.constData() + wordStart, size_t(FPos - wordStart));
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        // A minus sign belongs to the parameter only when a digit follows.
        if (FPos < D.size() && D[FPos] == '-' && FPos + 1 < D.size() && std::isdigit(uchar(D[FPos + 1]))) {
            negative = true;
            ++FPos;
        }
        const qsizetype digitsStart = FPos;
        while (FPos < D.size() && std::isdigit(static_cast<uchar>(D[FPos]))) {
            // Only the first ten digits count, which a qint64 holds without overflow; the value is
            // then clamped to int, so \fs99999999999 gives 2147483647 before \fs clamps it
            // further.
            if (FPos - digitsStart < 10)
                param = param * 10 + (D[FPos] - '0');
            ++FPos;
        }
        hasParam = FPos > digitsStart;
        // One space after a word is its delimiter and is consumed; further spaces are text.
        if (FPos < D.size() && D[FPos] == ' ')
            ++FPos;
        param = std::clamp<qint64>(negative ? -param : param, -2147483647LL, 2147483647LL);
        Word(rtf::FindWord(word), hasParam, static_cast<int>(param));
    }

    void ControlSymbol(char AChar) {
        switch (AChar) {
        case '\'': {
            // A \' with fewer than two characters left ends the reading of the input.
            if (FPos + 2 > D.size()) {
                FPos = D.size();
                return;
            }
            bool ok = false;
            const int value = D.mid(FPos, 2).toInt(&ok, 16);
            FPos += 2;
            // Two characters that do not read as hex are passed over without output.
            if (ok)
                HexByte(static_cast<uchar>(value));
            return;
        }
        case '*':
            // Marks the next control word as an ignorable destination.
            FIgnorable = true;
            return;
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslashes are literal text bytes.
            Byte(static_cast<uchar>(AChar));
            return;
        // \~ and \_ give the non-breaking space and hyphen; \- (an optional hyphen) gives nothing.
        case '~':
            Char(QChar(0x00A0));
            return;
        case '_':
            Char(QChar(0x2011));
            return;
        case '-':
            return;
        // A backslash before a line end acts as \par.
        case '\r':
        case '\n':
            Word(rtf::FindWord("par"), false, 0);
            return;
        case '\t':
            Char(u'\t');
            return;
        default:
            return;
        }
    }

    void Byte(uchar AByte) {
        if (FSkipFallback > 0) {
            --FSkipFallback;
            return;
        }
        switch (G().Dest) {
        case dSkip:
            return;
        case dPict:
            PictNibble(AByte);
            return;
        case dShapeName:
            FShapePropName += QChar(AByte);
            return;
        case dFontTable:
            // A semicolon ends the name of the font last set by \f in the table.
            if (AByte == ';') {
                FFonts[FCurrentFont].Name = FFontName.trimmed();
                FFontName.clear();
            } else {
                FFontName += QChar(AByte);
            }
            return;
        case dColorTable:
            if (AByte == ';') {
                // A semicolon ends one colour entry; an entry with no \red, \green or \blue is
                // stored as an invalid colour, which keeps later indices in step.
                FColors.push_back(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
                FRed = FGreen = FBlue = 0;
                FColorSet = false;
            }
            return;
        case dFieldInst:
            FFieldInst += QChar(AByte);
            return;
        case dLevelText:
            FLevel.Text += QChar(AByte);
            FLevel.HasText = true;
            return;
        case dPnText:
            PnText(QChar(AByte));
            return;
        case dText:
        case dField:
            // A tab byte is taken as a tab character; Char still drops it in hidden text.
            if (AByte == '\t') {
                Char(u'\t');
                return;
            }
            if (G().Char.Hidden)
                return;
            // ASCII goes straight to the run only when no undecoded bytes wait, so the text keeps
            // its order.
            if (AByte < 0x80 && FRunBytes.isEmpty()) {
                Char(QChar(AByte));
                return;
            }
            RunByte(AByte);
            return;
        default:
            return;
        }
    }

    // A byte from \'xx: a picture takes it as a raw byte, list and number texts and font names as
    // a Latin-1 character, and text as a byte in the current code page; other destinations drop
    // it.
    void HexByte(uchar AByte) {
        if (FSkipFallback > 0) {
            --FSkipFallback;
            return;
        }
        if (G().Dest == dPict) {
            FPict.Data.append(static_cast<char>(AByte));
            return;
        }
        if (G().Dest == dLevelText) {
            FLevel.Text += QChar(AByte);
            FLevel.HasText = true;
            return;
        }
        if (G().Dest == dPnText) {
            PnText(QChar(AByte));
            return;
        }
        if (G().Dest == dFontTable) {
            FFontName += QChar(AByte);
            return;
        }
        if ((G().Dest == dText || G().Dest == dField) && !G().Char.Hidden)
            RunByte(AByte);
    }

    // The code page of the current font's \fcharset, or the \ansicpg page (1252 until set) when
    // the font has no charset or is not in the font table; a group without \f uses the \deff font.
    int CurrentCodePage() const {
        const int font = FGroups.back().Char.Font >= 0 ? FGroups.back().Char.Font : FDefaultFont;
        const auto it = FFonts.find(font);
        if (it != FFonts.end() && it->second.Charset >= 0)
            return rtf::CodePageOfCharset(it->second.Charset, FAnsiCodePage);
        return FAnsiCodePage;
    }

    void RunByte(uchar AByte) {
        const int page = CurrentCodePage();
        // Bytes in another code page end the pending run first, so each run is decoded with one
        // page, and a double-byte character written as two \' escapes stays together.
        if (!FRunBytes.isEmpty() && page != FRunPage)
            FlushBytes();
        FRunPage = page;
        FRunBytes.append(static_cast<char>(AByte));
    }

    void FlushBytes() {
        if (FRunBytes.isEmpty())
            return;
        FRunText += rtf::DecodeCodePage(FRunBytes, FRunPage);
        FRunBytes.clear();
    }

    // A decoded character, sent to the current destination.
    void Char(QChar AChar) {
        if (FSkipFallback > 0) {
            --FSkipFallback;
            return;
        }
        if (G().Dest == dLevelText) {
            FLevel.Text += AChar;
            FLevel.HasText = true;
            return;
        }
        if (G().Dest == dPnText) {
            PnText(AChar);
            return;
        }
        if (G().Dest == dFieldInst) {
            FFieldInst += AChar;
            return;
        }
        if (G().Dest == dFontTable) {
            FFontName += AChar;
            return;
        }
        if ((G().Dest != dText && G().Dest != dField) || G().Char.Hidden)
            return;
        // Pending bytes are decoded first so they stay before this character.
        FlushBytes();
        FRunText += AChar;
    }

    void CloseGroup() {
        if (FGroups.size() <= 1)
            return;  // an unbalanced closing brace
        // A copy, since the pop below destroys the entry.
        const TGroup closing = FGroups.back();
        FGroups.pop_back();
        TGroup& parent = FGroups.back();
        // Closing the group that met \shp ends that shape's entry.
        if (closing.ShapeOwner && !FShapePictured.empty())
            FShapePictured.pop_back();
        switch (closing.Dest) {
        case dPict:
            // Only the outermost picture group ends the picture; groups nested in it are part of
            // it.
            if (parent.Dest != dPict)
                EndPicture();
            break;
        case dFieldInst:
            if (parent.Dest != dFieldInst) {
                // Takes the target of HYPERLINK, quoted (with an optional \l switch) or as the
                // next word: HYPERLINK \l "Intro" gives Intro. The target goes to the field group,
                // where \fldrslt finds it.
                static const QRegularExpression link(
                    QStringLiteral("HYPERLINK\\s+(?:\\\\l\\s+)?\"([^\"]*)\"|HYPERLINK\\s+(\\S+)"));
                const QRegularExpressionMatch match = link.match(FFieldInst);
                if (match.hasMatch())
                    parent.FieldTarget = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
                FFieldInst.clear();
            }
            break;
        case dListLevel:
            // Levels count only inside a list, and a list only with a non-zero \listid; a later
            // list of the same id replaces the earlier.
            if (parent.Dest == dList)
                FList.push_back(FLevel);
            break;
        case dList:
            if (parent.Dest == dListTable && FListId != 0)
                FListDefs[FListId] = FList;
            break;
        case dListOverride:
            // An override with \ls 0 is dropped; otherwise its \ls number maps to its list id.
            if (FOverrideLs != 0)
                FOverrides[FOverrideLs] = FOverrideList;
            break;
        case dPn:
            // The \pn definition becomes the enclosing paragraph's.
            if (parent.Dest == dText || parent.Dest == dField)
                parent.Para.Pn = FPn;
            break;
        case dNestTableProps:
            // Row definitions after the nested properties go to level 1 again.
            FDefLevel = 1;
            break;
        default:
            break;
        }
    }

    // ---- control words ----

    void SetDest(TDest ADest) { G().Dest = ADest; }

    void Word(const rtf::TWordInfo& AInfo, bool AHasParam, int AParam) {
        const RW AWord = AInfo.Word;
        const bool ignorable = FIgnorable;
        FIgnorable = false;
        const bool destination = FDestinationAllowed;
        FDestinationAllowed = false;
        if (AWord != RW::u && FSkipFallback > 0)
            FSkipFallback = 0;
        // Inside a skipped destination only \bin matters: its binary bytes are jumped over so they
        // cannot be read as braces.
        if (G().Dest == dSkip) {
            if (AWord == RW::bin && AParam > 0)
                FPos = std::min<qsizetype>(D.size(), FPos + AParam);
            return;
        }
        // A toggle without parameter means on: \b is \b1, while \b0 turns bold off.
        const int p = AHasParam ? AParam : 1;
        // Text before the word keeps the properties it was written in.
        EndTextRun();
        if (ShapeWord(AWord, AParam))
            return;

        // Destinations.
        if (AWord == RW::fonttbl) return SetDest(dFontTable);
        if (AWord == RW::colortbl) return SetDest(dColorTable);
        if (AWord == RW::pict) {
            FPict = TPict();
            return SetDest(dPict);
        }
        if (AWord == RW::field) return SetDest(dField);
        if (AWord == RW::fldinst) {
            FFieldInst.clear();
            return SetDest(dFieldInst);
        }
        if (AWord == RW::fldrslt) {
            // The field group is the one enclosing the result group; its FieldTarget was set when
            // its \fldinst closed.
            if (FGroups.size() >= 2)
                G().LinkTarget = FGroups[FGroups.size() - 2].FieldTarget;
            return SetDest(dText);
        }
        if (AWord == RW::listtable) return SetDest(dListTable);
        if (AWord == RW::list && G().Dest == dListTable) {
            FList.clear();
            FListId = 0;
            return SetDest(dList);
        }
        if (AWord == RW::listlevel && G().Dest == dList) {
            FLevel = TListLevelDef();
            return SetDest(dListLevel);
        }
        if (AWord == RW::leveltext && G().Dest == dListLevel) return SetDest(dLevelText);
        if (AWord == RW::listoverridetable) return SetDest(dListOverrideTable);
        if (AWord == RW::listoverride && G().Dest == dListOverrideTable) {
            FOverrideLs = 0;
            FOverrideList = 0;
            return SetDest(dListOverride);
        }
        if (AWord == RW::pn && (G().Dest == dText || G().Dest == dField)) {
            FPn = TPnDef();
            FPn.Set = true;
            return SetDest(dPn);
        }
        if ((AWord == RW::pntxtb || AWord == RW::pntxta) && G().Dest == dPn) {
            FPnTextAfter = AWord == RW::pntxta;
            (FPnTextAfter ? FPn.After : FPn.Before).clear();
            return SetDest(dPnText);
        }
        if (AWord == RW::nesttableprops) {
            FDefLevel = std::max(2, G().Para.Level);
            return SetDest(dNestTableProps);
        }
        if (AWord == RW::shppict)
            return;  // groups whose content is read as it comes
        // An unknown word after {\* starts a destination that is skipped whole; known ones were
        // taken above.
        if (AWord == RW::skipped || (ignorable && destination))
            return SetDest(dSkip);

        TGroup& g = G();
        switch (g.Dest) {
        case dFontTable:
            if (AWord == RW::f) {
                FCurrentFont = AParam;
                // A new font starts with no charset, so its text uses the \ansicpg page unless
                // \fcharset follows.
                FFonts[FCurrentFont].Charset = -1;
                FFontName.clear();
            } else if (AWord == RW::fcharset) {
                FFonts[FCurrentFont].Charset = AParam;
            }
            return;
        case dColorTable:
            if (AWord == RW::red) {
                // Colour components are clamped to 0..255.
                FRed = std::clamp(AParam, 0, 255);
                FColorSet = true;
            } else if (AWord == RW::green) {
                FGreen = std::clamp(AParam, 0, 255);
                FColorSet = true;
            } else if (AWord == RW::blue) {
                FBlue = std::clamp(AParam, 0, 255);
                FColorSet = true;
            }
            return;
        case dPict:
            PictWord(AWord, AParam);
            return;
        case dList:
            if (AWord == RW::listid)
                FListId = AParam;
            return;
        case dListLevel:
            // Level words count only in a list level; indents are clamped to plus or minus
            // kMaxTwips.
            if (AWord == RW::levelnfc)
                FLevel.Nfc = AParam;
            else if (AWord == RW::levelstartat)
                FLevel.StartAt = AParam;
            else if (AWord == RW::li)
                FLevel.Left = std::clamp(AParam, -kMaxTwips, kMaxTwips);
            else if (AWord == RW::fi)
                FLevel.First = std::clamp(AParam, -kMaxTwips, kMaxTwips);
            return;
        case dLevelText:
        case dPnText:
            if (AWord == RW::u)
                Unicode(AParam);
            return;
        case dPn:
            PnWord(AWord, AParam);
            return;
        case dListOverride:
            if (AWord == RW::listid)
                FOverrideList = AParam;
            else if (AWord == RW::ls)
                FOverrideLs = AParam;
            return;
        case dFieldInst:
            if (AWord == RW::u)
                Unicode(AParam);
            return;
        case dListTable:
        case dListOverrideTable:
            return;
        default:
            break;
        }

        // Document-level words.
        if (AWord == RW::ansicpg) {
            // An unknown \ansicpg leaves the page as it was.
            if (rtf::IsKnownCodePage(AParam))
                FAnsiCodePage = AParam;
            return;
        }
        if (AWord == RW::deff) {
            FDefaultFont = AParam;
            return;
        }
        if (AWord == RW::uc) {
            // The fallback count is held per group and clamped to 0..10.
            g.UC = std::clamp(AParam, 0, 10);
            return;
        }
        if (AWord == RW::u) {
            Unicode(AParam);
            return;
        }
        if (AWord == RW::bin) {
            // Binary data outside a picture is jumped over, never past the end.
            if (AParam > 0)
                FPos = std::min<qsizetype>(D.size(), FPos + AParam);
            return;
        }
        // Property words are tried in this order; a word none takes is ignored unless it is \par,
        // \line, \page or a symbol.
        if (CharWord(AWord, AHasParam, p, AParam))
            return;
        if (ParaWord(AWord, AHasParam, p, AParam))
            return;
        if (TableWord(AWord, AParam))
            return;
        SpecialWord(AInfo);
    }

    void Unicode(int AParam) {
        int code = AParam < 0 ? AParam + 65536 : AParam;
        if (code < 0 || code > 0xFFFF)
            code = 0xFFFD;
        const int skip = G().UC;
        FSkipFallback = 0;
        Char(QChar(static_cast<char16_t>(code)));
        FSkipFallback = skip;
    }

    bool CharWord(RW W, bool AHasParam, int p, int AParam) {
        TCharProps& c = G().Char;
        if (W == RW::plain) {
            // \plain resets the look, the font back to the \deff one.
            c = TCharProps();
        } else if (W == RW::b) {
            c.Bold = p != 0;
        } else if (W == RW::i) {
            c.Italic = p != 0;
        } else if (W == RW::ul) {
            c.Underline = p != 0;
        } else if (W == RW::ulnone) {
            c.Underline = false;
        } else if (W == RW::strike) {
            c.Strike = p != 0;
        } else if (W == RW::f) {
            c.Font = AParam;
        } else if (W == RW::fs) {
            // Sizes are clamped to 1..1638 points; \fs without parameter is 12 points.
            c.HalfPoints = AHasParam ? std::clamp(AParam, 2, 3276) : 24;
        } else if (W == RW::cf) {
            c.Color = AParam;
        } else if (W == RW::cb) {
            c.Back = AParam;
        } else if (W == RW::super) {
            c.Super = true;
            c.Sub = false;
        } else if (W == RW::sub) {
            c.Sub = true;
            c.Super = false;
        } else if (W == RW::nosupersub) {
            c.Super = c.Sub = false;
        } else if (W == RW::up) {
            c.ShiftHalf = AHasParam ? AParam : 6;
        } else if (W == RW::dn) {
            c.ShiftHalf = -(AHasParam ? AParam : 6);
        } else if (W == RW::v) {
            c.Hidden = p != 0;
        } else {
            return false;
        }
        return true;
    }

    bool ParaWord(RW W, bool, int p, int AParam) {
        TParaProps& q = G().Para;
        if (W == RW::pard) {
            // \pard resets the paragraph and forgets which element the border words were for.
            q = TParaProps();
            FBorderOwner = boNone;
        } else if (W == RW::ql) {
            q.Align = rvaLeft;
        } else if (W == RW::qr) {
            q.Align = rvaRight;
        } else if (W == RW::qc) {
            q.Align = rvaCenter;
        } else if (W == RW::qj) {
            q.Align = rvaJustify;
        } else if (W == RW::li || W == RW::lin) {
            q.Left = AParam;
        } else if (W == RW::ri) {
            q.Right = AParam;
        } else if (W == RW::fi) {
            q.First = AParam;
        } else if (W == RW::sb) {
            q.Before = AParam;
        } else if (W == RW::sa) {
            q.After = AParam;
        } else if (W == RW::sl) {
            q.LineSpacing = AParam;
        } else if (W == RW::slmult) {
            q.LineMult = p != 0;
        } else if (W == RW::keep) {
            q.Keep = p != 0;
        } else if (W == RW::keepn) {
            q.KeepNext = p != 0;
        } else if (W == RW::intbl) {
            q.InTable = true;
        } else if (W == RW::itap) {
            q.Level = std::clamp(AParam, 0, kMaxTableLevel);
            // \itap0 does not undo an \intbl given before it.
            q.InTable = q.InTable || q.Level > 0;
        } else if (W == RW::ls) {
            q.ListOverride = AParam;
        } else if (W == RW::ilvl) {
            // Levels are clamped to the nine a list has.
            q.ListLevel = std::clamp(AParam, 0, 8);
        } else if (W == RW::pagebb) {
            q.PageBreakBefore = p != 0;
        } else if (W == RW::cbpat) {
            q.Shading = AParam;
        } else if (W == RW::brdrb || W == RW::brdrt || W == RW::brdrl || W == RW::brdrr) {
            (W == RW::brdrb ? q.BorderBottom : W == RW::brdrt ? q.BorderTop : W == RW::brdrl ? q.BorderLeft : q.BorderRight) = true;
            // A paragraph border side makes the following \brdrw and \brdrcf apply to the
            // paragraph.
            FBorderOwner = boParagraph;
        } else if (W == RW::brdrw) {
            // Width and colour go to the pending cell when a cell border side was named last.
            if (FBorderOwner == boCell)
                CellDef().Pending.BorderWidth = AParam;
            else
                q.BorderWidth = AParam;
        } else if (W == RW::brdrcf) {
            if (FBorderOwner == boCell)
                CellDef().Pending.BorderColor = AParam;
            else
                q.BorderColor = AParam;
        } else if (W == RW::brdrnone) {
            // \brdrnone takes back the cell side named last; on a paragraph it does nothing.
            if (FBorderOwner == boCell)
                CellDef().Pending.Borders &= ~FBorderSide;
        } else {
            return false;
        }
        return true;
    }

    // The row definition of a table level (clamped to 1..16), created on first use.
    TRowDef& FRowDef(int ALevel) {
        ALevel = std::clamp(ALevel, 1, kMaxTableLevel);
        if (FRowDefs.size() < size_t(ALevel))
            FRowDefs.resize(size_t(ALevel));
        return FRowDefs[size_t(ALevel) - 1];
    }

    // Inside \nesttableprops definitions go to the nested level; everywhere else to level 1.
    TRowDef& CellDef() { return FRowDef(G().Dest == dNestTableProps ? FDefLevel : 1); }

    bool TableWord(RW W, int AParam) {
        const int level = G().Dest == dNestTableProps ? FDefLevel : 1;
        if (W == RW::trowd) {
            // \trowd starts the level's row definition afresh.
            FRowDef(level) = TRowDef();
            return true;
        }
        TRowDef& def = FRowDef(level);
        if (W == RW::cellx) {
            // \cellx fixes the pending cell's right edge and appends it; the next cell starts from
            // defaults.
            def.Pending.Right = std::clamp(AParam, -kMaxTwips, kMaxTwips);
            def.Cells.push_back(def.Pending);
            def.Pending = TCellDef();
            FBorderOwner = boNone;
        } else if (W == RW::trgaph) {
            def.Gap = std::max(0, AParam);
        } else if (W == RW::trleft) {
            def.Left = std::clamp(AParam, -kMaxTwips, kMaxTwips);
        } else if (W == RW::trqc) {
            def.Centre = true;
        } else if (W == RW::clcbpat) {
            def.Pending.Color = AParam;
        } else if (W == RW::clvertalc) {
            def.Pending.VAlign = rvcvaMiddle;
        } else if (W == RW::clvertalb) {
            def.Pending.VAlign = rvcvaBottom;
        } else if (W == RW::clvertalt) {
            def.Pending.VAlign = rvcvaTop;
        } else if (W == RW::clmrg) {
            def.Pending.HMerge = true;
        } else if (W == RW::clvmgf) {
            def.Pending.VMergeFirst = true;
        } else if (W == RW::clvmrg) {
            def.Pending.VMerge = true;
        } else if (W == RW::clbrdrt || W == RW::clbrdrl || W == RW::clbrdrb || W == RW::clbrdrr) {
            const unsigned side = W == RW::clbrdrt ? rvsTop : W == RW::clbrdrl ? rvsLeft : W == RW::clbrdrb ? rvsBottom : rvsRight;
            def.Pending.Borders |= side;
            FBorderSide = side;
            FBorderOwner = boCell;
        } else if (W == RW::cell) {
            // \cell ends a level-1 cell; \nestcell and \nestrow end a cell or row of the
            // paragraph's level, at least 2.
            EndCell(1);
        } else if (W == RW::nestcell) {
            EndCell(std::max(2, G().Para.Level));
        } else if (W == RW::row) {
            EndRow(1);
        } else if (W == RW::nestrow) {
            EndRow(std::max(2, G().Para.Level));
        } else if (W == RW::brdrs) {
            // a border style: nothing beyond the side having a border
        } else {
            return false;
        }
        return true;
    }

    void SpecialWord(const rtf::TWordInfo& AInfo) {
        const RW W = AInfo.Word;
        if (W == RW::symbol) {
            Char(QChar(AInfo.Symbol));
        } else if (W == RW::par) {
            EndParagraph(true);
        } else if (W == RW::line) {
            // As a new paragraph when the options say so; else the next item starts a new line of
            // the same paragraph, and a paragraph stays open to end even if nothing follows.
            if (O.LineBreaksAsParagraphs) {
                EndParagraph(true);
            } else {
                FLinePending = true;
                FParaOpen = true;
            }
        } else if (W == RW::page) {
            // A page break ends a non-empty paragraph, then goes where the next paragraph would:
            // into the document or into the open cell at that table depth.
            if (!FPara.empty())
                EndParagraph(false);
            EnsureDepth(TargetLevel());
            TargetDoc().AddPageBreak();
        }
    }

    // ---- drawing shapes ----

    // Word processors write a picture as a shape: {\shp{\*\shpinst
    // {\sp{\sn name}{\sv value}}...} {\shprslt fallback}}, the picture being
    // the value of "pib" (or of "fillBlip" for a shape filled with it). The
    // properties are no text; the shape gives one picture, so the fallback
    // is read only when the shape gave none. True when AWord was taken.
    bool ShapeWord(RW AWord, int AParam) {
        // Inside a shape's property groups every word is taken here, so none of them turns into
        // text or properties.
        const TDest dest = G().Dest;
        if (dest == dShapeProp || dest == dShapeName || dest == dShapeValue) {
            if (AWord == RW::sn) {
                FShapePropName.clear();
                SetDest(dShapeName);
            } else if (AWord == RW::sv) {
                SetDest(dShapeValue);
            } else if (AWord == RW::pict && dest == dShapeValue && ShapeTakesPicture()) {
                FPict = TPict();
                FPictFromShape = true;
                SetDest(dPict);
            } else if (AWord == RW::pict || AWord == RW::bin) {
                // Other pictures of a shape (its shadow, a second fill)
                // and binary values are passed over.
                SetDest(dSkip);
                if (AWord == RW::bin && AParam > 0)
                    FPos = std::min<qsizetype>(D.size(), FPos + AParam);
            }
            return true;
        }
        if (AWord == RW::shp) {
            // A group makes at most one shape entry, however often \shp appears in it.
            if (!G().ShapeOwner) {
                G().ShapeOwner = true;
                FShapePictured.push_back(false);
            }
            return true;
        }
        if (AWord == RW::sp) {
            SetDest(dShapeProp);
            return true;
        }
        if (AWord == RW::shprslt) {
            // The fallback result is skipped only when the shape's picture was read.
            if (!FShapePictured.empty() && FShapePictured.back())
                SetDest(dSkip);
            return true;
        }
        return false;
    }

    bool ShapeTakesPicture() const {
        if (FShapePictured.empty() || FShapePictured.back())
            return false;
        const QString name = FShapePropName.trimmed();
        return name == QLatin1String("pib") || name == QLatin1String("fillBlip");
    }

    // ---- pictures ----

    void PictWord(RW W, int AParam) {
        // Only PNG and JPEG set a format; scales are clamped to 1..10000 percent and goal sizes to
        // zero or more.
        if (W == RW::pngblip)
            FPict.Format = rpfPNG;
        else if (W == RW::jpegblip)
            FPict.Format = rpfJPEG;
        else if (W == RW::wmetafile)
            FPict.Format = rpfUnknown;
        else if (W == RW::picwgoal)
            FPict.GoalW = std::max(0, AParam);
        else if (W == RW::pichgoal)
            FPict.GoalH = std::max(0, AParam);
        else if (W == RW::picscalex)
            FPict.ScaleX = std::clamp(AParam, 1, 10000);
        else if (W == RW::picscaley)
            FPict.ScaleY = std::clamp(AParam, 1, 10000);
        else if (W == RW::bin && AParam > 0) {
            // Binary picture data is taken raw, clipped to the input that remains.
            const qsizetype n = std::min<qsizetype>(AParam, D.size() - FPos);
            FPict.Data.append(D.mid(FPos, n));
            FPos += n;
        }
    }

    void PictNibble(uchar AByte) {
        // Hex digits of either case make bytes two at a time; anything else, such as the line ends
        // between them, is passed over: '8' then 'f' gives 0x8F. A lone digit at the end is
        // dropped.
        int value;
        if (AByte >= '0' && AByte <= '9')
            value = AByte - '0';
        else if (AByte >= 'a' && AByte <= 'f')
            value = AByte - 'a' + 10;
        else if (AByte >= 'A' && AByte <= 'F')
            value = AByte - 'A' + 10;
        else
            return;
        if (FPict.Nibble < 0) {
            FPict.Nibble = value;
        } else {
            FPict.Data.append(static_cast<char>((FPict.Nibble << 4) | value));
            FPict.Nibble = -1;
        }
    }

    void EndPicture() {
        // A shape whose picture was read, even one left out later, gives no
        // second copy from its fallback.
        const bool fromShape = std::exchange(FPictFromShape, false);
        if (fromShape && FPict.Format != rpfUnknown && !FShapePictured.empty())
            FShapePictured.back() = true;
        // A shape's picture of a kind we cannot show leaves the picture to
        // the shape's result, which is read then: nothing is left out yet.
        if (fromShape && FPict.Format == rpfUnknown) {
            FPict = TPict();
            return;
        }
        TRichPicture picture;
        picture.Data = FPict.Data;
        picture.Format = FPict.Format;
        // Bytes of another known kind are read as that kind; bytes of no
        // known kind keep the declared one for OnPicture (which may say that
        // the picture cannot be read) and are left out below.
        if (const TRichPictureFormat detected = TRichPicture::DetectFormat(picture.Data);
            picture.Format != rpfUnknown && detected != rpfUnknown && detected != picture.Format)
            picture.Format = detected;
        // Goal sizes are twips scaled by percent: \picwgoal2880 with \picscalex50 gives 1440
        // twips, 96 pixels. Width and height are set only when a goal was given.
        if (FPict.GoalW > 0)
            picture.Width = std::clamp(TwipsToPixels(qint64(FPict.GoalW) * FPict.ScaleX / 100), 0, 100000);
        if (FPict.GoalH > 0)
            picture.Height = std::clamp(TwipsToPixels(qint64(FPict.GoalH) * FPict.ScaleY / 100), 0, 100000);
        FPict = TPict();
        // OnPicture sees the picture with the top-level paragraph it falls in; the checks below
        // come after it, and the picture is added only with data of a detected, known format.
        if (O.OnPicture)
            O.OnPicture(picture, TopParagraph());
        if (picture.Data.isEmpty() || picture.Format == rpfUnknown ||
            TRichPicture::DetectFormat(picture.Data) == rpfUnknown)
            return;
        TRichItem item(rikPicture);
        item.Picture = picture;
        AddInline(std::move(item));
    }

    // ---- runs and paragraphs ----

    TFontInfo FontOf(const TCharProps& c, const QString& ALink) const {
        // The font of a look: name and charset from the font table, size rounded up to whole
        // points (\fs21 gives 11), colour black when the index has none.
        TFontInfo f;
        const int fontNo = c.Font >= 0 ? c.Font : FDefaultFont;
        const auto font = FFonts.find(fontNo);
        if (font != FFonts.end() && !font->second.Name.isEmpty())
            f.FontName = font->second.Name;
        if (font != FFonts.end() && font->second.Charset >= 0)
            f.Charset = font->second.Charset;
        f.Size = std::max(1, (c.HalfPoints + 1) / 2);
        unsigned style = 0;
        if (c.Bold)
            style |= rvfsBold;
        if (c.Italic)
            style |= rvfsItalic;
        if (c.Underline)
            style |= rvfsUnderline;
        if (c.Strike)
            style |= rvfsStrikeOut;
        f.Style = style;
        f.Color = ColorAt(c.Color);
        if (!f.Color.isValid())
            f.Color = QColor(0, 0, 0);
        f.BackColor = c.Back > 0 ? ColorAt(c.Back) : QColor();
        if (c.Super)
            f.VShift = 30;
        else if (c.Sub)
            f.VShift = -30;
        else if (c.ShiftHalf != 0)
            f.VShift = std::clamp(static_cast<int>(std::lround(c.ShiftHalf * 100.0 / std::max(2, c.HalfPoints))),
                                  -100, 100);
        // Text inside a field result with a target is a jump.
        f.Jump = !ALink.isEmpty();
        return f;
    }

    QColor ColorAt(int AIndex) const {
        // Index 0 and indices past the table give an invalid colour.
        return AIndex > 0 && AIndex < static_cast<int>(FColors.size()) ? FColors[size_t(AIndex)] : QColor();
    }

    // The options' mapping decides the style number when given; otherwise the style sheet finds or
    // adds one.
    int TextStyleNo(const TFontInfo& AFont) { return O.TextStyleOf ? O.TextStyleOf(AFont) : S.FindOrAddTextStyle(AFont); }

    // Ends the text gathered so far as one text item in the current look.
    void EndTextRun() {
        FlushBytes();
        if (FRunText.isEmpty())
            return;
        const QString text = FRunText;
        FRunText.clear();
        const TGroup& g = FGroups.back();
        const int styleNo = TextStyleNo(FontOf(g.Char, g.LinkTarget));
        // A run in the same style and link as the last text item joins it, unless a line break
        // comes between.
        if (!FPara.empty() && !FLinePending) {
            TRichItem& last = FPara.back();
            if (last.IsText() && last.StyleNo == styleNo && last.Tag == g.LinkTarget) {
                last.Text += text;
                return;
            }
        }
        TRichItem item(rikText);
        item.Text = text.size() == 1 && text[0].unicode() < 128 ? AsciiCharText(text[0].unicode()) : text;
        item.StyleNo = styleNo;
        item.Tag = g.LinkTarget;
        AddInline(std::move(item));
    }

    void CountItem() {
        // OnTooManyItems is called for every item counted past MaxItems.
        if (O.MaxItems > 0 && ++FItemsRead > O.MaxItems && O.OnTooManyItems)
            O.OnTooManyItems();
    }

    void AddInline(TRichItem AItem) {
        CountItem();
        // The first item fixes the paragraph's properties; words later in the paragraph do not
        // change them.
        if (FPara.empty())
            FParaProps = G().Para;
        // A pending line break starts the item on a new line, except as the paragraph's first
        // item.
        AItem.Start = FLinePending && !FPara.empty() ? risNewLine : risSameParagraph;
        FLinePending = false;
        FParaOpen = true;
        FPara.push_back(std::move(AItem));
    }

    int TargetLevel() const {
        const TParaProps& q = FPara.empty() ? FGroups.back().Para : FParaProps;
        // Level 0 is the document itself; 1..16 a table depth.
        return q.InTable ? std::clamp(q.Level, 1, kMaxTableLevel) : 0;
    }

    // Items go into the innermost open table's current cell, or into the document when none is
    // open.
    TRichDocument& TargetDoc() { return FTables.empty() ? FDoc : FTables.back().Current; }

    // The top-level paragraph the next item falls in (a table too goes in
    // as its own), counted on from the last call: the document only grows.
    int TopParagraph() {
        // The first item always counts as a paragraph start.
        for (; FCountedItems < FDoc.Items.size(); ++FCountedItems)
            if (FCountedItems == 0 || FDoc.Items[FCountedItems].StartsParagraph())
                ++FTopParagraphs;
        return FTopParagraphs;
    }

    int ParaStyleOf(const TParaProps& q, bool AList) {
        // A fixed style from the options overrides every paragraph property.
        if (O.ParaStyleNo >= 0)
            return O.ParaStyleNo;
        TParaInfo p;
        p.Alignment = q.Align;
        // List paragraphs take their indents from the list level.
        if (!AList) {
            p.LeftIndent = TwipsToPixels(q.Left);
            p.FirstIndent = TwipsToPixels(q.First);
        }
        p.RightIndent = TwipsToPixels(q.Right);
        p.SpaceBefore = TwipsToPixels(q.Before);
        p.SpaceAfter = TwipsToPixels(q.After);
        // Multiple spacing is in 240ths of a line: \sl480\slmult1 gives 200, clamped to 10..1000;
        // exact spacing is not carried over.
        if (q.LineMult && q.LineSpacing > 0)
            p.LineSpacing = std::clamp(static_cast<int>(std::lround(q.LineSpacing * 100.0 / 240.0)), 10, 1000);
        p.SetOption(rvpaoKeepLinesTogether, q.Keep);
        p.SetOption(rvpaoKeepWithNext, q.KeepNext);
        p.BackColor = q.Shading > 0 ? ColorAt(q.Shading) : QColor();
        // A list paragraph's bottom border alone draws no border.
        if (q.BorderTop || q.BorderLeft || q.BorderRight || (q.BorderBottom && !AList)) {
            p.Border.Style = rvbSingle;
            p.Border.Width = std::max(1, TwipsToPixels(q.BorderWidth));
            p.Border.Color = q.BorderColor > 0 && ColorAt(q.BorderColor).isValid() ? ColorAt(q.BorderColor)
                                                                                     : QColor(0, 0, 0);
            p.Border.Sides = (q.BorderLeft ? rvsLeft : 0u) | (q.BorderTop ? rvsTop : 0u) |
                             (q.BorderRight ? rvsRight : 0u) | (q.BorderBottom ? rvsBottom : 0u);
        }
        return S.FindOrAddParaStyle(p);
    }

    bool ListMarkerOf(const TParaProps& q, TRichListMarker& AMarker) {
        // A \ls number leads through the override table to a list id and its levels; any missing
        // link means no marker.
        if (q.ListOverride <= 0)
            return false;
        const auto over = FOverrides.find(q.ListOverride);
        if (over == FOverrides.end())
            return false;
        const auto def = FListDefs.find(over->second);
        if (def == FListDefs.end() || def->second.empty())
            return false;
        TRVListInfo list;
        for (size_t k = 0; k < def->second.size(); ++k)
            list.Levels.push_back(LevelOf(def->second[k], static_cast<int>(k)));
        AMarker.ListNo = S.FindOrAddListStyle(list);
        // The level is clamped to those the list defines.
        AMarker.Level = std::min<int>(q.ListLevel, static_cast<int>(list.Levels.size()) - 1);
        AMarker.StartFrom = list.Levels[size_t(AMarker.Level)].StartFrom;
        const auto key = std::make_pair(q.ListOverride, AMarker.Level);
        // Numbering restarts the first time an override's level is met, and counts on after that.
        AMarker.Reset = FListsSeen.insert(key).second;
        return true;
    }

    void PnText(QChar AChar) {
        QString& text = FPnTextAfter ? FPn.After : FPn.Before;
        // Number texts are kept to 32 characters.
        if (text.size() < 32)
            text += AChar;
    }

    void PnWord(RW AWord, int AParam) {
        switch (AWord) {
        case RW::pnlvlblt:
            FPn.Bullet = true;
            FPn.Level = 0;
            break;
        case RW::pnlvlbody:
            FPn.Bullet = false;
            FPn.Level = 0;
            break;
        case RW::pnlvl:
            FPn.Bullet = false;
            // \pnlvl counts from 1; it is stored as 0..8.
            FPn.Level = std::clamp(AParam - 1, 0, 8);
            break;
        case RW::pnlvlcont:
            // A continuation paragraph shows no marker but keeps the list going.
            FPn.Set = false;
            FPn.Cont = true;
            break;
        case RW::pndec:
            // Kinds take \levelnfc's numbers: 0 decimal, 1 and 2 upper and lower roman, 3 and 4
            // upper and lower letters.
            FPn.Nfc = 0;
            break;
        case RW::pnucrm:
            FPn.Nfc = 1;
            break;
        case RW::pnlcrm:
            FPn.Nfc = 2;
            break;
        case RW::pnucltr:
            FPn.Nfc = 3;
            break;
        case RW::pnlcltr:
            FPn.Nfc = 4;
            break;
        case RW::pnindent:
            FPn.Indent = std::clamp(AParam, -kMaxTwips, kMaxTwips);
            break;
        case RW::pnstart:
            FPn.Start = AParam;
            break;
        default:
            break;
        }
    }

    // The list level an old-style number stands for: the level the list
    // table would give for the same kind, texts and indents. The marker
    // text the writer put before the paragraph (\pntext) is not read, so
    // the marker shows once.
    static TListLevelDef PnLevelDef(const TPnDef& APn, const TParaProps& q) {
        TListLevelDef def;
        // A bullet is kind 23 with its text before as the bullet itself; a number builds the
        // list-table form, a length character then the texts around the level's code: "(" and ")"
        // at level 0 give a length of 3 followed by "(", code 0, ")".
        def.Nfc = APn.Bullet ? 23 : APn.Nfc;
        def.StartAt = APn.Start;
        // The paragraph's own indents win over \pnindent when they are set.
        def.Left = q.Left != 0 ? q.Left : APn.Indent;
        def.First = q.First != 0 ? q.First : -APn.Indent;
        const QString text = APn.Bullet ? APn.Before : APn.Before + QChar(char16_t(APn.Level)) + APn.After;
        def.Text = QChar(char16_t(text.size())) + text;
        def.HasText = true;
        return def;
    }

    // An old-style number gives a marker as a list table's would: a list style built from the
    // levels up to its own, restarted where the number's definition changes.
    bool PnMarkerOf(const TParaProps& q, TRichListMarker& AMarker) {
        if (!q.Pn.Set) {
            // A paragraph that goes on after an item keeps its list going.
            if (!q.Pn.Cont)
                FPnSeen.clear();
            return false;
        }
        const int level = q.Pn.Level;
        // The level's definition is the last number met at it.
        FPnLevels[size_t(level)] = PnLevelDef(q.Pn, q);
        if (FPnSeen.empty() || !(FPnRun[size_t(level)] == q.Pn)) {
            // Another kind of number at a level seen starts that level over.
            FPnSeen.erase(level);
            FPnRun[size_t(level)] = q.Pn;
        }
        TRVListInfo list;
        // The levels above it as this list has them, or like it where it has none.
        for (int k = 0; k <= level; ++k)
            list.Levels.push_back(LevelOf(FPnSeen.count(k) ? FPnLevels[size_t(k)] : FPnLevels[size_t(level)], k));
        AMarker.ListNo = S.FindOrAddListStyle(list);
        AMarker.Level = level;
        AMarker.StartFrom = list.Levels.back().StartFrom;
        // Each level counts on through the list, as a list table's does.
        AMarker.Reset = FPnSeen.insert(level).second;
        return true;
    }

    // The list style level of a definition. Kinds 23 and 255 are bullets and unknown kinds
    // decimal.
    static TRVListLevel LevelOf(const TListLevelDef& ADef, int ALevelIndex) {
        TRVListLevel level;
        switch (ADef.Nfc) {
        case 0:
            level.ListType = rvlstDecimal;
            break;
        case 1:
            level.ListType = rvlstUpperRoman;
            break;
        case 2:
            level.ListType = rvlstLowerRoman;
            break;
        case 3:
            level.ListType = rvlstUpperAlpha;
            break;
        case 4:
            level.ListType = rvlstLowerAlpha;
            break;
        case 23:
        case 255:
            level.ListType = rvlstBullet;
            break;
        default:
            level.ListType = rvlstDecimal;
            break;
        }
        // The level text starts with its length; codes below 9 stand for
        // the numbers of the levels.
        QString format;
        // The text stops at the first ';'; the own level's code becomes %s and codes of other
        // levels are dropped: "(", code 0, ")" at level 0 gives (%s).
        const QString text = ADef.HasText ? ADef.Text.mid(1) : QString();
        for (QChar ch : text) {
            if (ch == u';')
                break;
            if (ch.unicode() < 9) {
                if (ch.unicode() == ALevelIndex)
                    format += QStringLiteral("%s");
                continue;
            }
            format += ch;
        }
        if (level.ListType == rvlstBullet) {
            // Symbol-font bullets come as private-use or single-byte codes.
            if (format.isEmpty() || format == QString(QChar(0xF0B7)) || format == QString(QChar(0xB7)))
                format = QString(QChar(0x2022));
            else if (format == QString(QChar(0xF0A7)) || format == QString(QChar(0xA7)))
                format = QString(QChar(0x25AA));
            else if (format == QStringLiteral("o"))
                format = QString(QChar(0x25E6));
            // Kind 255 shows no marker text.
            level.FormatString = ADef.Nfc == 255 ? QString() : format;
        } else {
            // A number format without the level's placeholder falls back to "%s.".
            level.FormatString = format.contains(QStringLiteral("%s")) ? format : QStringLiteral("%s.");
        }
        // Indents are clamped to zero or more: \li720\fi-360 gives a left indent of 48 and a
        // marker at 24 pixels.
        level.LeftIndent = std::max(0, TwipsToPixels(ADef.Left));
        level.MarkerIndent = std::max(0, TwipsToPixels(ADef.Left + ADef.First));
        level.StartFrom = ADef.StartAt;
        return level;
    }

    void EndParagraph(bool AExplicit) {
        EndTextRun();
        // The paragraph takes the properties of its first item, or those in force now when it has
        // none.
        const TParaProps q = FPara.empty() ? G().Para : FParaProps;
        const int level = q.InTable ? std::clamp(q.Level, 1, kMaxTableLevel) : 0;
        // Opens or closes tables so the paragraph lands at its table depth.
        EnsureDepth(level);
        TRichDocument& doc = TargetDoc();
        QString text;
        // The text for OnParagraphEnd is gathered before the items are moved out.
        if (O.OnParagraphEnd)
            for (const TRichItem& item : FPara)
                if (item.IsText())
                    text += item.Text;
        if (FPara.empty() && q.BorderBottom && !q.BorderTop && AExplicit) {
            CountItem();
            // An empty paragraph with only a bottom border is a line.
            TRichItem line(rikBreak);
            // The line's width is clamped to 1..100 pixels; colour 0 leaves its colour unset.
            line.Break->Width = std::clamp(TwipsToPixels(q.BorderWidth), 1, 100);
            line.Break->Color = q.BorderColor > 0 ? ColorAt(q.BorderColor) : QColor();
            doc.AddItem(std::move(line), -1);
        } else if (!FPara.empty() || AExplicit) {
            // A page break before a paragraph is not added at the start of an empty document or
            // cell.
            if (q.PageBreakBefore && !doc.IsEmpty())
                doc.AddPageBreak();
            TRichListMarker marker;
            // The list table is tried first; an old-style number only when it gives no marker.
            const bool list = ListMarkerOf(q, marker) || PnMarkerOf(q, marker);
            const int paraNo = ParaStyleOf(q, list);
            bool first = true;
            if (list) {
                CountItem();
                doc.AddListMarker(marker.ListNo, marker.Level, paraNo, marker.StartFrom, marker.Reset);
                first = false;
            }
            // An empty paragraph gets one empty text item in the current look, so it holds an item
            // with a style.
            if (FPara.empty()) {
                CountItem();
                TRichItem empty(rikText);
                empty.StyleNo = TextStyleNo(FontOf(G().Char, QString()));
                FPara.push_back(std::move(empty));
            }
            // Room is reserved only in the top document, whose size the input predicts.
            if (&doc == &FDoc)
                ReserveAhead(FPara.size() + (list ? 1 : 0) + 1);
            for (TRichItem& item : FPara) {
                const TRichItemStart start = item.Start;
                // The first item (or the list marker before it) starts the paragraph with its
                // style; the others continue it.
                const int index = doc.AddItem(std::move(item), first ? paraNo : -1);
                // A line break inside the paragraph is set again on the stored item after it is
                // added.
                if (!first && start == risNewLine)
                    doc.Items[size_t(index)].Start = risNewLine;
                first = false;
            }
        }
        FPara.clear();
        FParaOpen = false;
        FLinePending = false;
        if (O.OnParagraphEnd)
            O.OnParagraphEnd(text);
    }

    // Items are large: a document grown by doubling moves every item read
    // so far each time and touches twice the memory it ends with. When the
    // document is full it is given room for the items the rest of the input
    // promises at the density read so far, never more than the rest of the
    // input could hold (every item takes a few bytes of RTF), nor more than
    // 32 times what it holds (a source of dense text and then one large
    // picture promises far too many); and never less than a quarter more,
    // so that the growth stays geometric.
    void ReserveAhead(size_t AAdding) {
        // With 1000 items read from the first 10000 of 100000 bytes and 5 to add: 1005 + 0.1 ×
        // 90000 × 1.1 = 10905, under both caps (31005 and 32160) and above 1256, so room for 10905
        // is reserved.
        std::vector<TRichItem>& items = FDoc.Items;
        const size_t needed = items.size() + AAdding;
        // Nothing is reserved while room remains, nor at the very start or end, where no density
        // is known.
        if (needed <= items.capacity() || FPos <= 0 || FPos >= D.size())
            return;
        const double perByte = double(items.size()) / double(FPos);
        size_t projected = needed + size_t(perByte * double(D.size() - FPos) * 1.1);
        projected = std::min({projected, needed + size_t(D.size() - FPos) / 3, needed * 32});
        // A bounded read never reserves past one item over the limit.
        if (O.MaxItems > 0)
            projected = std::min(projected, size_t(O.MaxItems) + 1);
        items.reserve(std::max(projected, needed + needed / 4));
    }

    // ---- tables ----

    void EnsureDepth(int ALevel) {
        // Closing folds the innermost table into the level above; opening adds empty tables, so a
        // cell at depth 3 creates the two outer tables even without their words.
        ALevel = std::clamp(ALevel, 0, kMaxTableLevel);
        while (static_cast<int>(FTables.size()) > ALevel)
            CloseTable();
        while (static_cast<int>(FTables.size()) < ALevel)
            FTables.emplace_back();
    }

    void EndCell(int ALevel) {
        EndTextRun();
        // The cell's pending paragraph is given the cell's level so ending it does not close the
        // table.
        if (!FPara.empty()) {
            // The cell's last paragraph belongs to the cell's level.
            FParaProps.InTable = true;
            FParaProps.Level = ALevel;
            EndParagraph(false);
        }
        EnsureDepth(ALevel);
        TTableBuild& table = FTables.back();
        // Every \cell adds a cell, an empty one too.
        table.Cells.push_back(std::move(table.Current));
        table.Current = TRichDocument();
    }

    void EndRow(int ALevel) {
        EndTextRun();
        if (!FPara.empty()) {
            FParaProps.InTable = true;
            FParaProps.Level = ALevel;
            EndParagraph(false);
        }
        EnsureDepth(ALevel);
        TTableBuild& table = FTables.back();
        // A cell not ended by \cell before \row still counts; an empty one does not, since \cell
        // already moved its content.
        if (!table.Current.IsEmpty()) {
            table.Cells.push_back(std::move(table.Current));
            table.Current = TRichDocument();
        }
        TRowBuild row;
        row.Cells = std::move(table.Cells);
        // The row keeps the definition in force at \row.
        row.Def = FRowDef(ALevel);
        table.Cells.clear();
        table.Rows.push_back(std::move(row));
    }

    void CloseTable() {
        // Moved out before popping; TargetDoc below is then the enclosing cell or the document.
        TTableBuild build = std::move(FTables.back());
        FTables.pop_back();
        // Content after the last \row becomes a last row without a definition.
        if (!build.Current.IsEmpty())
            build.Cells.push_back(std::move(build.Current));
        if (!build.Cells.empty()) {
            TRowBuild row;
            row.Cells = std::move(build.Cells);
            build.Rows.push_back(std::move(row));
        }
        if (build.Rows.empty())
            return;
        TRichDocument& parent = TargetDoc();

        // Cells whose definitions say "merged into the one before" join it.
        struct TCellSpan {
            int Left, Right;
            TRichDocument Doc;
            TCellDef Def;
        };
        std::vector<std::vector<TCellSpan>> rows;
        std::set<int> bounds;
        int borderWidth = 0;
        int borderColor = 0;
        int gap = -1;
        bool centre = false;
        for (TRowBuild& row : build.Rows) {
            std::vector<TCellSpan> spans;
            int left = row.Def.Left;
            // A row has as many cells as either its content or its definition.
            const size_t count = std::max(row.Cells.size(), row.Def.Cells.size());
            for (size_t k = 0; k < count; ++k) {
                TCellDef def = k < row.Def.Cells.size() ? row.Def.Cells[k] : TCellDef();
                // A cell with no definition is 1440 twips wide; one whose right edge is not past
                // its left edge gets 15 twips, one pixel.
                if (k >= row.Def.Cells.size())
                    def.Right = left + 1440;
                if (def.Right <= left)
                    def.Right = left + 15;
                TRichDocument doc = k < row.Cells.size() ? std::move(row.Cells[k]) : TRichDocument();
                // A horizontally merged cell widens the span before it and appends its content
                // there; a merge flag on the first cell starts a span of its own.
                if (def.HMerge && !spans.empty()) {
                    spans.back().Right = def.Right;
                    spans.back().Doc.AppendDocument(doc);
                } else {
                    spans.push_back({left, def.Right, std::move(doc), def});
                }
                left = def.Right;
                // The widest border among bordered cells, with its colour, is used for the whole
                // table.
                if (def.Borders && def.BorderWidth > borderWidth) {
                    borderWidth = def.BorderWidth;
                    borderColor = def.BorderColor;
                }
            }
            for (const TCellSpan& span : spans) {
                bounds.insert(span.Left);
                bounds.insert(span.Right);
            }
            // Cell padding comes from the first row's \trgaph; the table is centred when any row
            // asks for it.
            if (gap < 0)
                gap = row.Def.Gap;
            centre = centre || row.Def.Centre;
            rows.push_back(std::move(spans));
        }
        // Columns are the gaps between every cell edge of every row: edges 0, 1440, 2880 in one
        // row and 0, 2880 in another give two columns, the second row's cell spanning both.
        const std::vector<int> grid(bounds.begin(), bounds.end());
        const int columns = std::max(1, static_cast<int>(grid.size()) - 1);
        auto columnOf = [&](int AValue) {
            return static_cast<int>(std::lower_bound(grid.begin(), grid.end(), AValue) - grid.begin());
        };
        TRichTable table(static_cast<int>(rows.size()), columns);
        table.SetCellSpacing(0);
        table.BorderHSpacing = table.BorderVSpacing = 0;
        // Values stay inside what the document stream keeps.
        table.CellPadding = std::clamp(TwipsToPixels(std::max(0, gap)), 0, 1000);
        // Cell borders are drawn when any cell has a side, at least one pixel wide and black when
        // the colour index gives none.
        if (borderWidth > 0 || std::any_of(rows.begin(), rows.end(), [](const std::vector<TCellSpan>& R) {
                return std::any_of(R.begin(), R.end(), [](const TCellSpan& C) { return C.Def.Borders != 0; });
            })) {
            table.CellBorderWidth = std::clamp(TwipsToPixels(borderWidth), 1, 100);
            const QColor color = ColorAt(borderColor);
            table.CellBorderColor = color.isValid() ? color : QColor(0, 0, 0);
        }
        // The table's width runs from its leftmost to its rightmost edge.
        if (grid.size() >= 2)
            table.BestWidth = std::clamp(TwipsToPixels(qint64(grid.back()) - grid.front()), 1, 100000);
        // Which cells lie under another cell's span is kept row by row: spans
        // only grow into the row being built, so a finished row's coverage
        // stays as it is, and each column remembers its last visible cell.
        // Rectangles are counted in a difference array, which keeps a tall
        // merged run linear.
        const size_t stride = size_t(columns) + 1;
        std::vector<int> delta((rows.size() + 1) * stride, 0);
        // Adds one to each place of rows ARow up to AEndRow and columns ACol up to AEndCol, both
        // ends exclusive and clipped to the table; empty rectangles add nothing.
        auto addSpan = [&](int ARow, qint64 AEndRow, int ACol, qint64 AEndCol) {
            const size_t r1 = size_t(std::min<qint64>(qint64(rows.size()), AEndRow));
            const size_t c1 = size_t(std::min<qint64>(columns, AEndCol));
            if (qint64(r1) <= ARow || qint64(c1) <= ACol)
                return;
            delta[size_t(ARow) * stride + size_t(ACol)] += 1;
            delta[size_t(ARow) * stride + c1] -= 1;
            delta[r1 * stride + size_t(ACol)] -= 1;
            delta[r1 * stride + c1] += 1;
        };
        std::vector<int> runningColumn(size_t(columns), 0);
        std::vector<int> lastVisible(size_t(columns), -1);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (TCellSpan& span : rows[r]) {
                const int c = std::clamp(columnOf(span.Left), 0, columns - 1);
                const int end = std::clamp(columnOf(span.Right), c + 1, columns);
                // A vertical continuation adds no cell of its own: it extends the cell above whose
                // run ends just above this row, covering its columns here and appending the
                // content; without such a cell it is passed over.
                if (span.Def.VMerge && r > 0) {
                    // The cell above that starts this vertical run.
                    const int up = lastVisible[size_t(c)];
                    if (up >= 0) {
                        TRichTableCell& above = table.Cell(up, c);
                        if (up + above.RowSpan == static_cast<int>(r)) {
                            if (above.ColSpan >= 1)
                                addSpan(static_cast<int>(r), qint64(r) + 1, c, qint64(c) + above.ColSpan);
                            above.RowSpan += 1;
                            above.Document.AppendDocument(span.Doc);
                        }
                    }
                    continue;
                }
                TRichTableCell& cell = table.Cell(static_cast<int>(r), c);
                cell.Document = std::move(span.Doc);
                // The span's column count comes from the grid and is at least 1.
                cell.ColSpan = end - c;
                cell.Color = span.Def.Color > 0 ? ColorAt(span.Def.Color) : QColor();
                cell.VAlign = span.Def.VAlign;
                cell.VisibleBorders = span.Def.Borders;
                // Preferred widths are set only on cells of one column.
                if (cell.ColSpan == 1)
                    cell.BestWidth = std::clamp(TwipsToPixels(qint64(span.Right) - span.Left), 1, 100000);
            }
            // The row is complete: add its own spans and settle its coverage.
            const int row = static_cast<int>(r);
            int count = 0;
            for (int c = 0; c < columns; ++c) {
                const TRichTableCell& cell = table.Cell(row, c);
                // A place holds its own cell when both spans are at least 1.
                const bool own = cell.RowSpan >= 1 && cell.ColSpan >= 1;
                if (own)
                    addSpan(row, qint64(row) + cell.RowSpan, c, qint64(c) + cell.ColSpan);
                // runningColumn sums the column's deltas down to this row and count sums those
                // across to this column, giving how many spans cover the place; a place covered by
                // nothing but its own cell is visible.
                runningColumn[size_t(c)] += delta[r * stride + size_t(c)];
                count += runningColumn[size_t(c)];
                if (count - (own ? 1 : 0) <= 0)
                    lastVisible[size_t(c)] = row;
            }
        }
        table.NormalizeSpans();
        int paraNo = O.ParaStyleNo;
        if (paraNo < 0) {
            TParaInfo p;
            // The table's paragraph is centred when any row had \trqc, unless a fixed style is
            // set.
            p.Alignment = centre ? rvaCenter : rvaLeft;
            paraNo = S.FindOrAddParaStyle(p);
        }
        parent.AddTable(table, paraNo);
    }

    const QByteArray& D;
    TRichDocument& FDoc;
    // Items counted against MaxItems.
    qsizetype FItemsRead = 0;
    // How many of the document's items TopParagraph has scanned, and the paragraph starts found in
    // them.
    size_t FCountedItems = 0;
    int FTopParagraphs = 0;
    TRVStyle& S;
    const TRTFReadOptions& O;
    qsizetype FPos = 0;
    int FLastProgress = -1;
    qsizetype FNextProgress = 0;
    static constexpr int kPollStride = 1024;
    static constexpr qint64 kPollIntervalMs = 10;
    int FPollSteps = 0;
    bool FPolled = false;
    QElapsedTimer FPollClock;
    std::vector<TGroup> FGroups;
    // Set by \* and cleared by the next word.
    bool FIgnorable = false;
    // True from '{' until the first word or text, so only a group's first word opens a
    // destination.
    bool FDestinationAllowed = false;
    int FSkipFallback = 0;
    // One entry per open shape: whether it gave its picture.
    std::vector<bool> FShapePictured;
    QString FShapePropName;
    bool FPictFromShape = false;
    // The document's code page, from \ansicpg when known.
    int FAnsiCodePage = 1252;
    int FDefaultFont = 0;

    struct TFontDef {
        QString Name;
        int Charset = -1;
    };
    // Fonts by their \f number; charset -1 when none was given.
    std::map<int, TFontDef> FFonts;
    int FCurrentFont = 0;
    QString FFontName;
    // Colour table entries in order, index 0 first.
    std::vector<QColor> FColors;
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;

    // Text bytes waiting to be decoded together, and their code page.
    QByteArray FRunBytes;
    int FRunPage = 1252;
    // Decoded text of the run not yet made into an item.
    QString FRunText;
    // Items of the paragraph being built, moved into the target document when it ends.
    std::vector<TRichItem> FPara;
    // Properties taken at the paragraph's first item.
    TParaProps FParaProps;
    // A paragraph is open though it may hold no item yet, as after \line.
    bool FParaOpen = false;
    bool FLinePending = false;

    QString FFieldInst;
    TPict FPict;

    // Lists by \listid; further down, overrides from \ls number to list id, and the override
    // levels already numbered.
    std::map<int, std::vector<TListLevelDef>> FListDefs;
    std::vector<TListLevelDef> FList;
    TListLevelDef FLevel;
    int FListId = 0;
    std::map<int, int> FOverrides;
    int FOverrideLs = 0;
    int FOverrideList = 0;
    std::set<std::pair<int, int>> FListsSeen;
    TPnDef FPn;
    bool FPnTextAfter = false;
    // The levels of the old-style list being read: each level's last
    // number, and the levels counting since the list began.
    std::array<TListLevelDef, 9> FPnLevels;
    std::array<TPnDef, 9> FPnRun;
    std::set<int> FPnSeen;

    // Row definitions by table level, index 0 for level 1; FDefLevel is the level \nesttableprops
    // writes to.
    std::vector<TRowDef> FRowDefs;
    int FDefLevel = 1;
    // Whether \brdrw, \brdrcf and \brdrnone apply to the paragraph or to the pending cell, and the
    // cell side named last.
    enum { boNone, boParagraph, boCell } FBorderOwner = boNone;
    unsigned FBorderSide = 0;
    // Open tables, the innermost last.
    std::vector<TTableBuild> FTables;
};

}  // namespace

// Reads into a fresh document and moves it into ADoc only when the whole read succeeded, so a
// failing read leaves ADoc as it was. For 100 KiB of input and a limit of a million items, room
// for 25601 items is reserved.
void ReadRTF(const QByteArray& AData, TRichDocument& ADoc, TRVStyle& AStyle, const TRTFReadOptions& AOptions) {
    TRichDocument doc;
    // A bounded read reserves room for the items it may make (hardly an
    // item takes fewer than four bytes of RTF): the room is only address
    // space until items fill it, and the list is not moved whole half-way,
    // a step that no poll could interrupt.
    if (AOptions.MaxItems > 0)
        doc.Items.reserve(static_cast<size_t>(std::min<qsizetype>(AData.size() / 4 + 1, AOptions.MaxItems + 1)));
    TRTFReader reader(AData, doc, AStyle, AOptions);
    reader.Run();
    ADoc = std::move(doc);
}

// Only an EReadError becomes false, with ADoc left as it was; any other exception, such as one
// raised by a callback, goes on to the caller.
bool TryReadRTF(const QByteArray& AData, TRichDocument& ADoc, TRVStyle& AStyle, const TRTFReadOptions& AOptions) {
    try {
        ReadRTF(AData, ADoc, AStyle, AOptions);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

}  // namespace zel
