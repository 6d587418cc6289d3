#include "platform/widgets/richtext/PastedHtml.h"

#include <QList>
#include <QSet>
#include <QStringView>

#include <algorithm>

namespace zel {

namespace {

// One piece of a page: text, a tag, a comment or a declaration, and the raw
// text of a script or style.
struct TPiece {
    enum TKind { Text, Open, Close, Comment, Other } Kind = Text;
    qsizetype Start = 0;
    qsizetype End = 0;
    QString Name;  // of a tag, lower case
    qsizetype NameStart = 0;
    qsizetype NameEnd = 0;
    bool SelfClosed = false;
};

bool IsNameChar(QChar AChar) {
    return AChar.isLetterOrNumber() || AChar == u'-' || AChar == u'_' || AChar == u':' || AChar == u'.';
}

bool StartsMarkup(QStringView AHtml, qsizetype AAt) {
    if (AAt + 1 >= AHtml.size() || AHtml[AAt] != u'<')
        return false;
    const QChar next = AHtml[AAt + 1];
    return next.isLetter() || next == u'/' || next == u'!' || next == u'?';
}

// Reads pages as browsers do: a tag ends at the first '>' outside quotes,
// and a '<' that opens no markup is text.
class TPieces {
public:
    explicit TPieces(QStringView AHtml) : FHtml(AHtml) {}

