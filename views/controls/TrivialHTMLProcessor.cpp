/*
 * Builds list styles into a style sheet and turns lines of a small tag language into items of a
 * rich document. AddHTMLFromString splits the text into lines, AddHTML clears the view and formats
 * it afterwards, and AddLine walks each line's tags with one regular expression. It adds text
 * pieces under the style on top of FStyleNoStack and, for li, inserts a list marker before the
 * line's first piece. Both stacks persist between lines and calls, so an unclosed b or ol carries
 * on to later lines.
 */
#include "views/controls/TrivialHTMLProcessor.h"

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"

namespace zel {

namespace {

// List styles of the instruction sheet: a lone item, and items of open lists.
constexpr int kLoneItemListStyle = 1;
constexpr int kOpenListStyle = 4;

const QString kItemTag = QStringLiteral("0");

bool IsBlankText(const QString& AText) { return AText.trimmed().isEmpty(); }

TRVListLevel MarkerLevel(TRVListType AType, const QString& AFormat, int AIndent) {
    TRVListLevel level;
    level.ListType = AType;
    level.FormatString = AFormat;
    level.LeftIndent = AIndent;
    return level;
}

}  // namespace

void AddTrivialHTMLListStyles(TRVStyle& AStyle) {
    const TRVListLevel bullet = MarkerLevel(rvlstBullet, QString(QChar(0x2022)), 20);
    // Pads with bullet styles up to AIndex, appends a new empty style named AName when AIndex is
    // the next free slot, then adds only the levels past those the style already has. With an
    // empty sheet, the first call adds index 0 as padding and index 1, and the second pads 2 and 3
    // and adds 4 with two levels.
    auto fill = [&](int AIndex, const char* AName, const std::vector<TRVListLevel>& ALevels) {
        // Styles in between, which the processor never names, are plain bullets.
        while (AStyle.ListStyleCount() < AIndex) {
            TRVListInfo list;
            list.StyleName = QStringLiteral("Bullets");
            list.Levels.push_back(bullet);
            AStyle.ListStyles.push_back(list);
        }
        if (AStyle.ListStyleCount() == AIndex) {
            TRVListInfo list;
            list.StyleName = QString::fromLatin1(AName);
            AStyle.ListStyles.push_back(list);
        }
        TRVListInfo& list = AStyle.ListStyles[size_t(AIndex)];
        for (size_t i = list.Levels.size(); i < ALevels.size(); ++i)
            list.Levels.push_back(ALevels[i]);
    };
    fill(kLoneItemListStyle, "Bullets", {bullet});
    fill(kOpenListStyle, "Instruction Lists",
         {MarkerLevel(rvlstDecimal, QStringLiteral("%s."), 20), MarkerLevel(rvlstBullet, QString(QChar(0x2022)), 20)});
}

TTrivialHTMLProcessor::TTrivialHTMLProcessor(TRichView* ARichView)
    : FRegExpr(QStringLiteral("<(/?)([a-z]{1,2})>"), QRegularExpression::CaseInsensitiveOption),
      FStyleNoStack{0},
      FRichView(ARichView) {}

void TTrivialHTMLProcessor::AddHTMLFromString(const QString& AText) {
    QString text = AText;
    // CR LF must be replaced before a lone CR, or each CR LF would become two line breaks and an
    // extra blank paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    AddHTML(text.split(QLatin1Char('\n')));
}

void TTrivialHTMLProcessor::AddHTML(const QStringList& AStrings) {
    if (!FRichView)
        return;
    FRichView->Document().Clear();
    struct TFormatOnExit {
        TRichView* View;
        // Runs as the function leaves, on return or exception, so the view is formatted even if
        // adding a line throws.
        ~TFormatOnExit() { View->Format(); }
    } formatOnExit{FRichView};
    AddHTMLToDocument(FRichView->Document(), AStrings);
}

void TTrivialHTMLProcessor::AddHTMLToDocument(TRichDocument& ADocument, const QStringList& AStrings) {
    for (const QString& line : AStrings)
        AddLine(ADocument, line);
}

void TTrivialHTMLProcessor::AddLine(TRichDocument& ADocument, const QString& ALine) {
    if (IsBlankText(ALine)) {
        ADocument.AddText(QString(), CurrentStyle(), 0, kItemTag);
        return;
    }
    QString withoutTags = ALine;
    withoutTags.remove(FRegExpr);
    // On a line with nothing but tags, an ol or ul tag ends the line without adding a paragraph.
    const bool tagsOnly = IsBlankText(withoutTags);

    int paraNo = 0;
    int itemNo = -1;
    bool listItem = false;
    // The first piece of a line passes paragraph number 0 and records its item index in itemNo;
    // later pieces pass -1.
    auto addItem = [&](const QString& AText) {
        const int added = ADocument.AddText(AText, CurrentStyle(), paraNo, kItemTag);
        if (itemNo < 0) {
            itemNo = added;
            paraNo = -1;
        }
    };

    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch match = FRegExpr.match(ALine, from);
        if (!match.hasMatch()) {
            addItem(ALine.mid(from));
            if (listItem) {
                // The marker is inserted at the first piece's index, so it comes first; it takes
                // over the paragraph start, and that piece continues the same paragraph.
                TRichItem marker(rikListMarker);
                marker.Start = risNewParagraph;
                marker.ParaNo = ADocument.Items[itemNo].ParaNo;
                marker.Marker->ListNo = FListStyleNoStack.empty() ? kLoneItemListStyle : kOpenListStyle;
                // The level follows the innermost open list's kind, 0 for ol and 1 for ul, not its
                // depth; outside any list the item uses style 1 at level 0.
                marker.Marker->Level = FListStyleNoStack.empty() ? 0 : FListStyleNoStack.back();
                marker.Marker->StartFrom = 1;
                marker.Marker->Reset = false;
                ADocument.Items[itemNo].Start = risSameParagraph;
                ADocument.Items.insert(ADocument.Items.begin() + itemNo, std::move(marker));
            }
            return;
        }
        const QString before = ALine.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        if (name == QLatin1String("li")) {
            listItem = true;
        } else if (name == QLatin1String("ol") || name == QLatin1String("ul")) {
            if (!closing)
                FListStyleNoStack.push_back(name == QLatin1String("ol") ? 0 : 1);
            else if (!FListStyleNoStack.empty())  // a stray closing tag closes nothing
                FListStyleNoStack.pop_back();
            if (tagsOnly)
                return;
        } else {
            // Text before a span tag goes in under the style that was current until this tag. Any
            // other one- or two-letter name pushes 0, and a closing tag pops the top whatever its
            // name, so </m> after <b> ends the bold span.
            addItem(before);
            if (!closing)
                FStyleNoStack.push_back(name == QLatin1String("b") ? 1 : name == QLatin1String("m") ? 2 : 0);
            else if (FStyleNoStack.size() > 1)  // the base style stays
                FStyleNoStack.pop_back();
        }
    }
}

}  // namespace zel
