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

// Versions standing for the three written generations.
constexpr int kGeneration2 = 22;
constexpr int kGeneration3 = 31;

// List style and paragraph styles of case-study print previews.
constexpr int kSubPageListStyle = 2;
constexpr int kParentCaptionPara = 5;
constexpr int kSubPageCaptionPara = 6;
constexpr int kLeafCaptionPara = 4;

}  // namespace

void TCaseStudyPageData::AddItem(std::unique_ptr<TCaseStudyPageData> APage) {
    if (APage)
        FItemList.push_back(std::move(APage));
}

TCaseStudyPageData* TCaseStudyPageData::GetPage(int AIndex) const {
    if (AIndex < 0 || AIndex >= PageCount())
        return nullptr;
    return FItemList[static_cast<size_t>(AIndex)].get();
}

void TCaseStudyPageData::DeletePage(int AIndex) {
    if (AIndex >= 0 && AIndex < PageCount())
        FItemList.erase(FItemList.begin() + AIndex);
}

void TCaseStudyPageData::SwapPages(int AIndex1, int AIndex2) {
    if (GetPage(AIndex1) && GetPage(AIndex2))
        std::swap(FItemList[static_cast<size_t>(AIndex1)], FItemList[static_cast<size_t>(AIndex2)]);
}

// ---- streams ----

void TCaseStudyPageData::Read(TStream& ASource, int AVersion, int ADepth) {
    if (ADepth > MaxCaseStudyPageDepth)
        throw EZELIncorrectFileFormat();
    Caption = ReadVersionString(ASource, AVersion);
    const qint32 count = ReadStreamInteger(ASource);
    if (count > 0) {
        scramble::CheckCount(ASource, count, MinStoredPageSize);
        for (qint32 i = 0; i < count; ++i) {
            auto page = std::make_unique<TCaseStudyPageData>();
            page->Read(ASource, AVersion, ADepth + 1);
            FItemList.push_back(std::move(page));
        }
    } else if (count == 0) {
        ReadVersionBlob(ASource, PageTextStream, AVersion);
    }
    // A negative count: neither sub-pages nor text.
}

void TCaseStudyPageData::ReadFromStream(TStream& ASource) { Read(ASource, kGeneration2, 0); }
void TCaseStudyPageData::ReadFromStreamZEL30Format(TStream& ASource) { Read(ASource, kGeneration3, 0); }
void TCaseStudyPageData::ReadFromStreamZEL40Format(TStream& ASource, int AFormatVersion) {
    Read(ASource, IsGeneration4Version(AFormatVersion) ? AFormatVersion : CurrentFileVersion, 0);
}

void TCaseStudyPageData::Write(TStream& ADest, int AGeneration) const {
    switch (AGeneration) {
    case 2: WriteStreamStringXor(Caption, ADest); break;
    case 3: WriteCipherString(Caption, ADest); break;
    default: WriteAesString(Caption, ADest); break;
    }
    WriteStreamInteger(PageCount(), ADest);
    if (PageCount() > 0) {
        for (const auto& page : FItemList)
            page->Write(ADest, AGeneration);
        return;
    }
    // The writers read their source from its start; a copy keeps this
    // page's stream position untouched.
    TMemoryStream text(PageTextStream.Bytes());
    switch (AGeneration) {
    case 2: WriteStreamBlobXor(text, ADest); break;
    case 3: WriteCipherBlob(text, ADest); break;
    default: WriteAesBlob(text, ADest); break;
    }
}

void TCaseStudyPageData::WriteToStream(TStream& ADest) const { Write(ADest, 2); }
void TCaseStudyPageData::WriteToStreamZEL30Format(TStream& ADest) const { Write(ADest, 3); }
void TCaseStudyPageData::WriteToStreamZEL40Format(TStream& ADest) const { Write(ADest, 4); }

void TCaseStudyPageData::Pass(TStream& AStream, int AVersion, int ADepth) {
    if (ADepth > MaxCaseStudyPageDepth)
        throw EZELIncorrectFileFormat();
    SkipVersionString(AStream, AVersion);
    const qint32 count = ReadStreamInteger(AStream);
    if (count > 0) {
        scramble::CheckCount(AStream, count, MinStoredPageSize);
        for (qint32 i = 0; i < count; ++i)
            Pass(AStream, AVersion, ADepth + 1);
    } else if (count == 0) {
        SkipVersionBlob(AStream, AVersion);
    }
}

void TCaseStudyPageData::PastCaseItem(TStream& AStream) { Pass(AStream, kGeneration2, 0); }
void TCaseStudyPageData::PastCaseItemZEL30Format(TStream& AStream) { Pass(AStream, kGeneration3, 0); }
void TCaseStudyPageData::PastCaseItemZEL40Format(TStream& AStream) { Pass(AStream, CurrentFileVersion, 0); }

// ---- find, styles, print ----

bool TCaseStudyPageData::FindText(const QString& ATextToFind, TRVESearchOptions AOptions) {
    if (PageCount() > 0) {
        for (const auto& page : FItemList)
            if (page->FindText(ATextToFind, AOptions))
                return true;
        return false;
    }
    const bool found = SearchTextInRVF(ATextToFind, PageTextStream, AOptions);
    PageTextStream.SetPosition(0);
    return found;
}

void TCaseStudyPageData::ReplaceStyle(const TReplaceStyleStorage& AStorage) {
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
