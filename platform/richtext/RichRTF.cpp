/*
 * Converts between RTF bytes and a TRichDocument with its style sheet. TRTFReader scans the input
 * once and keeps a stack of TGroup states for the braces. Control words either switch the top
 * group's destination (font and colour tables, pictures, fields, lists) or change its character,
 * paragraph and table state. Text bytes are decoded per code page into runs that become items of
 * the paragraph being built. Finished paragraphs go to the document or to the cell of the
 * innermost table being built, and each table is laid out on a column grid when it closes.
 * TRTFWriter collects fonts, colours and lists before writing the header tables and the body.
 */
#include "platform/richtext/RichRTF.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iconv.h>
#include <map>
#include <mutex>
#include <set>

#include "platform/richtext/RVBinaryIO.h"

namespace zel {

namespace {

// A group nested deeper than 1000 braces fails the read through Check. Table nesting levels from
// \itap, \nestcell and \nestrow are clamped to 16.
constexpr int kMaxGroupDepth = 1000;
constexpr int kMaxTableLevel = 16;
// Lengths beyond this many twips (about 7 metres) are damage.
constexpr int kMaxTwips = 10000000;

// Uses 15 twips per pixel (1440 twips per inch at 96 pixels per inch), rounded to the nearest
// pixel. For example, 1440 twips give 96 px, 7 twips give 0 and 8 twips give 1.
int TwipsToPixels(qint64 ATwips) { return static_cast<int>(std::lround(double(ATwips) / 15.0)); }
// The exact inverse for whole pixels: 24 px give 360 twips, which TwipsToPixels turns back into
// 24.
int PixelsToTwips(int APixels) { return APixels * 15; }

// ---- code pages ----

const char* IconvName(int ACodePage) {
    // Returns nullptr for any code page not listed. Decode then reads the bytes as Latin-1, and an
    // \ansicpg naming such a page is ignored.
    switch (ACodePage) {
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 866:
        return "CP866";
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 936:
        return "GBK";
    case 949:
        return "CP949";
    case 950:
        return "BIG5";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1252:
        return "CP1252";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    case 10000:
        return "MACINTOSH";
    default:
        return nullptr;
    }
}

// A charset not listed keeps ADefault, the document's \ansicpg page. Charset 2 gives page 0, which
// IconvName does not know, so Decode reads those bytes as Latin-1.
int CodePageOfCharset(int ACharset, int ADefault) {
    switch (ACharset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 2:
        return 0;  // symbol fonts: bytes stand for themselves
    default:
        return ADefault;
    }
}

// Decoders of the code pages met so far; opening one is costly, so they are
// kept for the run and shared under a lock (RTF may be read off the UI thread).
class TCodePages {
public:
    // An empty input gives an empty string without taking the lock. A page without an iconv name,
    // or one iconv cannot open, is read byte for byte as Latin-1.
    QString Decode(const QByteArray& ABytes, int ACodePage) {
        if (ABytes.isEmpty())
            return QString();
        const char* name = IconvName(ACodePage);
        if (!name)
            return QString::fromLatin1(ABytes);
        struct THandles {
            std::mutex Lock;
            std::map<int, iconv_t> Map;
            ~THandles() {
                for (auto& [page, handle] : Map)
                    if (handle != reinterpret_cast<iconv_t>(-1))
                        iconv_close(handle);
            }
        };
        // A function-local static shared by every reader on every thread. The lock covers both the
        // map and the conversion itself, because an iconv descriptor carries conversion state.
        static THandles handles;
        const std::lock_guard<std::mutex> guard(handles.Lock);
        auto it = handles.Map.find(ACodePage);
        if (it == handles.Map.end())
            it = handles.Map.emplace(ACodePage, iconv_open("UTF-16LE", name)).first;
        iconv_t handle = it->second;
        if (handle == reinterpret_cast<iconv_t>(-1))
            return QString::fromLatin1(ABytes);
        // Resets whatever shift state an earlier call left in the shared descriptor.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        QByteArray input = ABytes;
        // Allows four output bytes, that is two UTF-16 units, per input byte, plus eight bytes of
        // slack.
        QByteArray output(input.size() * 4 + 8, Qt::Uninitialized);
        char* in = input.data();
        size_t inLeft = static_cast<size_t>(input.size());
        char* out = output.data();
        size_t outLeft = static_cast<size_t>(output.size());
        // When iconv returns -1 on an unmappable or incomplete sequence, the loop skips one input
        // byte, writes a question mark and goes on. E2BIG stops with what has been produced so
        // far.
        while (inLeft > 0) {
            if (iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG)
                break;
            // A byte the code page does not map: keep a question mark.
            ++in;
            --inLeft;
            // Clears any partial state of the skipped sequence before the next byte.
            iconv(handle, nullptr, nullptr, nullptr, nullptr);
            if (outLeft >= 2) {
                *out++ = '?';
                *out++ = 0;
                outLeft -= 2;
            }
        }
        // Output is UTF-16LE, so the units are the produced bytes divided by two. For example,
        // three CP1252 bytes produce six bytes and give three QChars.
        const qsizetype produced = output.size() - static_cast<qsizetype>(outLeft);
        return QString(reinterpret_cast<const QChar*>(output.constData()), produced / 2);
    }
};

// ---- reader state ----

enum TDest {
    // The top group's destination decides what plain bytes feed. dText and dField make text, dSkip
    // drops everything, the table destinations fill their own records, and dNestTableProps routes
    // row words to a nested level.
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
    dNestTableProps,
};

// The character look of a group. '{' copies it into the new group and '}' pops it, so a closing
// brace restores the outer look.
struct TCharProps {
    int Font = -1;
    // Font size in half points, as RTF's \fs gives it. The default 24 is 12 points.
    int HalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    // Color and Back are indexes into FColors. ColorAt gives an invalid colour for index 0 or an
    // index out of range.
    int Color = 0;
    int Back = 0;
    int VShift = 0;      // percent
    int ShiftHalf = 0;   // \up / \dn in half points
    bool Super = false;
    bool Sub = false;
    bool Hidden = false;
};

// Paragraph properties of a group, with lengths in twips. AddInline snapshots them at a
// paragraph's first item, and EndParagraph turns them into a paragraph style.
struct TParaProps {
    TRVAlignment Align = rvaLeft;
    int Left = 0, Right = 0, First = 0, Before = 0, After = 0;  // twips
    int LineSpacing = 0;
    bool LineMult = false;
    bool Keep = false;
    bool KeepNext = false;
    bool InTable = false;
    // The nesting level from \itap. With InTable set, it selects which table build TargetDoc
    // fills. Level 1 is the outermost table.
    int Level = 1;  // \itap
    int ListOverride = 0;
    int ListLevel = 0;
    bool BorderBottom = false;
    bool BorderTop = false;
    bool BorderLeft = false;
    bool BorderRight = false;
    int BorderWidth = 0;  // twips
    int BorderColor = 0;
    int Shading = 0;
    bool PageBreakBefore = false;
};

// The state of one brace level. '{' pushes a copy of the top one and '}' pops it.
struct TGroup {
    TDest Dest = dText;
    TCharProps Char;
    TParaProps Para;
    int UC = 1;
    QString LinkTarget;
    QString FieldTarget;  // of a field group, once its instruction is read
};

// One cell's definition from the words before its \cellx. The definition is collected in
// TRowDef::Pending and pushed when \cellx gives its right edge.
struct TCellDef {
    // The right edge of the cell in twips, on the same axis as \trleft. CloseTable turns these
    // edges into columns.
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

// The definition of the current row at one nesting level. \trowd resets it, and each \cellx
// appends the pending cell.
struct TRowDef {
    std::vector<TCellDef> Cells;
    // Collects \clcbpat, \clvertal*, \clmrg, \clvmgf, \clvmrg and \clbrdr* words until the next
    // \cellx moves it into Cells.
    TCellDef Pending;
    int Gap = 0;
    int Left = 0;
    bool Centre = false;
};

// A finished row: its cell documents, plus a copy of the row definition taken at \row time.
struct TRowBuild {
    std::vector<TRichDocument> Cells;
    TRowDef Def;
};

// A table still being read at one nesting level, kept on the FTables stack. When it closes,
// CloseTable turns it into a TRichTable in the parent.
struct TTableBuild {
    std::vector<TRowBuild> Rows;
    std::vector<TRichDocument> Cells;
    // The cell being filled. TargetDoc sends finished paragraphs here while this table is the
    // innermost one.
    TRichDocument Current;
};

// The raw values of one \listlevel. LevelOf turns them into a TRVListLevel when a list paragraph
// first needs them.
struct TListLevelDef {
    int Nfc = 0;
    int StartAt = 1;
    int Left = 0;
    int First = 0;
    // The \leveltext contents as read. Its first character is the text's length, and characters
    // below 9 stand for level numbers.
    QString Text;
    bool HasText = false;
};

// A picture being read: the bytes from hex digits or \bin, the declared format, and the goal size
// and scale from \picwgoal, \pichgoal, \picscalex and \picscaley.
struct TPict {
    QByteArray Data;
    TRichPictureFormat Format = rpfUnknown;
    int GoalW = 0, GoalH = 0, ScaleX = 100, ScaleY = 100;
    // The high hex digit waiting for its low partner, or -1 when none is waiting.
    int Nibble = -1;
};

class TRTFReader {
public:
    // Only references are kept: the input, target document, style sheet and options must outlive
    // Run.
    TRTFReader(const QByteArray& AData, TRichDocument& ADoc, TRVStyle& AStyle, const TRTFReadOptions& AOptions)
        : D(AData), FDoc(ADoc), S(AStyle), O(AOptions) {}

    // Any leading white space is skipped, and then the data must start with "{\rtf", or Check
    // fails the read.
    void Run() {
        qsizetype start = 0;
        while (start < D.size() && QChar::isSpace(uchar(D[start])))
            ++start;
        rvio::Check(D.mid(start, 5) == "{\\rtf");
        FPos = start;
        // The base group keeps G() valid from the first byte on. CloseGroup never pops it, so an
        // extra '}' cannot empty the stack.
        FGroups.push_back(TGroup());
        while (FPos < D.size()) {
            ReportProgress();
            const char c = D[FPos];
            if (c == '{') {
                ++FPos;
                // The text read before a brace is ended first, so it keeps the look of the group
                // it was typed in.
                EndTextRun();
                FSkipFallback = 0;
                rvio::Check(FGroups.size() < size_t(kMaxGroupDepth));
                // The new group inherits everything but FieldTarget, so only a field's own
                // \fldinst sets the target its \fldrslt reads.
                TGroup group = FGroups.back();
                group.FieldTarget.clear();
                FGroups.push_back(group);
                // Only a control word that comes directly after '{' can be an ignorable
                // destination. Any text byte or word in between clears the flag.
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
            } else {
                ++FPos;
                FDestinationAllowed = false;
                Byte(static_cast<uchar>(c));
            }
        }
        // At the end of the data, the pending run and any open paragraph are flushed as implicit
        // ends.
        EndTextRun();
        if (!FPara.empty() || FParaOpen)
            EndParagraph(false);
        // Tables left open are closed from the innermost outwards, so an unterminated table still
        // reaches the document.
        EnsureDepth(0);
    }

private:
    TGroup& G() { return FGroups.back(); }

