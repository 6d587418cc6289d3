/*
 * Imports an OpenDocument text file as an exam document. The archive is unpacked into the
 * temporary folder, and content.xml is read one body element at a time into a small node tree;
 * each paragraph, heading, list and table becomes one or more text lines. Styled runs, links,
 * pictures, formulas and large exhibits are kept in side lists (FStyles, FLinkList, FImageList,
 * FExhibitList) and the lines hold only markers, a private-use character pair around a kind letter
 * and an index. Once the lines have become the document's paragraphs, ExpandMarkers turns each
 * marker back into styled text, link text or a picture, and ExtractExhibits removes exhibit
 * markers block by block. A node budget, a picture budget and a blank budget bound one parse, and
 * PollWork and CheckCancelled let Cancel stop it.
 */
#include "import/ODTExamParser.h"

#include "import/ImportParserRoutine.h"
#include "import/ImportPictureBudget.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtMath>

#include "model/ZELExceptions.h"
#include "platform/Texts.h"
#include "platform/WorkPoll.h"
#include "platform/ZipLibrary.h"
#include "services/base/TextFormat.h"
#include "services/ZELRoutineCore.h"

namespace zel {

namespace {

// Both characters lie in the Unicode private-use area. A marker is kOpen, one lowercase kind
// letter, a decimal index and kClose; the kinds written here are s (style), l (link), i (picture)
// and x (exhibit).
constexpr QChar kOpen(0xE000);
constexpr QChar kClose(0xE001);
// Bounds on unpacking: the bytes of one entry, the bytes of all entries together, and the number
// of entries in the archive.
constexpr qint64 kMaxEntryBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxArchiveBytes = 256LL * 1024 * 1024;
constexpr zip_int64_t kMaxEntries = 10000;
// A picture file of at least this many bytes becomes an exhibit and is not shown inline in the
// text.
constexpr qint64 kExhibitBytes = 2000000;
// Tables are drawn at this fixed width in pixels. Height, columns and rows are clamped to these
// bounds so that repeat counts in the file cannot make the picture or its loops unbounded.
constexpr int kTableWidth = 800;
constexpr int kMaxTableHeight = 16000;
constexpr int kMaxTableColumns = 64;
constexpr int kMaxTableRows = 100000;
// Blanks that space elements of one parse may stand for together.
constexpr qint64 kMaxSpaceBlanks = 1000000;

// Marker('i', 3) gives kOpen + "i3" + kClose. The index points into the side list of that kind.
QString Marker(char AKind, int ANumber) {
    return QString(kOpen) + QLatin1Char(AKind) + QString::number(ANumber) + QString(kClose);
}

// Markers are recognised by these two characters alone, so the document's own text loses them
// before any marker is added. Otherwise such a character in a paragraph would be taken for the
// start of a marker in ExpandText.
QString WithoutMarkerCharacters(const QString& AText) {
    // Text without them stays shared: a paragraph can be most of the file.
    if (!AText.contains(kOpen) && !AText.contains(kClose))
        return AText;
    // Only reached when one of the characters is present; then a copy is made and both are
    // removed.
    QString text = AText;
    text.remove(kOpen);
    text.remove(kClose);
    return text;
}

// The text with every marker taken out.
QString StripMarkers(const QString& AText) {
    // Used on link text, so FLinkList holds plain words: any style or picture marker inside a link
    // is dropped there.
    static const QRegularExpression marker(QStringLiteral("\uE000[a-z]\\d+\uE001"));
    QString text = AText;
    return text.remove(marker);
}

// Throws EZELImportError carrying the localized text of AKey. Being noreturn, it can end a
// function or branch without a return value.
[[noreturn]] void Fail(const char* AKey) { throw EZELImportError(LocalizedText(QString::fromLatin1(AKey))); }

// Namespace processing is off, so names arrive qualified. Dropping the "mml:" prefix lets MathML
// elements match whether they are written with the prefix or without it.
QString LocalName(const QString& AName) {
    return AName.startsWith(QStringLiteral("mml:")) ? AName.mid(4) : AName;
}

// Text nodes below an element, joined.
QString NodeText(const TOdtXmlNode& ANode) {
    // Recurses through child elements in document order, so <mrow><mi>x</mi><mn>2</mn></mrow>
    // gives "x2".
    QString text;
    for (const auto& child : ANode.Children)
        text += child->IsText() ? child->Text : NodeText(*child);
    return text;
}

std::vector<const TOdtXmlNode*> ElementChildren(const TOdtXmlNode& ANode) {
    std::vector<const TOdtXmlNode*> result;
    for (const auto& child : ANode.Children)
        if (!child->IsText())
            result.push_back(child.get());
    return result;
}

// AHead is the first bytes of the file. The well-known GIF, PNG, JPEG and BMP signatures are
// matched, and an unknown head gives an empty text.
QString PictureExtensionOf(const QByteArray& AHead) {
    if (AHead.startsWith("GIF"))
        return QStringLiteral(".gif");
    if (AHead.startsWith("\x89PN"))
        return QStringLiteral(".png");
    if (AHead.startsWith("\xFF\xD8"))
        return QStringLiteral(".jpg");
    if (AHead.startsWith("BM"))
        return QStringLiteral(".bmp");
    return QString();
}

// The file a formula's drawing is written to, in the formula's folder.
constexpr const char* kFormulaPictureName = "expr.jpg";

// A decoded picture drawn over white, as the inline JPEG of the document.
TRichPicture InlineJpeg(const QImage& AImage) {
    // The target has no alpha channel. Filling it white before drawing makes transparent areas
    // white rather than black once stored as JPEG.
    QImage flat(AImage.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, AImage);
    }
    // Stored as JPEG at quality 90, the same form used for the table pictures and inline pictures
    // below.
    return TRichPicture::FromImage(flat, rpfJPEG, 90);
}

// Why InlinePicture refused APath: too many pixels, or a formula's
// drawing (or an object's stand-in, AObject) or another picture that does
// not decode.
QString PictureFailureKey(const QString& APath, bool AObject) {
    // The size is checked first, so an oversized formula drawing is reported as too large rather
    // than unreadable.
    if (PictureTooLarge(PictureHeaderSize(APath)))
        return QStringLiteral("IMPORT_PICTURE_TOO_LARGE");
    if (AObject || QFileInfo(APath).fileName() == QLatin1String(kFormulaPictureName))
        return QStringLiteral("IMPORT_FORMULA_UNREADABLE");
    return QStringLiteral("IMPORT_PICTURE_UNREADABLE");
}

}  // namespace

// ---- XML tree ----

QString TOdtXmlNode::Attribute(const QString& AName) const {
    // A linear search where the first attribute of that name wins. A missing attribute and an
    // empty one both give an empty text; HasAttribute tells them apart.
    for (const auto& [name, value] : Attributes)
        if (name == AName)
            return value;
    return QString();
}

// True when any attribute has exactly this qualified name, whatever its value.
bool TOdtXmlNode::HasAttribute(const QString& AName) const {
    for (const auto& attribute : Attributes)
        if (attribute.first == AName)
            return true;
    return false;
}

// The first direct child with this qualified name, or null; deeper descendants are not searched.
const TOdtXmlNode* TOdtXmlNode::FirstChild(const QString& AName) const {
    for (const auto& child : Children)
        if (child->Name == AName)
            return child.get();
    return nullptr;
}

namespace {

// Element and attribute names repeat without end: one copy of each.
class TNameTable {
public:
    // Returns the stored copy when the name was seen before, so every node with that name shares
    // one string buffer through Qt's implicit sharing.
    QString Intern(QStringView AName) {
        const QString name = AName.toString();
        const auto found = FNames.constFind(name);
        if (found != FNames.constEnd())
            return *found;
        FNames.insert(name);
        return name;
    }

private:
    QSet<QString> FNames;
};

// Each element and each separate text node costs one unit. Going below zero stops the import with
// a message naming kMaxOdtNodes; a null budget means no bound.
void SpendNode(qint64* ABudget) {
    if (ABudget && --*ABudget < 0)
        throw EZELImportError(FormatText(LocalizedText(QStringLiteral("IMPORT_ODT_TOO_MANY_NODES")),
                                         {LocalizedNumber(kMaxOdtNodes)}));
}

// The element the reader stands on (its start), with everything inside it;
// the reader is left on its end.
std::unique_ptr<TOdtXmlNode> ReadElement(QXmlStreamReader& AXml, int AMaxDepth, qint64* ABudget,
                                         TNameTable& ANames) {
    // Builds the tree with an explicit stack of open elements rather than by recursion, so deep
    // nesting costs no C++ call stack. The depth is bounded by AMaxDepth instead.
    auto root = std::make_unique<TOdtXmlNode>();
    std::vector<TOdtXmlNode*> stack;
    auto start = [&](TOdtXmlNode& ANode) {
        SpendNode(ABudget);
        ANode.Name = ANames.Intern(AXml.qualifiedName());
        const QXmlStreamAttributes attributes = AXml.attributes();
        ANode.Attributes.reserve(static_cast<size_t>(attributes.size()));
        for (const QXmlStreamAttribute& attribute : attributes)
            ANode.Attributes.emplace_back(ANames.Intern(attribute.qualifiedName()), attribute.value().toString());
        stack.push_back(&ANode);
    };
    // The reader already stands on the root's start element, so the root is filled from it before
    // anything further is read.
    start(*root);
    while (!stack.empty() && !AXml.atEnd()) {
        // One element may be the whole body: Cancel is heard inside it.
        PollWork();
        switch (AXml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The stack holds the new element's ancestors. With AMaxDepth 200, at most 200 levels
            // counting the root are ever open at once.
            if (static_cast<int>(stack.size()) >= AMaxDepth)
                Fail("IMPORT_ODT_TOO_DEEP");
            auto node = std::make_unique<TOdtXmlNode>();
            TOdtXmlNode* raw = node.get();
            // The child is owned by its parent before start fills it in; the raw pointer stays
            // valid because the unique_ptr keeps the node at a fixed address.
            stack.back()->Children.push_back(std::move(node));
            start(*raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            // Popping the root's end leaves the stack empty, which ends the loop with the reader
            // standing on that end element, as callers expect.
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            // The reader may deliver one run of text in several chunks. Chunks that follow each
            // other join into one text node, which costs one budget unit.
            auto& children = stack.back()->Children;
            if (!children.empty() && children.back()->IsText()) {
                children.back()->Text += AXml.text();
            } else {
                SpendNode(ABudget);
                auto text = std::make_unique<TOdtXmlNode>();
                text->Text = AXml.text().toString();
                children.push_back(std::move(text));
            }
            break;
        }
        default:
            break;
        }
    }
    // Malformed or truncated XML also ends the loop through atEnd, so the error is checked here.
    if (AXml.hasError())
        Fail("IMPORT_ODT_DAMAGED");
    return root;
}

}  // namespace

