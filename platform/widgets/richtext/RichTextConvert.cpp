#include "platform/widgets/richtext/RichTextConvert.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <utility>

#include "platform/Streams.h"
#include "platform/richtext/RichItemIO.h"

namespace zel {

// ---- formats of styles ----

QTextCharFormat CharFormatOf(const TFontInfo& AStyle) {
    QTextCharFormat f;
    f.setFontFamilies({AStyle.FontName});
    f.setFontPointSize(AStyle.Size);
    f.setFontWeight(AStyle.Bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(AStyle.Italic());
    f.setFontUnderline(AStyle.Underline());
    f.setFontStrikeOut(AStyle.StrikeOut());
    f.setForeground(QBrush(AStyle.Color.isValid() ? AStyle.Color : QColor(0, 0, 0)));
    if (AStyle.BackColor.isValid())
        f.setBackground(QBrush(AStyle.BackColor));
    if (AStyle.VShift != 0)
        f.setBaselineOffset(AStyle.VShift);
    if (AStyle.Jump)
        f.setAnchor(true);
    return f;
}

TFontInfo FontInfoOf(const QTextCharFormat& AFormat, const TFontInfo& ABase) {
    TFontInfo s = ABase;
    const QStringList families = AFormat.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty())
        s.FontName = families.front();
    if (AFormat.fontPointSize() > 0)
        s.Size = static_cast<int>(std::lround(AFormat.fontPointSize()));
    unsigned style = 0;
    if (AFormat.fontWeight() >= QFont::DemiBold)
        style |= rvfsBold;
    if (AFormat.fontItalic())
        style |= rvfsItalic;
    if (AFormat.fontUnderline())
        style |= rvfsUnderline;
    if (AFormat.fontStrikeOut())
        style |= rvfsStrikeOut;
    s.Style = style;
    if (AFormat.hasProperty(QTextFormat::ForegroundBrush) && AFormat.foreground().style() != Qt::NoBrush)
        s.Color = AFormat.foreground().color();
    s.BackColor = AFormat.hasProperty(QTextFormat::BackgroundBrush) && AFormat.background().style() != Qt::NoBrush
                      ? AFormat.background().color()
                      : QColor();
    const int itemShift = AFormat.intProperty(rfpVShift);
    s.VShift = static_cast<int>(std::lround(AFormat.baselineOffset())) - itemShift;
    // Web pages raise and lower text by alignment, not by a shift: it is
    // taken as the Formatting bar's Superscript and Subscript.
    if (s.VShift == 0 && !AFormat.isImageFormat()) {
        if (AFormat.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            s.VShift = 30;
        else if (AFormat.verticalAlignment() == QTextCharFormat::AlignSubScript)
            s.VShift = -30;
    }
    s.Jump = AFormat.isAnchor();
    return s;
}

QTextBlockFormat BlockFormatOf(const TParaInfo& AStyle) {
    QTextBlockFormat f;
    switch (AStyle.Alignment) {
    case rvaLeft:
        f.setAlignment(Qt::AlignLeft);
        break;
    case rvaRight:
        f.setAlignment(Qt::AlignRight);
        break;
    case rvaCenter:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case rvaJustify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    f.setTextIndent(AStyle.FirstIndent);
    f.setLeftMargin(AStyle.LeftIndent);
    f.setRightMargin(AStyle.RightIndent);
    f.setTopMargin(AStyle.SpaceBefore);
    f.setBottomMargin(AStyle.SpaceAfter);
    if (AStyle.LineSpacing != 100)
        f.setLineHeight(AStyle.LineSpacing, QTextBlockFormat::ProportionalHeight);
    if (AStyle.HasOption(rvpaoNoWrap))
        f.setNonBreakableLines(true);
    if (AStyle.BackColor.isValid())
        f.setBackground(QBrush(AStyle.BackColor));
    return f;
}

TParaInfo ParaInfoOf(const QTextBlockFormat& AFormat, const TParaInfo& ABase) {
    TParaInfo p = ABase;
    const Qt::Alignment h = AFormat.alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify)
        p.Alignment = rvaJustify;
    else if (h & Qt::AlignHCenter)
        p.Alignment = rvaCenter;
    else if (h & Qt::AlignRight)
        p.Alignment = rvaRight;
    else
        p.Alignment = rvaLeft;
    p.FirstIndent = static_cast<int>(std::lround(AFormat.textIndent()));
    p.LeftIndent = static_cast<int>(std::lround(AFormat.leftMargin())) - AFormat.intProperty(rfpListIndent);
    p.RightIndent = static_cast<int>(std::lround(AFormat.rightMargin()));
    p.SpaceBefore = static_cast<int>(std::lround(AFormat.topMargin()));
    p.SpaceAfter = static_cast<int>(std::lround(AFormat.bottomMargin()));
    p.LineSpacing = AFormat.lineHeightType() == QTextBlockFormat::ProportionalHeight
                        ? static_cast<int>(std::lround(AFormat.lineHeight()))
                        : 100;
    p.SetOption(rvpaoNoWrap, AFormat.nonBreakableLines());
    p.BackColor = AFormat.hasProperty(QTextFormat::BackgroundBrush) && AFormat.background().style() != Qt::NoBrush
                      ? AFormat.background().color()
                      : QColor();
    return p;
}

int TextStyleNoOf(const QTextCharFormat& AFormat, TRVStyle& AStyle) {
    const int no = AFormat.hasProperty(rfpTextStyleNo) ? AFormat.intProperty(rfpTextStyleNo) : 0;
    const TFontInfo& base = AStyle.TextStyleOrDefault(no);
    const TFontInfo derived = FontInfoOf(AFormat, base);
    if (no >= 0 && no < AStyle.TextStyleCount() && derived.IsEqual(base))
        return no;
    return AStyle.FindOrAddTextStyle(derived, no);
}

int ParaStyleNoOf(const QTextBlockFormat& AFormat, TRVStyle& AStyle) {
    const int no = AFormat.hasProperty(rfpParaStyleNo) ? AFormat.intProperty(rfpParaStyleNo) : 0;
    const TParaInfo& base = AStyle.ParaStyleOrDefault(no);
    const TParaInfo derived = ParaInfoOf(AFormat, base);
    if (no >= 0 && no < AStyle.ParaStyleCount() && derived.IsEqual(base))
        return no;
    return AStyle.FindOrAddParaStyle(derived, no);
}

// ---- controls ----

namespace {

// A table's, a cell's or a control's own properties as the bytes of a format
// property, in the layout of the document stream.
template <class T>
QByteArray FormatBytes(void (*AWrite)(rvio::TWriter&, const T&), const T& AValue) {
    // Written straight into one buffer of a size that holds most of them.
    QByteArray bytes;
    bytes.reserve(64);
    rvio::TWriter w(bytes);
    AWrite(w, AValue);
    return bytes;
}

template <class T>
bool ReadFormatBytes(void (*ARead)(rvio::TReader&, T&), const QByteArray& AData, T& AValue) {
    try {
        TMemoryStream stream(AData);
        rvio::TReader r(stream);
        ARead(r, AValue);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

QByteArray SerializeControl(const TRichControl& AControl) { return FormatBytes(rvio::WriteControl, AControl); }

TRichControl DeserializeControl(const QByteArray& AData) {
    TRichControl control;
    ReadFormatBytes(rvio::ReadControl, AData, control);
    return control;
}

class TRichControlHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit TRichControlHandler(bool ADraw) : FDraw(ADraw) {}

    QSizeF intrinsicSize(QTextDocument* ADoc, int, const QTextFormat& AFormat) override {
        QSizeF size = AFormat.property(rfpControlSize).toSizeF();
        if (!size.isValid())
            size = QSizeF(16, 16);
        // Sizes are pixels at 96 per inch; a printer lays out in its own pixels.
        if (QPaintDevice* device = ADoc->documentLayout()->paintDevice()) {
            size.rwidth() *= device->logicalDpiX() / 96.0;
            size.rheight() *= device->logicalDpiY() / 96.0;
        }
        return size;
    }

    void drawObject(QPainter* APainter, const QRectF& ARect, QTextDocument*, int, const QTextFormat& AFormat) override {
        if (!FDraw || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        const TRichControl control = DeserializeControl(AFormat.property(rfpControlData).toByteArray());
        std::unique_ptr<QWidget> widget = MakeRichControlWidget(control);
        if (!widget)
            return;
        const QSizeF logical = AFormat.property(rfpControlSize).toSizeF();
        widget->resize(logical.toSize());
        widget->ensurePolished();
        APainter->save();
        APainter->translate(ARect.topLeft());
        if (logical.width() > 0 && logical.height() > 0)
            APainter->scale(ARect.width() / logical.width(), ARect.height() / logical.height());
        widget->render(APainter, QPoint(), QRegion(), QWidget::DrawChildren);
        APainter->restore();
    }

private:
    bool FDraw;
};

}  // namespace

std::unique_ptr<QWidget> MakeRichControlWidget(const TRichControl& AControl) {
    std::unique_ptr<QWidget> widget;
    switch (AControl.Kind) {
    case rckRadioButton: {
        auto radio = std::make_unique<QRadioButton>(AControl.Text);
        radio->setChecked(AControl.Checked);
        widget = std::move(radio);
        break;
    }
    case rckCheckBox: {
        auto box = std::make_unique<QCheckBox>(AControl.Text);
        box->setChecked(AControl.Checked);
        widget = std::move(box);
        break;
    }
    case rckLineEdit:
        widget = std::make_unique<QLineEdit>(AControl.Text);
        break;
    case rckButton:
        widget = std::make_unique<QPushButton>(AControl.Text);
        break;
    }
    if (widget && !AControl.Name.isEmpty())
        widget->setObjectName(AControl.Name);
    return widget;
}

QSize RichControlSize(const TRichControl& AControl, const QWidget* AWidget) {
    if (AControl.Width > 0 && AControl.Height > 0)
        return QSize(AControl.Width, AControl.Height);
    QSize hint;
    if (AWidget)
        hint = AWidget->sizeHint();
    else if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        if (std::unique_ptr<QWidget> widget = MakeRichControlWidget(AControl))
            hint = widget->sizeHint();
    if (!hint.isValid())
        hint = AControl.Kind == rckLineEdit ? QSize(120, 22) : QSize(16 + 8 * int(AControl.Text.size()), 20);
    return QSize(AControl.Width > 0 ? AControl.Width : hint.width(), AControl.Height > 0 ? AControl.Height : hint.height());
}

void RegisterRichControlHandler(QTextDocument& ADocument, bool ADraw) {
    auto* handler = new TRichControlHandler(ADraw);
    handler->setParent(&ADocument);
    ADocument.documentLayout()->registerHandler(kRichControlObjectType, handler);
}

namespace {

// The factor by which Qt's layout scales fixed line heights on its paint
// device (a printer): the device's resolution over the screen's, as the
// layout takes it.
qreal LayoutScale(const QAbstractTextDocumentLayout& ALayout) {
    const QPaintDevice* device = ALayout.paintDevice();
    if (!device)
        return 1;
    int screenDpi = 100;
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        screenDpi = 96;
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenDpi = qRound(screen->logicalDotsPerInchY());
    return device->logicalDpiY() != screenDpi ? qreal(device->logicalDpiY()) / screenDpi : 1;
}

// Pictures laid out by the size their item gives and decoded only while
// they are drawn: a print of many photos holds their bytes, never all of
// them decoded at once. Qt's own handler would decode each to lay it out
// and keep it, twice over, for as long as the document lives.
class TRichPictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    TRichPictureHandler() { ++Handlers(); }
    ~TRichPictureHandler() override {
        if (--Handlers() == 0)
            Scratch() = QImage();
    }

    void Add(const QString& AName, const TRichPicture& APicture) { FPictures.insert(AName, APicture); }
    void Clear() { FPictures.clear(); }
    void SetFitsPage(bool AFits) { FFitsPage = AFits; }

    QSizeF intrinsicSize(QTextDocument* ADoc, int APosInDocument, const QTextFormat& AFormat) override {
        const QTextImageFormat format = AFormat.toImageFormat();
        QSizeF size(format.width(), format.height());
        if (!format.hasProperty(QTextFormat::ImageWidth) || !format.hasProperty(QTextFormat::ImageHeight))
            size = FPictures.value(format.name()).DisplaySize();
        // Scaled for the device as Qt scales an image resource.
        size *= LayoutScale(*ADoc->documentLayout());
        return FFitsPage ? FittedToPage(*ADoc, APosInDocument, size) : size;
    }

    void drawObject(QPainter* APainter, const QRectF& ARect, QTextDocument*, int,
                    const QTextFormat& AFormat) override {
        const auto found = FPictures.constFind(AFormat.toImageFormat().name());
        if (found == FPictures.cend())
            return;
        // Every picture is decoded into the one image that the handlers of
        // this thread share while any lives: a print of many photos of a
        // size writes over one image's pixels instead of taking fresh memory
        // from the system for each, which costs more than the decoding. A
        // device that keeps what it is given (a preview's recorded pages)
        // holds its own copy, as the next decoding detaches from it.
        QImage& image = Scratch();
        if (found->DecodeInto(image))
            APainter->drawImage(ARect, image);
    }

    // A picture wider than the paragraph's room on the page, or taller than
    // the page, is shown smaller, whole and in its proportions: what is
    // left beside the page's edge would be cut off, the picture's right
    // part with it. A page without a height (an editor's) limits the width
    // alone.
    static QSizeF FittedToPage(const QTextDocument& ADoc, int APosition, const QSizeF& ASize) {
        const QSizeF page = ADoc.pageSize();
        if (page.width() <= 0 || ASize.width() <= 0 || ASize.height() <= 0)
            return ASize;
        const QTextBlockFormat block = ADoc.findBlock(APosition).blockFormat();
        const QTextTable* table = TableAt(ADoc, APosition);
        const QTextFrameFormat root = ADoc.rootFrame()->frameFormat();
        const qreal column = page.width() - root.leftMargin() - root.rightMargin();
        // In a table the picture has its cell's room, not the page's: one
        // fitted to the page would widen its column and push the table
        // past the page's edge.
        const qreal width = table ? CellRoom(*table, table->cellAt(APosition), column,
                                             LayoutScale(*ADoc.documentLayout()))
                                  : column;
        // A hair short of the room, so the line still takes the picture.
        const qreal room = width - block.leftMargin() - block.rightMargin() -
                           std::max<qreal>(0, block.textIndent()) - 1;
        qreal factor = 1;
        if (room > 0 && ASize.width() > room)
            factor = room / ASize.width();
        if (page.height() > 0) {
            const qreal height = page.height() - root.topMargin() - root.bottomMargin() - block.topMargin() -
                                 block.bottomMargin() - 1;
            if (height > 0 && ASize.height() * factor > height)
                factor = height / ASize.height();
        }
        return factor < 1 ? ASize * factor : ASize;
    }

private:
    static int& Handlers() {
        thread_local int count = 0;
        return count;
    }
    static QImage& Scratch() {
        thread_local QImage image;
        return image;
    }

    // The innermost table holding the position. Found through the frames:
    // a cursor put there would lay the line out again, from inside its
    // layout.
    static const QTextTable* TableAt(const QTextDocument& ADoc, int APosition) {
        const QTextTable* table = nullptr;
        const QTextFrame* frame = ADoc.rootFrame();
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (const QTextFrame* child : frame->childFrames())
                if (APosition >= child->firstPosition() && APosition <= child->lastPosition()) {
                    frame = child;
                    if (const auto* inner = qobject_cast<const QTextTable*>(child))
                        table = inner;
                    deeper = true;
                    break;
                }
        }
        return table;
    }

    // The width inside the cell when its table stands in APageRoom: the
    // table's own margins, frame and spacings taken off, its fixed and
    // percentage columns as they are set, and what is left shared among
    // the columns that have no width of their own. Lengths of a table
    // are scaled for the device as the layout scales them.
    static qreal CellRoom(const QTextTable& ATable, const QTextTableCell& ACell, qreal APageRoom, qreal AScale) {
        if (!ACell.isValid())
            return APageRoom;
        qreal outer = APageRoom;
        if (const auto* parent = qobject_cast<const QTextTable*>(ATable.parentFrame()))
            outer = CellRoom(*parent, parent->cellAt(ATable.firstPosition()), APageRoom, AScale);
        const QTextTableFormat f = ATable.format();
        qreal width = outer - (f.leftMargin() + f.rightMargin()) * AScale;
        if (f.width().type() == QTextLength::FixedLength)
            width = std::min(width, f.width().rawValue() * AScale);
        else if (f.width().type() == QTextLength::PercentageLength)
            width = std::min(width, outer * f.width().rawValue() / 100);
        const int columns = ATable.columns();
        width -= (2 * (f.border() + f.padding()) + (columns + 1) * f.cellSpacing()) * AScale;
        const QList<QTextLength> lengths = f.columnWidthConstraints();
        qreal set = 0;
        qreal mine = 0;
        int free = 0;
        int mineFree = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextLength length = c < lengths.size() ? lengths[c] : QTextLength();
            const bool inCell = c >= ACell.column() && c < ACell.column() + ACell.columnSpan();
            qreal w = -1;
            if (length.type() == QTextLength::FixedLength)
                w = length.rawValue() * AScale;
            else if (length.type() == QTextLength::PercentageLength)
                w = width * length.rawValue() / 100;
            if (w >= 0)
                (inCell ? mine : set) += w;
            else {
                ++free;
                mineFree += inCell;
            }
        }
        if (mineFree > 0)
            mine += std::max<qreal>(0, width - set - mine) * mineFree / free;
        const QTextTableCellFormat cell = ACell.format().toTableCellFormat();
        const auto padding = [&](QTextFormat::Property AProperty) {
            return cell.hasProperty(AProperty) ? cell.doubleProperty(AProperty) : f.cellPadding();
        };
        mine -= (padding(QTextFormat::TableCellLeftPadding) + padding(QTextFormat::TableCellRightPadding) +
                 (f.border() > 0 ? 2 * f.border() : 0)) * AScale;
        return std::max<qreal>(1, mine);
    }

    QHash<QString, TRichPicture> FPictures;
    bool FFitsPage = false;
};

TRichPictureHandler* PictureHandlerOf(const QTextDocument& ADocument) {
    return ADocument.findChild<TRichPictureHandler*>(QString(), Qt::FindDirectChildrenOnly);
}

// The pictures of an edited document, kept as image resources (undo, copy
// and paste take them from there), shown no wider than the text's room: a
// wider one would be cut at the edge of the editor, its right part seen
// only by moving the caret past it. The formats keep the pictures' sizes.
class TFittedImageHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    QSizeF intrinsicSize(QTextDocument* ADoc, int APosInDocument, const QTextFormat& AFormat) override {
        const QTextImageFormat format = AFormat.toImageFormat();
        const QImage image = Image(*ADoc, format);
        QSizeF size = image.size() / std::max<qreal>(1, image.devicePixelRatio());
        const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
        const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
        // As Qt sizes an image: a side left out keeps the proportions.
        if (hasWidth && hasHeight)
            size = QSizeF(format.width(), format.height());
        else if (hasWidth && size.width() > 0)
            size = QSizeF(format.width(), size.height() * format.width() / size.width());
        else if (hasHeight && size.height() > 0)
            size = QSizeF(size.width() * format.height() / size.height(), format.height());
        size *= LayoutScale(*ADoc->documentLayout());
        return TRichPictureHandler::FittedToPage(*ADoc, APosInDocument, size);
    }

    void drawObject(QPainter* APainter, const QRectF& ARect, QTextDocument* ADoc, int,
                    const QTextFormat& AFormat) override {
        const QImage image = Image(*ADoc, AFormat.toImageFormat());
        if (image.isNull())
            return;
        APainter->save();
        APainter->setRenderHint(QPainter::SmoothPixmapTransform);
        APainter->drawImage(ARect, image);
        APainter->restore();
    }

private:
    static QImage Image(QTextDocument& ADoc, const QTextImageFormat& AFormat) {
        const QVariant resource = ADoc.resource(QTextDocument::ImageResource, QUrl(AFormat.name()));
        QImage image = resource.value<QImage>();
        if (image.isNull())
            image = resource.value<QPixmap>().toImage();
        if (image.isNull())
            image.loadFromData(resource.toByteArray());
        return image;
    }
};

}  // namespace

