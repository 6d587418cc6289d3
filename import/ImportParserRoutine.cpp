#include "import/ImportParserRoutine.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/WorkPoll.h"

namespace zel {

TParagraphIndex::TParagraphIndex(const TRichDocument& ADocument) {
    const int count = ADocument.ItemCount();
    FStarts.reserve(static_cast<size_t>(count) / 2 + 2);
    for (int i = 0; i < count; ++i) {
        PollWork();
        if (i == 0 || ADocument.Items[static_cast<size_t>(i)].StartsParagraph())
            FStarts.push_back(i);
    }
    FStarts.push_back(count);
}

QString GetParagraphText(const TRichDocument& ADocument, int AFirstItem, int AEndItem) {
    // A paragraph of one item (most lines) shares that item's text.
    if (AEndItem - AFirstItem == 1) {
        const TRichItem& item = ADocument.Items[static_cast<size_t>(AFirstItem)];
        return item.IsText() ? item.Text : QString();
    }
    QString text;
    for (int i = AFirstItem; i < AEndItem; ++i)
        if (ADocument.Items[static_cast<size_t>(i)].IsText())
            text += ADocument.Items[static_cast<size_t>(i)].Text;
    return text;
}

QString GetParagraphText(const TRichDocument& ADocument, const TParagraphIndex& AIndex, int AParagraph) {
    if (AParagraph < 0 || AParagraph >= AIndex.Count())
        return QString();
    return GetParagraphText(ADocument, AIndex.FirstItem(AParagraph), AIndex.EndItem(AParagraph));
}

QString GetLineText(const TRichDocument& ADocument, int AFirstItem, int AEndItem) {
    if (AEndItem - AFirstItem == 1) {
        const TRichItem& item = ADocument.Items[static_cast<size_t>(AFirstItem)];
        return item.IsText() ? item.Text : QStringLiteral("|");
    }
    QString text;
    for (int i = AFirstItem; i < AEndItem; ++i) {
        const TRichItem& item = ADocument.Items[static_cast<size_t>(i)];
        if (item.IsText())
            text += item.Text;
        else
            text += u'|';
    }
    return text;
}

QString GetLineText(const TRichDocument& ADocument, const TParagraphIndex& AIndex, int AParagraph) {
    if (AParagraph < 0 || AParagraph >= AIndex.Count())
        return QString();
    return GetLineText(ADocument, AIndex.FirstItem(AParagraph), AIndex.EndItem(AParagraph));
}

int ParagraphEndItem(const TRichDocument& ADocument, int AFirstItem) {
    int end = AFirstItem + 1;
    while (end < ADocument.ItemCount() && !ADocument.Items[static_cast<size_t>(end)].StartsParagraph())
        ++end;
    return end;
}

TRichDocument CopyParagraphRange(const TRichDocument& ADocument, const TParagraphIndex& AIndex, int AFirst,
                                 int ALast) {
    TRichDocument result;
    AFirst = std::max(AFirst, 0);
    ALast = std::min(ALast, AIndex.Count() - 1);
    if (ALast < AFirst)
        return result;
    result.Items.assign(ADocument.Items.begin() + AIndex.FirstItem(AFirst),
                        ADocument.Items.begin() + AIndex.EndItem(ALast));
    if (!result.Items.empty())
        result.Items.front().Start = risNewParagraph;
    return result;
}

TRichDocument TakeParagraphRange(TRichDocument& ADocument, const TParagraphIndex& AIndex, int AFirst, int ALast) {
    TRichDocument result;
    AFirst = std::max(AFirst, 0);
    ALast = std::min(ALast, AIndex.Count() - 1);
    if (ALast < AFirst)
        return result;
    result.Items.assign(std::make_move_iterator(ADocument.Items.begin() + AIndex.FirstItem(AFirst)),
                        std::make_move_iterator(ADocument.Items.begin() + AIndex.EndItem(ALast)));
    if (!result.Items.empty())
        result.Items.front().Start = risNewParagraph;
    return result;
}

namespace {

// Gives the whole pages of a vector's storage past its last item back to
// the system, from where it last gave them back down. A vector never
// shrinks in place, and a copy to a smaller one would hold both at once;
// the slots past the end hold no items, so their pages may go (they come
// back zeroed should the vector grow again).
class TStorageTail {
public:
    explicit TStorageTail(std::vector<TRichItem>& AItems)
        : FItems(AItems), FData(AItems.data()), FReleasedFrom(PageDown(Address(AItems.data() + AItems.capacity()))) {}