// Reads a whole XML document into one tree below a synthetic "#document" node, one child per
// top-level element. Unlike ParseContent it keeps everything, so it is used for small parts such
// as a formula's content.xml.
std::unique_ptr<TOdtXmlNode> ReadOdtXmlTree(const QByteArray& AData, int AMaxDepth, qint64* ANodeBudget) {
    QXmlStreamReader xml(AData);
    xml.setNamespaceProcessing(false);
    TNameTable names;
    auto root = std::make_unique<TOdtXmlNode>();
    root->Name = QStringLiteral("#document");
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            root->Children.push_back(ReadElement(xml, AMaxDepth, ANodeBudget, names));
    }
    if (xml.hasError())
        Fail("IMPORT_ODT_DAMAGED");
    return root;
}

// ---- archive ----

namespace {

// The entry's place below the folder, or empty when the name would leave it.
QString SafeEntryPath(const QString& AFolder, QString AName) {
    // Backslashes become slashes first, so a name written as "..\\x" is caught by the checks
    // below.
    AName.replace(u'\\', u'/');
    // Absolute names and names with a drive letter, such as "C:x", are refused.
    if (AName.isEmpty() || AName.startsWith(u'/') || (AName.size() > 1 && AName[1] == u':'))
        return QString();
    for (const QString& part : AName.split(u'/'))
        if (part == QStringLiteral(".."))
            return QString();
    // Cleaned paths are compared as a final check. For example, folder "/tmp/a" and name "b/c.png"
    // give "/tmp/a/b/c.png", which starts with "/tmp/a/" and is accepted.
    const QString root = QDir::cleanPath(AFolder);
    const QString path = QDir::cleanPath(root + u'/' + AName);
    return path.startsWith(root + u'/') ? path : QString();
}

// Deleters for unique_ptr, so the archive and an open entry are released on every exit, including
// those thrown by Fail.
struct TZipCloser {
    void operator()(zip_t* AZip) const { ZipLibrary().Discard(AZip); }
};
struct TZipFileCloser {
    void operator()(zip_file_t* AFile) const { ZipLibrary().Fclose(AFile); }
};

}  // namespace

// Writes every file entry of AArchive below AFolder under its relative path. Directory entries and
// entries whose names would leave the folder are skipped.
void UnpackArchive(const QString& AArchive, const QString& AFolder) {
    // An archive is read by seeking: a pipe or a device is none, and
    // opening one could wait for a writer forever.
    if (const QFileInfo info(AArchive); info.exists() && !info.isFile())
        throw EFOpenError(NotARegularFileMessage(AArchive));
    // The file's size is checked before the archive library opens it at all.
    if (QFileInfo(AArchive).size() > kMaxImportSourceBytes)
        Fail("IMPORT_FILE_TOO_LARGE");
    const TZipLibrary& zip = ZipLibrary();
    // Without the archive library no OpenDocument file can be opened.
    if (!zip.Loaded)
        throw EFOpenError(LocalizedText(QStringLiteral("IMPORT_FILE_OPEN_ERROR")));
    int error = 0;
    std::unique_ptr<zip_t, TZipCloser> archive(zip.Open(QFile::encodeName(AArchive).constData(), ZIP_RDONLY, &error));
    // A failed open of a file that exists means its content is no zip archive and it is reported
    // as not an OpenDocument file; a missing file is an open error.
    if (!archive) {
        if (!QFileInfo::exists(AArchive))
            throw EFOpenError(LocalizedText(QStringLiteral("IMPORT_FILE_OPEN_ERROR")));
        Fail("IMPORT_NOT_ODT_FILE");
    }
    // A negative count is the library's error return.
    const zip_int64_t count = zip.GetNumEntries(archive.get(), 0);
    if (count < 0)
        Fail("IMPORT_ODT_DAMAGED");
    if (count > kMaxEntries)
        throw EZELImportError(
            FormatText(LocalizedText(QStringLiteral("IMPORT_ODT_TOO_MANY_ENTRIES")), {LocalizedNumber(kMaxEntries)}));
    qint64 total = 0;
    // One 64 KiB buffer is reused for every entry, so memory does not grow with entry size.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip.StatInit(&stat);
        // An entry without a name cannot be placed, so the archive counts as damaged.
        if (zip.StatIndex(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            Fail("IMPORT_ODT_DAMAGED");
        const QString name = QString::fromUtf8(stat.name);
        if (name.endsWith(u'/'))
            continue;
        const QString path = SafeEntryPath(AFolder, name);
        if (path.isEmpty())
            continue;  // a name that would leave the folder is not unpacked
        // When the archive states a size, an oversized entry is refused before any byte of it is
        // read.
        if ((stat.valid & ZIP_STAT_SIZE) && (stat.size > zip_uint64_t(kMaxEntryBytes) ||
                                             total + qint64(stat.size) > kMaxArchiveBytes))
            Fail("IMPORT_ODT_TOO_LARGE");
        std::unique_ptr<zip_file_t, TZipFileCloser> entry(zip.FopenIndex(archive.get(), zip_uint64_t(i), 0));
        if (!entry)
            Fail("IMPORT_ODT_DAMAGED");
        // Creates the entry's parent folders, such as Pictures for "Pictures/a.png".
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            Fail("IMPORT_TEMP_FOLDER_ERROR");
        qint64 written = 0;
        for (;;) {
            // Returns the number of bytes read, 0 at the entry's end, or a negative value on
            // error.
            const zip_int64_t n = zip.Fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0)
                Fail("IMPORT_ODT_DAMAGED");
            if (n == 0)
                break;
            written += n;
            total += n;
            // The sizes an entry claims are not trusted: the bytes are counted.
            if (written > kMaxEntryBytes || total > kMaxArchiveBytes)
                Fail("IMPORT_ODT_TOO_LARGE");
            // A short write, for instance on a full disk, is reported as a temporary folder error.
            if (out.write(buffer.constData(), n) != n)
                Fail("IMPORT_TEMP_FOLDER_ERROR");
        }
    }
}

// ---- formulas ----