void AttachRichPictureHandler(QTextDocument& ADocument) {
    if (PictureHandlerOf(ADocument))
        return;
    auto* handler = new TRichPictureHandler;
    handler->setParent(&ADocument);
}

void FitRichPicturesToPage(QTextDocument& ADocument) {
    AttachRichPictureHandler(ADocument);
    PictureHandlerOf(ADocument)->SetFitsPage(true);
}

void FitRichImagesToWidth(QTextDocument& ADocument) {
    if (ADocument.findChild<TFittedImageHandler*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto* handler = new TFittedImageHandler;
    handler->setParent(&ADocument);
    ADocument.documentLayout()->registerHandler(QTextFormat::ImageObject, handler);
}

void RegisterRichPictureHandler(QTextDocument& ADocument) {
    AttachRichPictureHandler(ADocument);
    ADocument.documentLayout()->registerHandler(QTextFormat::ImageObject, PictureHandlerOf(ADocument));
}

namespace {

// The format of a line break put in at ACursor: the look of the text before
// it, never an object's. A break in a picture's or control's format would
// join its fragment and be read back as one more of it.
QTextCharFormat LineBreakFormatAt(const QTextCursor& ACursor) {
    QTextCharFormat format = ACursor.charFormat();
    if (format.objectType() != QTextFormat::NoObject)
        format = ACursor.block().charFormat();
    format.setObjectType(QTextFormat::NoObject);
    for (const int property : {int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                               int(QTextFormat::ImageHeight), int(rfpPictureData), int(rfpPictureFormat),
                               int(rfpControlData)})
        format.clearProperty(property);
    return format;
}

}  // namespace

std::vector<int> BreakBeforeWrappedObjects(QTextDocument& ADocument, int AFrom, int ATo, bool AJoinPreviousEdit) {
    std::vector<int> breaks;
    QAbstractTextDocumentLayout* layout = ADocument.documentLayout();
    const int to = ATo < 0 ? ADocument.characterCount() : ATo;
    for (QTextBlock block = ADocument.findBlock(std::max(0, AFrom)); block.isValid() && block.position() < to;
         block = block.next()) {
        std::vector<int> objects;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().objectType() == QTextFormat::NoObject)
                continue;
            for (int i = 0; i < fragment.length(); ++i)
                if (fragment.position() + i >= AFrom && fragment.position() + i < to)
                    objects.push_back(fragment.position() + i - block.position());
        }
        if (objects.empty())
            continue;
        layout->blockBoundingRect(block);  // lays the block out if it is not yet
        const QTextLayout* lines = block.layout();
        if (!lines)
            continue;
        const QString text = block.text();
        for (const int at : objects) {
            if (at == 0 || text.at(at - 1) == QChar::LineSeparator)
                continue;
            const QTextLine line = lines->lineForTextPosition(at);
            if (line.isValid() && line.lineNumber() > 0 && line.textStart() == at)
                breaks.push_back(block.position() + at);
        }
    }
    if (breaks.empty())
        return breaks;
    QTextCursor cursor(&ADocument);
    if (AJoinPreviousEdit)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
        cursor.setPosition(*it);
        cursor.insertText(QString(QChar::LineSeparator), LineBreakFormatAt(cursor));
    }
    cursor.endEditBlock();
    return breaks;
}

void DrawRichLines(QPainter& APainter, const QTextDocument& ADocument, const QRectF& AClip) {
    // Formats of lines by their index; most documents have none.
    const QList<QTextFormat> formats = ADocument.allFormats();
    std::vector<int> lineFormats;
    for (int i = 0; i < formats.size(); ++i)
        if (formats[i].isBlockFormat() && formats[i].hasProperty(rfpLineColor))
            lineFormats.push_back(i);
    if (lineFormats.empty())
        return;
    QAbstractTextDocumentLayout* layout = ADocument.documentLayout();
    const qreal scale = LayoutScale(*layout);
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next()) {
        if (std::find(lineFormats.begin(), lineFormats.end(), block.blockFormatIndex()) == lineFormats.end())
            continue;
        const QRectF placed = layout->blockBoundingRect(block);
        if (!block.isVisible() || !block.layout() || block.layout()->lineCount() == 0)
            continue;
        // Across the block's line as Qt fills a block's background, down
        // from the block's top for the height the layout gave it.
        const QTextBlockFormat format = block.blockFormat();
        const QRectF line(placed.left() + block.layout()->boundingRect().left(), placed.top(), placed.width(),
                          format.lineHeight(0, scale));
        if (!AClip.isNull() && !line.intersects(AClip))
            continue;
        APainter.fillRect(line, format.property(rfpLineColor).value<QColor>());
    }
}