    void Release(bool AAll) {
        // Storage handed on or made anew is none of ours.
        if (FItems.data() != FData || !FData)
            return;
        const uintptr_t from = PageUp(Address(FItems.data() + FItems.size()));
        // A few megabytes at a time: a source of many small pieces asks
        // the system rarely.
        if (from >= FReleasedFrom || (!AAll && FReleasedFrom - from < kStep))
            return;
        ::madvise(reinterpret_cast<void*>(from), FReleasedFrom - from, MADV_DONTNEED);
        FReleasedFrom = from;
    }

private:
    static constexpr uintptr_t kStep = 4 * 1024 * 1024;
    static uintptr_t Address(const TRichItem* AItem) { return reinterpret_cast<uintptr_t>(AItem); }
    static uintptr_t Page() { return static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)); }
    static uintptr_t PageUp(uintptr_t AAddress) { return (AAddress + Page() - 1) & ~(Page() - 1); }
    static uintptr_t PageDown(uintptr_t AAddress) { return AAddress & ~(Page() - 1); }

    std::vector<TRichItem>& FItems;
    const TRichItem* FData;
    uintptr_t FReleasedFrom;
};

}  // namespace

std::vector<TRichDocument> CutParagraphRanges(TRichDocument& ADocument, const TParagraphIndex& AIndex,
                                              const std::vector<TParagraphRange>& ARanges) {
    std::vector<TRichDocument> pieces(ARanges.size());
    std::vector<TRichItem> items = std::move(ADocument.Items);
    ADocument.Items = {};
    auto tail = std::make_unique<TStorageTail>(items);
    for (size_t k = ARanges.size(); k-- > 0;) {
        PollWork();
        const int first = std::max(ARanges[k].first, 0);
        const int last = std::min(ARanges[k].second, AIndex.Count() - 1);
        if (last < first)
            continue;
        const size_t begin = std::min(static_cast<size_t>(AIndex.FirstItem(first)), items.size());
        const size_t end = std::min(static_cast<size_t>(AIndex.EndItem(last)), items.size());
        if (begin >= end)
            continue;
        items.resize(end);
        std::vector<TRichItem>& piece = pieces[k].Items;
        const auto head = items.begin() + static_cast<std::ptrdiff_t>(begin);
        if (end - begin > begin) {
            // The piece is the larger part: it keeps the storage, and the
            // items before it move out, to be cut further.
            std::vector<TRichItem> rest(std::make_move_iterator(items.begin()), std::make_move_iterator(head));
            items.erase(items.begin(), head);
            piece = std::move(items);
            TStorageTail(piece).Release(true);
            items = std::move(rest);
            tail = std::make_unique<TStorageTail>(items);
        } else {
            piece.assign(std::make_move_iterator(head), std::make_move_iterator(items.end()));
            items.resize(begin);
            tail->Release(false);
        }
        piece.front().Start = risNewParagraph;
    }
    return pieces;
}

namespace {

bool IsSurrogate(char16_t AChar) { return (AChar & 0xF800) == 0xD800; }

// The first position from AFrom on that holds half of a surrogate pair or,
// with ALineBreaks, a line break; ASize when there is none. Eight characters
// at a time: a large source is mostly text between breaks, and without
// surrogates.
template <bool ALineBreaks>
qsizetype NextStop(const char16_t* AData, qsizetype AFrom, qsizetype ASize) {
    qsizetype i = AFrom;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i high5 = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    for (; i + 8 <= ASize; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + i));
        __m128i hits = _mm_cmpeq_epi16(_mm_and_si128(chars, high5), surrogate);
        if constexpr (ALineBreaks)
            hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi16(chars, lf), _mm_cmpeq_epi16(chars, cr)));
        if (const int bits = _mm_movemask_epi8(hits))
            return i + (__builtin_ctz(static_cast<unsigned>(bits)) >> 1);
    }