TExpressionPtr MathMLToExpression(const TOdtXmlNode& AElement, unsigned AFontStyle) {
    // Converts one MathML element into an expression, or null when it gives nothing drawable.
    // Known elements are handled first; when none applies or its parts are missing, the non-null
    // conversions of all children are chained.
    const QString name = LocalName(AElement.Name);
    const std::vector<const TOdtXmlNode*> children = ElementChildren(AElement);
    const QString text = NodeText(AElement).trimmed();
    TExpressionPtr result;
    // The cells of every mtr are collected in order. Columns are the cell count divided by the row
    // count, so 2 rows holding 6 mtd cells give a 2 by 3 matrix; a table without rows or cells
    // gives null.
    if (name == QStringLiteral("mtable")) {
        std::vector<TExpressionPtr> cells;
        int rows = 0;
        for (const TOdtXmlNode* row : children) {
            if (LocalName(row->Name) != QStringLiteral("mtr"))
                continue;
            ++rows;
            for (const TOdtXmlNode* cell : ElementChildren(*row))
                if (LocalName(cell->Name) == QStringLiteral("mtd"))
                    cells.push_back(MathMLToExpression(*cell, AFontStyle));
        }
        const int columns = rows > 0 ? static_cast<int>(cells.size()) / rows : 0;
        if (rows > 0 && columns > 0)
            return MakeMatrix(std::move(cells), rows, columns);
        return nullptr;
    }
    // Only the first child is converted, under the style the variant names, which replaces the
    // inherited one; an unknown variant keeps the inherited style. If that gives nothing, the
    // fallback below converts all children with the inherited style.
    if (name == QStringLiteral("mstyle") && !children.empty()) {
        const QString variant = AElement.Attribute(QStringLiteral("mathvariant"));
        unsigned style = AFontStyle;
        if (variant == QStringLiteral("bold"))
            style = rvfsBold;
        else if (variant == QStringLiteral("italic"))
            style = rvfsItalic;
        else if (variant == QStringLiteral("underline"))
            style = rvfsUnderline;
        result = MathMLToExpression(*children[0], style);
    } else if (name == QStringLiteral("mover") && children.size() >= 2) {
        // The second child is the accent. A hyphen, a minus sign or a macron gives a bar, and a
        // right arrow or a combining right arrow gives a vector cap; any other accent falls
        // through to the chain.
        const QString cap = NodeText(*children[1]).trimmed();
        if (cap == QStringLiteral("-") || cap == QString(QChar(0x2212)) || cap == QString(QChar(0x00AF)))
            result = MakeCap(MathMLToExpression(*children[0], AFontStyle), TCapKind::Bar);
        else if (cap == QString(QChar(0x2192)) || cap == QString(QChar(0x20D7)))
            result = MakeCap(MathMLToExpression(*children[0], AFontStyle), TCapKind::Vector);
    } else if (name == QStringLiteral("mroot") && !children.empty()) {
        // The first child is the radicand and the optional second is the index; without a radicand
        // the element falls through to the chain.
        TExpressionPtr radicand = MathMLToExpression(*children[0], AFontStyle);
        TExpressionPtr index = children.size() > 1 ? MathMLToExpression(*children[1], AFontStyle) : nullptr;
        if (radicand)
            result = MakeRoot(std::move(radicand), std::move(index));
    } else if ((name == QStringLiteral("msup") || name == QStringLiteral("msub")) && children.size() >= 2) {
        // Base and script are the first and last children; msup gives a superscript and msub a
        // subscript.
        TExpressionPtr base = MathMLToExpression(*children.front(), AFontStyle);
        TExpressionPtr script = MathMLToExpression(*children.back(), AFontStyle);
        if (base && script)
            result = MakeScript(std::move(base), std::move(script), name == QStringLiteral("msup"));
    } else if (name == QStringLiteral("mtext") || name == QStringLiteral("mn")) {
        // Number and text elements give their trimmed text, and nothing when that is empty.
        if (!text.isEmpty())
            result = MakeText(text);
    } else if (name == QStringLiteral("mo")) {
        // Known operators become signs. A lone right arrow becomes a vector cap over nothing, and
        // any other non-empty operator is kept as text.
        if (text == QStringLiteral("+"))
            result = MakeSign(TSignKind::Plus);
        else if (text == QStringLiteral("="))
            result = MakeSign(TSignKind::Equals);
        else if (text == QStringLiteral("-") || text == QString(QChar(0x2212)))
            result = MakeSign(TSignKind::Minus);
        else if (text == QString(QChar(0x2243)))
            result = MakeSign(TSignKind::AsymptoticallyEqual);
        else if (text == QString(QChar(0x2245)))
            result = MakeSign(TSignKind::Congruent);
        else if (text == QString(QChar(0x2225)))
            result = MakeSign(TSignKind::Parallel);
        else if (text == QString(QChar(0x22A5)))
            result = MakeSign(TSignKind::Perpendicular);
        else if (text == QString(QChar(0x2192)))
            result = MakeCap(nullptr, TCapKind::Vector);
        else if (!text.isEmpty())
            result = MakeText(text);
    } else if (name == QStringLiteral("mi")) {
        // The angle sign becomes a sign. Any other identifier becomes a variable carrying the
        // bold, italic and underline bits inherited from an mstyle, or a plain variable when no
        // style applies.
        if (text == QString(QChar(0x2220)))
            result = MakeSign(TSignKind::Angle);
        else if (!text.isEmpty())
            result = AFontStyle ? MakeVariable(text, AFontStyle & rvfsBold, AFontStyle & rvfsItalic,
                                               AFontStyle & rvfsUnderline)
                                : MakeVariable(text);
    } else if (name == QStringLiteral("mfrac") && children.size() >= 2) {
        TExpressionPtr numerator = MathMLToExpression(*children[0], AFontStyle);
        TExpressionPtr denominator = MathMLToExpression(*children[1], AFontStyle);
        if (numerator && denominator)
            result = MakeFraction(std::move(numerator), std::move(denominator));
    } else if (name == QStringLiteral("semantics") && children.size() > 1) {
        // The first child of semantics is the presentation markup; the later children, its
        // annotations, are not read. With a single child the chain below gives the same result.
        result = MathMLToExpression(*children[0], AFontStyle);
    }
    if (result)
        return result;
    // For example, an mrow holding mi x, mo + and mn 1 becomes a chain of a variable, a plus sign
    // and a text.
    std::vector<TExpressionPtr> items;
    for (const TOdtXmlNode* child : children)
        if (TExpressionPtr item = MathMLToExpression(*child, AFontStyle))
            items.push_back(std::move(item));
    if (items.size() >= 2)
        result = MakeChain(std::move(items));
    else if (items.size() == 1)
        result = std::move(items.front());
    // msqrt has no radicand element of its own: the chain of its children is what goes under the
    // root.
    if (result && name == QStringLiteral("msqrt"))
        result = MakeRoot(std::move(result));
    // Each bracket is taken from its own attribute. A missing attribute is round, a curly or
    // square bracket on either side keeps its shape, "|" gives bars, and any other value is round.
    if (result && name == QStringLiteral("mfenced")) {
        auto kind = [&AElement](const char* AAttribute, TBracketKind ADefault) {
            if (!AElement.HasAttribute(QString::fromLatin1(AAttribute)))
                return ADefault;
            const QString value = AElement.Attribute(QString::fromLatin1(AAttribute));
            if (value == QStringLiteral("{") || value == QStringLiteral("}"))
                return TBracketKind::Curly;
            if (value == QStringLiteral("[") || value == QStringLiteral("]"))
                return TBracketKind::Square;
            if (value == QStringLiteral("|"))
                return TBracketKind::Bars;
            return TBracketKind::Round;
        };
        result = MakeBrackets(std::move(result), kind("open", TBracketKind::Round), kind("close", TBracketKind::Round));
    }
    return result;
}

// ---- the parser ----

void TODTExamParser::SpendPlacedPixels(const QString& APath) {
    // A picture in a table cell is drawn into the table's picture, which
    // counts for itself: there only its decoding counts, once.
    if (FInTableCell) {
        // Inside a cell each path is spent at most once per parse, however often it is placed.
        if (FCellDecoded.contains(APath))
            return;
        FCellDecoded.insert(APath);
    }
    // An unknown path, or a picture that AddPicture found too large, gives an empty QSize here.
    FPictureBudget.Spend(FPictureSizes.value(APath));
}

// Results are cached by path, and an empty Data marks a picture that could not be read. A cached
// failure returns false without another attempt.
bool TODTExamParser::InlinePicture(const QString& APath, TRichPicture& APicture) {
    const auto found = FInlinePictures.constFind(APath);
    if (found != FInlinePictures.constEnd()) {
        APicture = *found;
        return !APicture.Data.isEmpty();
    }
    // Each decoding first lets Cancel stop the parse.
    CheckCancelled();
    TRichPicture picture;
    QImageReader reader(APath);
    AllowImportPictureSize(reader);
    const QSize size = reader.size();
    // The size is read from the header and checked first, so an oversized picture is never
    // decoded.
    if (size.isValid() && !PictureTooLarge(size)) {
        const QImage image = reader.read();
        if (!image.isNull())
            picture = InlineJpeg(image);
    }
    // A picture that cannot be read is not tried again either.
    FInlinePictures.insert(APath, picture);
    APicture = picture;
    return !picture.Data.isEmpty();
}

QImage TODTExamParser::CellPicture(const QString& APath, int AWidth) {
    // Cached by path and width together: "…/a.png\n780" and "…/a.png\n246" are separate entries.
    const QString key = APath + u'\n' + QString::number(AWidth);
    const auto found = FCellPictures.constFind(key);
    if (found != FCellPictures.constEnd())
        return *found;
    CheckCancelled();
    QImage image;
    // Tables drawn by this parse exist only in FInlinePictures, under a key with no file behind
    // it, so they are found there first.
    const auto inlineFound = FInlinePictures.constFind(APath);
    if (inlineFound != FInlinePictures.constEnd()) {
        // A table drawn by this parse, or a picture already decoded.
        image = inlineFound->Image();
    } else {
        QImageReader reader(APath);
        AllowImportPictureSize(reader);
        const QSize size = reader.size();
        if (size.isValid() && !PictureTooLarge(size)) {
            // Decoded at the cell's width where the format can, never kept
            // at full size.
            if (size.width() > AWidth)
                reader.setScaledSize(size.scaled(std::max(1, AWidth), size.height(), Qt::KeepAspectRatio));
            image = reader.read();
        }
    }
    // Covers formats that ignore setScaledSize as well as images taken from the inline cache.
    if (image.width() > AWidth)
        image = image.scaledToWidth(std::max(1, AWidth), Qt::SmoothTransformation);
    // Failures are cached too, as null images.
    FCellPictures.insert(key, image);
    return image;
}

