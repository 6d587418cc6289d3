#pragma once

// Questions from an OpenDocument text: the archive is unpacked into the
// parse's private temporary folder, the body of "content.xml" is walked and
// written as lines of text in which styled runs, links, pictures, exhibits,
// formulas and tables stand as markers; the lines become a document, the
// markers are replaced by what they stand for, and the document is cut into
// questions as a text source is.
//
// Markers are private-use characters around a kind letter and a number, so
// no text of the source can be mistaken for one and one number never
// matches inside a longer one.

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

#include "import/FormulaRenderer.h"
#include "import/ImportPictureBudget.h"
#include "import/RTFExamParser.h"

namespace zel {

// One element or text node of an XML file, whitespace kept.
struct TOdtXmlNode {
    QString Name;  // qualified ("text:p"); empty for a text node
    QString Text;  // text nodes
    std::vector<std::pair<QString, QString>> Attributes;
    std::vector<std::unique_ptr<TOdtXmlNode>> Children;

    bool IsText() const { return Name.isEmpty(); }
    QString Attribute(const QString& AName) const;
    bool HasAttribute(const QString& AName) const;
    const TOdtXmlNode* FirstChild(const QString& AName) const;
};

// Reads XML into a tree; deeper nesting than AMaxDepth, more nodes than
// ANodeBudget holds (it is counted down), or damaged XML raises
// EZELImportError.
std::unique_ptr<TOdtXmlNode> ReadOdtXmlTree(const QByteArray& AData, int AMaxDepth = 200,
                                            qint64* ANodeBudget = nullptr);

// Most nodes (elements and texts) one content.xml, with its formulas, may
// hold: a tree of them stays far below a gigabyte.
constexpr qint64 kMaxOdtNodes = 1000000;

// Unpacks every entry of a zip archive into AFolder. Entries whose names
// would leave the folder (".." parts, absolute paths) are skipped; an
// archive that unpacks to more than the limits raises.
void UnpackArchive(const QString& AArchive, const QString& AFolder);

// The expression of a MathML element; null when it gives nothing.
TExpressionPtr MathMLToExpression(const TOdtXmlNode& AElement, unsigned AFontStyle = 0);

class TODTExamParser : public TExamParser {
public:
    using TExamParser::TExamParser;
    void Parse(const QString& AFileName, const QString& AQuestionNumberFormatRegExpr, bool ARTFFile) override;

    // The body walk alone, for the tests and the fuzz target: the body of
    // content.xml as the document of markers replaced; the temporary folder
    // must exist (Prepare).
    void ParseContent(const QByteArray& AContentXml, TRichDocument& ADest);
    void PrepareForContent(const QString& APattern) { Prepare(APattern); }

private:
    struct TStyleEntry {
        QString Text;
        TImportFontStyle Style;
    };

    void AddLine(const QString& ALine, bool AListItem = false);
    // One child element of the body, read whole, turned into lines.
    void BodyElementToLines(const TOdtXmlNode& AChild);
    bool MayStartQuestion(int AParagraph) const override;
    void CollectNodeText(const TOdtXmlNode& ANode, QString& AOutput, bool AApplyStyles, int ADepth = 0);
    void ListToLines(const TOdtXmlNode& AList, const QString& AIndent, bool ANumbered, int ADepth = 0);
    void TableToPicture(const TOdtXmlNode& ATable);
    QString FormulaToPicture(const QString& AFolder);
    // The inline form of a picture file, decoded once however often the
    // document shows it; false when it cannot be read or is too large.
    bool InlinePicture(const QString& APath, TRichPicture& APicture);
    // The picture at most AWidth wide, for a table cell; decoded once.
    QImage CellPicture(const QString& APath, int AWidth);
    // Counts a placed copy of the picture file APath (as its header told)
    // against the parse's bound; raises past it.
    void SpendPlacedPixels(const QString& APath);
    // False when the picture is left out (a metafile, or no file of the
    // document); the caller names it.
    bool AddPicture(const QString& AHref, QString& AOutput);
    // A path inside the temporary folder for an href of the document; empty
    // when the href would reach outside it (or is a URL).
    QString ResolveHref(const QString& AHref) const;
    bool StyleOf(const QString& AStyleName, TImportFontStyle& AStyle) const;
    bool IsNumberedList(const QString& AStyleName, bool AInherited) const;

    // Replaces the markers of a document (not exhibits).
    void ExpandMarkers(TRichDocument& ADocument);
    void ExpandText(const QString& AText, int AStyleNo, int AParaNo, bool AStartsParagraph, const QString& ATag,
                    std::vector<TRichItem>& AOut, int ADepth);
    QStringList ExtractExhibits(TRichDocument& ABlock);

    QStringList FLines;
    // Per line of FLines: a list item, which is list text and never a
    // question header.
    std::vector<bool> FListLines;
    // Paragraphs the lines of FLines make so far, and the paragraph whose
    // markers are being expanded: where a warning arises.
    int FLineParagraphs = 0;
    int FExpandParagraph = 0;
    // Per paragraph of the parsed document: may start a question.
    std::vector<bool> FHeaderAllowed;
    QHash<QString, TRichPicture> FInlinePictures;
    QHash<QString, QImage> FCellPictures;
    QHash<QString, QString> FPicturePaths;    // href -> file, once renamed
    QHash<QString, QString> FFormulaPictures;  // folder -> picture
    qint64 FNodeBudget = kMaxOdtNodes;
    TPictureBudget FPictureBudget;
    // Picture file -> size its header told (or it was drawn at); invalid
    // for one too large to take.
    QHash<QString, QSize> FPictureSizes;
    // Pictures decoded to be drawn into a table cell.
    QSet<QString> FCellDecoded;
    bool FInTableCell = false;
    qint64 FBlanksLeft = 0;
    std::unique_ptr<TOdtXmlNode> FAutomaticStylesNode;
    std::vector<TStyleEntry> FStyles;
    QStringList FLinkList;  // text, target, text, target...
    QStringList FImageList;
    // Entries of FImageList that stand in for an object (a formula).
    QSet<int> FObjectPictures;
    QStringList FExhibitList;
    QHash<QString, const TOdtXmlNode*> FAutomaticStyles;
};

}  // namespace zel