    bool Next(TPiece& APiece) {
        if (FAt >= FHtml.size())
            return false;
        APiece = TPiece();
        APiece.Start = FAt;
        if (!FRawEnd.isEmpty()) {
            // The text of a script or style up to its closing tag.
            qsizetype end = FAt;
            for (;;) {
                end = FHtml.indexOf(FRawEnd, end, Qt::CaseInsensitive);
                if (end < 0 || end + FRawEnd.size() >= FHtml.size() ||
                    !IsNameChar(FHtml[end + FRawEnd.size()]))
                    break;
                ++end;
            }
            FRawEnd.clear();
            FAt = end < 0 ? FHtml.size() : end;
            APiece.Kind = TPiece::Other;
            APiece.End = FAt;
            if (FAt > APiece.Start)
                return true;
            APiece.Start = FAt;
        }
        if (!StartsMarkup(FHtml, FAt)) {
            qsizetype end = FAt + 1;
            for (;; ++end) {
                end = FHtml.indexOf(u'<', end);
                if (end < 0) {
                    end = FHtml.size();
                    break;
                }
                if (StartsMarkup(FHtml, end))
                    break;
            }
            APiece.Kind = TPiece::Text;
            APiece.End = FAt = end;
            return true;
        }
        const QChar next = FHtml[FAt + 1];
        if (next == u'!' || next == u'?') {
            const bool comment = FHtml.mid(FAt).startsWith(u"<!--");
            const qsizetype end = comment ? FHtml.indexOf(u"-->", FAt + 4) : FHtml.indexOf(u'>', FAt);
            APiece.Kind = comment ? TPiece::Comment : TPiece::Other;
            APiece.End = FAt = end < 0 ? FHtml.size() : end + (comment ? 3 : 1);
            return true;
        }
        const bool close = next == u'/';
        qsizetype at = FAt + (close ? 2 : 1);
        APiece.NameStart = at;
        while (at < FHtml.size() && IsNameChar(FHtml[at]))
            ++at;
        APiece.NameEnd = at;
        APiece.Name = FHtml.mid(APiece.NameStart, at - APiece.NameStart).toString().toLower();
        QChar quote;
        while (at < FHtml.size() && (!quote.isNull() || FHtml[at] != u'>')) {
            if (!quote.isNull()) {
                if (FHtml[at] == quote)
                    quote = QChar();
            } else if (FHtml[at] == u'"' || FHtml[at] == u'\'') {
                quote = FHtml[at];
            }
            ++at;
        }
        APiece.SelfClosed = at > 0 && at < FHtml.size() && FHtml[at - 1] == u'/';
        APiece.Kind = close ? TPiece::Close : TPiece::Open;
        APiece.End = FAt = std::min(FHtml.size(), at + 1);
        static const QStringList raw = {QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("title"),
                                        QStringLiteral("textarea"), QStringLiteral("xmp")};
        if (!close && !APiece.SelfClosed && raw.contains(APiece.Name))
            FRawEnd = QStringLiteral("</") + APiece.Name;
        return true;
    }

private:
    QStringView FHtml;
    qsizetype FAt = 0;
    QString FRawEnd;
};

bool IsVoid(const QString& AName) {
    static const QSet<QString> names = {
        QStringLiteral("area"),  QStringLiteral("base"),   QStringLiteral("br"),   QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"),     QStringLiteral("img"),  QStringLiteral("input"),
        QStringLiteral("link"),  QStringLiteral("meta"),   QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr")};
    return names.contains(AName);
}

// Elements that stand within a line of text.
bool IsInline(const QString& AName) {
    static const QSet<QString> names = {
        QStringLiteral("a"),    QStringLiteral("abbr"),  QStringLiteral("b"),      QStringLiteral("bdi"),
        QStringLiteral("bdo"),  QStringLiteral("big"),   QStringLiteral("br"),     QStringLiteral("cite"),
        QStringLiteral("code"), QStringLiteral("del"),   QStringLiteral("dfn"),    QStringLiteral("em"),
        QStringLiteral("font"), QStringLiteral("i"),     QStringLiteral("img"),    QStringLiteral("ins"),
        QStringLiteral("kbd"),  QStringLiteral("label"), QStringLiteral("mark"),   QStringLiteral("nobr"),
        QStringLiteral("q"),    QStringLiteral("s"),     QStringLiteral("samp"),   QStringLiteral("small"),
        QStringLiteral("span"), QStringLiteral("strike"), QStringLiteral("strong"), QStringLiteral("sub"),
        QStringLiteral("sup"),  QStringLiteral("time"),  QStringLiteral("tt"),     QStringLiteral("u"),
        QStringLiteral("var"),  QStringLiteral("wbr")};
    return names.contains(AName);
}

// Blocks a browser shows as lines of their own that Qt's reader does not
// know: it runs their text into the text around them, so they are read as
// divisions.
bool IsUnknownBlock(const QString& AName) {
    static const QSet<QString> names = {
        QStringLiteral("address"), QStringLiteral("article"),    QStringLiteral("aside"),
        QStringLiteral("details"), QStringLiteral("fieldset"),   QStringLiteral("figcaption"),
        QStringLiteral("figure"),  QStringLiteral("footer"),     QStringLiteral("form"),
        QStringLiteral("header"),  QStringLiteral("hgroup"),     QStringLiteral("legend"),
        QStringLiteral("main"),    QStringLiteral("nav"),        QStringLiteral("section"),
        QStringLiteral("summary")};
    return names.contains(AName);
}

bool IsList(const QString& AName) { return AName == u"ul" || AName == u"ol"; }

// Elements that show nothing and leave the lines as they are.
bool IsUnshown(const QString& AName) {
    static const QSet<QString> names = {QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("title"),
                                        QStringLiteral("meta"),   QStringLiteral("link"),  QStringLiteral("base"),
                                        QStringLiteral("noscript")};
    return names.contains(AName);
}

const QString kStartMark = QStringLiteral("<!--StartFragment-->");

struct TOpen {
    QString Name;
    qsizetype Start = 0;
    qsizetype End = 0;
};

// The elements open where the fragment mark stands, outermost first.
QList<TOpen> OpenAt(QStringView AHtml, qsizetype AMark) {
    QList<TOpen> open;
    const auto lastOf = [&open](auto APredicate) {
        for (qsizetype i = open.size() - 1; i >= 0; --i)
            if (APredicate(open[i].Name))
                return i;
        return qsizetype(-1);
    };
    TPieces pieces(AHtml.left(AMark));
    TPiece piece;
    while (pieces.Next(piece)) {
        if (piece.Kind == TPiece::Close) {
            const qsizetype at = lastOf([&piece](const QString& AName) { return AName == piece.Name; });
            if (at >= 0)
                open.resize(at);
            continue;
        }
        if (piece.Kind != TPiece::Open || piece.SelfClosed || IsVoid(piece.Name))
            continue;
        // What a browser closes before an item or a block without the
        // closing tag: the item before, a paragraph.
        if (piece.Name == u"li") {
            const qsizetype at = lastOf([](const QString& AName) { return AName == u"li" || IsList(AName); });
            if (at >= 0 && open[at].Name == u"li")
                open.resize(at);
        }
        if (!IsInline(piece.Name)) {
            const qsizetype at = lastOf([](const QString& AName) { return AName == u"p"; });
            if (at >= 0 && std::all_of(open.begin() + at + 1, open.end(),
                                       [](const TOpen& AOpen) { return IsInline(AOpen.Name); }))
                open.resize(at);
        }
        open.append({piece.Name, piece.Start, piece.End});
    }
    return open;
}

// Qt reads a page from its fragment mark on. A selection begun inside a list
// has its mark inside an item, after the tags that open the list, which
// would be lost with the markers: those tags, and the others open there,
// follow the mark.
QString WithListsInFragment(const QString& AHtml) {
    const qsizetype mark = AHtml.indexOf(kStartMark);
    if (mark < 0)
        return AHtml;
    const QList<TOpen> open = OpenAt(AHtml, mark);
    const auto list = std::find_if(open.begin(), open.end(), [](const TOpen& AOpen) { return IsList(AOpen.Name); });
    if (list == open.end())
        return AHtml;
    QString html = AHtml.left(list->Start) + kStartMark;
    for (auto it = list; it != open.end(); ++it)
        html += QStringView(AHtml).mid(it->Start, it->End - it->Start);
    html += QStringView(AHtml).mid(mark + kStartMark.size());
    return html;
}

// Qt runs text that follows a division into the division's last line; a
// browser starts a line with it: that text is given a division of its own,
// up to the next block. Blocks Qt does not know are read as divisions.
QString WithBareTextOnItsLine(const QString& AHtml) {
    QString html;
    qsizetype copied = 0;
    const auto copyTo = [&](qsizetype AAt) {
        html += QStringView(AHtml).mid(copied, AAt - copied);
        copied = AAt;
    };
    bool afterDivision = false;
    bool inRun = false;
    int depth = 0;  // inline elements opened within the run
    const auto endRun = [&](qsizetype AAt) {
        if (!inRun)
            return;
        copyTo(AAt);
        html += QStringLiteral("</div>");
        inRun = false;
    };
    const auto startRun = [&](qsizetype AAt) {
        copyTo(AAt);
        html += QStringLiteral("<div>");
        inRun = true;
        depth = 0;
        afterDivision = false;
    };
    TPieces pieces(AHtml);
    TPiece piece;
    while (pieces.Next(piece)) {
        switch (piece.Kind) {
        case TPiece::Text:
            if (afterDivision && !inRun && !QStringView(AHtml).mid(piece.Start, piece.End - piece.Start).trimmed().isEmpty())
                startRun(piece.Start);
            break;
        case TPiece::Comment:
            // The fragment's marks cut the page there.
            endRun(piece.Start);
            break;
        case TPiece::Other:
            break;
        case TPiece::Open:
            if (IsUnshown(piece.Name))
                break;
            if (IsInline(piece.Name)) {
                if (afterDivision && !inRun)
                    startRun(piece.Start);
                if (inRun && !piece.SelfClosed && !IsVoid(piece.Name))
                    ++depth;
                break;
            }
            endRun(piece.Start);
            afterDivision = false;
            break;
        case TPiece::Close:
            if (IsUnshown(piece.Name))
                break;
            if (IsInline(piece.Name)) {
                if (inRun && depth > 0)
                    --depth;
                else
                    endRun(piece.Start);
                break;
            }
            endRun(piece.Start);
            afterDivision = piece.Name == u"div" || IsUnknownBlock(piece.Name);
            break;
        }
        if ((piece.Kind == TPiece::Open || piece.Kind == TPiece::Close) && IsUnknownBlock(piece.Name)) {
            copyTo(piece.NameStart);
            html += QStringLiteral("div");
            copied = piece.NameEnd;
        }
    }
    endRun(AHtml.size());
    copyTo(AHtml.size());
    return html;
}

}  // namespace

QString PastedHtmlAsShown(const QString& AHtml) { return WithBareTextOnItsLine(WithListsInFragment(AHtml)); }

}  // namespace zel