// Maps a picture or object href to its canonical path inside the unpacked folder, or to empty. For
// example, "./Pictures/a.png" becomes the canonical path of Pictures/a.png below TempFilePath().
QString TODTExamParser::ResolveHref(const QString& AHref) const {
    QString href = AHref;
    href.replace(QStringLiteral("\\"), QStringLiteral("/"));
    while (href.startsWith(QStringLiteral("./")))
        href.remove(0, 2);
    href.replace(QStringLiteral("/./"), QStringLiteral("/"));
    // URLs (a scheme before a colon) and absolute paths are not pictures of
    // the document.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (href.isEmpty() || href.startsWith(u'/') || scheme.match(href).hasMatch())
        return QString();
    const QString path = SafeEntryPath(TempFilePath(), href);
    if (path.isEmpty())
        return QString();
    // canonicalFilePath resolves symbolic links and is empty for a path that does not exist, so a
    // missing target or a link out of the folder is refused by the check below.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(TempFilePath()).canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(root + u'/'))
        return QString();
    return canonical;
}

// Only automatic styles are looked up. Bits found are added to AStyle, whatever it held before,
// and the result says whether the style set anything.
bool TODTExamParser::StyleOf(const QString& AStyleName, TImportFontStyle& AStyle) const {
    const TOdtXmlNode* style = FAutomaticStyles.value(AStyleName, nullptr);
    if (!style)
        return false;
    bool any = false;
    // Every text-properties child of the style adds what it sets.
    for (const auto& child : style->Children) {
        if (child->Name != QStringLiteral("style:text-properties"))
            continue;
        if (child->Attribute(QStringLiteral("fo:font-weight")) == QStringLiteral("bold")) {
            AStyle.FontStyles |= rvfsBold;
            any = true;
        }
        if (child->Attribute(QStringLiteral("fo:font-style")) == QStringLiteral("italic")) {
            AStyle.FontStyles |= rvfsItalic;
            any = true;
        }
        if (child->HasAttribute(QStringLiteral("style:text-underline-style"))) {
            AStyle.FontStyles |= rvfsUnderline;
            any = true;
        }
        // A font is taken as monospaced only when its name contains Courier New.
        if (child->Attribute(QStringLiteral("style:font-name")).contains(QStringLiteral("Courier New"))) {
            AStyle.MonoSpacedFont = true;
            any = true;
        }
        // Any text-position value containing "super" marks superscript; subscript positions are
        // not read.
        if (child->Attribute(QStringLiteral("style:text-position")).contains(QStringLiteral("super"))) {
            AStyle.SuperScript = true;
            any = true;
        }
    }
    return any;
}

// Appends a picture or exhibit marker for AHref to AOutput and returns true. It returns false,
// adding nothing, for WMF metafiles and for hrefs that do not resolve to a file in the unpacked
// folder.
bool TODTExamParser::AddPicture(const QString& AHref, QString& AOutput) {
    const QString extension = QFileInfo(AHref).suffix().toUpper();
    if (extension == QStringLiteral("WMF"))
        return false;
    // A picture shown again is the same file, renamed or not: decoded once,
    // but every copy the document will hold counts.
    const auto known = FPicturePaths.constFind(AHref);
    // FPicturePaths is keyed by the href as written, so a later copy reuses the path found the
    // first time, renamed or not.
    if (known != FPicturePaths.constEnd()) {
        SpendPlacedPixels(*known);
        FImageList << *known;
        AOutput += Marker('i', static_cast<int>(FImageList.size()) - 1);
        return true;
    }
    QString path = ResolveHref(AHref);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const qint64 size = QFileInfo(path).size();
    // Exhibits are not entered in FPicturePaths, so every copy goes through this step again and
    // spends again.
    if (size >= kExhibitBytes) {
        // Each copy of an exhibit stores the file's bytes again: it counts
        // its pixels, and never less than its bytes.
        FPictureBudget.Spend(std::max(PicturePixels(PictureHeaderSize(path)), size));
        FExhibitList << path;
        AOutput += Marker('x', static_cast<int>(FExhibitList.size()) - 1);
        return true;
    }
    // A picture without an extension has its first four bytes matched and is renamed with a
    // matching suffix. For example, "Pictures/abc" holding a PNG becomes "Pictures/abc.png".
    if (extension.isEmpty()) {
        QFile file(path);
        QByteArray head;
        if (file.open(QIODevice::ReadOnly))
            head = file.read(4);
        file.close();
        const QString found = PictureExtensionOf(head);
        if (!found.isEmpty() && QFile::rename(path, path + found))
            path += found;
    }
    // Told by its header before anything is decoded, so a document of too
    // many pictures is refused before the work.
    const QSize pixels = PictureHeaderSize(path);
    // A too large picture is stored with an empty size, which makes SpendPlacedPixels spend a
    // default QSize for it.
    FPictureSizes.insert(path, PictureTooLarge(pixels) ? QSize() : pixels);
    SpendPlacedPixels(path);
    // The marker index is this copy's place in FImageList; every placement adds a new entry even
    // for a known picture.
    FPicturePaths.insert(AHref, path);
    FImageList << path;
    AOutput += Marker('i', static_cast<int>(FImageList.size()) - 1);
    return true;
}

// Appends the text of ANode's children to AOutput. When AApplyStyles holds and the node's
// automatic style sets something, the collected text is stored in FStyles and only an 's' marker
// is appended.
void TODTExamParser::CollectNodeText(const TOdtXmlNode& ANode, QString& AOutput, bool AApplyStyles, int ADepth) {
    QString text;
    struct TFrameObject {
        bool Seen = false;
        bool Drawn = false;
        bool Failed = false;
        bool StandIn = false;
    } object;
    // A formula that cannot be read, without a stand-in picture, is left
    // out and said so.
    struct TReport {
        const TFrameObject& Object;
        TODTExamParser& Parser;
        ~TReport() {
            if (Object.Failed && !Object.StandIn)
                Parser.WarnAt(Parser.FLineParagraphs, LocalizedText(QStringLiteral("IMPORT_FORMULA_UNREADABLE")));
        }
    } report{object, *this};
    for (const auto& childPtr : ANode.Children) {
        const TOdtXmlNode& child = *childPtr;
        if (child.IsText()) {
            // Document text is cleared of the marker characters before it joins the markers.
            text += WithoutMarkerCharacters(child.Text);
        } else if (child.Name == QStringLiteral("text:span") || child.Name == QStringLiteral("draw:frame")) {
            // A span or frame is collected into this node's text, so a styled span's marker keeps
            // its place among the surrounding words.
            CollectNodeText(child, text, AApplyStyles, ADepth + 1);
        } else if (child.Name == QStringLiteral("draw:image")) {
            if (!child.HasAttribute(QStringLiteral("xlink:href")))
                continue;
            // Beside an object (a formula) the picture is the object's
            // stand-in: not wanted when the object was drawn, and reported
            // as the object when it cannot be read either.
            if (object.Seen) {
                object.StandIn = true;
                if (object.Drawn)
                    continue;
                // The new index is recorded in FObjectPictures, so a failure to decode this
                // picture later is reported as an unreadable formula.
                const qsizetype before = FImageList.size();
                if (!AddPicture(child.Attribute(QStringLiteral("xlink:href")), AOutput))
                    WarnAt(FLineParagraphs, LocalizedText(QStringLiteral("IMPORT_FORMULA_UNREADABLE")));
                if (FImageList.size() > before)
                    FObjectPictures.insert(static_cast<int>(FImageList.size()) - 1);
                continue;
            }
            // A picture the import cannot take (a metafile, a file the
            // document lacks or links from elsewhere) is named.
            if (!AddPicture(child.Attribute(QStringLiteral("xlink:href")), AOutput))
                WarnAt(FLineParagraphs, LocalizedText(QStringLiteral("IMPORT_PICTURE_UNREADABLE")));
        } else if (child.Name == QStringLiteral("draw:object")) {
            if (!child.HasAttribute(QStringLiteral("xlink:href")))
                continue;
            object.Seen = true;
            const QString folder = ResolveHref(child.Attribute(QStringLiteral("xlink:href")));
            if (folder.isEmpty() || !QFileInfo(folder).isDir())
                continue;
            // A formula shown again is drawn once.
            auto known = FFormulaPictures.constFind(folder);
            if (known == FFormulaPictures.constEnd()) {
                try {
                    known = FFormulaPictures.insert(folder, FormulaToPicture(folder));
                } catch (const EZELImportCancelled&) {
                    throw;
                } catch (const std::exception&) {
                    // Past the parse's bounds the whole import stops; any
                    // other formula that cannot be read is left out.
                    if (FNodeBudget < 0 || FPictureBudget.Exhausted())
                        throw;
                    object.Failed = true;
                    continue;
                }
            }
            if (!known->isEmpty()) {
                SpendPlacedPixels(*known);
                FImageList << *known;
                AOutput += Marker('i', static_cast<int>(FImageList.size()) - 1);
                object.Drawn = true;
            }
        } else if (child.Name == QStringLiteral("text:a")) {
            // FLinkList holds pairs of link text and target, so link n sits at indices 2n and
            // 2n+1. After three pairs the size is 6 and the marker is "l2".
            QString linkText;
            if (child.HasAttribute(QStringLiteral("xlink:href"))) {
                CollectNodeText(child, linkText, false, ADepth + 1);
                FLinkList << StripMarkers(linkText) << child.Attribute(QStringLiteral("xlink:href"));
                // The link's text is collected without styles and stored only in FLinkList; the
                // marker stands for it.
                text += Marker('l', static_cast<int>(FLinkList.size()) / 2 - 1);
            } else {
                CollectNodeText(child, linkText, AApplyStyles, ADepth + 1);
                // Without a target the text stays inline, but a pair with an empty target is still
                // pushed so the pair indexing holds.
                FLinkList << StripMarkers(linkText) << QString();
                text += linkText;
            }
        } else if (child.Name == QStringLiteral("text:line-break")) {
            text += QStringLiteral("\r\n");
        } else if (child.Name == QStringLiteral("text:s")) {
            // The blanks it stands for, as many as the parse's bound allows.
            bool ok = false;
            // The count is clamped to between 1 and the blanks left, which is never taken as less
            // than 1. With text:c="5" and 3 left, 3 blanks are written and 0 remain; later
            // elements give one blank each.
            const qint64 count = std::clamp<qint64>(child.Attribute(QStringLiteral("text:c")).toLongLong(&ok), 1,
                                                    std::max<qint64>(FBlanksLeft, 1));
            // A missing or non-numeric text:c stands for one blank.
            const qint64 blanks = ok ? count : 1;
            FBlanksLeft -= blanks;
            text += QString(static_cast<qsizetype>(blanks), u' ');
        } else if (child.Name == QStringLiteral("text:tab")) {
            text += u'\t';
        }
    }
    // A node without text adds nothing, not even a style marker.
    if (text.isEmpty())
        return;
    // The text goes out as it is when styles are not applied, when the node has no style name, or
    // when its style sets nothing StyleOf reads.
    TImportFontStyle style;
    if (!AApplyStyles || !ANode.HasAttribute(QStringLiteral("text:style-name")) ||
        !StyleOf(ANode.Attribute(QStringLiteral("text:style-name")), style)) {
        AOutput += text;
        return;
    }
    // The FStyles entry holds the text itself; ExpandText and the table runs consume it once by
    // clearing it.
    FStyles.push_back({text, style});
    AOutput += Marker('s', static_cast<int>(FStyles.size()) - 1);
}