    // Progress is checked at most once per 64 KiB of input, and OnProgress is called only when the
    // percentage changes.
    void ReportProgress() {
        if (!O.OnProgress || FPos < FNextProgress)
            return;
        // For example, a 1 MiB input calls back about every 6 percent, at most 17 times.
        FNextProgress = FPos + 0x10000;
        const int percent = static_cast<int>(FPos * 100 / std::max<qsizetype>(1, D.size()));
        if (percent != FLastProgress) {
            FLastProgress = percent;
            O.OnProgress(percent);
        }
    }

    // ---- tokens ----

    void ControlWord() {
        // Parses up to 32 letters, an optional '-' and digits into (word, has parameter,
        // parameter). For example, "\fs24 " gives fs with 24, and "\li-360" gives li with -360.
        if (FPos >= D.size())
            return;
        const char c = D[FPos];
        // A backslash followed by a non-letter is a one-character control symbol such as \', \*,
        // \{ or \~.
        if (!std::isalpha(static_cast<uchar>(c))) {
            ++FPos;
            ControlSymbol(c);
            return;
        }
        const qsizetype wordStart = FPos;
        // A word longer than 32 letters is cut. The remaining letters reach the main loop as text
        // bytes.
        while (FPos < D.size() && std::isalpha(static_cast<uchar>(D[FPos])) && FPos - wordStart < 32)
            ++FPos;
        const QByteArray word = D.mid(wordStart, FPos - wordStart);
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        // A '-' is a sign only when a digit follows it. Otherwise it stays in the data for the
        // main loop.
        if (FPos < D.size() && D[FPos] == '-' && FPos + 1 < D.size() && std::isdigit(uchar(D[FPos + 1]))) {
            negative = true;
            ++FPos;
        }
        const qsizetype digitsStart = FPos;
        while (FPos < D.size() && std::isdigit(static_cast<uchar>(D[FPos]))) {
            // Only the first ten digits are accumulated, so the value fits in qint64 before the
            // clamp. Further digits are consumed and ignored.
            if (FPos - digitsStart < 10)
                param = param * 10 + (D[FPos] - '0');
            ++FPos;
        }
        hasParam = FPos > digitsStart;
        // One space after a control word is its delimiter and is consumed. Any further spaces are
        // text.
        if (FPos < D.size() && D[FPos] == ' ')
            ++FPos;
        // The sign is applied before the clamp. For example, "\li-99999999999" keeps 9999999999,
        // turns it negative and clamps it to -2147483647.
        param = std::clamp<qint64>(negative ? -param : param, -2147483647LL, 2147483647LL);
        Word(word, hasParam, static_cast<int>(param));
    }

    void ControlSymbol(char AChar) {
        switch (AChar) {
        case '\'': {
            // A \' with fewer than two characters left ends the scan instead of reading past the
            // data.
            if (FPos + 2 > D.size()) {
                FPos = D.size();
                return;
            }
            bool ok = false;
            // Both characters are consumed even when they are not hex digits. In that case no byte
            // is produced.
            const int value = D.mid(FPos, 2).toInt(&ok, 16);
            FPos += 2;
            if (ok)
                HexByte(static_cast<uchar>(value));
            return;
        }
        case '*':
            // \* only flags the next word. Word skips that word's group only when the word is
            // unknown and came directly after '{'.
            FIgnorable = true;
            return;
        case '\\':
        case '{':
        case '}':
            Byte(static_cast<uchar>(AChar));
            return;
        // \~ and \_ become their non-breaking Unicode characters, and \- (an optional hyphen)
        // produces nothing.
        case '~':
            Char(QChar(0x00A0));
            return;
        case '_':
            Char(QChar(0x2011));
            return;
        case '-':
            return;
        // A backslash before a raw line end counts as \par.
        case '\r':
        case '\n':
            Word("par", false, 0);
            return;
        case '\t':
            Char(u'\t');
            return;
        default:
            return;
        }
    }

    // Routes one plain byte by the top group's destination. Font and colour tables parse their
    // entries from it, pictures take it as a hex digit, and text collects it.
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
        case dFontTable:
            if (AByte == ';') {
                // ';' closes the font entry that the last \f opened, and its gathered name is
                // stored trimmed.
                FFonts[FCurrentFont].Name = FFontName.trimmed();
                FFontName.clear();
            } else {
                FFontName += QChar(AByte);
            }
            return;
        case dColorTable:
            if (AByte == ';') {
                // Each ';' closes one colour entry. An entry without \red, \green or \blue becomes
                // an invalid colour, which later reads as no colour.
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
        case dText:
        case dField:
            // A literal tab byte becomes a tab character, the same as \tab.
            if (AByte == '\t') {
                Char(u'\t');
                return;
            }
            if (G().Char.Hidden)
                return;
            // An ASCII byte goes straight to the run when no undecoded bytes are pending. Once
            // bytes are pending, ASCII bytes join them, so a double-byte sequence with an ASCII
            // trail byte decodes as one.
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

    // A byte given as \'hh. It is raw data in a picture (not a hex digit), a character code in
    // level text and font names, and a code-page byte in text.
    void HexByte(uchar AByte) {
        if (FSkipFallback > 0) {
            --FSkipFallback;
            return;
        }
        if (G().Dest == dPict) {
            // \'hh inside \pict is one whole byte, unlike the plain hex digits that PictNibble
            // pairs.
            FPict.Data.append(static_cast<char>(AByte));
            return;
        }
        if (G().Dest == dLevelText) {
            // Level text keeps the value as a code, so \'00 remains the level-0 placeholder for
            // LevelOf.
            FLevel.Text += QChar(AByte);
            FLevel.HasText = true;
            return;
        }
        if (G().Dest == dFontTable) {
            FFontName += QChar(AByte);
            return;
        }
        if ((G().Dest == dText || G().Dest == dField) && !G().Char.Hidden)
            RunByte(AByte);
    }

    // Takes the code page from the charset of the group's font, or of the \deff font when the
    // group set none. A font without \fcharset uses the \ansicpg page.
    int CurrentCodePage() const {
        const int font = FGroups.back().Char.Font >= 0 ? FGroups.back().Char.Font : FDefaultFont;
        const auto it = FFonts.find(font);
        if (it != FFonts.end() && it->second.Charset >= 0)
            return CodePageOfCharset(it->second.Charset, FAnsiCodePage);
        return FAnsiCodePage;
    }

    // Consecutive bytes of one code page are decoded together. A change of page first flushes the
    // earlier bytes with their own page.
    void RunByte(uchar AByte) {
        const int page = CurrentCodePage();
        // For example, bytes under a Cyrillic font followed by bytes under a Western font become
        // two decode calls.
        if (!FRunBytes.isEmpty() && page != FRunPage)
            FlushBytes();
        FRunPage = page;
        FRunBytes.append(static_cast<char>(AByte));
    }

    void FlushBytes() {
        if (FRunBytes.isEmpty())
            return;
        // Appending keeps the decoded text in order with characters that Char added before.
        FRunText += FCodePages.Decode(FRunBytes, FRunPage);
        FRunBytes.clear();
    }

    // Adds an already decoded character. Fallback skipping, level text, field instructions and
    // font names are served first; other destinations and hidden text drop it.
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
        // Pending bytes are decoded before this character is appended, so the text order is kept.
        FlushBytes();
        FRunText += AChar;
    }

    // Pops the group and finishes what its destination gathered. Pictures, field instructions and
    // list parts are finished only when the parent's destination differs, so nested subgroups do
    // not end them early.
    void CloseGroup() {
        if (FGroups.size() <= 1)
            return;  // an unbalanced closing brace
        const TGroup closing = FGroups.back();
        FGroups.pop_back();
        TGroup& parent = FGroups.back();
        switch (closing.Dest) {
        case dPict:
            // The picture is made once, when the outermost \pict group closes.
            if (parent.Dest != dPict)
                EndPicture();
            break;
        case dFieldInst:
            if (parent.Dest != dFieldInst) {
                // Matches HYPERLINK "target", with or without the \l switch, or HYPERLINK followed
                // by an unquoted target. The quoted form fills capture 1 and the unquoted form
                // capture 2.
                static const QRegularExpression link(
                    QStringLiteral("HYPERLINK\\s+(?:\\\\l\\s+)?\"([^\"]*)\"|HYPERLINK\\s+(\\S+)"));
                const QRegularExpressionMatch match = link.match(FFieldInst);
                if (match.hasMatch())
                    parent.FieldTarget = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
                FFieldInst.clear();
            }
            break;
        case dListLevel:
            // A level is added to its list only when it closes directly inside a \list group.
            if (parent.Dest == dList)
                FList.push_back(FLevel);
            break;
        case dList:
            // A list whose \listid is 0 or missing is dropped.
            if (parent.Dest == dListTable && FListId != 0)
                FListDefs[FListId] = FList;
            break;
        case dListOverride:
            // Maps the \ls number that paragraphs use to the list's \listid. An override with ls 0
            // is dropped.
            if (FOverrideLs != 0)
                FOverrides[FOverrideLs] = FOverrideList;
            break;
        case dNestTableProps:
            // Row words after the nested properties group go back to the level-1 row definition.
            FDefLevel = 1;
            break;
        default:
            break;
        }
    }

    // ---- control words ----

    void SetDest(TDest ADest) { G().Dest = ADest; }