// ---- tables ----

namespace {

QByteArray SerializeTable(const TRichTable& ATable) { return FormatBytes(rvio::WriteTableFormat, ATable); }

bool DeserializeTable(const QByteArray& AData, TRichTable& ATable) {
    return ReadFormatBytes(rvio::ReadTableFormat, AData, ATable);
}

QByteArray SerializeCell(const TRichTableCell& ACell) { return FormatBytes(rvio::WriteCellFormat, ACell); }

bool DeserializeCell(const QByteArray& AData, TRichTableCell& ACell) {
    return ReadFormatBytes(rvio::ReadCellFormat, AData, ACell);
}

QTextFrameFormat::BorderStyle QtBorderStyle(TRVBorderStyle AStyle) {
    switch (AStyle) {
    case rvbNone:
        return QTextFrameFormat::BorderStyle_None;
    case rvbSingle:
        return QTextFrameFormat::BorderStyle_Solid;
    case rvbDouble:
        return QTextFrameFormat::BorderStyle_Double;
    case rvbDotted:
        return QTextFrameFormat::BorderStyle_Dotted;
    case rvbDashed:
        return QTextFrameFormat::BorderStyle_Dashed;
    }
    return QTextFrameFormat::BorderStyle_Solid;
}

QTextLength LengthOf(int AWidth) {
    if (AWidth > 0)
        return QTextLength(QTextLength::FixedLength, AWidth);
    if (AWidth < 0)
        return QTextLength(QTextLength::PercentageLength, -AWidth);
    return QTextLength();
}

QTextCharFormat::VerticalAlignment QtVAlign(TRVVAlign AAlign) {
    switch (AAlign) {
    case rvvaBaseline:
        return QTextCharFormat::AlignBaseline;
    case rvvaMiddle:
        return QTextCharFormat::AlignMiddle;
    case rvvaTop:
        return QTextCharFormat::AlignTop;
    case rvvaBottom:
        return QTextCharFormat::AlignBottom;
    }
    return QTextCharFormat::AlignBaseline;
}

TRVVAlign RichVAlign(QTextCharFormat::VerticalAlignment AAlign) {
    switch (AAlign) {
    case QTextCharFormat::AlignMiddle:
        return rvvaMiddle;
    case QTextCharFormat::AlignTop:
        return rvvaTop;
    case QTextCharFormat::AlignBottom:
        return rvvaBottom;
    default:
        return rvvaBaseline;
    }
}

QTextListFormat::Style QtListStyle(const TRVListLevel& ALevel) {
    switch (ALevel.ListType) {
    case rvlstDecimal:
        return QTextListFormat::ListDecimal;
    case rvlstLowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case rvlstUpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case rvlstLowerRoman:
        return QTextListFormat::ListLowerRoman;
    case rvlstUpperRoman:
        return QTextListFormat::ListUpperRoman;
    case rvlstBullet:
    case rvlstPicture:
        break;
    }
    // A bullet without text is a list that shows no marker.
    if (ALevel.ListType == rvlstBullet && ALevel.FormatString.isEmpty())
        return QTextListFormat::ListStyleUndefined;
    if (ALevel.FormatString == QString(QChar(0x25AA)) || ALevel.FormatString == QString(QChar(0x25A0)))
        return QTextListFormat::ListSquare;
    if (ALevel.FormatString == QString(QChar(0x25E6)) || ALevel.FormatString == QStringLiteral("o"))
        return QTextListFormat::ListCircle;
    return QTextListFormat::ListDisc;
}

}  // namespace

namespace {

TRVListLevel LevelOf(const TRVStyle& AStyle, const TRichListMarker& AMarker) {
    if (AMarker.ListNo >= 0 && AMarker.ListNo < AStyle.ListStyleCount() &&
        !AStyle.ListStyles[AMarker.ListNo].Levels.empty()) {
        const auto& levels = AStyle.ListStyles[AMarker.ListNo].Levels;
        return levels[std::min<size_t>(size_t(std::max(0, AMarker.Level)), levels.size() - 1)];
    }
    return TRVListLevel();
}

}  // namespace

QTextListFormat ListFormatOf(const TRVStyle& AStyle, const TRichListMarker& AMarker) {
    const TRVListLevel level = LevelOf(AStyle, AMarker);
    QTextListFormat f;
    f.setStyle(QtListStyle(level));
    f.setIndent(0);
    const int at = level.FormatString.indexOf(QStringLiteral("%s"));
    if (level.IsNumbered() && at >= 0) {
        f.setNumberPrefix(level.FormatString.left(at));
        f.setNumberSuffix(level.FormatString.mid(at + 2));
    }
    f.setProperty(rfpListStyleNo, AMarker.ListNo);
    f.setProperty(rfpListLevel, AMarker.Level);
    f.setProperty(rfpListStart, AMarker.StartFrom);
    f.setProperty(rfpListReset, AMarker.Reset);
    return f;
}

int ListIndentOf(const TRVStyle& AStyle, const TRichListMarker& AMarker) {
    return std::max(LevelOf(AStyle, AMarker).LeftIndent, 0);
}

namespace {

std::atomic<int> gImageCounter{0};

// The character Qt starts a table or a frame with.
constexpr QChar kFrameStart(0xFDD0);

// Qt lays an empty block right before a table out without a height, yet
// draws the marker of a list it is in over the table's first cell: such a
// block leaves its list and is again only the block Qt keeps there.
void OutOfListBeforeTable(const QTextBlock& ABlock) {
    if (ABlock.length() == 1 && ABlock.textList())
        QTextCursor(ABlock).setBlockFormat(QTextBlockFormat());
}

// Whether an empty block stands right after a table as Qt keeps one there,
// none of the model's: reading leaves it out.
bool QtBlockAfterTable(const QTextBlock& ABlock) {
    if (!ABlock.isValid() || ABlock.length() > 1 || ABlock.textList())
        return false;
    const QTextBlockFormat f = ABlock.blockFormat();
    if (f.hasProperty(rfpParaStyleNo) || f.hasProperty(rfpItemKind) || ABlock.position() == 0)
        return false;
    QTextCursor before(const_cast<QTextDocument*>(ABlock.document()));
    before.setPosition(ABlock.position() - 1);
    const QTextFrame* frame = before.currentFrame();
    return frame && frame != QTextCursor(ABlock).currentFrame() && frame->lastPosition() + 1 == ABlock.position();
}

// ---- model to Qt ----

class TQtWriter {
public:
    TQtWriter(const TRVStyle& AStyle, QTextDocument& ADoc, TRichQtMap* AMap, const TRichControlSizer& ASizer = {},
              bool AForView = false, const QColor& ARowBackground = QColor(), const std::vector<int>* ATableRows = nullptr)
        : S(AStyle), D(ADoc), FMap(AMap), FSizer(ASizer), FForView(AForView), FRowBackground(ARowBackground),
          FTableRows(ATableRows), FPictures(PictureHandlerOf(ADoc)) {}

    // AFirst > 0 continues a document written up to item AFirst - 1; ALast
    // >= 0 stops before that item.
    void WriteDocument(const TRichDocument& ADoc, QTextCursor& ACursor, bool& AFresh, bool ATop, int AFirst = 0,
                       int ALast = -1) {
        TLists lists;
        if (ATop && FMap) {
            FMap->TopItems.resize(size_t(AFirst));
            FMap->TopItems.resize(ADoc.Items.size());
        }
        const TRichItem* previousText = nullptr;  // the text item just written, in this paragraph
        // The item just written was a table, and the cursor stands in the
        // empty block Qt keeps after it.
        bool tableBefore = false;
        if (AFirst > 0) {
            // Continue the chain of looks where the written part left it.
            int j = AFirst - 1;
            while (j > 0 && ADoc.Items[size_t(j)].IsText() && WritesNothing(ADoc.Items[size_t(j)]))
                --j;
            if (ADoc.Items[size_t(j)].IsText())
                previousText = &ADoc.Items[size_t(j)];
            FBoundary = ACursor.charFormat().hasProperty(rfpItemBoundary);
            tableBefore = ATop && FMap && FMap->TopItems[size_t(AFirst - 1)].Table && ACursor.block().length() == 1;
        }
        int lastRow = -2;
        const int last = ALast < 0 ? ADoc.ItemCount() : std::min(ALast, ADoc.ItemCount());
        for (int i = AFirst; i < last; ++i) {
            const TRichItem& item = ADoc.Items[i];
            const int startPosition = ACursor.position();
            if (ATop)
                FTopItemNo = i;
            QTextTable* table = nullptr;
            const TRichItem* lastText = previousText;
            previousText = nullptr;
            QTextFrame* frame = nullptr;
            const bool afterTable = std::exchange(tableBefore, false);
            int rowStart = -1;  // of a choice row shown as a paragraph
            int rowEnd = -1;
            switch (item.Kind) {
            case rikTable:
                if (FForView && ATop && IsParagraphRow(ADoc, i)) {
                    if (AFresh && ADoc.Items[size_t(i - 1)].Kind == rikTable && ACursor.block().length() == 1) {
                        // Qt sets the block right after a table (or a frame)
                        // under it, whatever its top margin: that block
                        // stays empty (Qt hides it) and the row follows it.
                        ACursor.setBlockFormat(HiddenBlockFormat());
                        ACursor.setBlockCharFormat(QTextCharFormat());
                        AFresh = false;
                    }
                    WriteRowParagraph(item, i, ACursor, AFresh, lastRow == i - 1);
                    lastRow = i;
                    rowStart = ACursor.block().position();
                    rowEnd = ACursor.position();
                    // Qt drops a paragraph's bottom margin before a table
                    // and at the end: an empty line that Qt keeps holds it.
                    if (i + 1 == ADoc.ItemCount() ||
                        (ADoc.Items[size_t(i + 1)].Kind == rikTable && !IsParagraphRow(ADoc, i + 1))) {
                        QTextBlockFormat keep = HiddenBlockFormat();
                        keep.setTopMargin(ACursor.blockFormat().bottomMargin());
                        keep.setBackground(QBrush());
                        keep.setProperty(rfpRowSpacer, true);
                        ACursor.insertBlock(keep, QTextCharFormat());
                    }
                    break;
                }
                OutOfListBeforeTable(ACursor.block());
                if (FForView && IsFrameCell(ADoc, i, ACursor, ATop)) {
                    frame = WriteCellFrame(item, i, ACursor);
                } else {
                    table = WriteTable(item, i, ACursor);
                    frame = table;
                    tableBefore = true;
                }
                AFresh = true;
                break;
            case rikBreak: {
                QTextBlockFormat f = BreakFormat(item, i);
                if (afterTable && AFresh) {
                    // Qt lays the empty block right after a table out at the
                    // table's lower right corner, so a line drawn there
                    // shows only past the table's right end. That block
                    // stays empty, and the line goes into a block of its own
                    // under the table.
                    ACursor.setBlockFormat(QTextBlockFormat());
                    ACursor.setBlockCharFormat(QTextCharFormat());
                    AFresh = false;
                }
                BeginParagraph(ACursor, AFresh, f, ThinLineFormat());
                AddRun(ADoc, i, ACursor.position(), ACursor.position());
                break;
            }
            case rikPageBreak: {
                QTextBlockFormat f;
                f.setProperty(rfpItemKind, int(rikPageBreak));
                f.setProperty(rfpItemNo, i);
                f.setProperty(rfpTag, item.Tag);
                f.setProperty(rfpParaStyleNo, item.ParaNo);
                f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
                f.setLineHeight(1, QTextBlockFormat::FixedHeight);
                BeginParagraph(ACursor, AFresh, f, ThinLineFormat());
                AddRun(ADoc, i, ACursor.position(), ACursor.position());
                break;
            }
            case rikListMarker:
                WriteListMarker(item, ACursor, AFresh, lists);
                AddRun(ADoc, i, ACursor.position(), ACursor.position());
                break;
            default: {
                QTextCharFormat textFormat;
                const bool boundaryBefore = FBoundary;
                if (item.IsText())
                    textFormat = TextFormat(item, item.StartsParagraph() ? nullptr : lastText);
                int runStart = ACursor.position();
                if (item.StartsParagraph()) {
                    // A shown paragraph that holds characters takes its look
                    // from them: a first block keeps no character format of
                    // its own, which in a cell is the cell's format, copied
                    // each time Qt's layout asks for it.
                    const bool fromCharacters = FForView && (!item.IsText() || !item.Text.isEmpty());
                    BeginParagraph(ACursor, AFresh, ParaFormat(item.ParaNo), textFormat, !fromCharacters);
                    runStart = ACursor.position();
                } else if (item.Start == risNewLine) {
                    if (item.IsText()) {
                        ACursor.insertText(QString(QChar::LineSeparator), textFormat);
                    } else {
                        // The break belongs to what it follows.
                        ACursor.insertText(QString(QChar::LineSeparator), LineBreakFormatAt(ACursor));
                        ExtendLastRun(ACursor.position());
                        runStart = ACursor.position();
                    }
                }
                WriteInline(item, i, ADoc, ACursor, textFormat);
                AddRun(ADoc, i, runStart, ACursor.position());
                if (item.IsText() && WritesNothing(item)) {
                    // Its neighbours meet, so they must still differ.
                    previousText = lastText;
                    FBoundary = boundaryBefore;
                } else if (item.IsText()) {
                    previousText = &item;
                }
                break;
            }
            }
            if (ATop && FMap) {
                TRichQtMap::TTopItem& top = FMap->TopItems[i];
                top.Table = table;
                top.Frame = frame;
                top.Start = frame ? frame->firstPosition() : rowStart >= 0 ? rowStart : startPosition;
                top.End = frame ? frame->lastPosition() + 1 : rowStart >= 0 ? rowEnd : ACursor.position();
            }
        }
    }

