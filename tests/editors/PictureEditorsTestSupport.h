#pragma once

// What the picture editor tests share: picture questions made by our own
// code (PNG pictures of plain colours) and int32 rows as the kinds store
// them.

#include "editors/RichViewEditWrapperUnit.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"

#include <QBuffer>
#include <QImage>

#include <memory>

namespace zel::test {

inline QByteArray EncodedPicture(const QImage& AImage, const char* AFormat) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, AFormat);
    return bytes;
}

inline QImage PlainPicture(int AWidth, int AHeight, QColor AColor = QColor(200, 220, 240)) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(AColor);
    return image;
}

inline QByteArray Int32Row(std::initializer_list<qint32> AValues) {
    TMemoryStream data;
    for (qint32 v : AValues)
        WriteStreamInteger(v, data);
    return data.Bytes();
}

// A picture question of the type with a PNG picture (none for a null
// image) and the streams given.
inline std::unique_ptr<TImageQuestion> PictureQuestion(quint8 AType, const QImage& APicture,
                                                       const QByteArray& AData = {}, const QByteArray& ACorrect = {}) {
    auto question = std::make_unique<TImageQuestion>();
    question->AssignQuestionType(AType);
    if (!APicture.isNull()) {
        question->BackgroundImage().SetBytes(EncodedPicture(APicture, "PNG"));
        question->ImageType = 3;
    }
    question->QuestionData().SetBytes(AData);
    question->CorrectAnswerData().SetBytes(ACorrect);
    // Empty question and explanation blocks, as the editors write them.
    TCellStack editor;
    TRichViewEditWrapper wrapper(&editor);
    TMemoryStream none;
    wrapper.LoadQuestionTextZEL30Format(none);
    wrapper.SetRequireSaving(true);
    wrapper.SaveQuestionText(question->QuestionTextStream());
    return question;
}

}  // namespace zel::test