    // Dispatches one control word. It first handles skipping and destinations, then the words of a
    // data destination, then document, character, paragraph, table and special words, in that
    // order.
    void Word(const QByteArray& AWord, bool AHasParam, int AParam) {
        // Both flags belong to this word only and are cleared before anything else can read them.
        const bool ignorable = FIgnorable;
        FIgnorable = false;
        const bool destination = FDestinationAllowed;
        FDestinationAllowed = false;
        if (AWord != "u" && FSkipFallback > 0)
            FSkipFallback = 0;
        // Inside a skipped group only \bin matters. Its binary bytes are jumped over so they
        // cannot be read as braces.
        if (G().Dest == dSkip) {
            if (AWord == "bin" && AParam > 0)
                FPos = std::min<qsizetype>(D.size(), FPos + AParam);
            return;
        }
        const int p = AHasParam ? AParam : 1;
        // A word can change the look or end a paragraph, so the text gathered so far is ended
        // under the old look.
        EndTextRun();

        // Destinations.
        if (AWord == "fonttbl") return SetDest(dFontTable);
        if (AWord == "colortbl") return SetDest(dColorTable);
        if (AWord == "pict") {
            FPict = TPict();
            return SetDest(dPict);
        }
        if (AWord == "field") return SetDest(dField);
        if (AWord == "fldinst") {
            FFieldInst.clear();
            return SetDest(dFieldInst);
        }
        if (AWord == "fldrslt") {
            // The \fldrslt group sits inside the field group, whose FieldTarget CloseGroup set
            // when \fldinst closed. The result text therefore becomes a linked run.
            if (FGroups.size() >= 2)
                G().LinkTarget = FGroups[FGroups.size() - 2].FieldTarget;
            return SetDest(dText);
        }
        if (AWord == "listtable") return SetDest(dListTable);
        // These words are destinations only inside the destination named in their condition.
        // Elsewhere they fall through to the later checks.
        if (AWord == "list" && G().Dest == dListTable) {
            FList.clear();
            FListId = 0;
            return SetDest(dList);
        }
        if (AWord == "listlevel" && G().Dest == dList) {
            FLevel = TListLevelDef();
            return SetDest(dListLevel);
        }
        if (AWord == "leveltext" && G().Dest == dListLevel) return SetDest(dLevelText);
        if (AWord == "listoverridetable") return SetDest(dListOverrideTable);
        if (AWord == "listoverride" && G().Dest == dListOverrideTable) {
            FOverrideLs = 0;
            FOverrideList = 0;
            return SetDest(dListOverride);
        }
        if (AWord == "nesttableprops") {
            // Properties in \nesttableprops belong to the row of the nesting level in effect,
            // which is at least 2.
            FDefLevel = std::max(2, G().Para.Level);
            return SetDest(dNestTableProps);
        }
        if (AWord == "shppict" || AWord == "object" || AWord == "result" || AWord == "shpinst" ||
            AWord == "shprslt" || AWord == "upr")
            return;  // their content is read as it comes
        static const std::set<QByteArray> skipped = {
            "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
            "footerf", "footnote", "nonshppict", "listtext", "pntext", "levelnumbers", "listname", "xe", "tc",
            "txe", "rxe", "annotation", "atnid", "atnauthor", "fonttbl_", "filetbl", "revtbl", "rsidtbl",
            "generator", "themedata", "colorschememapping", "latentstyles", "datastore", "pgdsctbl", "objdata",
            "pn", "falt", "panose", "userprops", "docvar", "bkmkstart", "bkmkend", "template", "comment"};
        // Groups of known unwanted content are skipped whole. So is any unknown word marked with
        // \* at the start of its group.
        if (skipped.count(AWord) || (ignorable && destination))
            return SetDest(dSkip);

        TGroup& g = G();
        // Inside the table destinations, words fill only their own records and never reach text or
        // paragraph handling. For example, "\f3\fcharset0" in the font table records charset 0 for
        // font 3.
        switch (g.Dest) {
        case dFontTable:
            if (AWord == "f") {
                FCurrentFont = AParam;
                // A new font entry starts with charset -1, which makes its text use the \ansicpg
                // page.
                FFonts[FCurrentFont].Charset = -1;
                FFontName.clear();
            } else if (AWord == "fcharset") {
                FFonts[FCurrentFont].Charset = AParam;
            }
            return;
        case dColorTable:
            if (AWord == "red") {
                FRed = std::clamp(AParam, 0, 255);
                FColorSet = true;
            } else if (AWord == "green") {
                FGreen = std::clamp(AParam, 0, 255);
                FColorSet = true;
            } else if (AWord == "blue") {
                FBlue = std::clamp(AParam, 0, 255);
                FColorSet = true;
            }
            return;
        case dPict:
            PictWord(AWord, AParam);
            return;
        case dList:
            if (AWord == "listid")
                FListId = AParam;
            return;
        case dListLevel:
            if (AWord == "levelnfc" || AWord == "levelnfcn")
                FLevel.Nfc = AParam;
            else if (AWord == "levelstartat")
                FLevel.StartAt = AParam;
            else if (AWord == "li")
                FLevel.Left = std::clamp(AParam, -kMaxTwips, kMaxTwips);
            else if (AWord == "fi")
                FLevel.First = std::clamp(AParam, -kMaxTwips, kMaxTwips);
            return;
        case dLevelText:
            if (AWord == "u")
                Unicode(AParam);
            return;
        case dListOverride:
            if (AWord == "listid")
                FOverrideList = AParam;
            else if (AWord == "ls")
                FOverrideLs = AParam;
            return;
        case dFieldInst:
            if (AWord == "u")
                Unicode(AParam);
            return;
        case dListTable:
        case dListOverrideTable:
            return;
        default:
            break;
        }

        // Document-level words.
        if (AWord == "ansicpg") {
            // An \ansicpg whose page IconvName does not know is ignored, keeping 1252 or an
            // earlier accepted page.
            if (IconvName(AParam))
                FAnsiCodePage = AParam;
            return;
        }
        if (AWord == "deff") {
            FDefaultFont = AParam;
            return;
        }
        if (AWord == "uc") {
            g.UC = std::clamp(AParam, 0, 10);
            return;
        }
        if (AWord == "u") {
            Unicode(AParam);
            return;
        }
        if (AWord == "bin") {
            if (AParam > 0)
                FPos = std::min<qsizetype>(D.size(), FPos + AParam);
            return;
        }
        // A word no handler knows falls through all of them and has no effect.
        if (CharWord(AWord, AHasParam, p, AParam))
            return;
        if (ParaWord(AWord, AHasParam, p, AParam))
            return;
        if (TableWord(AWord, AParam))
            return;
        SpecialWord(AWord);
    }

    void Unicode(int AParam) {
        int code = AParam < 0 ? AParam + 65536 : AParam;
        if (code < 0 || code > 0xFFFF)
            code = 0xFFFD;
        const int skip = G().UC;
        // The count is cleared before Char so this character itself is never swallowed.
        FSkipFallback = 0;
        Char(QChar(static_cast<char16_t>(code)));
        FSkipFallback = skip;
    }

    // p is the parameter, or 1 without one, so \b turns bold on and \b0 turns it off.
    bool CharWord(const QByteArray& W, bool AHasParam, int p, int AParam) {
        TCharProps& c = G().Char;
        if (W == "plain") {
            // \plain resets the whole look, including font, size and colours, to the defaults.
            c = TCharProps();
        } else if (W == "b") {
            c.Bold = p != 0;
        } else if (W == "i") {
            c.Italic = p != 0;
        } else if (W == "ul" || W == "uld" || W == "uldb" || W == "uldash" || W == "ulth" || W == "ulw" ||
                   W == "ulwave" || W == "uldashd" || W == "uldashdd" || W == "ulhwave" || W == "ulldash" ||
                   W == "ulthd" || W == "ulthdash" || W == "uldbl" || W == "ulthldash" || W == "ululdbwave") {
            c.Underline = p != 0;
        } else if (W == "ulnone") {
            c.Underline = false;
        } else if (W == "strike" || W == "striked") {
            c.Strike = p != 0;
        } else if (W == "f") {
            c.Font = AParam;
        } else if (W == "fs") {
            // \fs without a parameter goes back to 24 half points, and sizes are clamped to
            // 2..3276.
            c.HalfPoints = AHasParam ? std::clamp(AParam, 2, 3276) : 24;
        } else if (W == "cf") {
            c.Color = AParam;
        } else if (W == "cb" || W == "chcbpat" || W == "highlight") {
            c.Back = AParam;
        } else if (W == "super") {
            c.Super = true;
            c.Sub = false;
        } else if (W == "sub") {
            c.Sub = true;
            c.Super = false;
        } else if (W == "nosupersub") {
            c.Super = c.Sub = false;
        } else if (W == "up") {
            c.ShiftHalf = AHasParam ? AParam : 6;
        } else if (W == "dn") {
            c.ShiftHalf = -(AHasParam ? AParam : 6);
        } else if (W == "v") {
            c.Hidden = p != 0;
        } else {
            return false;
        }
        return true;
    }

    // Handles paragraph words on the top group's TParaProps. Border width and colour go to a
    // pending cell instead when a cell border word came last.
    bool ParaWord(const QByteArray& W, bool, int p, int AParam) {
        TParaProps& q = G().Para;
        if (W == "pard") {
            // \pard also clears InTable and Level, so each paragraph of a table must repeat \intbl
            // or \itap.
            q = TParaProps();
            FBorderOwner = boNone;
        } else if (W == "ql") {
            q.Align = rvaLeft;
        } else if (W == "qr") {
            q.Align = rvaRight;
        } else if (W == "qc") {
            q.Align = rvaCenter;
        } else if (W == "qj" || W == "qd") {
            q.Align = rvaJustify;
        } else if (W == "li" || W == "lin") {
            q.Left = AParam;
        } else if (W == "ri" || W == "rin") {
            q.Right = AParam;
        } else if (W == "fi") {
            q.First = AParam;
        } else if (W == "sb") {
            q.Before = AParam;
        } else if (W == "sa") {
            q.After = AParam;
        } else if (W == "sl") {
            q.LineSpacing = AParam;
        } else if (W == "slmult") {
            q.LineMult = p != 0;
        } else if (W == "keep") {
            q.Keep = p != 0;
        } else if (W == "keepn") {
            q.KeepNext = p != 0;
        } else if (W == "intbl") {
            q.InTable = true;
        } else if (W == "itap") {
            q.Level = std::clamp(AParam, 0, kMaxTableLevel);
            q.InTable = q.InTable || q.Level > 0;
        } else if (W == "ls") {
            q.ListOverride = AParam;
        } else if (W == "ilvl") {
            q.ListLevel = std::clamp(AParam, 0, 8);
        } else if (W == "pagebb") {
            q.PageBreakBefore = p != 0;
        } else if (W == "cbpat") {
            q.Shading = AParam;
        } else if (W == "brdrb" || W == "brdrt" || W == "brdrl" || W == "brdrr") {
            (W == "brdrb" ? q.BorderBottom : W == "brdrt" ? q.BorderTop : W == "brdrl" ? q.BorderLeft : q.BorderRight) = true;
            // \brdrb and its siblings make the following \brdrw and \brdrcf apply to the
            // paragraph, until a \clbrdr, \cellx or \pard changes the owner.
            FBorderOwner = boParagraph;
        } else if (W == "brdrw") {
            // The last border side word decides the owner. After \clbrdrt, for example, \brdrw
            // sets the width of the pending cell.
            if (FBorderOwner == boCell)
                CellDef().Pending.BorderWidth = AParam;
            else
                q.BorderWidth = AParam;
        } else if (W == "brdrcf") {
            if (FBorderOwner == boCell)
                CellDef().Pending.BorderColor = AParam;
            else
                q.BorderColor = AParam;
        } else if (W == "brdrnone") {
            // For a cell, \brdrnone removes only the side named by the last \clbrdr word. For
            // paragraph borders it has no effect.
            if (FBorderOwner == boCell)
                CellDef().Pending.Borders &= ~FBorderSide;
        } else {
            return false;
        }
        return true;
    }

    // Levels are clamped to 1..16, and the vector grows on demand, so a definition exists for any
    // level asked for.
    TRowDef& FRowDef(int ALevel) {
        ALevel = std::clamp(ALevel, 1, kMaxTableLevel);
        if (FRowDefs.size() < size_t(ALevel))
            FRowDefs.resize(size_t(ALevel));
        return FRowDefs[size_t(ALevel) - 1];
    }

    // Inside \nesttableprops the nested level's definition is used, and the level-1 one otherwise.
    TRowDef& CellDef() { return FRowDef(G().Dest == dNestTableProps ? FDefLevel : 1); }

