/*
 * Text clean-up, link checks, geometry, a point marker, integer-array helpers and rich-text
 * document work that need nothing above the exam model. The rich-text routines share one rule: a
 * new text style is always made through FindOrAddTextStyle, so recolouring, hyperlinking and
 * info-table fixes reuse a matching style and only append one when none exists. Table cells are
 * filled through LoadDocument, which empties a document that fails to load. Web addresses are
 * found with WebAddressPattern and turned into link items either one item at a time
 * (LinkInDocument) or across the text items of a paragraph (LinkInRun).
 */
#include "services/ZELRoutineCore.h"

#include <algorithm>

#include "model/ExamEncryption.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"
#include "services/base/ProgramGlobals.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace zel {

// ---- texts ----

QString EncodeSpaces(const QString& AText) {
    // Only the plain space is replaced: "a b c" gives "a%20b%20c"; tabs and other blanks stay.
    QString result = AText;
    result.replace(QLatin1Char(' '), QLatin1String("%20"));
    return result;
}

// The first three digit runs joined by single non-digits are taken, and the lookarounds keep the
// match from starting or ending inside a longer run. For example "v2,5,0" gives "2.5" and "1-2-3"
// gives "1.2.3". A third part of "00" is not equal to "0", so it is kept. Text with no such triple
// comes back unchanged.
QString NormalizeVersionText(const QString& AVersion) {
    static const QRegularExpression pattern(QStringLiteral("(?<!\\d)(\\d+)\\D(\\d+)\\D(\\d+)(?!\\d)"));
    const QRegularExpressionMatch match = pattern.match(AVersion);
    if (!match.hasMatch())
        return AVersion;
    QString result = match.captured(1) + QLatin1Char('.') + match.captured(2);
    if (match.captured(3) != QLatin1String("0"))
        result += QLatin1Char('.') + match.captured(3);
    return result;
}

// completeBaseName drops only the last suffix, so "a.b.c" gives "a.b".
QString FileNameWithoutExt(const QString& APath) { return QFileInfo(APath).completeBaseName(); }

QString ExtractFileTitle(const QString& APath) { return FileNameWithoutExt(APath); }

// Every ampersand goes, so a doubled "&&" leaves nothing behind.
QString RemoveAmpersands(const QString& AText) {
    QString result = AText;
    result.remove(QLatin1Char('&'));
    return result;
}

// A carriage return becomes a space and a line feed is dropped, so "a\r\nb" gives "a b". A lone
// "\n" joins the words: "a\nb" gives "ab".
QString FlattenLineBreaks(const QString& AText) {
    QString result = AText;
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.remove(QLatin1Char('\n'));
    return result;
}

// The text is trimmed and parsed strictly, and the scheme is compared without case. mailto needs a
// non-empty path, which holds the address. http, https and ftp need a host. Every other scheme is
// refused.
bool IsOpenableUrl(const QString& AUrl) {
    const QUrl url(AUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp")) &&
           !url.host().isEmpty();
}

QString OpenableAddress(const QString& ATag) {
    QString address = ATag.trimmed();
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QLatin1String("http://"));
    else if (address.startsWith(QLatin1String("ftp."), Qt::CaseInsensitive))
        address.prepend(QLatin1String("ftp://"));
    return IsOpenableUrl(address) ? address : QString();
}

// ---- geometry and pictures ----

double PointDistance(const QPoint& A, const QPoint& B) {
    // Converting before subtracting keeps differences of far-apart ints from overflowing.
    const double dx = static_cast<double>(A.x()) - B.x();
    const double dy = static_cast<double>(A.y()) - B.y();
    return std::sqrt(dx * dx + dy * dy);
}