// A list style counts as numbered when the name of its first level element, or that element's
// text:style-name, contains "NUMBER" in any case. For example, text:list-level-style-number is
// numbered and text:list-level-style-bullet is not.
bool TODTExamParser::IsNumberedList(const QString& AStyleName, bool AInherited) const {
    (void)AInherited;
    // A name that is not an automatic list style gives false, which overrides a numbered parent
    // list.
    const TOdtXmlNode* style = FAutomaticStyles.value(AStyleName, nullptr);
    if (!style)
        return false;
    const std::vector<const TOdtXmlNode*> levels = ElementChildren(*style);
    if (levels.empty())
        return false;
    const TOdtXmlNode* first = levels.front();
    return first->Attribute(QStringLiteral("text:style-name")).toUpper().contains(QStringLiteral("NUMBER")) ||
           first->Name.toUpper().contains(QStringLiteral("NUMBER"));
}

// Each paragraph or heading of a list item becomes one line, indented four spaces per nesting
// level, with "N. " in numbered lists and a bullet otherwise. Every line is added as a list line,
// so its first paragraph cannot start a question.
void TODTExamParser::ListToLines(const TOdtXmlNode& AList, const QString& AIndent, bool ANumbered, int ADepth) {
    bool numbered = ANumbered;
    // A list without a style name keeps the parent's numbering, so a nested list inside a numbered
    // list is numbered too.
    if (AList.HasAttribute(QStringLiteral("text:style-name")))
        numbered = IsNumberedList(AList.Attribute(QStringLiteral("text:style-name")), ANumbered);
    // Counts per list: each nested list starts again at 1, and an empty paragraph does not advance
    // it.
    int counter = 1;
    for (const auto& item : AList.Children) {
        if (item->Name != QStringLiteral("text:list-item"))
            continue;
        for (const auto& child : item->Children) {
            if (child->Name == QStringLiteral("text:list")) {
                ListToLines(*child, AIndent + QStringLiteral("    "), numbered, ADepth + 1);
            } else if (child->Name == QStringLiteral("text:p") || child->Name == QStringLiteral("text:h")) {
                QString text;
                CollectNodeText(*child, text, true, ADepth + 1);
                QString line;
                if (!text.isEmpty()) {
                    // For example, the second non-empty paragraph of a numbered list nested once
                    // becomes "    2. text".
                    line = numbered ? QString::number(counter++) + QStringLiteral(". ") + text
                                    : QStringLiteral(" \u25CF ") + text;
                    FAutoNumberedParagraphs += numbered;
                }
                // An empty paragraph still adds a line, holding only the indent.
                AddLine(AIndent + line, true);
            }
        }
    }
}

namespace {

// One run of a table cell: a word of text with its look, or a picture.
struct TCellRun {
    // One word of text, never containing a blank; a run whose Picture is non-null is a picture run
    // and its text is unused.
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Link = false;
    // When non-null, the run fills a line of its own.
    QImage Picture;
};

struct TCellLine {
    std::vector<TCellRun> Runs;
    // The tallest run on the line: a picture's height, or the line height of the table font.
    double Height = 0;
};

// Every run uses the same family and a pixel size of 16; links are shown underlined.
QFont TableFont(const TCellRun& ARun) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);  // 12 points
    font.setBold(ARun.Bold);
    font.setItalic(ARun.Italic);
    font.setUnderline(ARun.Link);
    return font;
}

// Lines no wider than AWidth; a picture wider than the cell is shown
// at the cell's width.
std::vector<TCellLine> LayOutCell(std::vector<TCellRun> ARuns, double AWidth) {
    // Words are placed greedily: a word starts a new line only when the line already holds a run
    // and the word would pass AWidth. With width 100, a blank of 5 and words 60 and 50 wide, x is
    // 65 after the first word and 65 + 50 > 100, so the second word starts a new line.
    std::vector<TCellLine> lines(1);
    double x = 0;
    // Spacing and line height come from the plain font; a bold or italic run changes only its own
    // width.
    const double space = QFontMetricsF(TableFont({})).horizontalAdvance(u' ');
    const double lineHeight = QFontMetricsF(TableFont({})).height();
    for (TCellRun& run : ARuns) {
        // A picture gets a line of its own and closes it, so the next word starts at x = 0 on a
        // fresh line.
        if (!run.Picture.isNull()) {
            if (run.Picture.width() > AWidth)
                run.Picture = run.Picture.scaledToWidth(std::max(1, int(AWidth)), Qt::SmoothTransformation);
            if (!lines.back().Runs.empty())
                lines.emplace_back();
            lines.back().Height = run.Picture.height();
            lines.back().Runs.push_back(std::move(run));
            lines.emplace_back();
            x = 0;
            continue;
        }
        const double width = QFontMetricsF(TableFont(run)).horizontalAdvance(run.Text);
        // A single word wider than the cell stays alone on its line and is not broken.
        if (!lines.back().Runs.empty() && x + width > AWidth) {
            lines.emplace_back();
            x = 0;
        }
        // The blank after each word matches the advance the drawing code adds.
        x += width + space;
        lines.back().Height = std::max(lines.back().Height, lineHeight);
        lines.back().Runs.push_back(std::move(run));
    }
    // The line opened after a trailing picture, or left empty, is dropped; a cell without runs
    // gives no lines at all.
    while (!lines.empty() && lines.back().Runs.empty())
        lines.pop_back();
    return lines;
}

}  // namespace

namespace {

// A repeat count of a table element: 1 without one, never more than ALimit.
int RepeatCount(const TOdtXmlNode& ANode, const QString& AAttribute, int ALimit) {
    // Examples with ALimit 64: "3" gives 3, "0" gives 1, "1000" gives 64, and a missing or
    // non-numeric value gives 1.
    bool ok = false;
    const qint64 count = ANode.Attribute(AAttribute).toLongLong(&ok);
    // The clamp happens on 64-bit values, so a huge count cannot overflow int before it is
    // bounded.
    return ok ? static_cast<int>(std::clamp<qint64>(count, 1, ALimit)) : 1;
}

}  // namespace