    bool TableWord(const QByteArray& W, int AParam) {
        const int level = G().Dest == dNestTableProps ? FDefLevel : 1;
        if (W == "trowd") {
            // \trowd resets only the definition. Cells already gathered for the table are kept.
            FRowDef(level) = TRowDef();
            return true;
        }
        TRowDef& def = FRowDef(level);
        if (W == "cellx") {
            // The right edge closes the pending cell. For example, "\clvertalc\cellx3000" gives a
            // middle-aligned cell ending at 3000 twips, and the next cell starts from defaults.
            def.Pending.Right = std::clamp(AParam, -kMaxTwips, kMaxTwips);
            def.Cells.push_back(def.Pending);
            def.Pending = TCellDef();
            FBorderOwner = boNone;
        } else if (W == "trgaph") {
            def.Gap = std::max(0, AParam);
        } else if (W == "trleft") {
            def.Left = std::clamp(AParam, -kMaxTwips, kMaxTwips);
        } else if (W == "trqc") {
            def.Centre = true;
        } else if (W == "clcbpat") {
            def.Pending.Color = AParam;
        } else if (W == "clvertalc") {
            def.Pending.VAlign = rvcvaMiddle;
        } else if (W == "clvertalb") {
            def.Pending.VAlign = rvcvaBottom;
        } else if (W == "clvertalt") {
            def.Pending.VAlign = rvcvaTop;
        } else if (W == "clmrg") {
            def.Pending.HMerge = true;
        } else if (W == "clvmgf") {
            def.Pending.VMergeFirst = true;
        } else if (W == "clvmrg") {
            def.Pending.VMerge = true;
        } else if (W == "clbrdrt" || W == "clbrdrl" || W == "clbrdrb" || W == "clbrdrr") {
            const unsigned side = W == "clbrdrt" ? rvsTop : W == "clbrdrl" ? rvsLeft : W == "clbrdrb" ? rvsBottom : rvsRight;
            def.Pending.Borders |= side;
            FBorderSide = side;
            FBorderOwner = boCell;
        } else if (W == "cell") {
            // A \cell ends a level-1 cell. A \nestcell ends a cell at the \itap level, which is at
            // least 2.
            EndCell(1);
        } else if (W == "nestcell") {
            // The level comes from the paragraph properties in effect, which the preceding \itap
            // set.
            EndCell(std::max(2, G().Para.Level));
        } else if (W == "row") {
            EndRow(1);
        } else if (W == "nestrow") {
            EndRow(std::max(2, G().Para.Level));
        } else if (W == "brdrs" || W == "brdrth" || W == "brdrdb" || W == "brdrdot" || W == "brdrdash" ||
                   W == "brdrsh") {
            // a border style: nothing beyond the side having a border
        } else {
            return false;
        }
        return true;
    }

    void SpecialWord(const QByteArray& W) {
        if (W == "par") {
            EndParagraph(true);
        } else if (W == "line") {
            // \line is either a paragraph end or a line break inside the paragraph. In the second
            // case the next added item starts a new line.
            if (O.LineBreaksAsParagraphs) {
                EndParagraph(true);
            } else {
                FLinePending = true;
                FParaOpen = true;
            }
        } else if (W == "page") {
            // \page ends a non-empty open paragraph without creating an empty one. The page break
            // then goes into the document or cell at the paragraph's table depth.
            if (!FPara.empty())
                EndParagraph(false);
            EnsureDepth(TargetLevel());
            TargetDoc().AddPageBreak();
        } else if (W == "tab") {
            Char(u'\t');
        } else if (W == "emdash") {
            Char(QChar(0x2014));
        } else if (W == "endash") {
            Char(QChar(0x2013));
        } else if (W == "bullet") {
            Char(QChar(0x2022));
        } else if (W == "lquote") {
            Char(QChar(0x2018));
        } else if (W == "rquote") {
            Char(QChar(0x2019));
        } else if (W == "ldblquote") {
            Char(QChar(0x201C));
        } else if (W == "rdblquote") {
            Char(QChar(0x201D));
        } else if (W == "emspace") {
            Char(QChar(0x2003));
        } else if (W == "enspace") {
            Char(QChar(0x2002));
        } else if (W == "qmspace") {
            Char(QChar(0x2005));
        }
    }

    // ---- pictures ----

    void PictWord(const QByteArray& W, int AParam) {
        // Any format other than PNG or JPEG stays rpfUnknown, and EndPicture drops such a picture.
        if (W == "pngblip")
            FPict.Format = rpfPNG;
        else if (W == "jpegblip")
            FPict.Format = rpfJPEG;
        else if (W == "wmetafile" || W == "emfblip" || W == "dibitmap" || W == "wbitmap" || W == "macpict")
            FPict.Format = rpfUnknown;
        else if (W == "picwgoal")
            FPict.GoalW = std::max(0, AParam);
        else if (W == "pichgoal")
            FPict.GoalH = std::max(0, AParam);
        else if (W == "picscalex")
            FPict.ScaleX = std::clamp(AParam, 1, 10000);
        else if (W == "picscaley")
            FPict.ScaleY = std::clamp(AParam, 1, 10000);
        else if (W == "bin" && AParam > 0) {
            // Copies up to AParam raw bytes, bounded by the data left, and moves past them so they
            // are not parsed.
            const qsizetype n = std::min<qsizetype>(AParam, D.size() - FPos);
            FPict.Data.append(D.mid(FPos, n));
            FPos += n;
        }
    }

    // Pairs hex digits into bytes, ignoring anything else such as line breaks. For example, '8'
    // then '9' append the byte 0x89.
    void PictNibble(uchar AByte) {
        int value;
        if (AByte >= '0' && AByte <= '9')
            value = AByte - '0';
        else if (AByte >= 'a' && AByte <= 'f')
            value = AByte - 'a' + 10;
        else if (AByte >= 'A' && AByte <= 'F')
            value = AByte - 'A' + 10;
        else
            return;
        // An odd last digit is left in Nibble and dropped when the picture ends.
        if (FPict.Nibble < 0) {
            FPict.Nibble = value;
        } else {
            FPict.Data.append(static_cast<char>((FPict.Nibble << 4) | value));
            FPict.Nibble = -1;
        }
    }

    void EndPicture() {
        TRichPicture picture;
        picture.Data = FPict.Data;
        picture.Format = FPict.Format;
        // A declared PNG or JPEG is checked against the bytes' signature, and on a mismatch
        // DetectFormat's answer wins. That answer may be rpfUnknown, which drops the picture.
        if (picture.Format != rpfUnknown && TRichPicture::DetectFormat(picture.Data) != picture.Format)
            picture.Format = TRichPicture::DetectFormat(picture.Data);
        // The display size is the goal size times the scale percent, in pixels. For example,
        // \picwgoal2880 with \picscalex50 gives 1440 twips, which is 96 px. With no goal, the
        // picture's own size is used.
        if (FPict.GoalW > 0)
            picture.Width = std::clamp(TwipsToPixels(qint64(FPict.GoalW) * FPict.ScaleX / 100), 0, 100000);
        if (FPict.GoalH > 0)
            picture.Height = std::clamp(TwipsToPixels(qint64(FPict.GoalH) * FPict.ScaleY / 100), 0, 100000);
        FPict = TPict();
        // OnPicture sees every picture, including those that are not added.
        if (O.OnPicture)
            O.OnPicture(picture);
        // Empty pictures and pictures in formats that are not carried are left out of the
        // paragraph.
        if (picture.Data.isEmpty() || picture.Format == rpfUnknown)
            return;
        TRichItem item(rikPicture);
        item.Picture = picture;
        AddInline(std::move(item));
    }

    // ---- runs and paragraphs ----

    TFontInfo FontOf(const TCharProps& c, const QString& ALink) const {
        // Builds the TFontInfo of a run from the group's character state. FindOrAddTextStyle then
        // maps it to a text style number.
        TFontInfo f;
        const int fontNo = c.Font >= 0 ? c.Font : FDefaultFont;
        const auto font = FFonts.find(fontNo);
        if (font != FFonts.end() && !font->second.Name.isEmpty())
            f.FontName = font->second.Name;
        if (font != FFonts.end() && font->second.Charset >= 0)
            f.Charset = font->second.Charset;
        // Half points are rounded up to whole points: 23 and 24 give 12, and 25 gives 13.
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
        // A colour index of 0, or one beyond the table, gives black text.
        f.Color = ColorAt(c.Color);
        if (!f.Color.isValid())
            f.Color = QColor(0, 0, 0);
        // The background is set only for an index above 0. Otherwise it stays invalid, which means
        // none.
        f.BackColor = c.Back > 0 ? ColorAt(c.Back) : QColor();
        if (c.Super)
            f.VShift = 30;
        else if (c.Sub)
            f.VShift = -30;
        else if (c.ShiftHalf != 0)
            f.VShift = std::clamp(static_cast<int>(std::lround(c.ShiftHalf * 100.0 / std::max(2, c.HalfPoints))),
                                  -100, 100);
        f.Jump = !ALink.isEmpty();
        return f;
    }

    // Index 0 is RTF's automatic colour. It, and any index out of range, give an invalid colour.
    QColor ColorAt(int AIndex) const {
        return AIndex > 0 && AIndex < static_cast<int>(FColors.size()) ? FColors[size_t(AIndex)] : QColor();
    }

    // Ends the text gathered so far as one text item in the current look.
    void EndTextRun() {
        // Turns the gathered text into one text item in the current look. Nothing is added when
        // the run is empty.
        FlushBytes();
        if (FRunText.isEmpty())
            return;
        const QString text = FRunText;
        FRunText.clear();
        const TGroup& g = FGroups.back();
        const int styleNo = S.FindOrAddTextStyle(FontOf(g.Char, g.LinkTarget));
        // A run with the same style and link as the previous item, and no pending line break, is
        // merged into it. Text split only by braces therefore becomes one item.
        if (!FPara.empty() && !FLinePending) {
            TRichItem& last = FPara.back();
            if (last.IsText() && last.StyleNo == styleNo && last.Tag == g.LinkTarget) {
                last.Text += text;
                return;
            }
        }
        TRichItem item(rikText);
        item.Text = text;
        item.StyleNo = styleNo;
        item.Tag = g.LinkTarget;
        AddInline(std::move(item));
    }

    // Adds a non-table item to the open paragraph. The first item fixes the paragraph's
    // properties.
    void AddInline(TRichItem AItem) {
        // The paragraph takes the properties in effect at its first item. Later changes before
        // \par do not reach it.
        if (FPara.empty())
            FParaProps = G().Para;
        // Items here only continue the paragraph or start a new line. EndParagraph lets the first
        // item start the paragraph.
        AItem.Start = FLinePending && !FPara.empty() ? risNewLine : risSameParagraph;
        FLinePending = false;
        FParaOpen = true;
        FPara.push_back(std::move(AItem));
    }

    // Returns 0 outside tables, otherwise the paragraph's table level clamped to 1..16.
    int TargetLevel() const {
        const TParaProps& q = FPara.empty() ? FGroups.back().Para : FParaProps;
        return q.InTable ? std::clamp(q.Level, 1, kMaxTableLevel) : 0;
    }

    // The cell being filled in the innermost open table, or the document itself when no table is
    // open.
    TRichDocument& TargetDoc() { return FTables.empty() ? FDoc : FTables.back().Current; }