// Only ARect's top left corner is used; the marker is always 25 by 25 pixels. The target's pixels
// under the square are copied into the buffer first, the red cross and circle are drawn over them,
// and the result is written back.
void DrawPointMarker(QImage& ATarget, const QImage& AReference, const QRect& ARect) {
    constexpr int kSize = 25;
    QImage buffer(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        QPainter p(&buffer);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The picture under the square, clipped to the target.
        const QRect source = QRect(ARect.topLeft(), QSize(kSize, kSize)) & ATarget.rect();
        if (!source.isEmpty())
            p.drawImage(source.topLeft() - ARect.topLeft(), ATarget, source);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(QColor(255, 0, 0), 1));
        // Row and column 12 are the middle of 0..24, so the cross meets at the square's centre.
        p.drawLine(0, 12, kSize - 1, 12);
        p.drawLine(12, 0, 12, kSize - 1);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 21, 21));
    }
    QPainter p(&ATarget);
    // Source mode replaces the target's pixels, alpha included. The copy taken earlier is why the
    // surroundings survive. Writing is clipped to AReference's size, not the target's.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRect(QRect(QPoint(0, 0), AReference.size()));
    p.drawImage(ARect.topLeft(), buffer);
}

// ---- integer arrays ----

void DeleteIntArrayItem(std::vector<int>& AArray, int AIndex) {
    // An index out of range leaves the array as it is.
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= AArray.size())
        return;
    AArray.erase(AArray.begin() + AIndex);
}

void ShuffleIntArray(std::vector<int>& AArray) {
    // Each place in turn takes one of the entries not placed yet, picked
    // uniformly; the entries not placed yet stay together behind it, so a
    // pick costs one swap instead of shifting the rest.
    // Long arrays draw from a generator of their own, seeded from the
    // program's, instead of taking the shared generator's lock per pick.
    if (AArray.size() < 2)
        return;
    QRandomGenerator local(QRandomGenerator::global()->generate());
    QRandomGenerator& generator = AArray.size() > 64 ? local : *QRandomGenerator::global();
    // The loop stops one short because a single remaining entry has nowhere else to go. With 3
    // entries, place 0 picks from 0..2 and place 1 picks from 1..2.
    for (size_t i = 0; i + 1 < AArray.size(); ++i) {
        const size_t left = AArray.size() - i;
        const size_t pick = i + generator.bounded(static_cast<quint32>(left));
        std::swap(AArray[i], AArray[pick]);
    }
}

// ---- answer choices ----

void TChoice::ReadFromStream(TStream& AStream, int AFormatVersion) {
    // ZEL30 versions are tested before generation-4 versions. Any other version reads an
    // unscrambled blob.
    if (GenerationOfVersion(AFormatVersion) == TZELGeneration::ZEL30)
        ReadScrambledBlob(AStream, FChoiceData);
    else if (IsGeneration4Version(AFormatVersion))
        ReadScrambledBlob40(AStream, FChoiceData);
    else
        ReadStreamBlob(AStream, FChoiceData);
}

// ---- rich text: styles and colour schemes ----

int FindOrAddTextStyle(TRVStyle& AStyle, int ABaseStyle, const TFontInfo& AFontInfo) {
    // A style matching the font relative to ABaseStyle is reused. Otherwise a copy marked Unicode
    // is appended, and its new index is returned.
    const int found = AStyle.FindTextStyle(AFontInfo, ABaseStyle);
    if (found >= 0)
        return found;
    TFontInfo copy = AFontInfo;
    copy.Unicode = true;
    return AStyle.AddTextStyle(copy);
}

void TrimRVStyles(TRVStyle& AStyle) {
    // Keeps only the first kStandardStyleCount text styles and kStandardListStyleCount list
    // styles.
    AStyle.DeleteStylesFrom(kStandardStyleCount);
    AStyle.DeleteListStylesFrom(kStandardListStyleCount);
}