// Draws a whole table into one picture placed on a line of its own. The structure is gathered
// first, then every row is measured, the picture budget is spent, the picture is drawn, and it is
// stored only in the inline cache.
void TODTExamParser::TableToPicture(const TOdtXmlNode& ATable) {
    static const QString columnsRepeated = QStringLiteral("table:number-columns-repeated");
    static const QString rowsRepeated = QStringLiteral("table:number-rows-repeated");
    struct TCell {
        QString Text;
        int Span = 1;
    };
    struct TRow {
        std::vector<TCell> Cells;
        int Repeat = 1;
    };
    // Columns and cells written once with a repeat count stand for that
    // many; a word processor writes equal columns and equal neighbouring
    // cells so.
    int columns = 0;
    std::vector<TRow> rows;
    auto addColumn = [&](const TOdtXmlNode& AColumn) {
        // Column repeats add up but never pass kMaxTableColumns.
        columns = std::min(kMaxTableColumns, columns + RepeatCount(AColumn, columnsRepeated, kMaxTableColumns));
    };
    // Recursive so that row and column groups are read at any depth, with their rows and columns
    // counted as if written directly in the table.
    std::function<void(const TOdtXmlNode&)> addRows = [&](const TOdtXmlNode& AParent) {
        for (const auto& child : AParent.Children) {
            if (child->Name == QStringLiteral("table:table-column")) {
                addColumn(*child);
            } else if (child->Name == QStringLiteral("table:table-columns") ||
                       child->Name == QStringLiteral("table:table-header-columns")) {
                for (const auto& column : child->Children)
                    if (column->Name == QStringLiteral("table:table-column"))
                        addColumn(*column);
            } else if (child->Name == QStringLiteral("table:table-rows") ||
                       child->Name == QStringLiteral("table:table-header-rows")) {
                addRows(*child);
            } else if (child->Name == QStringLiteral("table:table-row")) {
                TRow row;
                // Rows are not copied here; the repeat count is applied when rows are measured.
                row.Repeat = RepeatCount(*child, rowsRepeated, kMaxTableRows);
                int taken = 0;
                for (const auto& cell : child->Children) {
                    if (cell->Name != QStringLiteral("table:table-cell") || taken >= kMaxTableColumns)
                        continue;
                    TCell c;
                    // While this is set, a picture in the cell spends its pixels only once per
                    // path, because the table's own picture is spent as a whole.
                    FInTableCell = true;
                    for (const auto& p : cell->Children)
                        if (p->Name == QStringLiteral("text:p"))
                            CollectNodeText(*p, c.Text, true);
                    FInTableCell = false;
                    // A missing or non-numeric span reads as 0 and is clamped to 1.
                    c.Span = std::clamp(cell->Attribute(QStringLiteral("table:number-columns-spanned")).toInt(), 1,
                                        kMaxTableColumns);
                    // A repeated cell fills only the columns left, so with 60 taken and a repeat
                    // of 10, four copies are added.
                    const int repeat = RepeatCount(*cell, columnsRepeated, kMaxTableColumns - taken);
                    for (int k = 0; k < repeat; ++k)
                        row.Cells.push_back(c);
                    taken += repeat;
                }
                rows.push_back(std::move(row));
            }
        }
    };
    addRows(ATable);
    // A table without column elements is drawn as one column.
    columns = std::max(columns, 1);
    // Integer division: three columns are 266 pixels wide each, and the last two pixels of the
    // width stay empty.
    const int cellWidth = kTableWidth / columns;
    QStringList exhibits;

    // The runs of a cell: styled entries, links and pictures resolved.
    std::function<void(const QString&, bool, bool, std::vector<TCellRun>&, int)> toRuns =
        [&](const QString& AText, bool ABold, bool AItalic, std::vector<TCellRun>& ARuns, int ADepth) {
            // Splits a cell's text into words and markers. A style marker is consumed by clearing
            // its FStyles text, so it is drawn once and ExpandText later finds it empty. Italic
            // wins over bold inside a style, so a bold italic entry is drawn italic, though bold
            // from an outer style still applies. ADepth bounds style nesting at 32.
            static const QRegularExpression piece(QStringLiteral("\uE000([a-z])(\\d+)\uE001|\\S+"));
            QRegularExpressionMatchIterator it = piece.globalMatch(AText);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (m.captured(1).isEmpty()) {
                    // A word may hold a marker inside it: split around it.
                    const QString word = m.captured(0);
                    // For example, "abc" followed by a picture marker gives the run "abc" and then
                    // the marker, handled by the recursive call.
                    const qsizetype at = word.indexOf(kOpen);
                    if (at > 0) {
                        ARuns.push_back({word.left(at), ABold, AItalic, false, {}});
                        toRuns(word.mid(at), ABold, AItalic, ARuns, ADepth);
                    } else if (at < 0) {
                        ARuns.push_back({word, ABold, AItalic, false, {}});
                    }
                    continue;
                }
                const int n = m.captured(2).toInt();
                const QChar kind = m.captured(1).at(0);
                if (kind == u's' && n < static_cast<int>(FStyles.size()) && !FStyles[n].Text.isEmpty() && ADepth < 32) {
                    const QString text = FStyles[n].Text;
                    const TImportFontStyle style = FStyles[n].Style;
                    FStyles[n].Text.clear();
                    const bool italic = style.FontStyles & rvfsItalic;
                    // Runs carry only bold, italic and link; other style bits are not drawn in
                    // tables.
                    const bool bold = !italic && (style.FontStyles & rvfsBold);
                    toRuns(text, bold || ABold, italic || AItalic, ARuns, ADepth + 1);
                } else if (kind == u'l' && 2 * n + 1 < FLinkList.size()) {
                    for (const QString& word : FLinkList[2 * n].split(u' ', Qt::SkipEmptyParts))
                        ARuns.push_back({word, ABold, AItalic, !FLinkList[2 * n + 1].isEmpty(), {}});
                } else if (kind == u'i' && n < FImageList.size()) {
                    // Pictures are decoded at the width of one column less 20 pixels of padding,
                    // whatever the cell's span.
                    QImage picture = CellPicture(FImageList[n], std::max(1, cellWidth - 20));
                    // One left out of the table's picture is named as one
                    // left out of the text is.
                    if (!picture.isNull())
                        ARuns.push_back({QString(), false, false, false, std::move(picture)});
                    else
                        WarnAt(FLineParagraphs,
                               LocalizedText(PictureFailureKey(FImageList[n], FObjectPictures.contains(n))));
                } else if (kind == u'x') {
                    // Exhibits cannot be drawn. Their markers are collected and put after the
                    // table's marker, where ExtractExhibits will find them.
                    exhibits << m.captured(0);
                }
            }
        };

    // Measure every row first: the picture is as tall as its rows, and no
    // taller than its bound (rows past it are left out).
    struct TPlacedCell {
        int Column;
        int Span;
        std::vector<TCellLine> Lines;
    };
    struct TPlacedRow {
        std::vector<TPlacedCell> Cells;
        double Height = 0;
    };
    std::vector<TPlacedRow> placed;
    double total = 0;
    for (const TRow& row : rows) {
        CheckCancelled();
        TPlacedRow placedRow;
        double bottom = 0;
        int column = 0;
        for (const TCell& cell : row.Cells) {
            if (column >= columns)
                break;
            // A span past the last column is cut, so with 3 columns a cell spanning 5 from column
            // 1 covers 2.
            const int span = std::min(cell.Span, columns - column);
            std::vector<TCellRun> runs;
            toRuns(cell.Text, false, false, runs, 0);
            // Text gets 20 pixels less than the cell's width: 10 on each side.
            TPlacedCell placedCell{column, span, LayOutCell(std::move(runs), span * cellWidth - 20)};
            double y = 10;
            for (const TCellLine& line : placedCell.Lines)
                y += line.Height + 5;
            bottom = std::max(bottom, y);
            placedRow.Cells.push_back(std::move(placedCell));
            column += span;
        }
        placedRow.Height = std::max(bottom, 20.0) + 10;
        // Repeated rows are added one by one until the total reaches kMaxTableHeight; later
        // repeats and rows are dropped.
        for (int k = 0; k < row.Repeat && total < kMaxTableHeight; ++k) {
            total += placedRow.Height;
            placed.push_back(placedRow);
        }
        if (total >= kMaxTableHeight)
            break;
    }
    // The height is the rounded-up total plus one for the bottom border, clamped to between 2 and
    // kMaxTableHeight; a total of 88 gives 89.
    const int height = std::clamp(int(std::ceil(total)) + 1, 2, kMaxTableHeight);
    // Sized before it is drawn: its pixels count like any picture's, so
    // tables past the bound cost no drawing.
    FPictureBudget.Spend(QSize(kTableWidth, height));

    // The picture is drawn only after its pixels are spent.
    QImage image(kTableWidth, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        double y = 0;
        for (const TPlacedRow& row : placed) {
            // Each row is topped by a horizontal rule, and each cell by a vertical rule at its
            // left edge; the outer rectangle closes the right and bottom.
            painter.drawLine(QPointF(0, y), QPointF(kTableWidth, y));
            for (const TPlacedCell& cell : row.Cells) {
                const double x0 = cell.Column * cellWidth;
                double lineTop = y + 10;
                for (const TCellLine& line : cell.Lines) {
                    double x = x0 + 10;
                    for (const TCellRun& run : line.Runs) {
                        if (!run.Picture.isNull()) {
                            // A picture sits alone on its line, so x need not advance after it.
                            painter.drawImage(QPointF(x, lineTop), run.Picture);
                            continue;
                        }
                        const QFont font = TableFont(run);
                        painter.setFont(font);
                        painter.setPen(run.Link ? QColor(0, 0, 255) : QColor(Qt::black));
                        const QFontMetricsF metrics(font);
                        painter.drawText(QPointF(x, lineTop + metrics.ascent()), run.Text);
                        // The same advance LayOutCell counted: the word plus one blank of this
                        // run's font.
                        x += metrics.horizontalAdvance(run.Text) + metrics.horizontalAdvance(u' ');
                    }
                    lineTop += line.Height + 5;
                }
                painter.setPen(Qt::black);
                // The rule is drawn after the cell's text, with the pen set back to black, since a
                // link may have left it blue.
                painter.drawLine(QPointF(x0, y), QPointF(x0, y + row.Height));
            }
            y += row.Height;
        }
        // The frame is drawn one pixel inside the picture so that its right and bottom edges show.
        painter.drawRect(0, 0, kTableWidth - 1, height - 1);
    }
    // The table goes straight into the document: no file to write and read
    // back.
    const QString key = TempFilePath() + QStringLiteral("image%1.png").arg(FImageList.size());
    // The key looks like a file in the temporary folder but no file is written; it is unique
    // because it holds the picture's index in FImageList, and InlinePicture and CellPicture find
    // it in FInlinePictures.
    FInlinePictures.insert(key, InlineJpeg(image));
    FImageList << key;
    // The table marker and any exhibit markers from its cells form one line, not a list line.
    AddLine(Marker('i', static_cast<int>(FImageList.size()) - 1) + exhibits.join(QString()));
}

