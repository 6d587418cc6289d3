#include "platform/richtext/RichReplace.h"

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

#include <functional>
#include <vector>

namespace zel {

namespace {

constexpr QChar kLineBreak(0x2028);
constexpr QChar kObject(0xFFFC);

// One match of the editor's search in one paragraph's text (the search
// text with no-break spaces read as blanks), from AOffset on (down) or
// starting at AOffset or before (up). A candidate that is no whole word is
// left behind whole, as the editor's search leaves it. -1: none.
int FindInParagraph(const QString& AText, const QString& AFind, int AOffset, bool ADown, Qt::CaseSensitivity ACase,
                    bool AWholeWord) {
    qsizetype offset = AOffset;
    while (offset >= 0 && offset <= AText.size()) {
        const qsizetype at = ADown ? AText.indexOf(AFind, offset, ACase) : AText.lastIndexOf(AFind, offset, ACase);
        if (at < 0)
            return -1;
        if (AWholeWord) {
            const qsizetype end = at + AFind.size();
            if ((at != 0 && AText.at(at - 1).isLetterOrNumber()) ||
                (end != AText.size() && AText.at(end).isLetterOrNumber())) {
                offset = ADown ? end + 1 : at - 1;
                continue;
            }
        }
        return int(at);
    }
    return -1;
}

QString Searched(const QString& AText) {
    if (!AText.contains(QChar::Nbsp))
        return AText;
    QString text = AText;
    text.replace(QChar::Nbsp, u' ');
    return text;
}

Qt::CaseSensitivity CaseOf(TRVESearchOptions AOptions) {
    return (AOptions & rvseoMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

bool FindsInParagraph(const QString& AText, const QString& AFind, TRVESearchOptions AOptions) {
    const bool down = AOptions & rvseoDown;
    return FindInParagraph(Searched(AText), AFind, down ? 0 : int(AText.size()) - 1, down, CaseOf(AOptions),
                           AOptions & rvseoWholeWord) >= 0;
}

// Replace All over one paragraph: find, compare the found text with the
// text to find, put the new text over it (AReplaceAt, false when the
// paragraph takes nothing), go on from the caret or, upwards, before the new
// text. AText follows every replacement.
int ReplaceInParagraph(QString& AText, const QString& AFind, const QString& AReplacement, TRVESearchOptions AOptions,
                       const std::function<bool(int, int)>& AReplaceAt) {
    const bool down = AOptions & rvseoDown;
    const Qt::CaseSensitivity cs = CaseOf(AOptions);
    const bool wholeWord = AOptions & rvseoWholeWord;
    const int length = int(AFind.size());
    int count = 0;
    int offset = down ? 0 : int(AText.size()) - 1;
    for (;;) {
        const int at = FindInParagraph(Searched(AText), AFind, offset, down, cs, wholeWord);
        if (at < 0)
            break;
        const QString found = AText.mid(at, length);
        const bool same = cs == Qt::CaseSensitive ? found == AFind : found.toUpper() == AFind.toUpper();
        // Downwards the search goes on from the caret behind the new text,
        // upwards from the start of the new text, selected again (where the
        // new text and what follows it repeat it further on, the editor
        // would select it there and find into it again and again: the
        // search goes on before it all the same).
        int next = down ? at + length : at - 1;
        if (same && AReplaceAt(at, length)) {
            AText.replace(at, length, AReplacement);
            ++count;
            if (down)
                next = at + int(AReplacement.size());
        }
        offset = next;
    }
    return count;
}

// The text items of one paragraph and where each stands in its text.
struct TRun {
    int ItemNo;
    int Offset;
    int Length;
};

struct TParagraph {
    QString Text;
    std::vector<TRun> Runs;
};

void BuildParagraph(const TRichDocument& ADocument, int AFirst, int ALast, TParagraph& AParagraph) {
    AParagraph.Text.clear();
    AParagraph.Runs.clear();
    for (int i = AFirst; i <= ALast; ++i) {
        const TRichItem& item = ADocument.Items[size_t(i)];
        if (i > AFirst && item.Start == risNewLine)
            AParagraph.Text += kLineBreak;
        if (item.IsText()) {
            AParagraph.Runs.push_back({i, int(AParagraph.Text.size()), int(item.Text.size())});
            AParagraph.Text += item.Text;
        } else if (item.Kind != rikListMarker) {
            // A list's number is drawn, not written.
            AParagraph.Text += kObject;
        }
    }
}

const TRun* RunAt(const TParagraph& AParagraph, int APosition) {
    for (const TRun& run : AParagraph.Runs)
        if (run.Offset <= APosition && APosition < run.Offset + run.Length)
            return &run;
    return nullptr;
}

int ParagraphEnd(const TRichDocument& ADocument, int AFirst) {
    int last = AFirst;
    while (last + 1 < ADocument.ItemCount() && !ADocument.Items[size_t(last + 1)].StartsParagraph() &&
           ADocument.Items[size_t(last + 1)].Kind != rikTable)
        ++last;
    return last;
}

template <typename TDocument, typename TVisit>
bool ForEachCellDocument(TDocument& ATable, const TVisit& AVisit) {
    const std::vector<char> covered = ATable.CoveredCells();
    for (int r = 0; r < ATable.RowCount(); ++r)
        for (int c = 0; c < ATable.ColCount(); ++c)
            if (!covered[size_t(r) * ATable.ColCount() + c] && !AVisit(ATable.Cell(r, c).Document))
                return false;
    return true;
}

int ReplaceInDocument(TRichDocument& ADocument, const QString& AFind, const QString& AReplacement,
                      TRVESearchOptions AOptions, const TRVStyle* AStyle) {
    int count = 0;
    int first = 0;
    while (first < ADocument.ItemCount()) {
        if (ADocument.Items[size_t(first)].Kind == rikTable) {
            ForEachCellDocument(*ADocument.Items[size_t(first)].Table(), [&](TRichDocument& ACell) {
                count += ReplaceInDocument(ACell, AFind, AReplacement, AOptions, AStyle);
                return true;
            });
            ++first;
            continue;
        }
        int last = ParagraphEnd(ADocument, first);
        const bool editable =
            !AStyle || !AStyle->ParaStyleOrDefault(ADocument.Items[size_t(first)].ParaNo).HasOption(rvpaoReadOnly);
        TParagraph paragraph;
        BuildParagraph(ADocument, first, last, paragraph);
        // An item emptied by a replacement goes, its place in the
        // paragraph's structure taken by the next; the paragraph keeps one
        // item, and a line break keeps the item it starts.
        auto dropIfEmpty = [&](int AItemNo) {
            TRichItem& item = ADocument.Items[size_t(AItemNo)];
            if (!item.IsText() || !item.Text.isEmpty())
                return;
            if (item.Start != risSameParagraph) {
                if (AItemNo == last || ADocument.Items[size_t(AItemNo + 1)].Start != risSameParagraph)
                    return;
                ADocument.Items[size_t(AItemNo + 1)].Start = item.Start;
            }
            ADocument.Items.erase(ADocument.Items.begin() + AItemNo);
            --last;
        };
        auto replaceAt = [&](int AAt, int ALength) {
            if (!editable)
                return false;
            const TRun* firstRun = RunAt(paragraph, AAt);
            const TRun* lastRun = RunAt(paragraph, AAt + ALength - 1);
            if (!firstRun || !lastRun)
                return false;
            int firstNo = firstRun->ItemNo;
            int lastNo = lastRun->ItemNo;
            const QString prefix = ADocument.Items[size_t(firstNo)].Text.left(AAt - firstRun->Offset);
            const QString suffix = ADocument.Items[size_t(lastNo)].Text.mid(AAt + ALength - lastRun->Offset);
            if (firstNo == lastNo) {
                ADocument.Items[size_t(firstNo)].Text = prefix + AReplacement + suffix;
                dropIfEmpty(firstNo);
            } else {
                // The new text takes the look of the last character it covers.
                ADocument.Items[size_t(firstNo)].Text = prefix;
                ADocument.Items[size_t(lastNo)].Text = AReplacement + suffix;
                ADocument.Items.erase(ADocument.Items.begin() + firstNo + 1, ADocument.Items.begin() + lastNo);
                last -= lastNo - firstNo - 1;
                lastNo = firstNo + 1;
                dropIfEmpty(lastNo);
                dropIfEmpty(firstNo);
            }
            BuildParagraph(ADocument, first, last, paragraph);
            return true;
        };
        QString text = paragraph.Text;
        count += ReplaceInParagraph(text, AFind, AReplacement, AOptions, replaceAt);
        first = last + 1;
    }
    return count;
}

bool FindsInDocument(const TRichDocument& ADocument, const QString& AFind, TRVESearchOptions AOptions) {
    int first = 0;
    while (first < ADocument.ItemCount()) {
        const TRichItem& item = ADocument.Items[size_t(first)];
        if (item.Kind == rikTable) {
            const bool found = !ForEachCellDocument(
                *item.Table(), [&](const TRichDocument& ACell) { return !FindsInDocument(ACell, AFind, AOptions); });
            if (found)
                return true;
            ++first;
            continue;
        }
        const int last = ParagraphEnd(ADocument, first);
        if (first == last) {
            if (item.IsText() && FindsInParagraph(item.Text, AFind, AOptions))
                return true;
        } else {
            TParagraph paragraph;
            BuildParagraph(ADocument, first, last, paragraph);
            if (FindsInParagraph(paragraph.Text, AFind, AOptions))
                return true;
        }
        first = last + 1;
    }
    return false;
}

}  // namespace

bool EditorFindsText(const TRichDocument& ADocument, const QString& AText, TRVESearchOptions AOptions) {
    return !AText.isEmpty() && FindsInDocument(ADocument, AText, AOptions);
}

int EditorReplaceText(TRichDocument& ADocument, const QString& AText, const QString& AReplacement,
                      TRVESearchOptions AOptions, const TRVStyle* AStyle) {
    if (AText.isEmpty())
        return 0;
    return ReplaceInDocument(ADocument, AText, AReplacement, AOptions, AStyle);
}

bool EditorFindsInPlainText(const QString& AIn, const QString& AText, TRVESearchOptions AOptions) {
    return !AText.isEmpty() && FindsInParagraph(AIn, AText, AOptions);
}

int EditorReplaceInPlainText(QString& AIn, const QString& AText, const QString& AReplacement,
                             TRVESearchOptions AOptions) {
    if (AText.isEmpty())
        return 0;
    return ReplaceInParagraph(AIn, AText, AReplacement, AOptions, [](int, int) { return true; });
}

bool EditorSearchableText(const QString& AText) {
    for (QChar c : AText)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c == kObject || c == QChar::Nbsp)
            return false;
    return true;
}

}  // namespace zel