    // Maps paragraph properties to a style number. O.ParaStyleNo of 0 or more forces that style
    // for every paragraph.
    int ParaStyleOf(const TParaProps& q, bool AList) {
        if (O.ParaStyleNo >= 0)
            return O.ParaStyleNo;
        TParaInfo p;
        p.Alignment = q.Align;
        // A list paragraph leaves out the left and first-line indents, because the list level
        // carries them.
        if (!AList) {
            p.LeftIndent = TwipsToPixels(q.Left);
            p.FirstIndent = TwipsToPixels(q.First);
        }
        p.RightIndent = TwipsToPixels(q.Right);
        p.SpaceBefore = TwipsToPixels(q.Before);
        p.SpaceAfter = TwipsToPixels(q.After);
        // Only proportional spacing is kept, with 240 meaning single. For example, \sl360\slmult1
        // gives 150. Exact spacing without \slmult is ignored.
        if (q.LineMult && q.LineSpacing > 0)
            p.LineSpacing = std::clamp(static_cast<int>(std::lround(q.LineSpacing * 100.0 / 240.0)), 10, 1000);
        p.SetOption(rvpaoKeepLinesTogether, q.Keep);
        p.SetOption(rvpaoKeepWithNext, q.KeepNext);
        p.BackColor = q.Shading > 0 ? ColorAt(q.Shading) : QColor();
        // A bottom border alone on a list paragraph does not make a border. Any other side set
        // makes a single-line border of at least 1 px.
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

    // Follows \ls to its override, to the list's levels, and on to a list style. It returns false
    // when any link is missing.
    bool ListMarkerOf(const TParaProps& q, TRichListMarker& AMarker) {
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
        // A level beyond the list's levels is clamped to the last one.
        AMarker.Level = std::min<int>(q.ListLevel, static_cast<int>(list.Levels.size()) - 1);
        // The paragraph starts from the level's \levelstartat value.
        AMarker.StartFrom = list.Levels[size_t(AMarker.Level)].StartFrom;
        const auto key = std::make_pair(q.ListOverride, AMarker.Level);
        // Reset is true only for the first paragraph of each (override, level) pair, so numbering
        // starts once and then continues.
        AMarker.Reset = FListsSeen.insert(key).second;
        return true;
    }

    // Turns an RTF list level into a style-sheet level. The \levelnfc code gives the type, and
    // unknown codes give decimal.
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
        // Skips the length character and stops at ';'. Only this level's own placeholder becomes
        // %s; placeholders of other levels are dropped. For example, level text "\'02\'00." read
        // for level 0 gives "%s.".
        const QString text = ADef.HasText ? ADef.Text.mid(1) : QString();
        for (QChar ch : text) {
            if (ch == u';')
                break;
            // Codes below 9 are level placeholders and never literal text.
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
            // Code 255 stands for a level with no marker text, so its format is empty.
            level.FormatString = ADef.Nfc == 255 ? QString() : format;
        } else {
            // A numbered level without this level's placeholder falls back to "%s.".
            level.FormatString = format.contains(QStringLiteral("%s")) ? format : QStringLiteral("%s.");
        }
        // The marker sits at the left indent plus the (usually negative) first-line indent. For
        // example, \li720\fi-360 gives LeftIndent 48 and MarkerIndent 24.
        level.LeftIndent = std::max(0, TwipsToPixels(ADef.Left));
        level.MarkerIndent = std::max(0, TwipsToPixels(ADef.Left + ADef.First));
        level.StartFrom = ADef.StartAt;
        return level;
    }

    // AExplicit is true for \par and paragraph-style \line. Implicit ends (cells, rows, \page, end
    // of data) add nothing for an empty paragraph.
    void EndParagraph(bool AExplicit) {
        EndTextRun();
        // Uses the snapshot taken at the first item, or the current properties for an empty
        // paragraph.
        const TParaProps q = FPara.empty() ? G().Para : FParaProps;
        const int level = q.InTable ? std::clamp(q.Level, 1, kMaxTableLevel) : 0;
        EnsureDepth(level);
        TRichDocument& doc = TargetDoc();
        QString text;
        for (const TRichItem& item : FPara)
            if (item.IsText())
                text += item.Text;
        // An empty explicit paragraph with only a bottom border becomes a horizontal line, with
        // width in pixels clamped to 1..100.
        if (FPara.empty() && q.BorderBottom && !q.BorderTop && AExplicit) {
            // An empty paragraph with only a bottom border is a line.
            TRichItem line(rikBreak);
            line.Break.Width = std::clamp(TwipsToPixels(q.BorderWidth), 1, 100);
            line.Break.Color = q.BorderColor > 0 ? ColorAt(q.BorderColor) : QColor();
            doc.AddItem(std::move(line), -1);
        } else if (!FPara.empty() || AExplicit) {
            // \pagebb adds a page break before the paragraph, unless nothing precedes it in the
            // target document.
            if (q.PageBreakBefore && !doc.IsEmpty())
                doc.AddPageBreak();
            TRichListMarker marker;
            const bool list = ListMarkerOf(q, marker);
            const int paraNo = ParaStyleOf(q, list);
            bool first = true;
            if (list) {
                doc.AddListMarker(marker.ListNo, marker.Level, paraNo, marker.StartFrom, marker.Reset);
                first = false;
            }
            // An explicit empty paragraph keeps one empty text item in the current font, so it
            // keeps its height.
            if (FPara.empty()) {
                TRichItem empty(rikText);
                empty.StyleNo = S.FindOrAddTextStyle(FontOf(G().Char, QString()));
                FPara.push_back(std::move(empty));
            }
            for (TRichItem& item : FPara) {
                const TRichItemStart start = item.Start;
                // Only the first item (or the list marker) passes the paragraph style. The others
                // continue with -1.
                const int index = doc.AddItem(std::move(item), first ? paraNo : -1);
                // The saved Start is set again on the stored item, so a line break inside the
                // paragraph is kept.
                if (!first && start == risNewLine)
                    doc.Items[size_t(index)].Start = risNewLine;
                first = false;
            }
        }
        FPara.clear();
        FParaOpen = false;
        FLinePending = false;
        // The callback runs on every call, including calls that add nothing, and gets the
        // paragraph's joined plain text.
        if (O.OnParagraphEnd)
            O.OnParagraphEnd(text);
    }

    // ---- tables ----

    void EnsureDepth(int ALevel) {
        // Closing deeper tables adds each one to its parent's current cell. Opening adds empty
        // builds, so text at level 2 right after level-0 text creates two levels.
        ALevel = std::clamp(ALevel, 0, kMaxTableLevel);
        while (static_cast<int>(FTables.size()) > ALevel)
            CloseTable();
        while (static_cast<int>(FTables.size()) < ALevel)
            FTables.emplace_back();
    }

    // Ends the open cell at ALevel and moves its document into the row being gathered.
    void EndCell(int ALevel) {
        EndTextRun();
        // The paragraph still open when a cell ends belongs to that cell's level, whatever its
        // \itap said, so it lands in this cell.
        if (!FPara.empty()) {
            // The cell's last paragraph belongs to the cell's level.
            FParaProps.InTable = true;
            FParaProps.Level = ALevel;
            EndParagraph(false);
        }
        // This also opens the table when \cell arrives before any table paragraph, so an empty
        // first cell still has its table.
        EnsureDepth(ALevel);
        TTableBuild& table = FTables.back();
        table.Cells.push_back(std::move(table.Current));
        table.Current = TRichDocument();
    }

    // Ends a row at ALevel and keeps a copy of that level's current row definition with the row's
    // cells.
    void EndRow(int ALevel) {
        EndTextRun();
        if (!FPara.empty()) {
            FParaProps.InTable = true;
            FParaProps.Level = ALevel;
            EndParagraph(false);
        }
        EnsureDepth(ALevel);
        TTableBuild& table = FTables.back();
        // Text gathered after the last \cell becomes the row's last cell instead of being lost.
        if (!table.Current.IsEmpty()) {
            table.Cells.push_back(std::move(table.Current));
            table.Current = TRichDocument();
        }
        TRowBuild row;
        row.Cells = std::move(table.Cells);
        // The definition is copied at \row time, so a later \trowd does not change rows already
        // ended.
        row.Def = FRowDef(ALevel);
        table.Cells.clear();
        table.Rows.push_back(std::move(row));
    }

