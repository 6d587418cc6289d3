/*
 * Writes and reads one lab record: three scrambled strings, then the HTML and movie streams, each
 * written behind its scrambled int40 length so the reader knows how many bytes to take.
 */
#include "model/ZELLab.h"

#include "model/ExamEncryption.h"

namespace zel {

namespace {

void WriteBlob(const TMemoryStream& ASource, TStream& ADest) {
    const auto size = static_cast<qint32>(ASource.Size());
    WriteScrambledInt40(size, ADest);
    ASource.SaveToStream(ADest);
}

}  // namespace

void TZELLab::WriteToStreamZEL40Format(TStream& ADest) const {
    WriteScrambledString40(Param1, ADest);
    WriteScrambledString40(LabName, ADest);
    WriteScrambledString40(LabTitle, ADest);
    WriteBlob(LabHtmlContent, ADest);
    WriteBlob(LabFlashContent, ADest);
}

// Every field is read into locals and assigned only after the last read returns, so a truncated
// record raises and leaves this lab as it was.
void TZELLab::ReadFromStreamZEL40Format(TStream& ASource) {
    QString param = ReadScrambledString40(ASource);
    QString name = ReadScrambledString40(ASource);
    QString title = ReadScrambledString40(ASource);
    TMemoryStream html;
    ReadScrambledBlob40(ASource, html);
    TMemoryStream flash;
    ReadScrambledBlob40(ASource, flash);
    Param1 = std::move(param);
    LabName = std::move(name);
    LabTitle = std::move(title);
    LabHtmlContent.SetBytes(html.Bytes());
    LabFlashContent.SetBytes(flash.Bytes());
}

}  // namespace zel
