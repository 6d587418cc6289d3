#include "model/ZELLoader.h"

#include "model/ExamEncryption.h"
#include "model/ZELClipboard.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExceptions.h"
#include "model/ZELFileProperties.h"
#include "model/ZELLabCollection.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

namespace {

// Puts the designer's read mode back however the load ends.
class TRestoreReadMode {
public:
    TRestoreReadMode() = default;
    ~TRestoreReadMode() { SetReadScrambleMode(4); }
    TRestoreReadMode(const TRestoreReadMode&) = delete;
    TRestoreReadMode& operator=(const TRestoreReadMode&) = delete;
};

}  // namespace

TZELLoader::TZELLoader(TStream* AContentStream, bool AOwnStream) : TZELStreamProcessor(AContentStream, AOwnStream) {}

bool TZELLoader::Load() {
    TRestoreReadMode restoreMode;
    TStream& stream = ReadStream();
    FFileFormatVersion = ReadExamFileVersion(stream);
    if (IsPrevFileVersion(FFileFormatVersion)) {
        ShowFileFormatPrevVersionWarning();
        return false;
    }
    // The whole file is checked before anything is parsed, so damage never
    // reaches the document.
    CheckExamFileTrailer(stream, FFileFormatVersion);
    try {
        ReadParts();
    } catch (const EStreamError&) {
        // A length running past the end of the file or a record that does
        // not hold together: the file is damaged.
        throw EZELIncorrectFileFormat();
    }
    return true;
}

void TZELLoader::ReadParts() {
    TStream& stream = ReadStream();
    const int version = FFileFormatVersion;

    if (FileVersionHasKeyBlock(version)) {
        TMemoryStream keyBlock;
        FKeyVersion = ReadExamKeyBlock(stream, version, keyBlock);
        AssignMemoryStream(CurrentKeyBlock(), keyBlock);
    }
    SetReadScrambleModeForVersion(version);

    if (ZELFilePropertiesLink) {
        ZELFilePropertiesLink->FileName = FileName;
        ZELFilePropertiesLink->ReadFromStream(stream, version);
    } else {
        TZELFileProperties::PassDataReading(stream, version);
    }
    DoStreamProcessing();

    if (MainStyleLink) {
        TMemoryStream styles;
        ReadExamFileBlock(stream, styles, version);
        LoadRVStylesFromStream(*MainStyleLink, styles);
    } else {
        SkipExamFileBlock(stream, version);
    }
    DoStreamProcessing();

    if (DescriptionEditControlLink) {
        TMemoryStream description;
        ReadExamFileDescription(stream, description, version);
        DescriptionEditControlLink->Clear();
        if (description.Size() > 0)
            DescriptionEditControlLink->LoadFromStream(description, MainStyleLink);
    } else {
        SkipExamFileBlock(stream, version);
    }
    DoStreamProcessing();

    if (SectionCollectionLink)
        SectionCollectionLink->ReadFromStreamOfVersion(stream, version);
    else
        TZELSectionCollection::PassDataReadingOfVersion(stream, version);

    if (FileVersionHasLabs(version)) {
        TMemoryStream labs;
        ReadExamFileBlock(stream, labs, version);
        if (LabCollectionLink && labs.Size() > 0)
            LabCollectionLink->ReadFromStreamZEL40Format(labs);
        DoStreamProcessing();
    }

    if (!ExamCollectionLink)
        throw EZELException(QStringLiteral("The exam file has no document to load into."));
    ExamCollectionLink->FileFormatVersion = version;
    WithProgressHook(*ExamCollectionLink, [&] { ExamCollectionLink->ReadFromStream(stream); });
    SetReadScrambleMode(4);

    CheckExamFileTrailerPosition(stream, version);
    DoStreamProcessing();
}

}  // namespace zel