// Scheme 1 swaps the two colours of the default, and scheme 2 uses the custom pair. Any other
// value, 0 included, gives the default.
TCustomColorScheme SchemeColours(int AScheme, const TCustomColorScheme& ACustomColors) {
    if (AScheme == 1)
        return {QColor(255, 255, 255), QColor(0, 0, 0)};
    if (AScheme == 2)
        return ACustomColors;
    return {QColor(0, 0, 0), QColor(255, 255, 255)};
}

// Text styles 0 to 3 and all added styles take the scheme's text colour, while the standard styles
// between them keep theirs. The background is returned for the caller to paint.
QColor ApplyColorScheme(TRVStyle& AStyle, int AScheme, const TCustomColorScheme& ACustomColors) {
    const TCustomColorScheme colours = SchemeColours(AScheme, ACustomColors);
    for (int i = 0; i < AStyle.TextStyleCount(); ++i)
        if (i <= 3 || i >= kStandardStyleCount)
            AStyle.TextStyles[static_cast<size_t>(i)].Color = colours.TextColor;
    return colours.BackgroundColor;
}

// ---- rich text: tables ----

namespace {

QColor ButtonShadowColor() { return QGuiApplication::palette().color(QPalette::Dark); }

// A single item with empty text and style 0.
void AddEmptyParagraph(TRichDocument& ADocument) { ADocument.AddText(QString(), 0, 0); }

// Loads a stored document; a damaged one leaves the document empty rather
// than breaking the view that shows it.
void LoadDocument(TRichDocument& ADocument, TStream& ASource, const TRVStyle* AStyle = nullptr) {
    if (!ADocument.TryLoadFromStream(ASource, AStyle))
        ADocument.Clear();
}

}  // namespace

void SetChoiceTableSpacing(TRichTable& ATable) {
    // The print tables' spacing with room on the sides.
    SetPreviewTableSpacing(ATable);
    // Overrides the horizontal border spacing that the preview setup gave.
    ATable.BorderHSpacing = 5;
}

QColor InfoTableColor() { return QColor(255, 249, 185); }

