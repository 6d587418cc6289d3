#pragma once

// One page of a testlet's case study: a caption and a document, or a caption
// and sub-pages (then the page's own document is neither stored nor shown).

#include <QString>

#include <memory>
#include <vector>

#include "model/ZELPrintOptions.h"
#include "model/ZELVersionStreams.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

class TReplaceStyleStorage;

// Deepest nesting of sub-pages read from a stream; the editors build one
// level, a crafted file must not exhaust the stack.
constexpr int MaxCaseStudyPageDepth = 32;

class TCaseStudyPageData {
public:
    TCaseStudyPageData() = default;
    TCaseStudyPageData(const TCaseStudyPageData&) = delete;
    TCaseStudyPageData& operator=(const TCaseStudyPageData&) = delete;

    QString Caption;
    TMemoryStream PageTextStream;
    int SelectedPageIndex = 0;  // not stored

    int PageCount() const { return static_cast<int>(FItemList.size()); }
    void AddItem(std::unique_ptr<TCaseStudyPageData> APage);
    TCaseStudyPageData* GetPage(int AIndex) const;
    void DeletePage(int AIndex);
    void SwapPages(int AIndex1, int AIndex2);

    // One page and its sub-pages; the sub-pages read are appended.
    void ReadFromStream(TStream& ASource);
    void ReadFromStreamZEL30Format(TStream& ASource);
    void ReadFromStreamZEL40Format(TStream& ASource, int AFormatVersion);
    void WriteToStream(TStream& ADest) const;
    void WriteToStreamZEL30Format(TStream& ADest) const;
    void WriteToStreamZEL40Format(TStream& ADest) const;
    // Step over one stored page without building it.
    static void PastCaseItem(TStream& AStream);
    static void PastCaseItemZEL30Format(TStream& AStream);
    static void PastCaseItemZEL40Format(TStream& AStream);
    // The form the file version stores.
    void ReadFromStreamOfVersion(TStream& ASource, int AVersion) { Read(ASource, CodecOfVersion(AVersion), 0); }
    static void PassDataReadingOfVersion(TStream& AStream, int AVersion) { Pass(AStream, CodecOfVersion(AVersion), 0); }
    // The form of a file's own codec.
    void ReadWithCodec(TStream& ASource, const TZELCodec& ACodec) { Read(ASource, ACodec, 0); }
    static void PassWithCodec(TStream& AStream, const TZELCodec& ACodec) { Pass(AStream, ACodec, 0); }
    // Strings and blobs in the codec's form.
    void WriteWithCodec(TStream& ADest, const TZELCodec& ACodec) const;

    bool FindText(const QString& ATextToFind, TRVESearchOptions AOptions);
    void ReplaceStyle(const TReplaceStyleStorage& AStorage);
    void GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions);
    void GetPagePrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions);

private:
    void Read(TStream& ASource, const TZELCodec& ACodec, int ADepth);
    static void Pass(TStream& AStream, const TZELCodec& ACodec, int ADepth);

    std::vector<std::unique_ptr<TCaseStudyPageData>> FItemList;
};

// The smallest stored sub-page: an empty caption and a count.
constexpr qint64 MinStoredPageSize = 4 + 4;

}  // namespace zel