    // Names and images of the pictures written, for a target that needs them.
    std::vector<std::pair<QString, QImage>> Images;

private:
    // A text item that adds no character where it stands.
    static bool WritesNothing(const TRichItem& AItem) { return AItem.Start == risSameParagraph && AItem.Text.isEmpty(); }

    void BeginParagraph(QTextCursor& ACursor, bool& AFresh, const QTextBlockFormat& ABlock,
                        const QTextCharFormat& AChar, bool AMergeChar = true) {
        if (AFresh) {
            ACursor.setBlockFormat(ABlock);
            AFresh = false;
            if (!AMergeChar)
                return;
            // The first block of a cell holds the cell's format as its
            // character format: merge, never replace, and leave its colour.
            QTextCharFormat charFormat = AChar;
            if (QTextTable* table = ACursor.currentTable())
                if (table->cellAt(ACursor).firstCursorPosition().block() == ACursor.block())
                    charFormat.clearProperty(QTextFormat::BackgroundBrush);
            ACursor.mergeBlockCharFormat(charFormat);
        } else {
            ACursor.insertBlock(ABlock, AChar);
        }
    }

    QTextBlockFormat ParaFormat(int AParaNo) {
        if (AParaNo < 0 || AParaNo >= S.ParaStyleCount())
            AParaNo = 0;
        auto it = FParaCache.find(AParaNo);
        if (it == FParaCache.end()) {
            QTextBlockFormat f = BlockFormatOf(S.ParaStyleOrDefault(AParaNo));
            f.setProperty(rfpParaStyleNo, AParaNo);
            it = FParaCache.emplace(AParaNo, f).first;
        }
        return it->second;
    }

    QTextCharFormat StyleFormat(int AStyleNo) {
        auto it = FCharCache.find(AStyleNo);
        if (it == FCharCache.end()) {
            QTextCharFormat f = CharFormatOf(S.TextStyleOrDefault(AStyleNo));
            f.setProperty(rfpTextStyleNo, AStyleNo);
            it = FCharCache.emplace(AStyleNo, f).first;
        }
        return it->second;
    }

    // The format of a text item. Items of one look share one format, so Qt
    // shares it too; a text item right after one of the same look takes the
    // other of two boundary marks, or Qt would join the two into one run.
    QTextCharFormat TextFormat(const TRichItem& AItem, const TRichItem* APrevious) {
        QTextCharFormat f = StyleFormat(AItem.StyleNo);
        const bool sameLook = APrevious && APrevious->StyleNo == AItem.StyleNo && APrevious->Tag == AItem.Tag &&
                              APrevious->VShift == AItem.VShift;
        FBoundary = sameLook && !FBoundary;
        if (FBoundary)
            f.setProperty(rfpItemBoundary, true);
        if (!AItem.Tag.isEmpty())
            f.setProperty(rfpTag, AItem.Tag);
        if (f.isAnchor())
            f.setAnchorHref(AItem.Tag);
        if (AItem.VShift != 0) {
            f.setProperty(rfpVShift, AItem.VShift);
            f.setBaselineOffset(S.TextStyleOrDefault(AItem.StyleNo).VShift + AItem.VShift);
        }
        return f;
    }

    // Blocks that are lines of a fixed height get a font that is no taller,
    // or the line would reach over the paragraph before.
    static QTextCharFormat ThinLineFormat() {
        QTextCharFormat f;
        QFont font;
        font.setPixelSize(1);
        f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        return f;
    }

    QTextBlockFormat BreakFormat(const TRichItem& AItem, int AItemNo) {
        QTextBlockFormat f;
        f.setProperty(rfpItemKind, int(rikBreak));
        f.setProperty(rfpItemNo, AItemNo);
        f.setProperty(rfpTag, AItem.Tag);
        f.setProperty(rfpParaStyleNo, AItem.ParaNo);
        f.setProperty(rfpBreakWidth, AItem.Break->Width);
        f.setProperty(rfpBreakColor, AItem.Break->Color);
        f.setLineHeight(AItem.Break->Width, QTextBlockFormat::FixedHeight);
        const QColor color = AItem.Break->Color.isValid() ? AItem.Break->Color : S.TextStyleOrDefault(0).Color;
        f.setProperty(rfpLineColor, color);
        // DrawRichLines draws the line; an empty brush keeps Qt from filling
        // it at a font's height, yet still keeps the block before a table.
        f.setBackground(QBrush());
        return f;
    }

    // The open list of each list style and level.
    struct TOpenList {
        QTextList* List = nullptr;
        int LastBlock = -1;  // number of its last block
    };
    using TLists = std::map<std::pair<int, int>, TOpenList>;
    static bool IsBulletStyle(QTextListFormat::Style AStyle) {
        return AStyle == QTextListFormat::ListDisc || AStyle == QTextListFormat::ListCircle ||
               AStyle == QTextListFormat::ListSquare || AStyle == QTextListFormat::ListStyleUndefined;
    }

    void WriteListMarker(const TRichItem& AItem, QTextCursor& ACursor, bool& AFresh, TLists& ALists) {
        const TRichListMarker& m = AItem.Marker;
        QTextBlockFormat block = ParaFormat(AItem.ParaNo);
        const int indent = ListIndentOf(S, m);
        block.setLeftMargin(block.leftMargin() + indent);
        block.setProperty(rfpListIndent, indent);
        BeginParagraph(ACursor, AFresh, block, QTextCharFormat());
        const int blockNo = ACursor.block().blockNumber();
        TOpenList& open = ALists[std::make_pair(m.ListNo, m.Level)];
        if (!open.List || m.Reset) {
            open.List = ACursor.createList(ListFormatOf(S, m));
        } else if (open.LastBlock + 1 == blockNo || !IsBulletStyle(open.List->format().style())) {
            // Numbers run on through one list.
            open.List->add(ACursor.block());
        } else {
            // A bullet list that other paragraphs interrupted goes on as a list
            // of its own that reads back the same: Qt marks every item of a
            // list again for each one added, so one list over a whole document
            // costs time in the square of its items.
            QTextListFormat format = open.List->format();
            format.setProperty(rfpListReset, false);
            open.List = ACursor.createList(format);
        }
        open.LastBlock = blockNo;
    }

    void WriteInline(const TRichItem& AItem, int AItemNo, const TRichDocument& ADoc, QTextCursor& ACursor,
                     const QTextCharFormat& ATextFormat) {
        switch (AItem.Kind) {
        case rikText:
            if (!AItem.Text.isEmpty()) {
                QString text = AItem.Text;
                // Line breaks inside an item are kept as soft breaks.
                if (text.contains(u'\r') || text.contains(u'\n')) {
                    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
                    text.replace(u'\n', QChar::LineSeparator).replace(u'\r', QChar::LineSeparator);
                }
                ACursor.insertText(text, ATextFormat);
            }
            break;
        case rikPicture:
            WritePicture(AItem, ACursor);
            break;
        case rikControl:
            WriteControl(AItem, AItemNo, ADoc, ACursor);
            break;
        default:
            break;
        }
    }

    void WritePicture(const TRichItem& AItem, QTextCursor& ACursor) {
        const TRichPicture& picture = AItem.Picture;
        const QString name = QStringLiteral("zelrt:img/%1").arg(++gImageCounter);
        QTextImageFormat f;
        f.setName(name);
        const QSize display = picture.DisplaySize();
        if (FPictures) {
            // Decoded when drawn; laid out by the size the bytes' header gives.
            FPictures->Add(name, picture);
            if (display.isValid()) {
                f.setWidth(display.width());
                f.setHeight(display.height());
            }
        } else {
            const QImage image = picture.Image();
            D.addResource(QTextDocument::ImageResource, QUrl(name), image);
            Images.emplace_back(name, image);
            if (picture.Width > 0 || (picture.Height > 0 && display.isValid()))
                f.setWidth(display.width());
            if (picture.Height > 0 || (picture.Width > 0 && display.isValid()))
                f.setHeight(display.height());
        }
        f.setVerticalAlignment(QtVAlign(picture.VAlign));
        f.setProperty(rfpPictureFormat, int(picture.Format));
        // A drawn picture keeps its pixels in the image resource; its bytes
        // are made only if the document is read back.
        if (!picture.Data.isEmpty())
            f.setProperty(rfpPictureData, picture.Data);
        if (!AItem.Tag.isEmpty())
            f.setProperty(rfpTag, AItem.Tag);
        // Keep the item's own display size apart from what Qt derives.
        f.setProperty(rfpPictureSize, QSize(picture.Width, picture.Height));
        ACursor.insertImage(f);
    }

    void WriteControl(const TRichItem& AItem, int AItemNo, const TRichDocument& ADoc, QTextCursor& ACursor,
                      const QSizeF* AMiddleOfSize = nullptr) {
        QTextCharFormat f;
        f.setObjectType(kRichControlObjectType);
        f.setProperty(rfpControlData, SerializeControl(AItem.Control));
        f.setProperty(rfpControlSize, AMiddleOfSize ? *AMiddleOfSize
                                                    : QSizeF(FSizer ? FSizer(AItem.Control) : RichControlSize(AItem.Control)));
        if (!AItem.Tag.isEmpty())
            f.setProperty(rfpTag, AItem.Tag);
        f.setVerticalAlignment(AMiddleOfSize ? QTextCharFormat::AlignMiddle : QtVAlign(AItem.Control->VAlign));
        if (FMap) {
            f.setProperty(rfpControlIndex, static_cast<int>(FMap->Controls.size()));
            FMap->Controls.push_back({&ADoc, AItemNo, ACursor.position()});
        }
        ACursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
    }

    // A choice row (box, letter, text in three cells of one row) that draws
    // no colour of its own over the view: one paragraph shows it the same,
    // the box and the letter before tab stops at the columns' edges and
    // the text hanging at the third column, and Qt lays a paragraph out
    // once where it lays out a table's every cell twice. Only where that
    // cannot show: not first in the document, one paragraph of plain text
    // of the letter's font that takes one line, a box at the top of its
    // cell and a letter that fit their columns, nothing after it that Qt
    // would set otherwise after a paragraph. Asked of the top document's
    // items only, each at most twice.
    bool IsParagraphRow(const TRichDocument& ADoc, int AItemNo) {
        if (FRowDecided.first == AItemNo)
            return FRowDecided.second;
        const bool row = DecideParagraphRow(ADoc, AItemNo);
        FRowDecided = {AItemNo, row};
        return row;
    }