    // Turns the innermost table build into a TRichTable and adds it to the parent's target.
    void CloseTable() {
        TTableBuild build = std::move(FTables.back());
        FTables.pop_back();
        // A table closed mid-row keeps its pending cells as a final row, which has no definition.
        if (!build.Current.IsEmpty())
            build.Cells.push_back(std::move(build.Current));
        if (!build.Cells.empty()) {
            TRowBuild row;
            row.Cells = std::move(build.Cells);
            build.Rows.push_back(std::move(row));
        }
        // A table with no rows adds nothing to the parent.
        if (build.Rows.empty())
            return;
        // After the pop, TargetDoc is the parent level's current cell, or the document.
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
            // Extra definitions give empty cells, and extra cells get default definitions.
            const size_t count = std::max(row.Cells.size(), row.Def.Cells.size());
            for (size_t k = 0; k < count; ++k) {
                TCellDef def = k < row.Def.Cells.size() ? row.Def.Cells[k] : TCellDef();
                // A cell without a definition is 1440 twips wide. An edge that does not move right
                // gets 15 twips, one pixel, so every cell has a width.
                if (k >= row.Def.Cells.size())
                    def.Right = left + 1440;
                if (def.Right <= left)
                    def.Right = left + 15;
                TRichDocument doc = k < row.Cells.size() ? std::move(row.Cells[k]) : TRichDocument();
                // A \clmrg cell widens the previous cell and appends its content there.
                if (def.HMerge && !spans.empty()) {
                    spans.back().Right = def.Right;
                    spans.back().Doc.AppendDocument(doc);
                } else {
                    spans.push_back({left, def.Right, std::move(doc), def});
                }
                left = def.Right;
                // The table takes the border width and colour of the widest bordered cell in any
                // row.
                if (def.Borders && def.BorderWidth > borderWidth) {
                    borderWidth = def.BorderWidth;
                    borderColor = def.BorderColor;
                }
            }
            for (const TCellSpan& span : spans) {
                bounds.insert(span.Left);
                bounds.insert(span.Right);
            }
            // Padding comes from the first row's \trgaph. The table is centred if any row had
            // \trqc.
            if (gap < 0)
                gap = row.Def.Gap;
            centre = centre || row.Def.Centre;
            rows.push_back(std::move(spans));
        }
        // Every distinct cell edge of every row is a column boundary. For example, rows with edges
        // 0,2000,4000 and 0,3000,4000 give the grid 0,2000,3000,4000: three columns, with the
        // first row's second cell spanning two.
        const std::vector<int> grid(bounds.begin(), bounds.end());
        // A grid of fewer than two edges still gives one column.
        const int columns = std::max(1, static_cast<int>(grid.size()) - 1);
        auto columnOf = [&](int AValue) {
            return static_cast<int>(std::lower_bound(grid.begin(), grid.end(), AValue) - grid.begin());
        };
        TRichTable table(static_cast<int>(rows.size()), columns);
        // RTF's \trgaph becomes cell padding, so cell spacing and border spacing are 0.
        table.SetCellSpacing(0);
        table.BorderHSpacing = table.BorderVSpacing = 0;
        // Values stay inside what the document stream keeps.
        table.CellPadding = std::clamp(TwipsToPixels(std::max(0, gap)), 0, 1000);
        // Cell borders are switched on when any cell has a border side. The width is at least 1 px
        // and the colour defaults to black.
        if (borderWidth > 0 || std::any_of(rows.begin(), rows.end(), [](const std::vector<TCellSpan>& R) {
                return std::any_of(R.begin(), R.end(), [](const TCellSpan& C) { return C.Def.Borders != 0; });
            })) {
            table.CellBorderWidth = std::clamp(TwipsToPixels(borderWidth), 1, 100);
            const QColor color = ColorAt(borderColor);
            table.CellBorderColor = color.isValid() ? color : QColor(0, 0, 0);
        }
        // The best width is the grid's extent. For example, edges from 0 to 4000 twips give 267
        // px.
        if (grid.size() >= 2)
            table.BestWidth = std::clamp(TwipsToPixels(qint64(grid.back()) - grid.front()), 1, 100000);
        // Which cells lie under another cell's span is kept row by row: spans
        // only grow into the row being built, so a finished row's coverage
        // stays as it is, and each column remembers its last visible cell.
        // Rectangles are counted in a difference array, which keeps a tall
        // merged run linear.
        const size_t stride = size_t(columns) + 1;
        // The array has one extra row and column so the -1 marks just past a span's right and
        // bottom edges fit.
        std::vector<int> delta((rows.size() + 1) * stride, 0);
        // Marks a rectangle in a 2D difference array: +1 at its top left, -1 right and below, +1
        // diagonally. Prefix sums then count the spans covering each cell. Both ends are clipped
        // to the table.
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
        // runningColumn holds each column's prefix sum down the rows. lastVisible holds the last
        // row in which that column's cell was not covered.
        std::vector<int> runningColumn(size_t(columns), 0);
        std::vector<int> lastVisible(size_t(columns), -1);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (TCellSpan& span : rows[r]) {
                // The start column is clamped into the table, and end is at least one column
                // further.
                const int c = std::clamp(columnOf(span.Left), 0, columns - 1);
                const int end = std::clamp(columnOf(span.Right), c + 1, columns);
                // A \clvmrg cell joins the visible cell above it in its start column. Its content
                // is appended there and its own position stays empty.
                if (span.Def.VMerge && r > 0) {
                    // The cell above that starts this vertical run.
                    const int up = lastVisible[size_t(c)];
                    if (up >= 0) {
                        TRichTableCell& above = table.Cell(up, c);
                        // Only a cell whose run ends exactly at this row is extended. Other
                        // \clvmrg cells are passed over.
                        if (up + above.RowSpan == static_cast<int>(r)) {
                            // The grown span covers this row in the owner's columns, so that
                            // coverage is added before the row's sums are taken.
                            if (above.ColSpan >= 1)
                                addSpan(static_cast<int>(r), qint64(r) + 1, c, qint64(c) + above.ColSpan);
                            // The row span grows by one for each merged row, so three rows of one
                            // vertical run give a RowSpan of 3.
                            above.RowSpan += 1;
                            above.Document.AppendDocument(span.Doc);
                        }
                    }
                    // A merged cell never occupies its own position.
                    continue;
                }
                TRichTableCell& cell = table.Cell(static_cast<int>(r), c);
                cell.Document = std::move(span.Doc);
                cell.ColSpan = end - c;
                cell.Color = span.Def.Color > 0 ? ColorAt(span.Def.Color) : QColor();
                cell.VAlign = span.Def.VAlign;
                cell.VisibleBorders = span.Def.Borders;
                // A single-column cell keeps its width as a hint. A wider cell leaves BestWidth
                // automatic.
                if (cell.ColSpan == 1)
                    cell.BestWidth = std::clamp(TwipsToPixels(qint64(span.Right) - span.Left), 1, 100000);
            }
            // The row is complete: add its own spans and settle its coverage.
            const int row = static_cast<int>(r);
            int count = 0;
            for (int c = 0; c < columns; ++c) {
                const TRichTableCell& cell = table.Cell(row, c);
                // Every cell with positive spans counts its own rectangle. Positions never
                // assigned keep spans of 1 and so count themselves as well.
                const bool own = cell.RowSpan >= 1 && cell.ColSpan >= 1;
                if (own)
                    addSpan(row, qint64(row) + cell.RowSpan, c, qint64(c) + cell.ColSpan);
                // count accumulates along the row the column sums, giving the number of spans
                // covering (row, c), own span included.
                runningColumn[size_t(c)] += delta[r * stride + size_t(c)];
                count += runningColumn[size_t(c)];
                // A cell is visible when no span but its own covers it. For example, the second
                // column of a two-column cell has count 2 and stays hidden.
                if (count - (own ? 1 : 0) <= 0)
                    lastVisible[size_t(c)] = row;
            }
        }
        // Leaves no span overlapping or reaching beyond the table.
        table.NormalizeSpans();
        // The table's paragraph is centred when any row was centred, unless O.ParaStyleNo forces a
        // style.
        int paraNo = O.ParaStyleNo;
        if (paraNo < 0) {
            TParaInfo p;
            p.Alignment = centre ? rvaCenter : rvaLeft;
            paraNo = S.FindOrAddParaStyle(p);
        }
        parent.AddTable(table, paraNo);
    }

    // The input is held by reference and read in place. FPos is the offset of the next byte to
    // scan.
    const QByteArray& D;
    TRichDocument& FDoc;
    TRVStyle& S;
    const TRTFReadOptions& O;
    qsizetype FPos = 0;
    int FLastProgress = -1;
    qsizetype FNextProgress = 0;
    std::vector<TGroup> FGroups;
    bool FIgnorable = false;
    bool FDestinationAllowed = false;
    int FSkipFallback = 0;
    TCodePages FCodePages;
    int FAnsiCodePage = 1252;
    int FDefaultFont = 0;

    struct TFontDef {
        QString Name;
        int Charset = -1;
    };
    std::map<int, TFontDef> FFonts;
    int FCurrentFont = 0;
    QString FFontName;
    std::vector<QColor> FColors;
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;

    // Bytes of page FRunPage not yet decoded. FRunText holds the run's decoded text, which
    // EndTextRun turns into an item.
    QByteArray FRunBytes;
    int FRunPage = 1252;
    QString FRunText;
    // The items of the open paragraph. They reach the target document only at EndParagraph.
    std::vector<TRichItem> FPara;
    // The paragraph properties snapshot taken at the paragraph's first item, or set by EndCell and
    // EndRow for a cell's last paragraph.
    TParaProps FParaProps;
    bool FParaOpen = false;
    bool FLinePending = false;

    QString FFieldInst;
    TPict FPict;

    std::map<int, std::vector<TListLevelDef>> FListDefs;
    std::vector<TListLevelDef> FList;
    TListLevelDef FLevel;
    int FListId = 0;
    std::map<int, int> FOverrides;
    int FOverrideLs = 0;
    int FOverrideList = 0;
    // The (override, level) pairs already numbered once, which ListMarkerOf uses to decide Reset.
    std::set<std::pair<int, int>> FListsSeen;

    std::vector<TRowDef> FRowDefs;
    int FDefLevel = 1;
    // Which border the next \brdrw, \brdrcf or \brdrnone applies to. FBorderSide names the cell
    // side given last.
    enum { boNone, boParagraph, boCell } FBorderOwner = boNone;
    unsigned FBorderSide = 0;
    // One build per open table nesting level. The back is the innermost one, and its Current cell
    // receives paragraphs.
    std::vector<TTableBuild> FTables;
};

// ---- writer ----

class TRTFWriter {
public:
    // Keeps references to the style sheet and options, which must outlive the writer. One writer
    // serves one Write call, since the collected tables are never cleared.
    TRTFWriter(const TRVStyle& AStyle, const TRTFWriteOptions& AOptions) : S(AStyle), O(AOptions) {}

