#pragma once

// Custom style blocks (the document's own styles, from number 17 on, which
// travel with its documents in exam files and on the clipboard) and the
// clipboard exchange of exam objects.

#include <QString>

#include <vector>

#include "model/ZELClipboardFormats.h"
#include "platform/Streams.h"
#include "platform/richtext/RVStyle.h"

namespace zel {

class TReplaceStyleStorage;
class TTreeNodeHolder;

// ---- custom style blocks ----

// int32 T, T text style records, int32 P, P paragraph style records and,
// only when the sheet has list styles beyond the 3 standard ones, int32 L
// and L list style records.
void WriteCustomStyles(const TRVStyle& AStyle, TStream& ADest);
// Replaces the sheet's custom styles by those of the block (read from the
// stream's start); the 17 standard text and paragraph styles and the 3
// standard list styles stay.
void LoadRVStylesFromStream(TRVStyle& AStyle, TStream& ASource);
// The player keeps a screen and a print sheet: text and list styles go to
// both, paragraph styles to the screen sheet; the screen sheet is trimmed,
// and the print sheet's list styles, so that both number lists alike.
void LoadRVStylesFromStream(TRVStyle& AScreenStyle, TRVStyle& APrintStyle, TStream& ASource);
// The block as a ZEL2 blob.
void WriteCustomStylesForClipboard(const TRVStyle& AStyle, TStream& ADest);
// Reads the blob and merges its styles into AStyle through the storage.
void ReadCustomStylesForClipboard(TRVStyle& AStyle, TStream& ASource, TReplaceStyleStorage& AStorage);

// ---- the system clipboard ----

// The MIME type a format name travels under.
QString ClipboardMimeType(const QString& AFormat);
// Puts the whole stream on the clipboard under the format.
void CopyStreamToClipboard(const QString& AFormat, TStream& AStream);
// Appends the clipboard's data of the format and sets the position to 0;
// nothing when the clipboard has none.
void CopyStreamFromClipboard(const QString& AFormat, TMemoryStream& AStream);
bool ClipboardHasFormat(const QString& AFormat);

// ---- payloads ----

// Count, style block, each object's clipboard stream, in the given (tree)
// order. Returns the format of the first object, under which the payload
// goes; empty when there is nothing to copy.
QString WriteClipboardPayload(const std::vector<TTreeNodeHolder*>& AObjects, const TRVStyle& AStyle,
                              TMemoryStream& ADest);
// Reads a payload of AFormat into AParentObject: styles merge into AStyle,
// sections are matched by title. Every object is built away from the tree
// and the objects join AParentObject only when the whole payload has read;
// a failure frees what was built and leaves the document as it was.
// Returns the added objects in order.
std::vector<TTreeNodeHolder*> ReadClipboardPayload(const QString& AFormat, TMemoryStream& ASource,
                                                   TTreeNodeHolder* AParentObject, TRVStyle& AStyle);

}  // namespace zel