    bool DecideParagraphRow(const TRichDocument& ADoc, int AItemNo) {
        // Qt drops the top margin of a frame's first paragraph.
        if (!FRowBackground.isValid() || AItemNo == 0 ||
            (FTableRows && std::binary_search(FTableRows->begin(), FTableRows->end(), AItemNo)))
            return false;
        const TRichItem& item = ADoc.Items[size_t(AItemNo)];
        const TRichTable& t = *item.Table();
        if (t.RowCount() != 1 || t.ColCount() != 3 || t.BorderWidth > 0 || t.CellBorderWidth > 0 ||
            t.CellHSpacing > 0 || t.CellVSpacing > 0 || t.CellPadding > 0 || t.Color.isValid() || t.BestWidth != 0 ||
            !IsLeftAligned(item.ParaNo) || !SharesRowColour(t) || t.Cell(0, 0).Color != FRowBackground)
            return false;
        // Qt adds a table's margin to the paragraph's after it, but takes
        // the larger of two paragraphs' margins.
        if (AItemNo + 1 < ADoc.ItemCount()) {
            const TRichItem& next = ADoc.Items[size_t(AItemNo + 1)];
            if (next.Kind != rikTable && (!next.StartsParagraph() || S.ParaStyleOrDefault(next.ParaNo).SpaceBefore != 0))
                return false;
        }
        const int w0 = t.Cell(0, 0).BestWidth;
        const int w1 = t.Cell(0, 1).BestWidth;
        if (w0 <= 0 || w1 <= 0 || t.Cell(0, 2).BestWidth != 0)
            return false;
        const TRichDocument& box = t.Cell(0, 0).Document;
        const TRichDocument& letter = t.Cell(0, 1).Document;
        const TRichDocument& text = t.Cell(0, 2).Document;
        if (box.ItemCount() != 1 || box.Items[0].Kind != rikControl || letter.ItemCount() != 1 ||
            !PlainText(letter.Items[0]) || text.ItemCount() < 1)
            return false;
        const TFontInfo& font = S.TextStyleOrDefault(letter.Items[0].StyleNo);
        for (int k = 0; k < text.ItemCount(); ++k) {
            const TRichItem& inner = text.Items[size_t(k)];
            if (!PlainText(inner) || (k > 0 && inner.Start != risSameParagraph))
                return false;
            const TFontInfo& f = S.TextStyleOrDefault(inner.StyleNo);
            if (f.FontName != font.FontName || f.Size != font.Size || f.Style != font.Style)
                return false;
        }
        for (const TRichDocument* cell : {&box, &letter, &text})
            if (!IsPlainParagraph(cell->Items[0].ParaNo))
                return false;
        const TRichControl& control = box.Items[0].Control;
        if (control.VAlign != rvvaTop || (FSizer ? FSizer(control) : RichControlSize(control)).width() > w0)
            return false;
        const QFontMetricsF metrics(StyleFormat(letter.Items[0].StyleNo).font());
        if (LetterWidth(metrics, font, letter.Items[0].Text) >= w1)
            return false;
        // Only a text that takes one line stands as its table: one that
        // seems to wrap keeps its table; one that wraps after all is written
        // again once laid out (the view then names it in FTableRows).
        const int spacing = std::max(t.BorderHSpacing, t.BorderVSpacing);
        const qreal column = D.textWidth() - LeftMarginOf(D) - RightMarginOf(D) - 2 * spacing - w0 - w1;
        qsizetype length = 0;
        for (const TRichItem& inner : text.Items)
            length += inner.Text.size();
        return length * metrics.averageCharWidth() < column;
    }

    // The width of a letter, measured once per look and letter.
    static qreal LetterWidth(const QFontMetricsF& AMetrics, const TFontInfo& AFont, const QString& ALetter) {
        static QHash<QString, qreal> widths;
        const QString key = AFont.FontName + QLatin1Char('/') + QString::number(AFont.Size) + QLatin1Char('/') +
                            QString::number(AFont.Style) + QLatin1Char('/') + ALetter;
        const auto found = widths.constFind(key);
        if (found != widths.constEnd())
            return *found;
        const qreal width = AMetrics.horizontalAdvance(ALetter);
        if (widths.size() < 4096)
            widths.insert(key, width);
        return width;
    }

    static bool PlainText(const TRichItem& AItem) {
        return AItem.IsText() && !AItem.Text.isEmpty() && AItem.VShift == 0 && !AItem.Text.contains(u'\t') &&
               !AItem.Text.contains(u'\n') && !AItem.Text.contains(u'\r') && !AItem.Text.isRightToLeft();
    }

    bool IsPlainParagraph(int AParaNo) const {
        const TParaInfo& para = S.ParaStyleOrDefault(AParaNo);
        return para.Alignment == rvaLeft && para.FirstIndent == 0 && para.LeftIndent == 0 && para.RightIndent == 0 &&
               para.SpaceBefore == 0 && para.SpaceAfter == 0 && para.LineSpacing == 100 &&
               !para.BackColor.isValid() && !para.HasOption(rvpaoNoWrap);
    }

    static qreal LeftMarginOf(QTextDocument& ADoc) { return ADoc.rootFrame()->frameFormat().leftMargin(); }
    static qreal RightMarginOf(QTextDocument& ADoc) { return ADoc.rootFrame()->frameFormat().rightMargin(); }

    // The row's paragraph stands where the row's table stood, inside the
    // table's margins; a row right after a table or another row keeps the
    // room the two tables' margins made (Qt takes the larger of two
    // paragraphs' margins, but adds a table's to a paragraph's).
    void WriteRowParagraph(const TRichItem& AItem, int AItemNo, QTextCursor& ACursor, bool& AFresh,
                           bool AAfterRow) {
        const TRichTable& t = *AItem.Table();
        const int spacing = std::max(t.BorderHSpacing, t.BorderVSpacing);
        const int w0 = t.Cell(0, 0).BestWidth;
        const int w1 = t.Cell(0, 1).BestWidth;
        const TRichDocument& box = t.Cell(0, 0).Document;
        const TRichDocument& letterDoc = t.Cell(0, 1).Document;
        const TRichDocument& text = t.Cell(0, 2).Document;
        QTextBlockFormat f = ParaFormat(text.Items[0].ParaNo);
        f.setLeftMargin(spacing + w0 + w1);
        f.setTextIndent(-(w0 + w1));
        f.setRightMargin(spacing);
        f.setTopMargin(AAfterRow ? 3 * spacing : spacing);
        f.setBottomMargin(2 * spacing);
        // Tab stops count from where the first line starts.
        f.setTabPositions({QTextOption::Tab(w0, QTextOption::LeftTab), QTextOption::Tab(w0 + w1, QTextOption::LeftTab)});
        f.setProperty(rfpItemKind, int(rikTable));
        f.setProperty(rfpItemNo, AItemNo);
        f.setProperty(rfpTableData, SerializeTable(t));
        if (t.ViewPage)
            f.setProperty(rfpViewPage, true);
        QByteArrayList cells;
        for (int c = 0; c < 3; ++c) {
            TRichTableCell cell = t.Cell(0, c);
            cell.Document.Clear();
            cells << SerializeCell(cell);
        }
        f.setProperty(rfpCellsData, QVariant::fromValue(cells));
        f.setProperty(rfpRowParaStyles,
                      QVariant::fromValue(QList<int>{box.Items[0].ParaNo, letterDoc.Items[0].ParaNo, text.Items[0].ParaNo}));
        f.setProperty(rfpTag, AItem.Tag);
        f.setProperty(rfpRowParaNo, AItem.ParaNo);
        const TRichItem& letter = letterDoc.Items[0];
        const QTextCharFormat letterFormat = TextFormat(letter, nullptr);
        BeginParagraph(ACursor, AFresh, f, letterFormat, false);
        // The box's object is centred on the baseline and reaches no
        // higher than the text, and as far below it as the box reaches
        // below the line's top: the line is as tall as the row, the text
        // where it stood in its cell; the view puts the widget at the
        // line's top as in the cell.
        int start = ACursor.position();
        const TRichControl& control = box.Items[0].Control;
        const QSize boxSize = FSizer ? FSizer(control) : RichControlSize(control);
        const qreal ascent = QFontMetricsF(letterFormat.font()).ascent();
        const QSizeF layoutSize(boxSize.width(), 2 * std::max<qreal>(0, boxSize.height() - ascent));
        WriteControl(box.Items[0], 0, box, ACursor, &layoutSize);
        AddRun(box, 0, start, ACursor.position());
        ACursor.insertText(QStringLiteral("\t"), letterFormat);
        start = ACursor.position();
        ACursor.insertText(letter.Text, letterFormat);
        AddRun(letterDoc, 0, start, ACursor.position());
        ACursor.insertText(QStringLiteral("\t"), letterFormat);
        const TRichItem* previous = nullptr;
        FBoundary = false;
        for (int k = 0; k < text.ItemCount(); ++k) {
            const TRichItem& inner = text.Items[size_t(k)];
            const QTextCharFormat format = TextFormat(inner, previous);
            start = ACursor.position();
            ACursor.insertText(inner.Text, format);
            AddRun(text, k, start, ACursor.position());
            previous = &inner;
        }
    }

    // A one-cell table that draws nothing of its own and whose cell is as
    // wide as the table: a plain frame shows it the same, and Qt lays a
    // frame out once where it lays out every table cell twice (the first
    // time at no width limit, to find the widths of the columns). Only
    // where the difference cannot show: Qt makes a table of automatic width
    // as narrow as its content, so content whose place or look depends on
    // the cell's width (centred, right aligned, right to left, drawn across)
    // keeps the table; and Qt hides an empty block right before or after a
    // table, which WriteCellFrame does for the empty blocks that it can tell
    // from what stands around.
    bool IsFrameCell(const TRichDocument& ADoc, int AItemNo, const QTextCursor& ACursor, bool ATop) const {
        const TRichItem& item = ADoc.Items[size_t(AItemNo)];
        const TRichTable& t = *item.Table();
        if (t.RowCount() != 1 || t.ColCount() != 1 || t.BorderWidth > 0 || t.CellBorderWidth > 0 ||
            t.CellHSpacing > 0 || t.CellVSpacing > 0 || t.CellPadding > 0 || t.Color.isValid() || t.BestWidth != 0 ||
            !IsLeftAligned(item.ParaNo))
            return false;
        const TRichTableCell& cell = t.Cell(0, 0);
        if (cell.Color.isValid() || cell.BestWidth != 0 || cell.RowSpan != 1 || cell.ColSpan != 1)
            return false;
        // Nor what is drawn across the cell's width or sizes the table past
        // the view: lines, coloured paragraphs, tables of a part of it, lines
        // that do not wrap.
        for (const TRichItem& inner : cell.Document.Items) {
            if ((inner.StartsParagraph() || inner.Kind == rikTable) && !IsLeftAligned(inner.ParaNo))
                return false;
            const TParaInfo& para = S.ParaStyleOrDefault(inner.ParaNo);
            if (inner.StartsParagraph() && (para.BackColor.isValid() || para.HasOption(rvpaoNoWrap)))
                return false;
            if (inner.IsText() && inner.Text.isRightToLeft())
                return false;
            if (inner.Kind == rikBreak || (inner.Kind == rikTable && inner.Table()->BestWidth < 0))
                return false;
        }
        if (MayBeWiderThanTheView(cell.Document, 0))
            return false;
        // An empty block before, which Qt would hide, must be one that can
        // be hidden the same way.
        const QTextBlock before = ACursor.block();
        if (before.length() == 1) {
            const QTextBlockFormat f = before.blockFormat();
            if (before.textList() || (HiddenBeforeTable(f) && (f.topMargin() != 0 || f.bottomMargin() != 0)))
                return false;
        }
        return FollowsFrameCell(ADoc, AItemNo + 1, ATop);
    }

    // True when what starts at AItemNo may follow a frame in place of a
    // table: the end, a table, a paragraph whose first character is neither
    // a line break nor missing (Qt moves such blocks beside a table), or in
    // the view's own document a line (a line inside a text keeps its table,
    // the safe side).
    static bool FollowsFrameCell(const TRichDocument& ADoc, int AItemNo, bool ATop) {
        if (AItemNo >= ADoc.ItemCount())
            return true;
        const TRichItem& next = ADoc.Items[size_t(AItemNo)];
        if (next.Kind == rikTable || (next.Kind == rikBreak && ATop))
            return true;
        if (!next.StartsParagraph())
            return false;
        for (int k = AItemNo; k < ADoc.ItemCount(); ++k) {
            const TRichItem& item = ADoc.Items[size_t(k)];
            if (k > AItemNo && item.StartsParagraph())
                return false;
            if (k > AItemNo && item.Start == risNewLine)
                return false;
            if (item.Kind == rikPicture || item.Kind == rikControl)
                return true;
            if (item.Kind != rikText)
                return false;
            if (!item.Text.isEmpty())
                return item.Text.front() != u'\r' && item.Text.front() != u'\n';
        }
        return false;
    }

