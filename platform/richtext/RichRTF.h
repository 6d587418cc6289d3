#pragma once

// RTF reading (import, paste) and writing (reports, copy) for the subset our
// documents use: paragraphs and their formatting, fonts, sizes, bold, italic,
// underline, strike-out, colours, super- and subscript, lists, tables (nested
// too), PNG and JPEG pictures, hyperlink fields, \u Unicode and the Windows
// code pages of \ansicpg and \fcharset.

#include <QByteArray>
#include <QString>

#include <functional>

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

struct TRTFReadOptions {
    // Called for every picture read, before it is added; it may convert or
    // resize the picture. A picture left without data, of an unknown
    // format (metafiles, device-independent bitmaps) or whose bytes are of
    // no known format is left out. Bytes of no known format reach the hook
    // with the format the RTF declares.
    // AParagraph: the top-level paragraph (from 0) the picture falls in.
    std::function<void(TRichPicture&, int AParagraph)> OnPicture;
    // Called with the text of every paragraph as it ends.
    std::function<void(const QString&)> OnParagraphEnd;
    // Progress in percent of the input read.
    std::function<void(int)> OnProgress;
    // Called every few milliseconds of reading, whatever the input holds; it
    // may raise to stop the read (a Cancel).
    std::function<void()> OnPoll;
    // When set, gives the text style of each run's font instead of the
    // reader finding or adding that font in the sheet: a reader that folds
    // many formats onto a few keeps one style, and one item, where the
    // source changed formats run by run.
    std::function<int(const TFontInfo&)> TextStyleOf;
    // When >= 0 every paragraph gets this style instead of one made from the RTF.
    int ParaStyleNo = -1;
    // \line starts a new paragraph instead of a new line.
    bool LineBreaksAsParagraphs = false;
    // When above 0, OnTooManyItems is called as the item past MaxItems is
    // read (text runs, pictures, empty paragraphs, list markers, lines); it
    // is to raise, which ends the reading before a source made of countless
    // tiny pieces fills the memory.
    qsizetype MaxItems = 0;
    std::function<void()> OnTooManyItems;
};

// Reads RTF into ADoc (replacing its items); text, paragraph and list styles
// are found in or added to AStyle. Input that is not RTF raises
// ERichTextError; damaged RTF reads as far as it makes sense.
void ReadRTF(const QByteArray& AData, TRichDocument& ADoc, TRVStyle& AStyle, const TRTFReadOptions& AOptions = {});
bool TryReadRTF(const QByteArray& AData, TRichDocument& ADoc, TRVStyle& AStyle,
                const TRTFReadOptions& AOptions = {});

struct TRTFWriteOptions {
    // Writes a style sheet with the names of the paragraph and text styles.
    bool SaveStyleSheet = false;
};

QByteArray WriteRTF(const TRichDocument& ADoc, const TRVStyle& AStyle, const TRTFWriteOptions& AOptions = {});

}  // namespace zel
