// Fuzzes the exam-file loader: any input must load or be refused with one
// of the file errors, never crash, and leave the read mode at 4.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ExamFileFuzzing.h"
#include "model/ZELExamCollection.h"
#include "model/ZELFileProperties.h"
#include "model/ZELLabCollection.h"
#include "model/ZELLoader.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

using namespace zel;

namespace {

struct TDocument {
    TNodeTree Tree;
    TZELSectionCollection Sections;
    TRVStyle Style = MakeStyleMain();
    TZELFileProperties Properties;
    TRichDocument Description;
    TZELLabCollection Labs;
    std::unique_ptr<TZELExamCollection> Collection = std::make_unique<TZELExamCollection>();

    TDocument() {
        Collection->SetExamVirtualTreeView(&Tree);
        Collection->SetSectionCollectionLink(&Sections);
        Collection->InitializeExamTree(QStringLiteral("fuzz.zel"));
    }
    ~TDocument() { Collection->Clear(); }
};

void LoadOnce(const QByteArray& AFile) {
    TDocument doc;
    TMemoryStream stream(AFile);
    TZELLoader loader(&stream, false);
    loader.FileName = QStringLiteral("fuzz.zel");
    loader.MainStyleLink = &doc.Style;
    loader.ZELFilePropertiesLink = &doc.Properties;
    loader.DescriptionEditControlLink = &doc.Description;
    loader.SectionCollectionLink = &doc.Sections;
    loader.LabCollectionLink = &doc.Labs;
    loader.ExamCollectionLink = doc.Collection.get();
    bool loaded = false;
    try {
        loaded = loader.Load();
    } catch (const EZELException&) {
    }
    if (ReadScrambleMode() != 4)
        std::abort();
    if (!loaded)
        return;
    // What loaded must save again.
    TMemoryStream saved;
    TZELWriter writer(&saved, false);
    writer.MainStyleLink = &doc.Style;
    writer.ZELFilePropertiesLink = &doc.Properties;
    writer.DescriptionEditControlLink = &doc.Description;
    writer.SectionCollectionLink = &doc.Sections;
    writer.LabCollectionLink = &doc.Labs;
    writer.ExamCollectionLink = doc.Collection.get();
    writer.Write();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArray input(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
    LoadOnce(input);
    const QByteArray repaired = fuzz::WithGoodTrailer(input);
    if (repaired != input)
        LoadOnce(repaired);
    return 0;
}
