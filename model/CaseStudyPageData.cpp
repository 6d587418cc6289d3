/*
 * Keeps a tree of case-study pages. Each page owns its sub-pages through unique_ptr in FItemList,
 * and a page without sub-pages carries a rich-text document in PageTextStream. Read and Pass walk
 * the same stored layout recursively: a caption, an int count, then either count sub-pages or,
 * when the count is zero, one blob. Read builds pages from it and Pass only steps over the bytes;
 * both throw past MaxCaseStudyPageDepth. The ZEL2, ZEL30 and ZEL40 entry points differ only in the
 * codec that reads and writes strings and blobs. Find and print preview use the sub-pages when
 * there are any and the page's own text otherwise, and rewind PageTextStream to 0 after reading
 * it.
 */
#include "model/CaseStudyPageData.h"

#include <utility>

#include "model/ExamEncryption.h"
#include "model/ReplaceStyleStorage.h"
#include "model/RichTextRoutines.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

namespace zel {

namespace {

// List style and paragraph styles of case-study print previews.
constexpr int kSubPageListStyle = 2;
constexpr int kParentCaptionPara = 5;
constexpr int kSubPageCaptionPara = 6;
constexpr int kLeafCaptionPara = 4;

}  // namespace

// A null pointer is dropped, and Read only pushes make_unique results, so no entry of FItemList is
// ever null.
void TCaseStudyPageData::AddItem(std::unique_ptr<TCaseStudyPageData> APage) {
    if (APage)
        FItemList.push_back(std::move(APage));
}

// An out-of-range index gives nullptr instead of throwing, and SwapPages relies on this as its
// bounds check.
TCaseStudyPageData* TCaseStudyPageData::GetPage(int AIndex) const {
    if (AIndex < 0 || AIndex >= PageCount())
        return nullptr;
    return FItemList[static_cast<size_t>(AIndex)].get();
}

// An out-of-range index is ignored. Erasing destroys the page together with all its sub-pages.
void TCaseStudyPageData::DeletePage(int AIndex) {
    if (AIndex >= 0 && AIndex < PageCount())
        FItemList.erase(FItemList.begin() + AIndex);
}

// Both indices must name pages, so SwapPages(0, 3) on three pages does nothing.
void TCaseStudyPageData::SwapPages(int AIndex1, int AIndex2) {
    if (GetPage(AIndex1) && GetPage(AIndex2))
        std::swap(FItemList[static_cast<size_t>(AIndex1)], FItemList[static_cast<size_t>(AIndex2)]);
}

// ---- streams ----

void TCaseStudyPageData::Read(TStream& ASource, const TZELCodec& ACodec, int ADepth) {
    // ADepth is 0 at every entry point, so with MaxCaseStudyPageDepth 32 at most 33 levels (0 to
    // 32) are read before a deeper one throws.
    if (ADepth > MaxCaseStudyPageDepth)
        throw EZELIncorrectFileFormat();
    Caption = ACodec.ReadString(ASource);
    const qint32 count = ReadStreamInteger(ASource);
    if (count > 0) {
        // The count goes to scramble::CheckCount with the 8-byte smallest sub-page before any page
        // is allocated.
        scramble::CheckCount(ASource, count, MinStoredPageSize);
        for (qint32 i = 0; i < count; ++i) {
            auto page = std::make_unique<TCaseStudyPageData>();
            page->Read(ASource, ACodec, ADepth + 1);
            // Sub-pages are appended after any the page already holds, and PageTextStream is left
            // untouched.
            FItemList.push_back(std::move(page));
        }
    } else if (count == 0) {
        // Earlier text is dropped before the stored blob is read into the stream.
        PageTextStream.Clear();
        ACodec.ReadBlob(ASource, PageTextStream);
    }
    // A negative count: neither sub-pages nor text.
}

void TCaseStudyPageData::ReadFromStream(TStream& ASource) { Read(ASource, ZEL2Codec(), 0); }
void TCaseStudyPageData::ReadFromStreamZEL30Format(TStream& ASource) { Read(ASource, ZEL30Codec(), 0); }
void TCaseStudyPageData::ReadFromStreamZEL40Format(TStream& ASource, int AFormatVersion) {
    // A version outside generation 4 falls back to CurrentFileVersion.
    Read(ASource, ZEL40Codec(IsGeneration4Version(AFormatVersion) ? AFormatVersion : CurrentFileVersion), 0);
}

void TCaseStudyPageData::WriteWithCodec(TStream& ADest, const TZELCodec& ACodec) const {
    ACodec.WriteString(Caption, ADest);
    WriteStreamInteger(PageCount(), ADest);
    // A page with sub-pages writes only them, never its own PageTextStream, so that text is lost
    // on a round trip.
    if (PageCount() > 0) {
        for (const auto& page : FItemList)
            page->WriteWithCodec(ADest, ACodec);
        return;
    }
    // The writers read their source from its start; a copy keeps this
    // page's stream position untouched.
    TMemoryStream text(PageTextStream.Bytes());
    ACodec.WriteBlob(text, ADest);
}

void TCaseStudyPageData::WriteToStream(TStream& ADest) const { WriteWithCodec(ADest, ZEL2Codec()); }
void TCaseStudyPageData::WriteToStreamZEL30Format(TStream& ADest) const { WriteWithCodec(ADest, ZEL30Codec()); }
void TCaseStudyPageData::WriteToStreamZEL40Format(TStream& ADest) const {
    WriteWithCodec(ADest, ZEL40Codec(CurrentFileVersion));
}

// Mirrors Read step for step and consumes the same bytes without building anything, so both must
// change together.
void TCaseStudyPageData::Pass(TStream& AStream, const TZELCodec& ACodec, int ADepth) {
    if (ADepth > MaxCaseStudyPageDepth)
        throw EZELIncorrectFileFormat();
    ACodec.SkipString(AStream);
    const qint32 count = ReadStreamInteger(AStream);
    if (count > 0) {
        scramble::CheckCount(AStream, count, MinStoredPageSize);
        for (qint32 i = 0; i < count; ++i)
            Pass(AStream, ACodec, ADepth + 1);
    } else if (count == 0) {
        ACodec.SkipBlob(AStream);
    }
}

void TCaseStudyPageData::PastCaseItem(TStream& AStream) { Pass(AStream, ZEL2Codec(), 0); }
void TCaseStudyPageData::PastCaseItemZEL30Format(TStream& AStream) { Pass(AStream, ZEL30Codec(), 0); }
void TCaseStudyPageData::PastCaseItemZEL40Format(TStream& AStream) {
    // Always uses CurrentFileVersion, unlike ReadFromStreamZEL40Format, which honours the file's
    // version.
    Pass(AStream, ZEL40Codec(CurrentFileVersion), 0);
}

// ---- find, styles, print ----

bool TCaseStudyPageData::FindText(const QString& ATextToFind, TRVESearchOptions AOptions) {
    // With sub-pages, the first sub-page that matches wins and the page's own text is not
    // searched.
    if (PageCount() > 0) {
        for (const auto& page : FItemList)
            if (page->FindText(ATextToFind, AOptions))
                return true;
        return false;
    }
    const bool found = SearchTextInRVF(ATextToFind, PageTextStream, AOptions);
    // The rewind lets the next search or preview start from the first byte.
    PageTextStream.SetPosition(0);
    return found;
}

void TCaseStudyPageData::ReplaceStyle(const TReplaceStyleStorage& AStorage) {
    // The page's own text is restyled even when it has sub-pages, then every sub-page in turn.
    ReplaceRVFStyle(PageTextStream, AStorage);
    for (const auto& page : FItemList)
        page->ReplaceStyle(AStorage);
}

void TCaseStudyPageData::GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions) {
    if (PageCount() > 0) {
        AddPreviewLine(ARichView, Caption, PreviewHeadingStyle, kParentCaptionPara);
        for (const auto& page : FItemList) {
            ARichView.AddListMarker(kSubPageListStyle, 0, kSubPageCaptionPara);
            ARichView.AddText(page->Caption + QLatin1Char(':'), PreviewHeadingStyle, -1, PreviewTag);
            // Only each sub-page's own text is shown, through GetPagePrintPreview, so sub-pages
            // nested deeper are left out of the preview.
            page->GetPagePrintPreview(ARichView, APrintOptions);
        }
        return;
    }
    AddPreviewLine(ARichView, Caption, PreviewHeadingStyle, kLeafCaptionPara);
    GetPagePrintPreview(ARichView, APrintOptions);
}

void TCaseStudyPageData::GetPagePrintPreview(TRichDocument& ARichView, TZELPrintOptions /*APrintOptions*/) {
    AddRVFToPreview(ARichView, PageTextStream);
    PageTextStream.SetPosition(0);
}

}  // namespace zel
