/*
 * Saves and restores a style sheet's custom styles, carries raw bytes to and from the system
 * clipboard under a MIME type built from a format name, and packs or unpacks exam objects as
 * clipboard payloads. A payload is a count, then a style blob, then each object's own clipboard
 * stream. Reading merges the styles into a copy of the sheet and builds each object on a detached
 * node under the parent. Only after every object has read does the copy replace the sheet and the
 * objects attach. On any exception the detached nodes are deleted and the exception is rethrown.
 */
#include "model/ZELClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

#include "model/ReplaceStyleStorage.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"

namespace zel {

namespace {

// Pasted containers read their records in the clipboard's generation.
constexpr int kClipboardContainerVersion = 22;
constexpr int kClipboardQuestionVersion = 31;

}  // namespace

// ---- custom style blocks ----

namespace {

// Writes only the entries past the first AStandardCount. For example, with AStandardCount 17 and
// 20 styles it writes count 3 and then records 17, 18 and 19. A list no longer than its standard
// part writes count 0 and no records.
template <typename T>
void WriteCustomStyleList(const TStyleList<T>& AStyles, int AStandardCount, TStream& ADest) {
    const int count = std::max(0, static_cast<int>(AStyles.size()) - AStandardCount);
    WriteStreamInteger(count, ADest);
    for (int i = 0; i < count; ++i)
        WriteStyleInfoToStream(AStyles[static_cast<size_t>(AStandardCount + i)], ADest);
}

}  // namespace

void WriteCustomStyles(const TRVStyle& AStyle, TStream& ADest) {
    WriteCustomStyleList(AStyle.TextStyles, kStandardStyleCount, ADest);
    WriteCustomStyleList(AStyle.ParaStyles, kStandardStyleCount, ADest);
    // Without list styles of its own the block stays as it always was, so
    // that a file without pasted lists is the same to any reader.
    if (AStyle.ListStyleCount() > kStandardListStyleCount)
        WriteCustomStyleList(AStyle.ListStyles, kStandardListStyleCount, ADest);
}

namespace {

// The block is the whole of ASource, so reading starts at position 0. Trimming and then appending
// in block order gives the n-th custom style of the block the number standard count + n on each
// sheet.
void LoadStyles(TRVStyle& AScreen, TRVStyle* APrint, TStream& ASource) {
    ASource.SetPosition(0);
    // Read everything first: a damaged block leaves the sheets as they were.
    const TCustomStyles styles = ReadCustomStyleBlock(ASource);
    // Text and paragraph styles are both cut from kStandardStyleCount on, and list styles from
    // kStandardListStyleCount on.
    AScreen.DeleteStylesFrom(kStandardStyleCount);
    AScreen.DeleteListStylesFrom(kStandardListStyleCount);
    // Printed documents number their lists like the shown ones, so both
    // sheets hold the file's list styles at the same numbers.
    if (APrint)
        APrint->DeleteListStylesFrom(kStandardListStyleCount);
    for (const TFontInfo& style : styles.TextStyles) {
        AScreen.AddTextStyle(style);
        if (APrint)
            APrint->AddTextStyle(style);
    }
    for (const TParaInfo& style : styles.ParaStyles)
        AScreen.AddParaStyle(style);
    for (const TRVListInfo& style : styles.ListStyles) {
        AScreen.AddListStyle(style);
        if (APrint)
            APrint->AddListStyle(style);
    }
}

}  // namespace

// Screen-only variant: every style goes to AStyle.
void LoadRVStylesFromStream(TRVStyle& AStyle, TStream& ASource) { LoadStyles(AStyle, nullptr, ASource); }

void LoadRVStylesFromStream(TRVStyle& AScreenStyle, TRVStyle& APrintStyle, TStream& ASource) {
    LoadStyles(AScreenStyle, &APrintStyle, ASource);
}

// The styles are written into their own memory block first, so that the whole block can go into
// ADest as one blob.
void WriteCustomStylesForClipboard(const TRVStyle& AStyle, TStream& ADest) {
    TMemoryStream block;
    WriteCustomStyles(AStyle, block);
    WriteStreamBlobXor(block, ADest);
}

// The styles are not appended directly: the storage merges them into AStyle. Pasted objects later
// ask its NeedReplace whether to call ReplaceStyle.
void ReadCustomStylesForClipboard(TRVStyle& AStyle, TStream& ASource, TReplaceStyleStorage& AStorage) {
    TMemoryStream block;
    ReadStreamBlobXor(ASource, block);
    AStorage.ProcessCustomStyles(AStyle, &block);
}

// ---- the system clipboard ----

QString ClipboardMimeType(const QString& AFormat) {
    // Keeps only the text after the first colon and removes every space. "ZELObject: Question Set"
    // gives "application/x-zel-object; kind=QuestionSet". A name with no colon keeps all its text,
    // minus spaces.
    QString kind = AFormat;
    const qsizetype colon = kind.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        kind = kind.mid(colon + 1);
    kind.remove(QLatin1Char(' '));
    return QStringLiteral("application/x-zel-object; kind=") + kind;
}

// The stream is read whole and left at position 0, even when no application exists. Without a
// QGuiApplication nothing reaches the clipboard. The clipboard takes ownership of the QMimeData.
void CopyStreamToClipboard(const QString& AFormat, TStream& AStream) {
    AStream.SetPosition(0);
    QByteArray data(AStream.Size(), Qt::Uninitialized);
    AStream.ReadBuffer(data.data(), data.size());
    AStream.SetPosition(0);
    if (!QGuiApplication::instance())
        return;
    auto* mime = new QMimeData;
    mime->setData(ClipboardMimeType(AFormat), data);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void CopyStreamFromClipboard(const QString& AFormat, TMemoryStream& AStream) {
    if (!QGuiApplication::instance())
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString type = ClipboardMimeType(AFormat);
    if (!mime || !mime->hasFormat(type))
        return;
    const QByteArray data = mime->data(type);
    // Appends after any bytes AStream already holds. Resetting the position to 0 means a reader
    // sees that earlier content first.
    AStream.Seek(0, TSeekOrigin::soEnd);
    AStream.WriteBuffer(data.constData(), data.size());
    AStream.SetPosition(0);
}

bool ClipboardHasFormat(const QString& AFormat) {
    if (!QGuiApplication::instance())
        return false;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(ClipboardMimeType(AFormat));
}

// ---- payloads ----

QString WriteClipboardPayload(const std::vector<TTreeNodeHolder*>& AObjects, const TRVStyle& AStyle,
                              TMemoryStream& ADest) {
    // An empty selection writes nothing and returns an empty format. The remaining objects are not
    // checked against the first object's format.
    if (AObjects.empty())
        return QString();
    WriteStreamInteger(static_cast<qint32>(AObjects.size()), ADest);
    WriteCustomStylesForClipboard(AStyle, ADest);
    for (TTreeNodeHolder* object : AObjects)
        object->SaveForClipboard(ADest);
    return AObjects.front()->ClipboardFormat();
}

namespace {

// Question events of the container objects are pasted under.
void CopyLinksFromParent(TTreeNodeHolder* AParent, TZELQuestionContainer& AContainer) {
    // A collection parent is tested first. Any other kind of parent copies no links.
    if (auto* collection = dynamic_cast<TZELExamCollection*>(AParent))
        collection->CopyQuestionLinksTo(AContainer);
    else if (auto* container = dynamic_cast<TZELQuestionContainer*>(AParent))
        container->CopyQuestionLinksTo(AContainer);
}

// Each object joins APasted as soon as its detached node owns it, so that a
// failure further on frees it with the others.
void PasteContainer(std::unique_ptr<TZELQuestionContainer> AObject, TStream& ASource, TTreeNodeHolder* AParent,
                    TReplaceStyleStorage& AStorage, std::vector<TTreeNodeHolder*>& APasted) {
    // Version and links are set before the object gets its node. From AddDetachedItem on, the node
    // owns the object, so a throw while reading is cleaned up through APasted.
    TZELQuestionContainer* object = AObject.get();
    object->FormatVersion = kClipboardContainerVersion;
    CopyLinksFromParent(AParent, *object);
    AParent->AddDetachedItem(object);
    AObject.release();  // its detached node owns it
    APasted.push_back(object);
    object->ReadFromStreamWithOutConvert(ASource);
    object->ReadItemSectionsForClipboard(ASource);
    if (AStorage.NeedReplace())
        object->ReplaceStyle(AStorage);
}

void PasteQuestion(TStream& ASource, TTreeNodeHolder* AParent, TReplaceStyleStorage& AStorage,
                   std::vector<TTreeNodeHolder*>& APasted) {
    // Questions paste only under a question container. Any other parent fails as a wrong format
    // before anything is read.
    auto* container = dynamic_cast<TZELQuestionContainer*>(AParent);
    if (!container)
        throw EZELIncorrectFileFormat();
    SkipStreamInteger(ASource);
    const quint8 type = ReadStreamByte(ASource);
    std::unique_ptr<TQuestion> owned = TQuestion::GetQuestionClass(type)();
    TQuestion* question = owned.get();
    question->AssignQuestionType(type);
    question->FormatVersion = kClipboardQuestionVersion;
    // Unlike a container, a question reads its body before it has a node. A failure here is freed
    // through owned alone and never reaches APasted.
    question->ReadFromStream(ASource);
    AParent->AddDetachedItem(question);
    owned.release();  // its detached node owns it
    APasted.push_back(question);
    // Counted in its section like a loaded question, so that the section
    // list stays right whether the paste completes or not.
    container->HandOverLinks(question);
    if (container->OnQuestionLoadedLink)
        container->OnQuestionLoadedLink(container, question);
    const QString title = ReadStreamString(ASource);
    TZELSectionCollection* sections = AParent->SectionCollectionLink();
    question->SetSectionID(sections ? sections->GetSectionID(title) : NoSectionID);
    if (AStorage.NeedReplace())
        question->ReplaceStyle(AStorage);
}

}  // namespace

std::vector<TTreeNodeHolder*> ReadClipboardPayload(const QString& AFormat, TMemoryStream& ASource,
                                                   TTreeNodeHolder* AParentObject, TRVStyle& AStyle) {
    std::vector<TTreeNodeHolder*> pasted;
    // A parent outside a tree gets nothing and the stream is left unread.
    if (!AParentObject || !AParentObject->ExamVirtualTreeView())
        return pasted;
    ASource.SetPosition(0);
    const qint32 count = ReadStreamInteger(ASource);
    scramble::CheckCount(ASource, count, 1);

    // Styles merge into a copy of the sheet, which replaces the document's
    // only when everything has read.
    TRVStyle style = AStyle;
    TReplaceStyleStorage storage;
    try {
        ReadCustomStylesForClipboard(style, ASource, storage);
        for (qint32 i = 0; i < count; ++i) {
            // The format fixes the record layout of every object. With an unknown format the loop
            // stops at once: styles are still merged and AStyle is still replaced, but nothing is
            // pasted.
            if (AFormat == ClipboardFormatExam || AFormat == ClipboardFormatCaseStudyExam) {
                const quint8 type = ReadStreamByte(ASource);
                SkipStreamString(ASource);  // the title: the pasted exam is lettered
                PasteContainer(GetExamClass(type)(), ASource, AParentObject, storage, pasted);
            } else if (AFormat == ClipboardFormatQuestionSet) {
                const quint8 type = ReadStreamByte(ASource);
                PasteContainer(GetQuestionSetClass(type)(), ASource, AParentObject, storage, pasted);
            } else if (AFormat == ClipboardFormatQuestion) {
                PasteQuestion(ASource, AParentObject, storage, pasted);
            } else {
                break;
            }
        }
    } catch (...) {
        // Deleting each detached node frees the holder it owns. The sheet copy is dropped, so
        // AStyle stays as it was.
        TNodeTree* tree = AParentObject->ExamVirtualTreeView();
        for (TTreeNodeHolder* object : pasted)
            tree->DeleteNode(object->VirtualNode());
        throw;
    }

    // Reached only when every object has read. The merged sheet replaces AStyle, then the objects
    // attach in read order, each as the parent's last child.
    AStyle = style;
    for (TTreeNodeHolder* object : pasted)
        AParentObject->AttachDetachedItem(object);
    return pasted;
}

}  // namespace zel