    // A picture, or a table or cell of a fixed width, may be wider than the
    // view, and Qt sizes a table that holds it otherwise than a frame.
    static bool MayBeWiderThanTheView(const TRichDocument& ADoc, int ADepth) {
        for (const TRichItem& item : ADoc.Items) {
            if (item.Kind == rikPicture)
                return true;
            const TRichTable* table = item.Table();
            if (!table)
                continue;
            if (table->BestWidth > 0 || ADepth >= 16)
                return true;
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c) {
                    const TRichTableCell& cell = table->Cell(r, c);
                    if (cell.BestWidth > 0 || MayBeWiderThanTheView(cell.Document, ADepth + 1))
                        return true;
                }
        }
        return false;
    }

    // Qt hides an empty block before a table unless it draws or breaks the page.
    static bool HiddenBeforeTable(const QTextBlockFormat& AFormat) {
        return !AFormat.hasProperty(QTextFormat::BackgroundBrush) && !AFormat.hasProperty(QTextFormat::PageBreakPolicy);
    }

    bool IsLeftAligned(int AParaNo) const {
        const TRVAlignment alignment = S.ParaStyleOrDefault(AParaNo).Alignment;
        return alignment == rvaLeft || alignment == rvaJustify;
    }

    // The frame stands where the table's cell stood, inside the table's
    // spacing (kept as margins, as WriteTable does). The empty blocks that
    // Qt would hide beside a table take no room.
    QTextFrame* WriteCellFrame(const TRichItem& AItem, int AItemNo, QTextCursor& ACursor) {
        if (ACursor.block().length() == 1 && HiddenBeforeTable(ACursor.blockFormat()))
            ACursor.mergeBlockFormat(HiddenBlockFormat());
        const TRichTable& t = *AItem.Table();
        const TRichTableCell& cell = t.Cell(0, 0);
        const int spacing = std::max(t.BorderHSpacing, t.BorderVSpacing);
        QTextFrameFormat f;
        f.setLeftMargin(spacing);
        f.setTopMargin(spacing);
        f.setRightMargin(spacing);
        f.setBottomMargin(2 * spacing);
        f.setProperty(rfpTableData, SerializeTable(t));
        f.setProperty(rfpCellData, SerializeCell(cell));
        if (t.ViewPage)
            f.setProperty(rfpViewPage, true);
        f.setProperty(rfpItemNo, AItemNo);
        f.setProperty(rfpParaStyleNo, AItem.ParaNo);
        if (!AItem.Tag.isEmpty())
            f.setProperty(rfpTag, AItem.Tag);
        // Qt leaves cursors that stood where a frame goes inside it (a table
        // they pass): a character after the frame takes them past it.
        const int position = ACursor.position();
        ACursor.insertText(QStringLiteral(" "));
        ACursor.setPosition(position);
        QTextFrame* frame = ACursor.insertFrame(f);
        QTextCursor placeholder(&D);
        placeholder.setPosition(frame->lastPosition() + 1);
        placeholder.deleteChar();
        QTextCursor cellCursor = frame->firstCursorPosition();
        bool fresh = true;
        WriteDocument(cell.Document, cellCursor, fresh, false);
        ACursor.setPosition(frame->lastPosition() + 1);
        // Until an item takes the block after the frame, it is empty.
        ACursor.setBlockFormat(HiddenBlockFormat());
        return frame;
    }

    static QTextBlockFormat HiddenBlockFormat() {
        QTextBlockFormat f;
        f.setLineHeight(0, QTextBlockFormat::FixedHeight);
        return f;
    }

    // A one-row table of automatic width whose cells touch, draw no border
    // and share one colour: Qt draws the table's own background just where
    // the cells stand (the table is as wide as its columns), so a shown table
    // takes the colour once instead of a cell format per cell, which Qt's
    // layout copies each time it asks for it.
    static bool SharesRowColour(const TRichTable& ATable) {
        if (ATable.RowCount() != 1 || ATable.Color.isValid() || ATable.BorderWidth > 0 ||
            ATable.CellBorderWidth > 0 || ATable.CellHSpacing > 0 || ATable.CellVSpacing > 0 ||
            ATable.BestWidth != 0)
            return false;
        const QColor colour = ATable.Cell(0, 0).Color;
        if (!colour.isValid())
            return false;
        for (int c = 0; c < ATable.ColCount(); ++c) {
            const TRichTableCell& cell = ATable.Cell(0, c);
            if (cell.Color != colour || cell.ColSpan != 1 || cell.RowSpan != 1)
                return false;
        }
        return true;
    }

    QTextTable* WriteTable(const TRichItem& AItem, int AItemNo, QTextCursor& ACursor) {
        const TRichTable& t = *AItem.Table();
        QTextTableFormat f;
        f.setBorder(t.BorderWidth);
        f.setBorderBrush(QBrush(t.BorderColor));
        f.setBorderStyle(t.BorderWidth > 0 ? QtBorderStyle(t.BorderStyle) : QTextFrameFormat::BorderStyle_None);
        const bool collapse = t.CellBorderWidth > 0;
        f.setBorderCollapse(collapse);
        f.setCellSpacing(std::max(0, std::max(t.CellHSpacing, t.CellVSpacing)));
        f.setCellPadding(t.CellPadding);
        const int spacing = std::max(t.BorderHSpacing, t.BorderVSpacing);
        if (t.BorderWidth > 0 || collapse || t.Color.isValid()) {
            f.setPadding(spacing);
            f.setMargin(0);
        } else {
            // Nothing is drawn around the cells, so margins place them as
            // Qt's padding would (which leaves one more spacing below) without
            // its cost: a padded table counts as wider than its frame and is
            // laid out a third time, and stands out past the right edge.
            f.setPadding(0);
            f.setLeftMargin(spacing);
            f.setTopMargin(spacing);
            f.setRightMargin(spacing);
            f.setBottomMargin(2 * spacing);
        }
        if (t.Color.isValid())
            f.setBackground(QBrush(t.Color));
        const bool rowColour = FForView && SharesRowColour(t);
        if (rowColour)
            f.setBackground(QBrush(t.Cell(0, 0).Color));
        if (t.BestWidth != 0) {
            f.setWidth(LengthOf(t.BestWidth));
        } else if (t.ViewPage) {
            // The view's own table around the author's text stands across
            // the view as the editor's page does: a centred line centres in
            // it, and the author's tables in it take their share of it (the
            // view fits them once laid out). The author's own tables go as
            // the editor lays them out.
            f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            f.setProperty(rfpViewPage, true);
        }
        const std::vector<char> coveredCells = t.CoveredCells();
        auto covered = [&](int ARow, int ACol) { return coveredCells[size_t(ARow) * t.ColCount() + ACol] != 0; };
        QList<QTextLength> columns;
        bool anyColumn = false;
        for (int c = 0; c < t.ColCount(); ++c) {
            QTextLength length;
            for (int r = 0; r < t.RowCount(); ++r)
                if (!covered(r, c) && t.Cell(r, c).ColSpan == 1 && t.Cell(r, c).BestWidth != 0) {
                    length = LengthOf(t.Cell(r, c).BestWidth);
                    anyColumn = true;
                    break;
                }
            columns << length;
        }
        if (anyColumn)
            f.setColumnWidthConstraints(columns);
        switch (S.ParaStyleOrDefault(AItem.ParaNo).Alignment) {
        case rvaCenter:
            f.setAlignment(Qt::AlignHCenter);
            break;
        case rvaRight:
            f.setAlignment(Qt::AlignRight);
            break;
        default:
            f.setAlignment(Qt::AlignLeft);
            break;
        }
        f.setProperty(rfpTableData, SerializeTable(t));
        if (FForView) {
            // Qt copies a cell's format each time its layout asks for it:
            // a shown table keeps its cells' data in its own format.
            QByteArrayList cells;
            cells.reserve(qsizetype(t.RowCount()) * t.ColCount());
            for (int r = 0; r < t.RowCount(); ++r)
                for (int c = 0; c < t.ColCount(); ++c)
                    cells << SerializeCell(t.Cell(r, c));
            f.setProperty(rfpCellsData, QVariant::fromValue(cells));
        }
        f.setProperty(rfpItemNo, AItemNo);
        f.setProperty(rfpParaStyleNo, AItem.ParaNo);
        if (!AItem.Tag.isEmpty())
            f.setProperty(rfpTag, AItem.Tag);

        QTextTable* table = ACursor.insertTable(t.RowCount(), t.ColCount(), f);
        for (int r = 0; r < t.RowCount(); ++r)
            for (int c = 0; c < t.ColCount(); ++c) {
                const TRichTableCell& cell = t.Cell(r, c);
                if (!covered(r, c) && (cell.ColSpan > 1 || cell.RowSpan > 1))
                    table->mergeCells(r, c, cell.RowSpan, cell.ColSpan);
            }
        // Every cell starts with the format the table was inserted with;
        // reading it back per cell costs Qt a copy and a lookup each time.
        const QTextTableCellFormat cellBase = table->cellAt(0, 0).format().toTableCellFormat();
        for (int r = 0; r < t.RowCount(); ++r)
            for (int c = 0; c < t.ColCount(); ++c) {
                if (covered(r, c))
                    continue;
                const TRichTableCell& cell = t.Cell(r, c);
                QTextTableCell qtCell = table->cellAt(r, c);
                QTextTableCellFormat cf = cellBase;
                if (cell.Color.isValid() && !rowColour)
                    cf.setBackground(QBrush(cell.Color));
                // Qt lays a cell out at its top unless told otherwise: a
                // shown cell's format stays a property smaller.
                if (!FForView || cell.VAlign == rvcvaMiddle || cell.VAlign == rvcvaBottom)
                    cf.setVerticalAlignment(cell.VAlign == rvcvaMiddle   ? QTextCharFormat::AlignMiddle
                                            : cell.VAlign == rvcvaBottom ? QTextCharFormat::AlignBottom
                                                                         : QTextCharFormat::AlignTop);
                if (collapse) {
                    const QBrush brush(t.CellBorderColor);
                    const auto style = QtBorderStyle(t.CellBorderStyle);
                    auto side = [&](unsigned ASide) { return (cell.VisibleBorders & ASide) ? t.CellBorderWidth : 0; };
                    cf.setLeftBorder(side(rvsLeft));
                    cf.setTopBorder(side(rvsTop));
                    cf.setRightBorder(side(rvsRight));
                    cf.setBottomBorder(side(rvsBottom));
                    cf.setBorderBrush(brush);
                    cf.setBorderStyle(style);
                }
                if (!FForView)
                    cf.setProperty(rfpCellData, SerializeCell(cell));
                if (cf != cellBase)
                    qtCell.setFormat(cf);
                QTextCursor cellCursor = qtCell.firstCursorPosition();
                bool fresh = true;
                WriteDocument(cell.Document, cellCursor, fresh, false);
            }
        ACursor.setPosition(table->lastPosition() + 1);
        return table;
    }

    const TRVStyle& S;
    QTextDocument& D;
    // Where each item went, for the map.
    void AddRun(const TRichDocument& ADoc, int AItemNo, int AStart, int AEnd) {
        if (FMap)
            FMap->Runs.push_back({&ADoc, AItemNo, FTopItemNo, AStart, AEnd});
    }
    void ExtendLastRun(int AEnd) {
        if (FMap && !FMap->Runs.empty() && FMap->Runs.back().End == AEnd - 1)
            FMap->Runs.back().End = AEnd;
    }

    TRichQtMap* FMap;
    TRichControlSizer FSizer;
    // The target is only shown, never edited: forms that look the same and
    // cost Qt less.
    bool FForView = false;
    // Choice rows of this colour draw nothing over the view (see IsParagraphRow),
    // except these items (ascending), whose text wrapped.
    QColor FRowBackground;
    const std::vector<int>* FTableRows = nullptr;
    // The target's handler of pictures decoded when drawn; null for one
    // that keeps them as image resources.
    TRichPictureHandler* FPictures = nullptr;
    std::pair<int, bool> FRowDecided{-1, false};
    int FTopItemNo = -1;
    bool FBoundary = false;
    std::map<int, QTextBlockFormat> FParaCache;
    std::map<int, QTextCharFormat> FCharCache;
};

// ---- Qt to model ----

class TQtReader {
public:
    explicit TQtReader(TRVStyle& AStyle, const QTextDocument& ADoc) : S(AStyle), D(ADoc) {}