namespace {

double RelativeLuminance(const QColor& AColor) {
    auto channel = [](double AValue) {
        // These are the sRGB linearisation and luminance weights of the WCAG relative-luminance
        // formula.
        return AValue <= 0.03928 ? AValue / 12.92 : std::pow((AValue + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(AColor.redF()) + 0.7152 * channel(AColor.greenF()) + 0.0722 * channel(AColor.blueF());
}

}  // namespace

bool ColorsStandApart(const QColor& AText, const QColor& ABackground) {
    const double a = RelativeLuminance(AText);
    const double b = RelativeLuminance(ABackground);
    // This is the WCAG contrast ratio with a threshold of 4.5. Black on white gives 1.05 / 0.05 =
    // 21. White on the info colour, whose luminance is about 0.925, gives about 1.08, which fails.
    // Black on it gives about 19.5, which passes.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 4.5;
}

int InfoTableTextStyle(TRVStyle& AStyle, int AStyleNo) {
    // A style index outside the style list comes back unchanged.
    if (AStyleNo < 0 || AStyleNo >= AStyle.TextStyleCount())
        return AStyleNo;
    TFontInfo font = AStyle.TextStyles[static_cast<size_t>(AStyleNo)];
    // A style the scheme recolours can take a light text colour, and the
    // note stays yellow in every scheme.
    if (ColorsStandApart(font.Color, InfoTableColor()))
        return AStyleNo;
    // The style's font in black, non-standard, found or added with the original as its base.
    font.Color = QColor(0, 0, 0);
    font.Standard = false;
    return FindOrAddTextStyle(AStyle, AStyleNo, font);
}

void SetInfoTableStyle(TRichTable& ATable) {
    // Only cell (0, 0) is coloured, so the note is expected to be a one-cell table.
    ATable.Cell(0, 0).Color = InfoTableColor();
    ATable.Color = QGuiApplication::palette().color(QPalette::ToolTipBase);
    ATable.CellBorderColor = ButtonShadowColor();
    ATable.CellBorderStyle = rvbSingle;
    ATable.BorderWidth = 0;
    ATable.CellBorderWidth = 0;
    ATable.SetCellSpacing(0);
    ATable.BorderHSpacing = 0;
    ATable.BorderVSpacing = 0;
    ATable.CellPadding = 4;
}

void SetQuestionTableBorders(TRichTable& ATable) {
    ATable.CellVSpacing = 4;
    ATable.CellHSpacing = 0;
    ATable.BorderHSpacing = 0;
    ATable.BorderVSpacing = 0;
    ATable.BorderWidth = 2;
    ATable.BorderStyle = rvbSingle;
    ATable.BorderColor = QColor();
    ATable.CellBorderWidth = 1;
    ATable.CellBorderStyle = rvbSingle;
    ATable.CellBorderColor = ButtonShadowColor();
    ATable.Options |= rvtoNoSizing | rvtoNoSelection | rvtoHideGridLines;
}

// Either all four sides or none.
void SetCellBorders(TRichTableCell& ACell, bool AVisible) { ACell.VisibleBorders = AVisible ? unsigned(rvsAllSides) : 0u; }

TRichTable MakeChoiceTable(TRVStyle& AStyle, TStream& ARVF, bool ASingleColumn, const QColor& AColor) {
    // The table has one row and either one column or three. The choice text always goes in the
    // last cell.
    TRichTable table(1, ASingleColumn ? 1 : 3);
    table.ViewPage = true;
    table.Color = QColor();
    SetChoiceTableSpacing(table);
    if (!ASingleColumn) {
        // The two marker cells are 22 pixels wide, or 26 when the main form runs at 120 pixels per
        // inch.
        const int markerWidth = MainFormPixelsPerInch == 120 ? 26 : 22;
        table.Cell(0, 0).BestWidth = markerWidth;
        table.Cell(0, 1).BestWidth = markerWidth;
        table.BorderHSpacing = 4;
    }
    TRichTableCell& last = table.Cell(0, table.ColCount() - 1);
    // An empty stream leaves the text cell empty. Otherwise the stream is rewound, so its current
    // position does not matter.
    if (ARVF.Size() > 0) {
        ARVF.SetPosition(0);
        LoadDocument(last.Document, ARVF, &AStyle);
    }
    const QColor windowText = QGuiApplication::palette().color(QPalette::WindowText);
    // Recolouring is skipped for an invalid colour, for the palette's own text colour and in the
    // player.
    if (AColor.isValid() && AColor != windowText && ProgramKind() != TProgramKind::pkPlayer)
        RecolorTableCell(last, AStyle, AColor);
    return table;
}

namespace {

void LoadCellFromBlock(TStream& ABlock, TRichTableCell& ACell) {
    LoadDocument(ACell.Document, ABlock);
    // A cell whose load failed or held nothing gets one empty paragraph, so it never has zero
    // items.
    if (ACell.Document.IsEmpty())
        AddEmptyParagraph(ACell.Document);
}

}  // namespace

void LoadCellFromBlob(TStream& ASource, TRichTableCell& ACell) {
    TMemoryStream block;
    ReadStreamBlob(ASource, block);
    LoadCellFromBlock(block, ACell);
}

void LoadCellFromScrambledBlob(TStream& ASource, TRichTableCell& ACell) {
    TMemoryStream block;
    ReadScrambledBlob(ASource, block);
    LoadCellFromBlock(block, ACell);
}

// Writes the counterpart of LoadCellFromScrambledBlob: the cell's document saved to a buffer and
// then scrambled into ADest.
void SaveCellToScrambledBlob(TStream& ADest, const TRichTableCell& ACell) {
    TMemoryStream block;
    ACell.Document.SaveToStream(block);
    WriteScrambledBlob(block, ADest);
}

// ---- rich text: recolouring ----

namespace {

// Pure blue is the colour HyperlinkTextStyle gives links, so blue text is treated like a link.
bool KeepsItsColour(const TFontInfo& AFont) { return AFont.Jump || AFont.Color == QColor(0, 0, 255); }

// Each text item's style is swapped for one with AColor, made with the item's own style as base,
// so recolouring twice reuses the styles made the first time. Table cells are handled recursively;
// pictures and other items are untouched.
void RecolorDocument(TRichDocument& ADocument, TRVStyle& AStyle, const QColor& AColor) {
    for (TRichItem& item : ADocument.Items) {
        if (item.IsText()) {
            const TFontInfo& font = AStyle.TextStyleOrDefault(item.StyleNo);
            if (KeepsItsColour(font))
                continue;
            TFontInfo recoloured = font;
            recoloured.Color = AColor;
            item.StyleNo = FindOrAddTextStyle(AStyle, item.StyleNo, recoloured);
        } else if (TRichTable* table = item.Table()) {
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    RecolorDocument(table->Cell(r, c).Document, AStyle, AColor);
        }
    }
}

}  // namespace

void RecolorRichText(TRichDocument& ADocument, TRVStyle& AStyle, const QColor& AColor) {
    RecolorDocument(ADocument, AStyle, AColor);
}

void RecolorTableCell(TRichTableCell& ACell, TRVStyle& AStyle, const QColor& AColor) {
    RecolorDocument(ACell.Document, AStyle, AColor);
}

void RecolorCellData(const TRichTableCell& ASourceCell, TRichTableCell& ATargetCell, TRVStyle& AStyle,
                     const QColor& AColor) {
    // The recolouring works on a copy, so the source cell is left as it was; the target's document
    // is replaced whole.
    TRichDocument copy = ASourceCell.Document;
    RecolorDocument(copy, AStyle, AColor);
    ATargetCell.Document = std::move(copy);
}

// Each step adds 10 pixels to the natural size, not the current one, so repeated zooms do not
// build up. Step 2 on 100 by 50 gives 120 by 70. Step -6 on 40 by 40 gives 1 by 1.
void ZoomDocumentPictures(TRichDocument& ADocument, int AStep) {
    for (TRichItem& item : ADocument.Items) {
        if (item.Kind == rikPicture) {
            const QSize natural = item.Picture->NaturalSize();
            if (!natural.isValid())
                continue;
            // Small pictures stop at one pixel instead of vanishing.
            item.Picture->Width = std::max(1, natural.width() + AStep * 10);
            item.Picture->Height = std::max(1, natural.height() + AStep * 10);
        } else if (item.Kind == rikTable) {
            if (TRichTable* table = item.Table())
                for (int r = 0; r < table->RowCount(); ++r)
                    for (int c = 0; c < table->ColCount(); ++c)
                        ZoomDocumentPictures(table->Cell(r, c).Document, AStep);
        }
    }
}

// ---- rich text: web addresses ----

const QString& WebAddressPattern(bool AAllowBlanks) {
    static const QString plain = QStringLiteral(
        "(http|https|ftp)://?(www\\.)?([a-zA-Z0-9\\-])+\\.([a-zA-Z]){2,5}"
        "([a-zA-Z0-9\\?\\=\\&\\-\\%\\.\\_\\/\\#\\%\\&\\~\\(\\)\\:])*");
    static const QString blanks = QStringLiteral(
        "(http|https|ftp)://?(www\\.)?([a-zA-Z0-9\\-])+\\.([a-zA-Z]){2,5}"
        "([a-zA-Z0-9\\?\\=\\&\\-\\%\\.\\_\\/\\#\\%\\&\\~\\(\\)\\:\\s])*");
    return AAllowBlanks ? blanks : plain;
}

// The base style made into a link: jump on, jump cursor, blue, underlined. It is found or added
// like any other style.
int HyperlinkTextStyle(TRVStyle& AStyle, int ABaseStyle) {
    TFontInfo link = AStyle.TextStyleOrDefault(ABaseStyle);
    link.Jump = true;
    link.JumpCursor = crJump;
    link.Color = QColor(0, 0, 255);
    link.SetStyleBit(rvfsUnderline, true);
    return FindOrAddTextStyle(AStyle, ABaseStyle, link);
}

namespace {

// Splits text item AIndex so that [AStart, AEnd) of its text becomes an item
// of its own with the hyperlink style; returns the index of the item after
// the link.
int MakeLinkInItem(TRichDocument& ADocument, int AIndex, int AStart, int AEnd, TRVStyle& AStyle) {
    // The item is copied by value because erasing it below would leave a reference dangling.
    const TRichItem original = ADocument.Items[static_cast<size_t>(AIndex)];
    const QString text = original.Text;
    const QString address = text.mid(AStart, AEnd - AStart);
    std::vector<TRichItem> pieces;
    if (AStart > 0) {
        TRichItem before = original;
        before.Text = text.left(AStart);
        pieces.push_back(before);
    }
    TRichItem link = original;
    link.Text = address;
    link.Tag = address;
    link.StyleNo = HyperlinkTextStyle(AStyle, original.StyleNo);
    if (!pieces.empty())
        link.Start = risSameParagraph;
    pieces.push_back(link);
    if (AEnd < text.size()) {
        TRichItem after = original;
        after.Text = text.mid(AEnd);
        after.Start = risSameParagraph;
        pieces.push_back(after);
    }
    auto& items = ADocument.Items;
    items.erase(items.begin() + AIndex);
    items.insert(items.begin() + AIndex, pieces.begin(), pieces.end());
    return AIndex + (AStart > 0 ? 2 : 1);
}

// An item can hold several addresses; each split moves on to the remaining text. With ASkipLinks,
// items already in a link style are left alone.
void LinkInDocument(TRichDocument& ADocument, TRVStyle& AStyle, bool ASkipLinks, const QRegularExpression& APattern) {
    int i = 0;
    while (i < ADocument.ItemCount()) {
        TRichItem& item = ADocument.Items[static_cast<size_t>(i)];
        if (TRichTable* table = item.Table()) {
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    LinkInDocument(table->Cell(r, c).Document, AStyle, ASkipLinks, APattern);
            ++i;
            continue;
        }
        if (!item.IsText() || (ASkipLinks && AStyle.TextStyleOrDefault(item.StyleNo).Jump)) {
            ++i;
            continue;
        }
        const QRegularExpressionMatch match = APattern.match(item.Text);
        // Refusing an empty match keeps the loop from never advancing.
        if (!match.hasMatch() || match.capturedLength() == 0) {
            ++i;
            continue;
        }
        // The rest of the item after the address is looked at next.
        i = MakeLinkInItem(ADocument, i, static_cast<int>(match.capturedStart()), static_cast<int>(match.capturedEnd()),
                           AStyle);
    }
}

// One run of text items of a paragraph (no line break inside).
void LinkInRun(TRichDocument& ADocument, int AFirst, int& ALast, TRVStyle& AStyle, const QRegularExpression& APattern) {
    qsizetype from = 0;
    for (;;) {
        QString text;
        std::vector<qsizetype> offsets;
        for (int k = AFirst; k <= ALast; ++k) {
            offsets.push_back(text.size());
            text += ADocument.Items[static_cast<size_t>(k)].Text;
        }
        const QRegularExpressionMatch match = APattern.match(text, from);
        if (!match.hasMatch() || match.capturedLength() == 0)
            return;
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        const QString address = match.captured();

        std::vector<TRichItem> rebuilt;
        bool linkAdded = false;
        for (int k = AFirst; k <= ALast; ++k) {
            const TRichItem& item = ADocument.Items[static_cast<size_t>(k)];
            const qsizetype itemStart = offsets[static_cast<size_t>(k - AFirst)];
            const qsizetype itemEnd = itemStart + item.Text.size();
            if (itemEnd <= start || itemStart >= end) {
                rebuilt.push_back(item);
                continue;
            }
            if (itemStart < start) {
                TRichItem before = item;
                before.Text = item.Text.left(start - itemStart);
                rebuilt.push_back(before);
            }
            if (!linkAdded) {
                // The first item the address touches carries all of it.
                TRichItem link = item;
                link.Text = address;
                link.Tag = address;
                link.StyleNo = HyperlinkTextStyle(AStyle, item.StyleNo);
                rebuilt.push_back(link);
                linkAdded = true;
            }
            if (itemEnd > end) {
                TRichItem after = item;
                after.Text = item.Text.mid(end - itemStart);
                rebuilt.push_back(after);
            }
        }
        // Only the first rebuilt item keeps the run's paragraph start; the rest continue the same
        // paragraph.
        const TRichItemStart firstStart = ADocument.Items[static_cast<size_t>(AFirst)].Start;
        for (size_t k = 0; k < rebuilt.size(); ++k)
            rebuilt[k].Start = k == 0 ? firstStart : risSameParagraph;
        auto& items = ADocument.Items;
        items.erase(items.begin() + AFirst, items.begin() + ALast + 1);
        items.insert(items.begin() + AFirst, rebuilt.begin(), rebuilt.end());
        // The caller's run end follows the new item count. Because the joined text is unchanged,
        // searching again from `end` finds the next address.
        ALast = AFirst + static_cast<int>(rebuilt.size()) - 1;
        from = end;
    }
}

void LinkParagraphsInDocument(TRichDocument& ADocument, TRVStyle& AStyle, const QRegularExpression& APattern,
                              const std::function<void(int)>& AOnProgress, bool ATopLevel) {
    int i = 0;
    while (i < ADocument.ItemCount()) {
        TRichItem& item = ADocument.Items[static_cast<size_t>(i)];
        if (TRichTable* table = item.Table()) {
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    LinkParagraphsInDocument(table->Cell(r, c).Document, AStyle, APattern, {}, false);
        } else if (item.IsText()) {
            int last = i;
            // A run ends at a non-text item or at an item that starts a new paragraph.
            while (last + 1 < ADocument.ItemCount()) {
                const TRichItem& next = ADocument.Items[static_cast<size_t>(last + 1)];
                if (!next.IsText() || next.Start != risSameParagraph)
                    break;
                ++last;
            }
            LinkInRun(ADocument, i, last, AStyle, APattern);
            // LinkInRun has updated last, and the ++ below moves past the whole run.
            i = last;
        }
        ++i;
        // Progress is reported only at the top level, as a share of the current item count. With 8
        // items and i at 4, it reports 50.
        if (ATopLevel && AOnProgress && ADocument.ItemCount() > 0)
            AOnProgress(static_cast<int>(std::nearbyint(100.0L / ADocument.ItemCount() * i)));
    }
}

}  // namespace

void LinkUrlsInDocument(TRichDocument& ADocument, TRVStyle& AStyle, bool ASkipLinks) {
    // Blanks inside addresses are allowed exactly when existing links are skipped.
    LinkUrlsInDocument(ADocument, AStyle, ASkipLinks, ASkipLinks);
}

void LinkUrlsInDocument(TRichDocument& ADocument, TRVStyle& AStyle, bool ASkipLinks, bool AAllowBlanks) {
    // The pattern is compiled once per call and shared by the whole document and its tables.
    const QRegularExpression pattern(WebAddressPattern(AAllowBlanks));
    LinkInDocument(ADocument, AStyle, ASkipLinks, pattern);
}

void LinkUrlsInParagraphs(TRichDocument& ADocument, TRVStyle& AStyle, const std::function<void(int)>& AOnProgress) {
    const QRegularExpression pattern(WebAddressPattern(false));
    LinkParagraphsInDocument(ADocument, AStyle, pattern, AOnProgress, true);
}

}  // namespace zel