#endif
    for (; i < ASize; ++i)
        if (IsSurrogate(AData[i]) || (ALineBreaks && (AData[i] == u'\n' || AData[i] == u'\r')))
            return i;
    return ASize;
}

}  // namespace

bool ReplaceLoneSurrogates(QString& AText) {
    bool replaced = false;
    const qsizetype size = AText.size();
    for (qsizetype i = NextStop<false>(reinterpret_cast<const char16_t*>(AText.constData()), 0, size); i < size; ++i) {
        const QChar c = AText.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && AText.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        AText[i] = QChar::ReplacementCharacter;
        replaced = true;
    }
    return replaced;
}

bool LinesToDocument(const QString& AText, TRichDocument& ADest, qsizetype AMaxLines,
                     const std::function<void(int APercent)>& AOnLines) {
    ADest.Clear();
    const char16_t* data = reinterpret_cast<const char16_t*>(AText.constData());
    const qsizetype size = AText.size();
    // Two walks over the lines: the first counts them, so the items are
    // made in place once and nothing else is held per line; a line is
    // searched for lone surrogates only when it holds one.
    auto walk = [&](const auto& ALine) {
        qsizetype start = 0;
        bool lone = false;
        for (qsizetype i = NextStop<true>(data, 0, size);; i = NextStop<true>(data, i, size)) {
            if (i < size && IsSurrogate(data[i])) {
                if (QChar::isHighSurrogate(data[i]) && i + 1 < size && QChar::isLowSurrogate(data[i + 1]))
                    i += 2;
                else {
                    lone = true;
                    ++i;
                }
                continue;
            }
            if (!ALine(start, i - start, lone))
                return false;
            if (i == size)
                return true;
            if (data[i] == u'\r' && i + 1 < size && data[i + 1] == u'\n')
                ++i;
            start = ++i;
            lone = false;
        }
    };
    // Lines are counted as a reader counts them: the empty rest after a
    // final line break is no line of its own (it still becomes the last,
    // empty paragraph).
    qsizetype count = 0;
    qsizetype items = 0;
    if (!walk([&](qsizetype AStart, qsizetype, bool) {
            PollWork();
            ++items;
            if (AStart < size)
                ++count;
            return AMaxLines < 0 || count <= AMaxLines;
        }))
        return false;
    // Reserved, and made line by line: making millions of items at once
    // would be one long step that nothing could stop.
    ADest.Items.reserve(static_cast<size_t>(items));
    int told = -1;
    walk([&](qsizetype AStart, qsizetype ALength, bool ALone) {
        PollWork();
        if (AOnLines && size > 0) {
            if (const int percent = static_cast<int>(AStart * 100 / size); percent != told) {
                told = percent;
                AOnLines(percent);
            }
        }
        QString& text = ADest.Items.emplace_back().Text;
        if (ALength == 1 && data[AStart] < 128)
            text = AsciiCharText(data[AStart]);
        else
            text = QString(reinterpret_cast<const QChar*>(data + AStart), ALength);
        if (ALone)
            ReplaceLoneSurrogates(text);
        return true;
    });
    return true;
}

void LinesToDocument(QStringList&& ALines, TRichDocument& ADest) {
    ADest.Clear();
    QStringList lines = std::move(ALines);
    ADest.Items.reserve(static_cast<size_t>(lines.size()));
    TRichDocument broken;
    for (QString& line : lines) {
        PollWork();
        const char16_t* data = reinterpret_cast<const char16_t*>(line.constData());
        if (NextStop<true>(data, 0, line.size()) == line.size()) {
            ADest.Items.emplace_back().Text = std::move(line);
            continue;
        }
        LinesToDocument(line, broken);
        line.clear();
        for (TRichItem& item : broken.Items)
            ADest.Items.push_back(std::move(item));
    }
}