    void ReadFrame(QTextFrame::iterator ABegin, TRichDocument& ADoc, int ADepth) {
        // Gather blocks and tables first: an empty block that the model did
        // not make (no paragraph style) and that stands next to a table, or
        // alone, is only there because Qt needs it.
        struct TEntry {
            QTextBlock Block;
            QTextTable* Table = nullptr;
            QTextFrame* Frame = nullptr;
        };
        std::vector<TEntry> entries;
        for (QTextFrame::iterator it = ABegin; !it.atEnd(); ++it) {
            if (QTextFrame* frame = it.currentFrame())
                entries.push_back({QTextBlock(), qobject_cast<QTextTable*>(frame), frame});
            else
                entries.push_back({it.currentBlock(), nullptr, nullptr});
        }
        for (size_t k = 0; k < entries.size(); ++k) {
            const TEntry& e = entries[k];
            if (e.Table) {
                ReadTable(e.Table, ADoc, ADepth);
                continue;
            }
            if (e.Frame && e.Frame->frameFormat().hasProperty(rfpTableData)) {
                ReadCellFrame(e.Frame, ADoc, ADepth);
                continue;
            }
            if (e.Frame) {
                ReadFrame(e.Frame->begin(), ADoc, ADepth);
                continue;
            }
            const bool nextToTable = (k > 0 && entries[k - 1].Frame) || (k + 1 < entries.size() && entries[k + 1].Frame);
            const bool alone = entries.size() == 1;
            if (e.Block.length() <= 1 && !e.Block.blockFormat().hasProperty(rfpParaStyleNo) &&
                !e.Block.blockFormat().hasProperty(rfpItemKind) && !e.Block.textList() && (nextToTable || alone))
                continue;
            ReadBlock(e.Block, ADoc);
        }
    }

private:
    static QString TagOf(const QTextFormat& AFormat) {
        if (AFormat.hasProperty(rfpTag))
            return AFormat.stringProperty(rfpTag);
        if (AFormat.isCharFormat() && AFormat.toCharFormat().isAnchor())
            return AFormat.toCharFormat().anchorHref();
        return QString();
    }

    void ReadBlock(const QTextBlock& ABlock, TRichDocument& ADoc) {
        const QTextBlockFormat bf = ABlock.blockFormat();
        if (bf.hasProperty(rfpRowSpacer))
            return;
        if (bf.hasProperty(rfpRowParaStyles) && ReadRowParagraph(ABlock, bf, ADoc))
            return;
        if (bf.hasProperty(rfpItemKind)) {
            const int kind = bf.intProperty(rfpItemKind);
            if (kind == rikBreak) {
                TRichItem item(rikBreak);
                item.Break->Width = std::max(1, bf.intProperty(rfpBreakWidth));
                item.Break->Color = bf.property(rfpBreakColor).value<QColor>();
                item.Tag = bf.stringProperty(rfpTag);
                item.ParaNo = bf.intProperty(rfpParaStyleNo);
                item.Start = risNewParagraph;
                ADoc.Items.push_back(std::move(item));
                if (ABlock.length() <= 1)
                    return;
            } else if (kind == rikPageBreak) {
                TRichItem item(rikPageBreak);
                item.Tag = bf.stringProperty(rfpTag);
                item.ParaNo = bf.intProperty(rfpParaStyleNo);
                item.Start = risNewParagraph;
                ADoc.Items.push_back(std::move(item));
                if (ABlock.length() <= 1)
                    return;
            }
        }
        const int paraNo = ParaStyleNoOf(bf, S);
        bool startPending = true;
        bool newLinePending = false;
        auto push = [&](TRichItem AItem) {
            AItem.ParaNo = paraNo;
            AItem.Start = startPending ? risNewParagraph : (newLinePending ? risNewLine : risSameParagraph);
            startPending = newLinePending = false;
            ADoc.Items.push_back(std::move(AItem));
        };
        if (QTextList* list = ABlock.textList()) {
            const QTextListFormat lf = list->format();
            TRichItem marker(rikListMarker);
            marker.Marker->ListNo = lf.hasProperty(rfpListStyleNo) ? lf.intProperty(rfpListStyleNo) : ListStyleOf(lf);
            marker.Marker->Level = lf.intProperty(rfpListLevel);
            marker.Marker->StartFrom = lf.hasProperty(rfpListStart) ? lf.intProperty(rfpListStart) : 1;
            // A list made in the editor carries no mark: it counts from its
            // start, as the editor showed it, not on from an earlier one.
            marker.Marker->Reset = list->itemNumber(ABlock) == 0 &&
                                  (!lf.hasProperty(rfpListReset) || lf.boolProperty(rfpListReset));
            push(std::move(marker));
        }
        bool any = false;
        for (QTextBlock::iterator it = ABlock.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat cf = fragment.charFormat();
            const QString text = fragment.text();
            // Qt shows an object for each object character alone; a line
            // break in an object's format is a break, as it shows.
            if (cf.isImageFormat()) {
                for (const QChar c : text) {
                    if (c == QChar::LineSeparator) {
                        newLinePending = !startPending;
                    } else if (c == QChar::ObjectReplacementCharacter) {
                        push(ReadPicture(cf.toImageFormat()));
                        any = true;
                    }
                }
                continue;
            }
            if (cf.objectType() == kRichControlObjectType) {
                for (const QChar c : text) {
                    if (c == QChar::LineSeparator) {
                        newLinePending = !startPending;
                    } else if (c == QChar::ObjectReplacementCharacter) {
                        TRichItem item(rikControl);
                        item.Control = DeserializeControl(cf.property(rfpControlData).toByteArray());
                        item.Tag = TagOf(cf);
                        push(std::move(item));
                        any = true;
                    }
                }
                continue;
            }
            const int styleNo = TextStyleNoOf(cf, S);
            const QString tag = TagOf(cf);
            const int vshift = cf.intProperty(rfpVShift);
            const QStringList lines = text.split(QChar::LineSeparator);
            for (qsizetype k = 0; k < lines.size(); ++k) {
                if (k > 0)
                    newLinePending = !startPending;
                if (lines[k].isEmpty())
                    continue;
                TRichItem item(rikText);
                item.Text = lines[k];
                item.StyleNo = styleNo;
                item.Tag = tag;
                item.VShift = vshift;
                push(std::move(item));
                any = true;
            }
        }
        if (!any) {
            // An empty paragraph is one empty text item in the block's character format.
            QTextCharFormat cf = ABlock.charFormat();
            if (cf.hasProperty(QTextFormat::TableCellRowSpan) || cf.hasProperty(rfpCellData))
                cf.clearProperty(QTextFormat::BackgroundBrush);
            TRichItem item(rikText);
            item.StyleNo = TextStyleNoOf(cf, S);
            item.Tag = TagOf(cf);
            push(std::move(item));
        }
    }

    int ListStyleOf(const QTextListFormat& AFormat) {
        TRVListInfo list;
        TRVListLevel level;
        switch (AFormat.style()) {
        case QTextListFormat::ListDecimal:
            level.ListType = rvlstDecimal;
            break;
        case QTextListFormat::ListLowerAlpha:
            level.ListType = rvlstLowerAlpha;
            break;
        case QTextListFormat::ListUpperAlpha:
            level.ListType = rvlstUpperAlpha;
            break;
        case QTextListFormat::ListLowerRoman:
            level.ListType = rvlstLowerRoman;
            break;
        case QTextListFormat::ListUpperRoman:
            level.ListType = rvlstUpperRoman;
            break;
        case QTextListFormat::ListSquare:
            level.ListType = rvlstBullet;
            level.FormatString = QString(QChar(0x25AA));
            break;
        case QTextListFormat::ListCircle:
            level.ListType = rvlstBullet;
            level.FormatString = QString(QChar(0x25E6));
            break;
        case QTextListFormat::ListStyleUndefined:
            // A web page's list without markers ("list-style-type: none").
            level.ListType = rvlstBullet;
            level.FormatString.clear();
            break;
        default:
            level.ListType = rvlstBullet;
            level.FormatString = QString(QChar(0x2022));
            break;
        }
        // Qt puts a full stop after the number unless the list says otherwise.
        if (level.IsNumbered())
            level.FormatString = AFormat.numberPrefix() + QStringLiteral("%s") +
                                 (AFormat.hasProperty(QTextFormat::ListNumberSuffix) ? AFormat.numberSuffix()
                                                                                     : QStringLiteral("."));
        // A nested list stands a step further in per level, as it did.
        level.LeftIndent = 20 * std::max(1, AFormat.indent());
        list.Levels.push_back(level);
        return S.FindOrAddListStyle(list);
    }

    TRichItem ReadPicture(const QTextImageFormat& AFormat) {
        TRichItem item(rikPicture);
        TRichPicture& picture = item.Picture;
        if (AFormat.hasProperty(rfpPictureData)) {
            picture.Data = AFormat.property(rfpPictureData).toByteArray();
            picture.Format = static_cast<TRichPictureFormat>(AFormat.intProperty(rfpPictureFormat));
        } else {
            const QVariant resource = const_cast<QTextDocument&>(D).resource(QTextDocument::ImageResource,
                                                                             QUrl(AFormat.name()));
            QImage image = resource.value<QImage>();
            if (image.isNull())
                image = resource.value<QPixmap>().toImage();
            if (image.isNull())
                image.loadFromData(resource.toByteArray());
            if (!image.isNull())
                picture = TRichPicture::FromImage(image);
        }
        if (AFormat.hasProperty(rfpPictureSize)) {
            const QSize own = AFormat.property(rfpPictureSize).toSize();
            picture.Width = own.width();
            picture.Height = own.height();
        } else {
            picture.Width = AFormat.hasProperty(QTextFormat::ImageWidth) ? int(std::lround(AFormat.width())) : 0;
            picture.Height = AFormat.hasProperty(QTextFormat::ImageHeight) ? int(std::lround(AFormat.height())) : 0;
        }
        picture.VAlign = RichVAlign(AFormat.verticalAlignment());
        item.Tag = TagOf(AFormat);
        return item;
    }

    // A choice row shown as one paragraph: its box, its letter up to the
    // second tab, then the runs of its text, back in the row's three cells.
    bool ReadRowParagraph(const QTextBlock& ABlock, const QTextBlockFormat& AFormat, TRichDocument& ADoc) {
        TRichTable t(1, 3);
        if (!DeserializeTable(AFormat.property(rfpTableData).toByteArray(), t) || t.RowCount() != 1 ||
            t.ColCount() != 3)
            return false;
        const QByteArrayList cells = AFormat.property(rfpCellsData).value<QByteArrayList>();
        const QList<int> paras = AFormat.property(rfpRowParaStyles).value<QList<int>>();
        if (cells.size() != 3 || paras.size() != 3)
            return false;
        for (int c = 0; c < 3; ++c)
            if (!DeserializeCell(cells[c], t.Cell(0, c)))
                return false;
        int tabs = 0;
        for (QTextBlock::iterator it = ABlock.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat cf = fragment.charFormat();
            if (cf.objectType() == kRichControlObjectType) {
                TRichItem item(rikControl);
                item.Control = DeserializeControl(cf.property(rfpControlData).toByteArray());
                item.Tag = TagOf(cf);
                t.Cell(0, 0).Document.AddItem(std::move(item), paras[0]);
                continue;
            }
            const QString text = fragment.text();
            qsizetype from = 0;
            while (from < text.size()) {
                const qsizetype tab = tabs < 2 ? text.indexOf(u'\t', from) : -1;
                const QString part = text.mid(from, tab < 0 ? -1 : tab - from);
                if (!part.isEmpty() && tabs > 0) {
                    TRichDocument& cell = t.Cell(0, tabs == 1 ? 1 : 2).Document;
                    TRichItem item(rikText);
                    item.Text = part;
                    item.StyleNo = TextStyleNoOf(cf, S);
                    item.Tag = TagOf(cf);
                    cell.AddItem(std::move(item), cell.IsEmpty() ? paras[tabs == 1 ? 1 : 2] : -1);
                }
                if (tab < 0)
                    break;
                ++tabs;
                from = tab + 1;
            }
        }
        TRichItem item(rikTable);
        item.SetTable(std::move(t));
        item.Tag = AFormat.stringProperty(rfpTag);
        item.ParaNo = AFormat.intProperty(rfpRowParaNo);
        if (item.ParaNo < 0 || item.ParaNo >= S.ParaStyleCount())
            item.ParaNo = 0;
        item.Start = risNewParagraph;
        ADoc.Items.push_back(std::move(item));
        return true;
    }

