/*
 * Loads stored rich documents from streams, either to search them or to append them to a print
 * preview document. The preview also receives the headings, spacers and picture exhibits placed
 * around those documents. Every loader rewinds its stream first, and an empty stream counts as no
 * document. Preview lines carry PreviewTag, and headings use PreviewHeadingStyle.
 */
#include "model/RichTextRoutines.h"

#include "model/ExamEncryption.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

namespace zel {

bool SearchTextInRVF(const QString& AText, TStream& ARVF, TRVESearchOptions AOptions) {
    if (ARVF.Size() == 0)
        return false;
    ARVF.SetPosition(0);
    TRichDocument document;
    if (!document.TryLoadFromStream(ARVF))
        return false;
    // The mask keeps only case and whole word and forces a downward search. Any direction or other
    // flag in AOptions is dropped, and the document is searched from its start.
    return document.ContainsText(AText, (AOptions & (rvseoMatchCase | rvseoWholeWord)) | rvseoDown);
}

bool FindTextInScrambledRVF(const QString& AText, TStream& ASource, TRVESearchOptions AOptions) {
    TMemoryStream block;
    // The scrambled block is unpacked into a separate memory stream, read from ASource's current
    // position.
    ReadScrambledBlob(ASource, block);
    return SearchTextInRVF(AText, block, AOptions);
}

void AddRVFToPreview(TRichDocument& AView, TStream& ARVF) {
    if (ARVF.Size() == 0)
        return;
    ARVF.SetPosition(0);
    TRichDocument document;
    document.LoadFromStream(ARVF);
    AView.AppendDocument(std::move(document));
}

void SetPreviewTableSpacing(TRichTable& ATable) {
    ATable.BorderWidth = 0;
    ATable.BorderHSpacing = 0;
    ATable.BorderVSpacing = 2;
    ATable.SetCellSpacing(0);
    ATable.CellPadding = 0;
}

std::unique_ptr<TRichTable> AddRVFBlockToPreview(TRichDocument& AView, TStream& ARVF, bool AAsText, int ANumber) {
    TRichDocument block;
    if (ARVF.Size() > 0) {
        ARVF.SetPosition(0);
        // A damaged document prints as an empty one rather than failing the job.
        if (!block.TryLoadFromStream(ARVF))
            block.Clear();
    }
    // The table form is built even for an empty or damaged document; only the text form skips
    // empty ones, and it never returns a table.
    if (!AAsText) {
        auto table = std::make_unique<TRichTable>(1, 2);
        SetPreviewTableSpacing(*table);
        // As wide as the printed column, so that the document's lines and
        // tables stand in it as in the editor's page.
        table->BestWidth = -100;
        table->Cell(0, 0).BestWidth = 21;
        table->Cell(0, 1).Document = std::move(block);
        return table;
    }
    if (block.IsEmpty())
        return nullptr;
    // A negative ANumber appends the document with no heading.
    if (ANumber > 0)
        AddPreviewLine(AView, LocalizedText(QStringLiteral("QUESTION_UPPER")) + QLatin1Char(' ') + QString::number(ANumber),
                       PreviewHeadingStyle);
    else if (ANumber == 0)
        AddPreviewLine(AView, LocalizedText(QStringLiteral("EXPLANATION_REFERENCE_TITLE")) + QLatin1Char(':'),
                       PreviewHeadingStyle);
    AView.AppendDocument(std::move(block));
    return nullptr;
}

void AddPreviewLine(TRichDocument& AView, const QString& AText, int AStyleNo, int AParaNo) {
    AView.AddText(AText, AStyleNo, AParaNo, PreviewTag);
}

void AddPreviewEmptyLine(TRichDocument& AView) { AddPreviewLine(AView, QString(), PreviewBodyStyle); }

void AddPreviewHeadingOnNewPage(TRichDocument& AView, const QString& AText) {
    // The page break is left out on an empty preview, so it does not open with a blank page.
    if (!AView.IsEmpty())
        AView.AddPageBreak();
    AddPreviewLine(AView, AText, PreviewHeadingStyle);
}

void AddExhibitsToPreview(TRichDocument& AView, TMemoryStream& AExhibits, int ACount, bool ANamed) {
    if (ACount <= 0 || AExhibits.Size() == 0)
        return;
    AExhibits.SetPosition(0);
    // Entries are read one after another, so each name, kind byte and picture is consumed even
    // when its picture is not shown.
    for (int i = 0; i < ACount; ++i) {
        const QString name = ReadScrambledString40(AExhibits);
        const quint8 kind = ReadStreamByte(AExhibits);
        TMemoryStream picture;
        ReadScrambledBlob40(AExhibits, picture);
        // A single unnamed exhibit gets a generic heading. Named ones, or any of several, are
        // headed by their own name followed by the EXHIBIT_AFTER text; e.g. ACount 2 heads both
        // that way.
        const QString heading = (ANamed || ACount > 1)
                                    ? name + QLatin1Char(' ') + LocalizedText(QStringLiteral("EXHIBIT_AFTER"))
                                    : LocalizedText(QStringLiteral("EXHIBIT_BEGIN"));
        AddPreviewLine(AView, heading, PreviewHeadingStyle);
        // Only kinds 0 to 2 add their picture; other kinds show just the heading and the empty
        // line.
        if (kind <= 2)
            AView.AddPicture(TRichPicture::FromData(picture.Bytes()), 0, PreviewTag);
        AddPreviewEmptyLine(AView);
    }
    // Rewound at the end so the same exhibit list can be read again.
    AExhibits.SetPosition(0);
}

}  // namespace zel