// Draws the formula stored in an object folder and returns the path of the saved drawing, or empty
// when the folder holds no readable MathML formula or the drawing fails.
QString TODTExamParser::FormulaToPicture(const QString& AFolder) {
    // The size is checked only after opening; an oversized content.xml gives no drawing.
    QFile file(AFolder + QStringLiteral("/content.xml"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntryBytes)
        return QString();
    // Formulas count against the nodes of the whole parse.
    const std::unique_ptr<TOdtXmlNode> document = ReadOdtXmlTree(file.readAll(), 200, &FNodeBudget);
    const std::vector<const TOdtXmlNode*> top = ElementChildren(*document);
    if (top.empty())
        return QString();
    const TOdtXmlNode& root = *top.front();
    // The root must be a math element, with or without the prefix.
    if (root.Name != QStringLiteral("math") && root.Name != QStringLiteral("mml:math"))
        return QString();
    bool mathml = false;
    // The formula is read only when some attribute of the root, such as the namespace declaration,
    // contains MATHML in any case.
    for (const auto& attribute : root.Attributes)
        mathml = mathml || attribute.second.toUpper().contains(QStringLiteral("MATHML"));
    if (!mathml)
        return QString();
    TExpressionPtr expression = MathMLToExpression(root);
    if (!expression)
        return QString();
    // Drawn at size 12 as a picture file, unlike a table, so the later steps can treat it like any
    // picture.
    const QImage image = DrawExpression(*expression, 12);
    if (image.isNull())
        return QString();
    const QString path = AFolder + u'/' + QLatin1String(kFormulaPictureName);
    if (!image.save(path, "JPEG", 90))
        return QString();
    // Counted where it is placed, as a picture file is.
    FPictureSizes.insert(path, image.size());
    // The drawing's pixels were recorded above; they are spent at each placement through
    // SpendPlacedPixels.
    return path;
}

// Splits AText at its markers and appends the pieces to AOut as rich items of paragraph AParaNo.
// Only the first item emitted by a call that starts a paragraph starts it; every later one
// continues the same paragraph.
void TODTExamParser::ExpandText(const QString& AText, int AStyleNo, int AParaNo, bool AStartsParagraph,
                                const QString& ATag, std::vector<TRichItem>& AOut, int ADepth) {
    // Items before this index were added by earlier calls, so emit compares against it to tell
    // whether this call has produced anything yet.
    const size_t first = AOut.size();
    auto emit = [&](TRichItem AItem) {
        AItem.ParaNo = AParaNo;
        AItem.Start = (AOut.size() == first && AStartsParagraph) ? risNewParagraph : risSameParagraph;
        AOut.push_back(std::move(AItem));
    };
    auto emitText = [&](const QString& AValue, int AStyle, const QString& ATagValue) {
        if (AValue.isEmpty())
            return;
        TRichItem item;
        item.Text = AValue;
        item.StyleNo = AStyle;
        item.Tag = ATagValue;
        emit(std::move(item));
    };
    qsizetype pos = 0;
    while (pos < AText.size()) {
        const qsizetype open = AText.indexOf(kOpen, pos);
        if (open < 0) {
            emitText(AText.mid(pos), AStyleNo, ATag);
            break;
        }
        emitText(AText.mid(pos, open - pos), AStyleNo, ATag);
        const qsizetype close = AText.indexOf(kClose, open);
        // A kOpen without a kClose, or one with no kind and digit before it such as kOpen followed
        // by kClose, is skipped one character and the scan goes on.
        if (close < 0 || close < open + 3) {
            pos = open + 1;
            continue;
        }
        const QChar kind = AText[open + 1];
        bool ok = false;
        const int n = AText.mid(open + 2, close - open - 2).toInt(&ok);
        pos = close + 1;
        // A marker whose index is not a number is removed and gives nothing.
        if (!ok)
            continue;
        if (kind == u's') {
            // Each style entry is consumed when first expanded, and ADepth stops style nesting at
            // 32.
            if (n < static_cast<int>(FStyles.size()) && !FStyles[n].Text.isEmpty() && ADepth < 32) {
                const QString text = FStyles[n].Text;
                FStyles[n].Text.clear();
                // The entry's own style number is used for its text; it is not combined with
                // AStyleNo.
                const int style = GetImportStyleNo(false, FStyles[n].Style);
                const size_t before = AOut.size();
                // The nested text starts the paragraph only if nothing has been emitted for it
                // yet.
                ExpandText(text, style, AParaNo, AStartsParagraph && AOut.size() == first, ATag, AOut, ADepth + 1);
                (void)before;
            }
        } else if (kind == u'l') {
            if (2 * n + 1 < FLinkList.size()) {
                const QString target = FLinkList[2 * n + 1];
                // A link without a target keeps the surrounding style; one with a target takes the
                // link style and carries its target in Tag.
                if (target.isEmpty())
                    emitText(FLinkList[2 * n], AStyleNo, ATag);
                else
                    emitText(FLinkList[2 * n], GetImportStyleNo(true), target);
            }
        } else if (kind == u'i') {
            TRichPicture picture;
            // Pictures become picture items aligned to the baseline, with their path kept in Tag.
            if (n < FImageList.size() && InlinePicture(FImageList[n], picture)) {
                TRichItem item(rikPicture);
                item.Picture = picture;
                item.Picture->VAlign = rvvaBaseline;
                item.Tag = FImageList[n];
                emit(std::move(item));
            } else {
                // One picture that cannot be read is left out; the rest goes on.
                const QString key = n < FImageList.size()
                                        ? PictureFailureKey(FImageList[n], FObjectPictures.contains(n))
                                        : QStringLiteral("IMPORT_PICTURE_UNREADABLE");
                WarnAt(FExpandParagraph, LocalizedText(key));
            }
        } else if (kind == u'x') {
            // Exhibit markers stay in the text as they are, for ExtractExhibits to take out per
            // block.
            emitText(Marker('x', n), AStyleNo, ATag);
        }
    }
    // A paragraph whose markers all gave nothing still keeps one empty item, so paragraph
    // numbering is unchanged.
    if (AOut.size() == first && AStartsParagraph) {
        // The paragraph stays, empty.
        TRichItem item;
        item.StyleNo = AStyleNo;
        emit(std::move(item));
    }
}

// Replaces the document's items with their expansions. Items that are not text, or hold no kOpen,
// are moved across unchanged.
void TODTExamParser::ExpandMarkers(TRichDocument& ADocument) {
    std::vector<TRichItem> out;
    out.reserve(ADocument.Items.size());
    // FExpandParagraph counts paragraphs for warnings: the first item is paragraph 0, and each
    // later item that starts a paragraph adds one.
    FExpandParagraph = -1;
    for (TRichItem& item : ADocument.Items) {
        PollWork();
        if (FExpandParagraph < 0 || item.StartsParagraph())
            ++FExpandParagraph;
        if (!item.IsText() || !item.Text.contains(kOpen)) {
            out.push_back(std::move(item));
            continue;
        }
        ExpandText(item.Text, item.StyleNo, item.ParaNo, item.StartsParagraph(), item.Tag, out, 0);
    }
    ADocument.Items = std::move(out);
}

// Returns the exhibit files named by the block's exhibit markers, in order of appearance, and
// removes every such marker from the text. An index past FExhibitList is removed without adding a
// file.
QStringList TODTExamParser::ExtractExhibits(TRichDocument& ABlock) {
    static const QRegularExpression exhibit(QStringLiteral("\uE000x(\\d+)\uE001"));
    QStringList files;
    for (TRichItem& item : ABlock.Items) {
        if (!item.IsText() || !item.Text.contains(kOpen))
            continue;
        QRegularExpressionMatchIterator it = exhibit.globalMatch(item.Text);
        while (it.hasNext()) {
            const int n = it.next().captured(1).toInt();
            if (n < FExhibitList.size())
                files << FExhibitList[n];
        }
        item.Text.remove(exhibit);
    }
    return files;
}

// Adds one line and whether it came from a list. The paragraph count grows by one per line plus
// one per line break inside it, so "a\r\nb\rc" counts 1 + 1 + 2 - 1 = 3.
void TODTExamParser::AddLine(const QString& ALine, bool AListItem) {
    // Counted as the document is made of the lines: CR, LF or CR LF.
    FLineParagraphs += 1 + static_cast<int>(ALine.count(u'\n') + ALine.count(u'\r') -
                                            ALine.count(QStringLiteral("\r\n")));
    FLines << ALine;
    FListLines.push_back(AListItem);
}

// Turns one body element into lines. A table becomes a picture line, a heading a bold line, a
// paragraph a styled line, and a list its item lines; any other element adds nothing.
void TODTExamParser::BodyElementToLines(const TOdtXmlNode& AChild) {
    if (AChild.Name == QStringLiteral("table:table")) {
        TableToPicture(AChild);
    } else if (AChild.Name == QStringLiteral("text:h")) {
        // A heading's inner styles are not applied; the whole heading becomes one bold style
        // entry.
        QString heading;
        CollectNodeText(AChild, heading, false);
        TImportFontStyle bold;
        bold.FontStyles = rvfsBold;
        FStyles.push_back({heading, bold});
        AddLine(Marker('s', static_cast<int>(FStyles.size()) - 1));
    } else if (AChild.Name == QStringLiteral("text:p")) {
        QString line;
        CollectNodeText(AChild, line, true);
        AddLine(line);
    } else if (AChild.Name == QStringLiteral("text:list")) {
        // The top list starts unnumbered unless its own style says otherwise.
        ListToLines(AChild, QString(), false);
    }
}

// Paragraphs outside the known range, including negative ones, may start a question; inside it
// only those not opening a list line may.
bool TODTExamParser::MayStartQuestion(int AParagraph) const {
    return AParagraph < 0 || AParagraph >= static_cast<int>(FHeaderAllowed.size()) ||
           FHeaderAllowed[static_cast<size_t>(AParagraph)];
}

// Reads content.xml into ADest. All per-parse state is reset first, because the parser object
// holds it across parses.
void TODTExamParser::ParseContent(const QByteArray& AContentXml, TRichDocument& ADest) {
    FLines.clear();
    FListLines.clear();
    FLineParagraphs = 0;
    FHeaderAllowed.clear();
    FStyles.clear();
    FLinkList.clear();
    FImageList.clear();
    FObjectPictures.clear();
    FExhibitList.clear();
    FAutomaticStyles.clear();
    FAutomaticStylesNode.reset();
    FInlinePictures.clear();
    FCellPictures.clear();
    FPicturePaths.clear();
    FFormulaPictures.clear();
    // The node budget is shared by the body, the styles and every formula read during this parse.
    FNodeBudget = kMaxOdtNodes;
    FPictureBudget.Reset();
    FPictureSizes.clear();
    FCellDecoded.clear();
    FInTableCell = false;
    FBlanksLeft = kMaxSpaceBlanks;
    SetComment(LocalizedText(QStringLiteral("PARSING_ODT")));
    // The body is read one child at a time, each turned into lines and let
    // go: only the styles stay whole, so a large document never stands in
    // memory as one tree. Every node read counts against the parse's bound.
    // Read through a device, the text is decoded a block at a time as the
    // reader goes: given the bytes whole, it decodes them all in one step
    // that Cancel cannot interrupt.
    QBuffer content;
    content.setData(AContentXml);
    content.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&content);
    xml.setNamespaceProcessing(false);
    TNameTable names;
    // An empty input or one without a root element is not an OpenDocument file unless the reader
    // reports an error.
    if (!xml.readNextStartElement())
        Fail(xml.hasError() ? "IMPORT_ODT_DAMAGED" : "IMPORT_NOT_ODT_FILE");
    // Only a content document is accepted as the root.
    if (xml.qualifiedName() != QStringLiteral("office:document-content"))
        Fail("IMPORT_NOT_ODT_FILE");
    // Never zero, so the progress division below is defined even for empty data.
    const double size = std::max<qsizetype>(AContentXml.size(), 1);
    while (xml.readNextStartElement()) {
        // Only the first automatic-styles element is kept. Its tree stays alive for the whole
        // parse because FAutomaticStyles points into it.
        if (xml.qualifiedName() == QStringLiteral("office:automatic-styles") && !FAutomaticStylesNode) {
            FAutomaticStylesNode = ReadElement(xml, 200, &FNodeBudget, names);
            for (const auto& style : FAutomaticStylesNode->Children)
                if ((style->Name == QStringLiteral("style:style") || style->Name == QStringLiteral("text:list-style")) &&
                    style->HasAttribute(QStringLiteral("style:name")))
                    FAutomaticStyles.insert(style->Attribute(QStringLiteral("style:name")), style.get());
        } else if (xml.qualifiedName() == QStringLiteral("office:body")) {
            while (xml.readNextStartElement()) {
                // Only the text body is read; any other kind of body is skipped whole.
                if (xml.qualifiedName() != QStringLiteral("office:text")) {
                    xml.skipCurrentElement();
                    continue;
                }
                while (xml.readNextStartElement()) {
                    // Each body child is read, turned into lines and freed at the end of this
                    // iteration. Automatic styles that appear after the body are therefore not
                    // applied to it.
                    const std::unique_ptr<TOdtXmlNode> child = ReadElement(xml, 200, &FNodeBudget, names);
                    BodyElementToLines(*child);
                    // Progress is the reader's character offset against the byte size, so it is
                    // approximate for text outside ASCII.
                    DoProgress(qRound(double(xml.characterOffset()) / size * 100));
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        Fail("IMPORT_ODT_DAMAGED");

    // One paragraph per line, and a line broken inside gives more than one;
    // the first paragraph of a list item's line is no question header.
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        PollWork();
        const QString& line = FLines[i];
        const bool listItem = FListLines[static_cast<size_t>(i)];
        // One entry per paragraph: a list line "1. a\r\nb" gives false for its first paragraph and
        // true for the one after the break.
        FHeaderAllowed.push_back(!listItem);
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (line[c] == u'\r' && c + 1 < line.size() && line[c + 1] == u'\n')
                ++c;
            if (line[c] == u'\r' || line[c] == u'\n')
                FHeaderAllowed.push_back(true);
        }
    }
    // FListLines is no longer needed once FHeaderAllowed holds this information.
    FListLines.clear();
    // The lines become the paragraphs themselves, not a joined copy of
    // them cut again: a paragraph of tens of megabytes is held once.
    LinesToDocument(std::move(FLines), ADest);
    // FLines was moved from; clearing it leaves it in a defined, empty state.
    FLines.clear();
    SetComment(LocalizedText(QStringLiteral("IMPORT_STYLES")));
    ExpandMarkers(ADest);
    SetComment(LocalizedText(QStringLiteral("IMPORT_SCAN_URLS")));
    // Links of the document stay as they are; a web address typed in the
    // text ends at its first blank.
    LinkUrlsInDocument(ADest, FStyle, true, false);
    // Every picture is already inside the document, so the decoded caches are released.
    FCellPictures.clear();
    FInlinePictures.clear();
}

// The third argument is not used. All the work runs inside RunParse, which takes care of how the
// parse ends.
void TODTExamParser::Parse(const QString& AFileName, const QString& AQuestionNumberFormatRegExpr, bool) {
    RunParse([&]() {
        Prepare(AQuestionNumberFormatRegExpr);
        FWarnings.clear();
        DoProgress(0);
        // Unpacks into the temporary folder, which ResolveHref and FormulaToPicture later read
        // from.
        UnpackArchive(AFileName, TempFilePath());
        QFile content(TempFilePath() + QStringLiteral("content.xml"));
        if (!content.open(QIODevice::ReadOnly))
            Fail("IMPORT_NOT_ODT_FILE");
        // The unpacked file is read where it lies, mapped, not copied into
        // a buffer of its own: it can be tens of megabytes.
        const qint64 size = content.size();
        // An empty file is not mapped and readAll is used instead; a failed mapping also falls
        // back to reading.
        uchar* mapped = size > 0 ? content.map(0, size) : nullptr;
        // fromRawData does not copy the bytes, so the data lives only while content stays open,
        // which it does until this lambda returns.
        const QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size)
                                        : content.readAll();
        TRichDocument document;
        ParseContent(bytes, document);
        // Each block has its exhibit markers removed, and the files they named are returned for
        // that block.
        SplitIntoBlocks(std::move(document), {}, [this](TRichDocument& ABlock) { return ExtractExhibits(ABlock); });
        // Exhibits above the first question belong to no question.
        TRichDocument description;
        if (DescriptionStream().Size() > 0) {
            description.LoadFromBytes(DescriptionStream().Bytes());
            ExtractExhibits(description);
            DescriptionStream().SetBytes(description.SaveToBytes());
        }
    });
}

}  // namespace zel