    // The table item of a table read back, with the tag and paragraph style
    // that AFormat (a table's or a frame's) carries.
    void AddTableItem(TRichTable ATable, const QTextFormat& AFormat, TRichDocument& ADoc) {
        ATable.NormalizeSpans();
        TRichItem item(rikTable);
        item.SetTable(std::move(ATable));
        item.Tag = AFormat.hasProperty(rfpTag) ? AFormat.stringProperty(rfpTag) : QString();
        item.ParaNo = AFormat.hasProperty(rfpParaStyleNo) ? AFormat.intProperty(rfpParaStyleNo) : 0;
        if (item.ParaNo < 0 || item.ParaNo >= S.ParaStyleCount())
            item.ParaNo = 0;
        item.Start = risNewParagraph;
        ADoc.Items.push_back(std::move(item));
    }

    // A one-cell table that the view showed as a frame.
    void ReadCellFrame(QTextFrame* AFrame, TRichDocument& ADoc, int ADepth) {
        const QTextFrameFormat f = AFrame->frameFormat();
        TRichTable t(1, 1);
        DeserializeTable(f.property(rfpTableData).toByteArray(), t);
        TRichTableCell& cell = t.Cell(0, 0);
        DeserializeCell(f.property(rfpCellData).toByteArray(), cell);
        cell.Document.Clear();
        if (ADepth < 16)
            ReadFrame(AFrame->begin(), cell.Document, ADepth + 1);
        AddTableItem(std::move(t), f, ADoc);
    }

    void ReadTable(QTextTable* ATable, TRichDocument& ADoc, int ADepth) {
        const QTextTableFormat f = ATable->format();
        TRichTable t(ATable->rows(), ATable->columns());
        if (!f.hasProperty(rfpTableData) || !DeserializeTable(f.property(rfpTableData).toByteArray(), t)) {
            t.BorderWidth = static_cast<int>(std::lround(f.border()));
            t.BorderColor = f.borderBrush().style() != Qt::NoBrush ? f.borderBrush().color() : QColor(0, 0, 0);
            t.SetCellSpacing(static_cast<int>(std::lround(f.cellSpacing())));
            t.CellPadding = static_cast<int>(std::lround(f.cellPadding()));
            t.BorderHSpacing = t.BorderVSpacing = static_cast<int>(std::lround(f.padding()));
            if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                t.Color = f.background().color();
            const QTextLength width = f.width();
            if (width.type() == QTextLength::FixedLength)
                t.BestWidth = static_cast<int>(std::lround(width.rawValue()));
            else if (width.type() == QTextLength::PercentageLength)
                t.BestWidth = -static_cast<int>(std::lround(width.rawValue()));
        }
        const QList<QTextLength> columns = f.columnWidthConstraints();
        const QByteArrayList cellsData = f.property(rfpCellsData).value<QByteArrayList>();
        for (int r = 0; r < ATable->rows(); ++r)
            for (int c = 0; c < ATable->columns(); ++c) {
                const QTextTableCell qtCell = ATable->cellAt(r, c);
                if (qtCell.row() != r || qtCell.column() != c)
                    continue;
                TRichTableCell& cell = t.Cell(r, c);
                cell.RowSpan = qtCell.rowSpan();
                cell.ColSpan = qtCell.columnSpan();
                const QTextTableCellFormat cf = qtCell.format().toTableCellFormat();
                const qsizetype index = qsizetype(r) * ATable->columns() + c;
                const QByteArray cellData = cf.hasProperty(rfpCellData) ? cf.property(rfpCellData).toByteArray()
                                            : index < cellsData.size() ? cellsData[index]
                                                                       : QByteArray();
                if (cellData.isEmpty() || !DeserializeCell(cellData, cell)) {
                    if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
                        cell.Color = cf.background().color();
                    cell.VAlign = cf.verticalAlignment() == QTextCharFormat::AlignMiddle   ? rvcvaMiddle
                                  : cf.verticalAlignment() == QTextCharFormat::AlignBottom ? rvcvaBottom
                                                                                           : rvcvaTop;
                    if (r == 0 && c < columns.size()) {
                        const QTextLength length = columns[c];
                        if (length.type() == QTextLength::FixedLength)
                            cell.BestWidth = static_cast<int>(std::lround(length.rawValue()));
                        else if (length.type() == QTextLength::PercentageLength)
                            cell.BestWidth = -static_cast<int>(std::lround(length.rawValue()));
                    }
                }
                if (ADepth < 16)
                    ReadFrame(qtCell.begin(), cell.Document, ADepth + 1);
            }
        AddTableItem(std::move(t), f, ADoc);
    }

    TRVStyle& S;
    const QTextDocument& D;
};

}  // namespace

const TRichQtMap::TItemRun* TRichQtMap::RunAt(int APosition, int ABlockStart) const {
    const auto byStart = [](int APos, const TItemRun& ARun) { return APos < ARun.Start; };
    // Runs with characters do not overlap; runs without any may sit between.
    const auto covering = [&](int APos) -> const TItemRun* {
        for (auto it = std::upper_bound(Runs.begin(), Runs.end(), APos, byStart); it != Runs.begin();) {
            --it;
            if (it->Start < ABlockStart)
                return nullptr;
            if (APos < it->End)
                return &*it;
            if (it->End > it->Start)
                return nullptr;
        }
        return nullptr;
    };
    if (const TItemRun* run = covering(APosition))
        return run;
    if (APosition > ABlockStart)
        if (const TItemRun* run = covering(APosition - 1))
            return run;
    const auto first = std::lower_bound(Runs.begin(), Runs.end(), ABlockStart,
                                        [](const TItemRun& ARun, int APos) { return ARun.Start < APos; });
    return first != Runs.end() && first->Start == ABlockStart && first->Start == first->End ? &*first : nullptr;
}

namespace {
// A target about to take a whole document holds nothing of the one before.
void ClearForDocument(QTextDocument& ATarget) {
    ATarget.clear();
    if (TRichPictureHandler* pictures = PictureHandlerOf(ATarget))
        pictures->Clear();
    ATarget.setDocumentMargin(0);
}
}  // namespace

void RichDocumentToQt(const TRichDocument& ADoc, const TRVStyle& AStyle, QTextDocument& ATarget, TRichQtMap* AMap,
                      const TRichControlSizer& ASizer) {
    if (AMap)
        *AMap = TRichQtMap();
    ClearForDocument(ATarget);
    QTextCursor cursor(&ATarget);
    cursor.beginEditBlock();
    bool fresh = true;
    TQtWriter writer(AStyle, ATarget, AMap, ASizer);
    writer.WriteDocument(ADoc, cursor, fresh, true);
    cursor.endEditBlock();
}

bool RichDocumentWritesInParts(const TRichDocument& ADoc) {
    return std::none_of(ADoc.Items.begin(), ADoc.Items.end(), [](const TRichItem& AItem) {
        return AItem.Kind == rikTable || AItem.Kind == rikListMarker || AItem.Kind == rikControl;
    });
}

int WriteRichDocumentPart(const TRichDocument& ADoc, int AFirst, qsizetype ACharacters, const TRVStyle& AStyle,
                          QTextDocument& ATarget) {
    QTextCursor cursor(&ATarget);
    cursor.beginEditBlock();
    bool fresh = AFirst <= 0;
    if (fresh) {
        AFirst = 0;
        ClearForDocument(ATarget);
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    // Whole paragraphs only: the next part starts with one.
    int last = AFirst;
    for (qsizetype characters = 0; last < ADoc.ItemCount(); ++last) {
        const TRichItem& item = ADoc.Items[size_t(last)];
        if (last > AFirst && item.StartsParagraph() && characters >= ACharacters)
            break;
        characters += item.Text.size() + 1;
    }
    TQtWriter writer(AStyle, ATarget, nullptr);
    writer.WriteDocument(ADoc, cursor, fresh, true, AFirst, last);
    cursor.endEditBlock();
    return last;
}

int RewriteRichDocumentTail(const TRichDocument& ADoc, int AFirstItem, const TRVStyle& AStyle,
                            QTextDocument& ATarget, TRichQtMap& AMap, const TRichControlSizer& ASizer,
                            const QColor& ARowBackground, const std::vector<int>& ATableRows) {
    int first = std::clamp(AFirstItem, 0, std::min(ADoc.ItemCount(), int(AMap.TopItems.size())));
    while (first > 0 && (ADoc.Items[size_t(first - 1)].Kind == rikTable ||
                         (first < ADoc.ItemCount() && ADoc.Items[size_t(first)].Kind == rikListMarker)))
        --first;
    QTextCursor cursor(&ATarget);
    cursor.beginEditBlock();
    bool fresh = first == 0;
    if (first > 0) {
        const int start = AMap.TopItems[size_t(first - 1)].End;
        cursor.setPosition(start);
        // The block the kept part ends in keeps its looks: Qt gives it those
        // of the last removed block (a line's block would become text).
        const QTextBlockFormat keptBlock = cursor.blockFormat();
        const QTextCharFormat keptChar = cursor.blockCharFormat();
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setBlockFormat(keptBlock);
        cursor.setBlockCharFormat(keptChar);
        std::erase_if(AMap.Controls, [start](const TRichQtMap::TControlSite& ASite) { return ASite.Position >= start; });
        std::erase_if(AMap.Runs, [first](const TRichQtMap::TItemRun& ARun) { return ARun.TopItemNo >= first; });
    } else {
        AMap = TRichQtMap();
    }
    cursor.movePosition(QTextCursor::End);
    TQtWriter writer(AStyle, ATarget, &AMap, ASizer, true, ARowBackground, &ATableRows);
    writer.WriteDocument(ADoc, cursor, fresh, true, first);
    cursor.endEditBlock();
    return first;
}

void InsertRichDocument(QTextCursor& ACursor, const TRichDocument& ADoc, const TRVStyle& AStyle) {
    QTextDocument* target = ACursor.document();
    if (!target || ADoc.IsEmpty())
        return;
    QTextDocument scratch;
    QTextCursor cursor(&scratch);
    bool fresh = true;
    TQtWriter writer(AStyle, scratch, nullptr);
    writer.WriteDocument(ADoc, cursor, fresh, true);
    for (const auto& [name, image] : writer.Images)
        target->addResource(QTextDocument::ImageResource, QUrl(name), image);
    ACursor.beginEditBlock();
    ACursor.removeSelectedText();
    const int start = ACursor.position();
    const bool afterTable = QtBlockAfterTable(ACursor.block());
    ACursor.insertFragment(QTextDocumentFragment(&scratch));
    const int end = ACursor.position();
    // Qt puts a list that starts the pasted text in a block of its own, so
    // the empty block Qt keeps after a table would stand over it: the list
    // takes that block's place, as the document shown again has it.
    const QTextBlock first = target->findBlock(start);
    const QTextBlock next = first.next();
    if (afterTable && first.length() == 1 && target->characterAt(start) == QChar::ParagraphSeparator &&
        next.isValid() && next.position() < end && !first.blockFormat().hasProperty(rfpParaStyleNo)) {
        const QTextBlockFormat blockFormat = next.blockFormat();
        const QTextCharFormat charFormat = next.charFormat();
        QTextCursor merge(first);
        merge.deleteChar();
        merge.setBlockFormat(blockFormat);
        merge.setBlockCharFormat(charFormat);
    }
    // A table pasted into an empty list item stands out of the list. (Qt
    // knows a pasted table only once the edit ends: its first character is
    // asked.)
    for (QTextBlock block = target->findBlock(start); block.isValid() && block.position() <= ACursor.position();
         block = block.next())
        if (target->characterAt(block.position()) == kFrameStart)
            OutOfListBeforeTable(block);
    ACursor.endEditBlock();
}

TRichDocument RichDocumentFromQt(const QTextDocument& ASource, TRVStyle& AStyle) {
    TRichDocument doc;
    TQtReader reader(AStyle, ASource);
    reader.ReadFrame(ASource.rootFrame()->begin(), doc, 0);
    // Qt keeps no empty text item in the middle of a paragraph, so whatever
    // it gives back is put in order here.
    TRichDocument result;
    for (TRichItem& item : doc.Items) {
        const TRichItemStart start = item.Start;
        const int paraNo = item.ParaNo;
        const int index = result.AddItem(std::move(item), start == risNewParagraph ? std::max(0, paraNo) : -1);
        if (start == risNewLine && !result.Items[index].StartsParagraph())
            result.Items[index].Start = risNewLine;
    }
    return result;
}

TRichDocument RichDocumentFromSelection(const QTextCursor& ASelection, TRVStyle& AStyle) {
    QTextDocument scratch;
    QTextCursor cursor(&scratch);
    cursor.insertFragment(ASelection.selection());
    return RichDocumentFromQt(scratch, AStyle);
}

}  // namespace zel

#include "RichTextConvert.moc"
