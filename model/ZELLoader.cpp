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
    TZELHeaderPartsReader parts(stream);
    FFileFormatVersion = parts.ReadVersion();
    if (IsPrevFileVersion(FFileFormatVersion)) {
        ShowFileFormatPrevVersionWarning();
        return false;
    }
    // The whole file is checked before anything is parsed, so damage never
    // reaches the document.
    CheckExamFileTrailer(stream, FFileFormatVersion);
    try {
        ReadParts(parts);
    } catch (const EStreamError&) {
        // A length running past the end of the file or a record that does
        // not hold together: the file is damaged.
        throw EZELIncorrectFileFormat();
    }
    return true;
}

void TZELLoader::ReadParts(TZELHeaderPartsReader& AParts) {
    TStream& stream = ReadStream();
    const int version = FFileFormatVersion;

    if (FileVersionHasKeyBlock(version)) {
        TMemoryStream keyBlock;
        FKeyVersion = AParts.ReadKeyBlock(keyBlock);
        AssignMemoryStream(CurrentKeyBlock(), keyBlock);
    }
    // The generation-3 items read in the file's pair.
    const int pair = ReadScrambleModeOfVersion(version);
    if (pair >= 0)
        SetReadScrambleMode(pair);

    AParts.ReadProperties(ZELFilePropertiesLink, FileName);
    DoStreamProcessing();

    TMemoryStream styles;
    AParts.ReadStyles(MainStyleLink ? &styles : nullptr);
    if (MainStyleLink)
        LoadRVStylesFromStream(*MainStyleLink, styles);
    DoStreamProcessing();

    TMemoryStream description;
    AParts.ReadDescription(DescriptionEditControlLink ? &description : nullptr);
    if (DescriptionEditControlLink) {
        DescriptionEditControlLink->Clear();
        if (description.Size() > 0)
            DescriptionEditControlLink->LoadFromStream(description, MainStyleLink);
    }
    DoStreamProcessing();

    AParts.ReadSections(SectionCollectionLink);
    if (FileVersionHasLabs(version)) {
        // Decrypted even without a lab list: a damaged item must not pass.
        TMemoryStream labs;
        AParts.ReadLabs(&labs);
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
