#pragma once

// What the editor widget tests share: the designer's English store, boxes
// answered and recorded instead of shown, the standard style sheet, and the
// prompter the editors ask through.

#include "support/RecordedMessageBoxes.h"
#include "support/ZelTest.h"

#include "editors/EditorBoxes.h"
#include "platform/Streams.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/ProgramLocalizationStores.h"

#include <QStringList>

#include <deque>
#include <memory>

namespace zel::test {

// A 1 x 1 GIF, the smallest picture the editors take.
inline QByteArray TinyGif() {
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                          0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00,
                                          0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                          0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// A stored rich-text block holding one plain text.
inline QByteArray Block(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0, QStringLiteral("0"));
    TMemoryStream stream;
    document.SaveToStream(stream);
    return stream.Bytes();
}

class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FPrevious = GlobalLocalizationStore();
        FStore = std::make_unique<TDesignerLocalizationStore>(nullptr);
        FStore->SetCurrentLanguage(QStringLiteral("English"));
        SetGlobalLocalizationStore(FStore.get());
        SetMessageBoxAnswerer(RecordingAnswerer(Boxes, Answers, IDNO));
    }
    void TearDown() override {
        SetMessageBoxAnswerer({});
        SetGlobalLocalizationStore(FPrevious);
    }

    QStringList Boxes;
    std::deque<int> Answers;
    TRVStyle Style = MakeStyleMain();
    TBoxPrompter Prompter;

private:
    TLocalizationStore* FPrevious = nullptr;
    std::unique_ptr<TDesignerLocalizationStore> FStore;
};

}  // namespace zel::test