namespace {
// Blank as trimmed() sees it, without making the trimmed copy.
bool IsBlankText(const TRichItem& AItem) {
    return AItem.IsText() && std::all_of(AItem.Text.cbegin(), AItem.Text.cend(), [](QChar AChar) { return AChar.isSpace(); });
}
}  // namespace

void TrimEmptyParagraphs(TRichDocument& ADocument) {
    // Paragraphs are found by walking the items from either end: a piece
    // of a question is trimmed without an index of its own.
    auto& items = ADocument.Items;
    auto startsParagraph = [&items](size_t AItem) { return AItem == 0 || items[AItem].StartsParagraph(); };
    size_t end = items.size();
    while (end > 0) {
        size_t start = end - 1;
        while (!startsParagraph(start))
            --start;
        if (end - start != 1 || !IsBlankText(items[start]))
            break;
        end = start;
    }
    items.resize(end);
    if (items.empty())
        return;
    size_t first = 0;
    while (first < items.size()) {
        size_t next = first + 1;
        while (next < items.size() && !startsParagraph(next))
            ++next;
        if (next - first != 1 || !IsBlankText(items[first]))
            break;
        first = next;
    }
    if (first > 0) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(first));
        if (!items.empty())
            items.front().Start = risNewParagraph;
    }
}

void DeleteParagraphChars(TRichDocument& ADocument, int AFirstItem, int AEndItem, int APosition, int ALength) {
    if (ALength <= 0)
        return;
    const int from = APosition;
    const int to = APosition + ALength;
    auto& items = ADocument.Items;
    const TRichItemStart start = items[static_cast<size_t>(AFirstItem)].Start;
    const int paraNo = items[static_cast<size_t>(AFirstItem)].ParaNo;
    const int emptyStyle = items[static_cast<size_t>(AFirstItem)].IsText() ? items[static_cast<size_t>(AFirstItem)].StyleNo : 0;
    // Edited in place: the items kept move up over those deleted.
    int pos = 0;
    int kept = AFirstItem;
    for (int i = AFirstItem; i < AEndItem; ++i) {
        TRichItem& item = items[static_cast<size_t>(i)];
        const int len = item.IsText() ? static_cast<int>(item.Text.size()) : 1;
        const int a = std::max(from, pos);
        const int b = std::min(to, pos + len);
        pos += len;
        if (b > a) {
            if (!item.IsText())
                continue;
            item.Text.remove(a - (pos - len), b - a);
            if (item.Text.isEmpty())
                continue;
        }
        if (kept != i)
            items[static_cast<size_t>(kept)] = std::move(item);
        ++kept;
    }
    if (kept == AFirstItem) {
        TRichItem empty;
        empty.StyleNo = emptyStyle;
        items[static_cast<size_t>(kept++)] = std::move(empty);
    }
    items.erase(items.begin() + kept, items.begin() + AEndItem);
    items[static_cast<size_t>(AFirstItem)].Start = start;
    items[static_cast<size_t>(AFirstItem)].ParaNo = paraNo;
}

void DeletePrefixMatch(TRichDocument& ADocument, const QRegularExpression& APattern, bool AFirstOnly) {
    if (APattern.captureCount() < 1)
        return;
    // A deletion keeps the paragraphs but moves the items behind it: the
    // index is made again only then.
    TParagraphIndex index(ADocument);
    for (int p = 0; p < index.Count(); ++p) {
        const QRegularExpressionMatch match = APattern.match(GetLineText(ADocument, index, p));
        if (!match.hasMatch() || match.capturedStart(1) < 0)
            continue;
        DeleteParagraphChars(ADocument, index.FirstItem(p), index.EndItem(p), static_cast<int>(match.capturedStart(1)),
                             static_cast<int>(match.capturedLength(1)));
        if (AFirstOnly)
            return;
        index = TParagraphIndex(ADocument);
    }
}

}  // namespace zel