    // Collect runs before any output, because the font, colour and list tables must precede the
    // body that refers to them by index.
    QByteArray Write(const TRichDocument& ADoc) {
        Collect(ADoc);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        // A font's position in FFonts is its \f number. Entry 0 is the default text style's font,
        // which \deff0 names.
        for (size_t k = 0; k < FFonts.size(); ++k)
            out += "{\\f" + QByteArray::number(qulonglong(k)) + "\\fnil\\fcharset" +
                   QByteArray::number(FFonts[k].second) + ' ' + Escape(FFonts[k].first) + ";}";
        // The colour table starts with an empty entry, so index 0 means automatic and ColorIndex
        // numbers from 1.
        out += "}\n{\\colortbl;";
        for (const QColor& color : FColors)
            out += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) +
                   "\\blue" + QByteArray::number(color.blue()) + ';';
        out += "}\n";
        // The style sheet carries names only. Paragraphs and runs write their properties directly
        // and never refer to these numbers.
        if (O.SaveStyleSheet) {
            out += "{\\stylesheet";
            for (int k = 0; k < S.ParaStyleCount(); ++k)
                out += "{\\s" + QByteArray::number(k) + ' ' + Escape(S.ParaStyles[size_t(k)].StyleName) + ";}";
            for (int k = 0; k < S.TextStyleCount(); ++k)
                out += "{\\*\\cs" + QByteArray::number(S.ParaStyleCount() + k) + " \\additive " +
                       Escape(S.TextStyles[size_t(k)].StyleName) + ";}";
            out += "}\n";
        }
        // Each list used gets listid and ls number k + 1, the numbers ListIndex gives and
        // WriteParagraph writes.
        if (!FLists.empty()) {
            out += "{\\*\\listtable";
            for (size_t k = 0; k < FLists.size(); ++k) {
                const TRVListInfo& list = S.ListStyles[size_t(FLists[k])];
                out += "{\\list\\listtemplateid" + QByteArray::number(qulonglong(k + 1));
                for (size_t level = 0; level < list.Levels.size() && level < 9; ++level)
                    out += ListLevel(list.Levels[level], static_cast<int>(level));
                out += "\\listid" + QByteArray::number(qulonglong(k + 1)) + "}";
            }
            out += "}\n{\\*\\listoverridetable";
            for (size_t k = 0; k < FLists.size(); ++k)
                out += "{\\listoverride\\listid" + QByteArray::number(qulonglong(k + 1)) + "\\listoverridecount0\\ls" +
                       QByteArray::number(qulonglong(k + 1)) + "}";
            out += "}\n";
        }
        out += "\\viewkind4\n";
        WriteDocument(out, ADoc, 0);
        out += "}\n";
        return out;
    }

private:
    static QByteArray Escape(const QString& AText) {
        QByteArray out;
        for (QChar ch : AText) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == 0x2028 || u == '\n') {
                // A line feed or U+2028 inside a text becomes a line break within the paragraph.
                out += "\\line ";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u < 0x20) {
                // other control characters are left out
            } else {
                out += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + '?';
            }
        }
        return out;
    }

    // Fonts are keyed by name and charset, using a linear search. The index is the position, which
    // stays stable because entries are only appended.
    int FontIndex(const TFontInfo& AFont) {
        const auto key = std::make_pair(AFont.FontName, AFont.Charset);
        const auto it = std::find(FFonts.begin(), FFonts.end(), key);
        if (it != FFonts.end())
            return static_cast<int>(it - FFonts.begin());
        FFonts.push_back(key);
        return static_cast<int>(FFonts.size()) - 1;
    }

    // An invalid colour maps to 0, automatic. Alpha is dropped, so colours differing only in alpha
    // share one entry.
    int ColorIndex(const QColor& AColor) {
        if (!AColor.isValid())
            return 0;
        // Colours are compared after dropping alpha, so two with different alpha find the same
        // entry.
        const QColor opaque(AColor.red(), AColor.green(), AColor.blue());
        const auto it = std::find(FColors.begin(), FColors.end(), opaque);
        if (it != FColors.end())
            return static_cast<int>(it - FColors.begin()) + 1;
        FColors.push_back(opaque);
        return static_cast<int>(FColors.size());
    }

    // List numbers run from 1 in order of first use.
    int ListIndex(int AListNo) {
        const auto it = std::find(FLists.begin(), FLists.end(), AListNo);
        if (it != FLists.end())
            return static_cast<int>(it - FLists.begin()) + 1;
        FLists.push_back(AListNo);
        return static_cast<int>(FLists.size());
    }

    // Fonts, colours and lists first, so the tables come before the text.
    void Collect(const TRichDocument& ADoc) {
        // The default text style's font is registered first so it becomes \f0.
        FontIndex(S.TextStyleOrDefault(0));
        // The walk includes the items of table cells, so their fonts and colours are in the tables
        // too.
        ADoc.ForEachItem([&](const TRichDocument& D, int I) {
            const TRichItem& item = D.Items[size_t(I)];
            if (item.IsText()) {
                const TFontInfo& f = S.TextStyleOrDefault(item.StyleNo);
                FontIndex(f);
                ColorIndex(f.Color);
                ColorIndex(f.BackColor);
            } else if (item.Kind == rikBreak) {
                ColorIndex(item.Break.Color);
            } else if (item.Kind == rikTable) {
                const TRichTable& t = *item.Table();
                ColorIndex(t.CellBorderColor);
                for (int r = 0; r < t.RowCount(); ++r)
                    for (int c = 0; c < t.ColCount(); ++c)
                        ColorIndex(t.Cell(r, c).Color);
            } else if (item.Kind == rikListMarker && item.Marker.ListNo >= 0 &&
                       item.Marker.ListNo < S.ListStyleCount()) {
                ListIndex(item.Marker.ListNo);
            }
            // Every item's paragraph background is collected, whatever the item's kind.
            const TParaInfo& p = S.ParaStyleOrDefault(item.ParaNo);
            ColorIndex(p.BackColor);
            return true;
        });
    }

    // Writes one \listlevel. A numbered level writes the text around %s with this level's
    // placeholder code between, and the leading length counts the placeholder as one character.
    QByteArray ListLevel(const TRVListLevel& L, int ALevel) {
        int nfc = 0;
        switch (L.ListType) {
        case rvlstDecimal:
            nfc = 0;
            break;
        case rvlstUpperRoman:
            nfc = 1;
            break;
        case rvlstLowerRoman:
            nfc = 2;
            break;
        case rvlstUpperAlpha:
            nfc = 3;
            break;
        case rvlstLowerAlpha:
            nfc = 4;
            break;
        default:
            nfc = 23;
            break;
        }
        QByteArray text;
        int length = 0;
        // For example, format "%s." at level 0 gives "{\leveltext\'02\'00.;}": a length of 2, the
        // placeholder, then the dot.
        if (L.IsNumbered()) {
            const int at = L.FormatString.indexOf(QStringLiteral("%s"));
            const QString before = at >= 0 ? L.FormatString.left(at) : QString();
            const QString after = at >= 0 ? L.FormatString.mid(at + 2) : QStringLiteral(".");
            // The placeholder is the level number as two hex digits, which the reader's LevelOf
            // recognises as a code below 9.
            text = Escape(before) + "\\'" + QByteArray::number(ALevel, 16).rightJustified(2, '0') + Escape(after);
            length = static_cast<int>(before.size() + 1 + after.size());
        } else {
            // A bullet level writes its marker text as it stands, with no placeholder.
            text = Escape(L.FormatString);
            length = static_cast<int>(L.FormatString.size());
        }
        // \fi is the negative distance from the marker to the text and \li is the text indent. For
        // example, LeftIndent 48 and MarkerIndent 24 give \fi-360\li720.
        return "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\leveljc0\\levelstartat" +
               QByteArray::number(L.StartFrom) + "{\\leveltext\\'" +
               QByteArray::number(length, 16).rightJustified(2, '0') + text + ";}{\\levelnumbers;}\\fi" +
               QByteArray::number(-std::max(0, PixelsToTwips(L.LeftIndent - L.MarkerIndent))) + "\\li" +
               QByteArray::number(PixelsToTwips(L.LeftIndent)) + "}";
    }

    // Starts with \plain so a run inherits nothing from the runs before it. The item's shift is
    // added to its style's shift, and the sum is clamped to ±100.
    QByteArray CharProps(const TFontInfo& AStyle, int AItemShift = 0) {
        TFontInfo f = AStyle;
        // For example, a style shift of 20 plus an item shift of 10 gives 30, which is written as
        // \super.
        f.VShift = std::clamp(f.VShift + AItemShift, -100, 100);
        // The font is looked up after the shift change, but FontIndex keys only on name and
        // charset, so the index does not depend on it.
        QByteArray out = "\\plain\\f" + QByteArray::number(FontIndex(f)) + "\\fs" + QByteArray::number(f.Size * 2);
        if (f.Bold())
            out += "\\b";
        if (f.Italic())
            out += "\\i";
        if (f.Underline())
            out += "\\ul";
        if (f.StrikeOut())
            out += "\\strike";
        out += "\\cf" + QByteArray::number(ColorIndex(f.Color));
        if (f.BackColor.isValid()) {
            const QByteArray back = QByteArray::number(ColorIndex(f.BackColor));
            // The background is written as both \chcbpat and \cb. The reader accepts either.
            out += "\\chcbpat" + back + "\\cb" + back;
        }
        if (f.VShift == 30)
            out += "\\super";
        else if (f.VShift == -30)
            out += "\\sub";
        else if (f.VShift > 0)
            out += "\\up" + QByteArray::number(std::lround(f.VShift * f.Size * 2 / 100.0));
        else if (f.VShift < 0)
            out += "\\dn" + QByteArray::number(std::lround(-f.VShift * f.Size * 2 / 100.0));
        return out + ' ';
    }

    // Starts with \pard so no paragraph property leaks from the paragraph before. Table membership
    // is written again for each paragraph.
    QByteArray ParaProps(const TParaInfo& p, int ALevel, bool AList) {
        QByteArray out = "\\pard";
        switch (p.Alignment) {
        case rvaLeft:
            out += "\\ql";
            break;
        case rvaRight:
            out += "\\qr";
            break;
        case rvaCenter:
            out += "\\qc";
            break;
        case rvaJustify:
            out += "\\qj";
            break;
        }
        // List paragraphs take their indents from the list level, so these are left out, matching
        // ParaStyleOf.
        if (!AList) {
            if (p.LeftIndent)
                out += "\\li" + QByteArray::number(PixelsToTwips(p.LeftIndent));
            if (p.FirstIndent)
                out += "\\fi" + QByteArray::number(PixelsToTwips(p.FirstIndent));
        }
        if (p.RightIndent)
            out += "\\ri" + QByteArray::number(PixelsToTwips(p.RightIndent));
        if (p.SpaceBefore)
            out += "\\sb" + QByteArray::number(PixelsToTwips(p.SpaceBefore));
        if (p.SpaceAfter)
            out += "\\sa" + QByteArray::number(PixelsToTwips(p.SpaceAfter));
        // Line spacing is written as a multiple of 240: for example, 150 gives \sl360\slmult1. The
        // default of 100 is left out.
        if (p.LineSpacing != 100)
            out += "\\sl" + QByteArray::number(p.LineSpacing * 240 / 100) + "\\slmult1";
        if (p.HasOption(rvpaoKeepLinesTogether))
            out += "\\keep";
        if (p.HasOption(rvpaoKeepWithNext))
            out += "\\keepn";
        if (p.BackColor.isValid())
            out += "\\cbpat" + QByteArray::number(ColorIndex(p.BackColor));
        // Any cell paragraph gets \intbl, and only nested levels add \itap, since level 1 is RTF's
        // default.
        if (ALevel > 0) {
            out += "\\intbl";
            if (ALevel > 1)
                out += "\\itap" + QByteArray::number(ALevel);
        }
        return out + ' ';
    }

    // Cell paragraphs of nested tables end with \nestcell, and those of level-1 tables with \cell.
    static QByteArray CellEnd(int ALevel) { return ALevel > 1 ? "\\nestcell" : "\\cell"; }

    // Writes a document; in a cell (ALevel > 0) the last paragraph ends the
    // cell instead of with \par.
    void WriteDocument(QByteArray& out, const TRichDocument& ADoc, int ALevel) {
        // Writes a document as paragraphs. Each paragraph runs from an item that starts one up to
        // the next such item.
        const int count = ADoc.ItemCount();
        // An empty cell still needs a cell end, or the row would have one cell too few.
        if (count == 0 && ALevel > 0) {
            out += "\\pard\\intbl";
            if (ALevel > 1)
                out += "\\itap" + QByteArray::number(ALevel);
            out += ' ' + CellEnd(ALevel) + '\n';
            return;
        }
        int i = 0;
        while (i < count) {
            int last = i;
            // For example, items [text, text(new line), text(new paragraph)] give paragraphs 0..1
            // and 2..2.
            while (last + 1 < count && !ADoc.Items[size_t(last + 1)].StartsParagraph())
                ++last;
            const bool lastParagraph = last + 1 >= count;
            const TRichItem& first = ADoc.Items[size_t(i)];
            // A table is written one nesting level deeper than the document that holds it.
            if (first.Kind == rikTable) {
                WriteTable(out, *first.Table(), ALevel + 1);
                // A table cannot end a cell itself, so a cell whose last paragraph is a table gets
                // an empty paragraph to close it.
                if (lastParagraph && ALevel > 0)
                    out += "\\pard\\intbl" + (ALevel > 1 ? "\\itap" + QByteArray::number(ALevel) : QByteArray()) +
                           ' ' + CellEnd(ALevel) + '\n';
            } else if (first.Kind == rikPageBreak) {
                // Outside a cell, \pard resets paragraph state first. Inside one, the \intbl state
                // must stay in effect.
                out += ALevel > 0 ? QByteArray("\\page\n") : QByteArray("\\pard\\page\n");
                if (lastParagraph && ALevel > 0)
                    out += "\\pard\\intbl " + CellEnd(ALevel) + '\n';
            } else if (first.Kind == rikBreak) {
                // A horizontal line becomes an empty paragraph with only a bottom border, which
                // the reader's EndParagraph turns back into a line.
                out += ParaProps(TParaInfo(), ALevel, false) + "\\brdrb\\brdrs\\brdrw" +
                       QByteArray::number(PixelsToTwips(first.Break.Width)) + "\\brdrcf" +
                       QByteArray::number(ColorIndex(first.Break.Color)) + ' ' +
                       (lastParagraph && ALevel > 0 ? CellEnd(ALevel) : QByteArray("\\par")) + '\n';
            } else {
                WriteParagraph(out, ADoc, i, last, ALevel, lastParagraph);
            }
            i = last + 1;
        }
    }

    // Writes one paragraph's properties, an optional list reference and its items, then ends it
    // with \par or the cell end.
    void WriteParagraph(QByteArray& out, const TRichDocument& ADoc, int AFirst, int ALast, int ALevel, bool ALastParagraph) {
        const TRichItem& first = ADoc.Items[size_t(AFirst)];
        // A list paragraph starts with its marker item. The marker gives the \ls and \ilvl words
        // and writes no text itself.
        const bool list = first.Kind == rikListMarker;
        out += ParaProps(S.ParaStyleOrDefault(first.ParaNo), ALevel, list);
        if (list) {
            const TRichListMarker& m = first.Marker;
            out += "\\ls" + QByteArray::number(ListIndex(m.ListNo)) + "\\ilvl" + QByteArray::number(m.Level) + ' ';
        }
        for (int k = AFirst; k <= ALast; ++k) {
            const TRichItem& item = ADoc.Items[size_t(k)];
            // An item that starts a new line within the paragraph is preceded by \line.
            if (k > AFirst && item.Start == risNewLine)
                out += "\\line ";
            switch (item.Kind) {
            case rikText: {
                const TFontInfo& f = S.TextStyleOrDefault(item.StyleNo);
                // A run with a link style and a non-empty tag becomes a HYPERLINK field, whose
                // result carries the text, as the reader expects.
                if (f.Jump && !item.Tag.isEmpty())
                    out += "{\\field{\\*\\fldinst{HYPERLINK \"" + Escape(item.Tag) + "\"}}{\\fldrslt{" +
                           CharProps(f, item.VShift) + Escape(item.Text) + "}}}";
                else
                    out += '{' + CharProps(f, item.VShift) + Escape(item.Text) + '}';
                break;
            }
            case rikPicture:
                out += Picture(item.Picture);
                break;
            // A control is written as plain text in the default text style. '&' characters are
            // removed from its caption.
            case rikControl: {
                QString text = item.Control.Text;
                text.remove(u'&');
                // A check box or radio button is preceded by a ballot box, checked or empty to
                // match its state.
                if (item.Control.Kind == rckCheckBox || item.Control.Kind == rckRadioButton)
                    text = QString(QChar(item.Control.Checked ? 0x2612 : 0x2610)) + u' ' + text;
                out += '{' + CharProps(S.TextStyleOrDefault(0)) + Escape(text) + '}';
                break;
            }
            default:
                break;
            }
        }
        out += (ALastParagraph && ALevel > 0 ? CellEnd(ALevel) : QByteArray("\\par")) + '\n';
    }

    // Writes a picture as a \pict group with its bytes in hex.
    QByteArray Picture(const TRichPicture& APicture) {
        QByteArray data = APicture.Data;
        TRichPictureFormat format = APicture.Format;
        // Any format other than PNG or JPEG is decoded and re-encoded as PNG. A picture that does
        // not decode writes nothing.
        if (format != rpfPNG && format != rpfJPEG) {
            // RTF carries PNG and JPEG; other pictures go as PNG.
            const TRichPicture png = TRichPicture::FromImage(APicture.Image());
            if (png.Data.isEmpty())
                return QByteArray();
            data = png.Data;
            format = rpfPNG;
        }
        const QSize natural = APicture.NaturalSize();
        const QSize shown = APicture.DisplaySize();
        QByteArray out = format == rpfPNG ? "{\\pict\\pngblip" : "{\\pict\\jpegblip";
        // \picw and \pich give the picture's own size. The goal size is written only when a
        // display size was set, so a plain picture reads back at its natural size.
        out += "\\picw" + QByteArray::number(natural.width()) + "\\pich" + QByteArray::number(natural.height());
        // For example, a picture shown 100 px wide gets \picwgoal1500.
        if (APicture.Width > 0 || APicture.Height > 0)
            out += "\\picwgoal" + QByteArray::number(PixelsToTwips(shown.width())) + "\\pichgoal" +
                   QByteArray::number(PixelsToTwips(shown.height()));
        out += '\n';
        // Hex is written in lines of 128 characters, which is 64 bytes each.
        const QByteArray hex = data.toHex();
        for (qsizetype k = 0; k < hex.size(); k += 128)
            out += hex.mid(k, 128) + '\n';
        return out + '}';
    }

    // Writes a table row by row: a \trowd definition with a right edge for each visible cell, then
    // the cell documents. A nested table puts its definition after the cells, in \nesttableprops.
    void WriteTable(QByteArray& out, const TRichTable& t, int ALevel) {
        const int columns = t.ColCount();
        std::vector<int> widths(size_t(columns), 0);
        // A table without a width of its own is laid out as 9360 twips, 624 px.
        const int tableWidth = t.BestWidth > 0 ? PixelsToTwips(t.BestWidth) : 9360;
        // Coverage is computed once for the whole table. isCovered indexes it row by row.
        const std::vector<char> coveredCells = t.CoveredCells();
        auto isCovered = [&](int ARow, int ACol) { return coveredCells[size_t(ARow) * columns + ACol] != 0; };
        // A column takes the width of its first visible single-column cell that has a pixel width.
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < t.RowCount(); ++r)
                if (!isCovered(r, c) && t.Cell(r, c).ColSpan == 1 && t.Cell(r, c).BestWidth > 0) {
                    widths[size_t(c)] = PixelsToTwips(t.Cell(r, c).BestWidth);
                    break;
                }
        }
        int fixed = 0, open = 0;
        for (int w : widths) {
            fixed += w;
            open += w == 0;
        }
        // The remaining columns share what is left, each at least 300 twips. For example, three
        // columns in 9360 twips with one set to 3000 give the others 3180 each.
        for (int& w : widths)
            if (w == 0)
                w = std::max(300, (tableWidth - fixed) / std::max(1, open));
        // The owner of a covered cell is the nearest visible cell above whose
        // row span reaches it. One stack per column keeps the candidates that
        // may still own a later row (nearer ones first), so a tall table
        // costs no more than its cells.
        std::vector<int> owners(coveredCells.size(), -1);
        {
            // One stack per column of (row, end row) pairs for visible cells whose run may still
            // cover a later row. The nearest cell is on top.
            std::vector<std::vector<std::pair<int, qint64>>> open(static_cast<size_t>(columns));  // (row, end row)
            for (int r = 0; r < t.RowCount(); ++r)
                for (int c = 0; c < columns; ++c) {
                    auto& stack = open[size_t(c)];
                    // Candidates whose run ended at or before this row can own no later row.
                    while (!stack.empty() && stack.back().second <= r)
                        stack.pop_back();
                    const TRichTableCell& cell = t.Cell(r, c);
                    // A covered cell belongs to the nearest candidate above it. A cell covered
                    // from its left with no candidate has no owner.
                    if (isCovered(r, c)) {
                        if (!stack.empty())
                            owners[size_t(r) * columns + c] = stack.back().first;
                    } else if (cell.ColSpan >= 1) {
                        const qint64 end = qint64(r) + cell.RowSpan;
                        // Candidates whose run ends no later than this new cell's run can never
                        // own a row ahead of it, so they are dropped. The ends on the stack
                        // therefore grow towards the bottom.
                        while (!stack.empty() && stack.back().second <= end)
                            stack.pop_back();
                        stack.emplace_back(r, end);
                    }
                }
        }
        // Cell padding becomes \trgaph. For example, 1 px gives 15 twips.
        const int gap = PixelsToTwips(t.CellPadding);
        for (int r = 0; r < t.RowCount(); ++r) {
            // Right edges are accumulated from a left edge of 0, so each \cellx is the sum of the
            // widths so far.
            QByteArray def = "\\trowd\\trgaph" + QByteArray::number(gap) + "\\trleft0";
            int right = 0;
            std::vector<int> cellsInRow;
            for (int c = 0; c < columns; ++c) {
                const bool covered = isCovered(r, c);
                // A cell under a vertical span is written as a merged cell;
                // under a horizontal span it is part of the wider cell.
                const int owner = covered ? owners[size_t(r) * columns + c] : -1;
                // A covered position without an owner is left out of the row.
                if (covered && owner < 0)
                    continue;
                const TRichTableCell& cell = covered ? t.Cell(owner, c) : t.Cell(r, c);
                // Spans set by hand may be unnormalized; a cell always takes at
                // least its own column.
                const int span = std::clamp(cell.ColSpan, 1, columns - c);
                int width = 0;
                for (int k = c; k < c + span; ++k)
                    width += widths[size_t(k)];
                right += width;
                // A cell under a vertical span is written as a \clvmrg cell with its owner's
                // width, borders and colour, and empty content.
                if (covered)
                    def += "\\clvmrg";
                else if (cell.RowSpan > 1)
                    def += "\\clvmgf";
                if (cell.VAlign == rvcvaMiddle)
                    def += "\\clvertalc";
                else if (cell.VAlign == rvcvaBottom)
                    def += "\\clvertalb";
                if (t.CellBorderWidth > 0) {
                    const QByteArray border = "\\brdrs\\brdrw" + QByteArray::number(PixelsToTwips(t.CellBorderWidth)) +
                                              "\\brdrcf" + QByteArray::number(ColorIndex(t.CellBorderColor));
                    if (cell.VisibleBorders & rvsTop)
                        def += "\\clbrdrt" + border;
                    if (cell.VisibleBorders & rvsLeft)
                        def += "\\clbrdrl" + border;
                    if (cell.VisibleBorders & rvsBottom)
                        def += "\\clbrdrb" + border;
                    if (cell.VisibleBorders & rvsRight)
                        def += "\\clbrdrr" + border;
                }
                if (cell.Color.isValid())
                    def += "\\clcbpat" + QByteArray::number(ColorIndex(cell.Color));
                def += "\\cellx" + QByteArray::number(right);
                // -1 marks a merged cell, which WriteDocument writes as an empty cell.
                cellsInRow.push_back(covered ? -1 : c);
                // Columns covered by this cell's column span are stepped over.
                c += span - 1;
            }
            // At level 1 the row definition comes before the cells. Nested rows carry it after
            // their cells, inside \nesttableprops, whose level the reader takes from the \itap
            // still in effect.
            if (ALevel == 1)
                out += def + '\n';
            for (int c : cellsInRow) {
                if (c < 0)
                    WriteDocument(out, TRichDocument(), ALevel);
                else
                    WriteDocument(out, t.Cell(r, c).Document, ALevel);
            }
            // Level-1 rows end with \row. Nested rows end with \nestrow inside the properties
            // group.
            if (ALevel == 1)
                out += "\\row\n";
            else
                out += "{\\*\\nesttableprops" + def + "\\nestrow}\n";
        }
    }

    const TRVStyle& S;
    const TRTFWriteOptions& O;
    std::vector<std::pair<QString, int>> FFonts;
    std::vector<QColor> FColors;
    std::vector<int> FLists;
};

}  // namespace

// Reads into a fresh document, so ADoc is replaced only after Run returns. Styles the reader has
// already asked AStyle for are not taken back when reading fails.
void ReadRTF(const QByteArray& AData, TRichDocument& ADoc, TRVStyle& AStyle, const TRTFReadOptions& AOptions) {
    TRichDocument doc;
    TRTFReader reader(AData, doc, AStyle, AOptions);
    reader.Run();
    // Moving replaces all of ADoc's earlier content, even when the RTF held no text.
    ADoc = std::move(doc);
}

// A read that Check or a reader call reports as EReadError gives false and leaves ADoc as it was.
// Other exceptions still propagate.
bool TryReadRTF(const QByteArray& AData, TRichDocument& ADoc, TRVStyle& AStyle, const TRTFReadOptions& AOptions) {
    try {
        ReadRTF(AData, ADoc, AStyle, AOptions);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

// A fresh writer per call, since its font, colour and list tables belong to one output.
QByteArray WriteRTF(const TRichDocument& ADoc, const TRVStyle& AStyle, const TRTFWriteOptions& AOptions) {
    TRTFWriter writer(AStyle, AOptions);
    return writer.Write(ADoc);
}

}  // namespace zel
