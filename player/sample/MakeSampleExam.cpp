// Builds the sample exam file from its readable source with the exam
// model's own writer: zel_make_sample <source.txt> <exam.zel>.

#include "model/BuildListAndReorderKind.h"
#include "model/ExamEncryption.h"
#include "model/HotAreaKind.h"
#include "model/PointAndShootKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace zel;

namespace {

struct TBox {
    TKindRect Rect;
    QString Label;
    bool Right = false;
};

struct TQuestionSource {
    QString Kind;
    int Line = 0;
    QString Section;
    int Points = 5;
    QString Text;
    QString Explanation;
    QStringList Choices;
    QString CorrectLetters;
    QStringList Answers;
    QStringList Items;
    std::vector<int> RightItems;
    QSize Picture{420, 200};
    std::vector<TBox> Boxes;
};

[[noreturn]] void Fail(const QString& AMessage) {
    std::fprintf(stderr, "zel_make_sample: %s\n", qPrintable(AMessage));
    std::exit(1);
}

QByteArray TextBlock(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    return document.SaveToBytes();
}

void AppendBlocks(const TQuestion& AQuestion, TMemoryStream& ADest, const QList<QByteArray>& ABlocks) {
    ADest.Seek(0, TSeekOrigin::soEnd);
    for (const QByteArray& content : ABlocks) {
        TMemoryStream block(content);
        AQuestion.WriteDataBlock(block, ADest);
    }
}

TBox ParseBox(const QString& AValue, int ALine) {
    const QStringList parts = AValue.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 5)
        Fail(QStringLiteral("line %1: a box is \"left top right bottom label\"").arg(ALine));
    TBox box;
    box.Rect = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
    box.Label = parts.mid(4).join(QLatin1Char(' '));
    return box;
}

// The picture of a picture question: a light panel with each box drawn as
// a labelled button.
QByteArray DrawPicture(const TQuestionSource& AQuestion) {
    QImage image(AQuestion.Picture, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF6, 0xF8));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xC0, 0xC6, 0xCC));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    for (const TBox& box : AQuestion.Boxes) {
        const QRect rect(box.Rect.Left, box.Rect.Top, box.Rect.Right - box.Rect.Left, box.Rect.Bottom - box.Rect.Top);
        painter.setPen(QColor(0x21, 0x58, 0x84));
        painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
        painter.drawRoundedRect(rect.adjusted(0, 0, -1, -1), 6, 6);
        painter.setPen(QColor(0x20, 0x20, 0x20));
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, box.Label);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void AddQuestion(TZELExamDocument& ADoc, TZELExam* AExam, const TQuestionSource& ASource,
                 const std::map<QString, int>& ASections) {
    int section = -1;
    if (!ASource.Section.isEmpty()) {
        const auto found = ASections.find(ASource.Section);
        if (found == ASections.end())
            Fail(QStringLiteral("line %1: no section \"%2\"").arg(ASource.Line).arg(ASource.Section));
        section = found->second;
    }
    const QByteArray text = TextBlock(ASource.Text);
    const QByteArray explanation = TextBlock(ASource.Explanation);
    TQuestion* question = nullptr;
    if (ASource.Kind == QStringLiteral("single") || ASource.Kind == QStringLiteral("multiple")) {
        const quint8 type = ASource.Kind == QStringLiteral("single") ? qtSingleChoice : qtMultipleChoice;
        if (ASource.Choices.size() < 2 || ASource.CorrectLetters.isEmpty())
            Fail(QStringLiteral("line %1: a choice question needs choices and a right one").arg(ASource.Line));
        question = ADoc.ExamCollection().AddNewQuestion(AExam, type);
        auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question);
        choice->ChoiceCount = int(ASource.Choices.size());
        choice->AllowReorderChoice = true;
        QList<QByteArray> blocks{text};
        for (const QString& item : ASource.Choices)
            blocks << TextBlock(item);
        blocks << explanation;
        choice->QuestionData().Clear();
        AppendBlocks(*choice, choice->QuestionData(), blocks);
        choice->CorrectAnswerData().SetBytes(ASource.CorrectLetters.toLatin1());
    } else if (ASource.Kind == QStringLiteral("blank")) {
        if (ASource.Answers.isEmpty())
            Fail(QStringLiteral("line %1: a blank needs an answer").arg(ASource.Line));
        question = ADoc.ExamCollection().AddNewQuestion(AExam, qtFillInTheBlank);
        auto* blank = dynamic_cast<TFillInTheBlankQuestion*>(question);
        blank->CaseSensitive = false;
        blank->TrimUserResponse = true;
        blank->IgnoreMultipleSpaces = true;
        blank->CorrectAnswerCount = int(ASource.Answers.size());
        blank->QuestionData().Clear();
        AppendBlocks(*blank, blank->QuestionData(), {text, explanation});
        blank->CorrectAnswerData().Clear();
        blank->CorrectAnswerData().Seek(0, TSeekOrigin::soEnd);
        for (const QString& answer : ASource.Answers)
            blank->WriteDataString(answer, blank->CorrectAnswerData());
    } else if (ASource.Kind == QStringLiteral("list")) {
        if (ASource.RightItems.empty())
            Fail(QStringLiteral("line %1: a list needs right items").arg(ASource.Line));
        question = ADoc.ExamCollection().AddNewQuestion(AExam, qtBuildListAndReorder);
        auto* list = dynamic_cast<TTreeQuestion*>(question);
        list->OrderIsImportant = true;
        // The list headings the candidate reads above both sides.
        list->SourceTitle = QStringLiteral("Answer Choices");
        list->TargetTitle = QStringLiteral("Correct Order");
        list->QuestionData().SetBytes(TBuildListData{ASource.Items}.Encode(list->DataCodec()));
        TBuildListAnswer correct;
        for (int index : ASource.RightItems)
            correct.Order.push_back(index);
        list->CorrectAnswerData().SetBytes(correct.Encode());
        list->QuestionTextStream().Clear();
        AppendBlocks(*list, list->QuestionTextStream(), {text, explanation});
    } else if (ASource.Kind == QStringLiteral("hotarea") || ASource.Kind == QStringLiteral("point")) {
        const bool hot = ASource.Kind == QStringLiteral("hotarea");
        question = ADoc.ExamCollection().AddNewQuestion(AExam, hot ? qtHotArea : qtPointAndShoot);
        auto* image = dynamic_cast<TImageQuestion*>(question);
        image->BackgroundImage().SetBytes(DrawPicture(ASource));
        image->ImageType = 3;  // PNG
        if (hot) {
            THotAreaData areas;
            THotAreaCorrectAnswer right;
            for (const TBox& box : ASource.Boxes) {
                areas.Areas.push_back(box.Rect);
                right.Flags.push_back(box.Right);
            }
            image->QuestionData().SetBytes(areas.Encode());
            image->CorrectAnswerData().SetBytes(right.Encode());
        } else {
            TPointAndShootCorrectAnswer target;
            bool found = false;
            for (const TBox& box : ASource.Boxes)
                if (box.Right) {
                    target.Rect = box.Rect;
                    found = true;
                }
            if (!found)
                Fail(QStringLiteral("line %1: a point question needs a target").arg(ASource.Line));
            image->QuestionData().Clear();
            image->CorrectAnswerData().SetBytes(target.Encode());
        }
        image->QuestionTextStream().Clear();
        AppendBlocks(*image, image->QuestionTextStream(), {text, explanation});
    } else {
        Fail(QStringLiteral("line %1: unknown question kind \"%2\"").arg(ASource.Line).arg(ASource.Kind));
    }
    question->FormatVersion = 63;
    question->ComplexityLevel = ASource.Points;
    question->SetSectionID(section);
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures are drawn without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
        Fail(QStringLiteral("usage: zel_make_sample <source.txt> <exam.zel>"));
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        Fail(QStringLiteral("cannot read %1").arg(source.fileName()));

    if (CurrentKeyBlock().Size() != KeyBlockSize)
        MakeKeyBlock(CurrentKeyBlock());
    TZELExamDocument doc;
    std::map<QString, int> sections;
    TZELExam* exam = nullptr;
    std::vector<std::pair<TZELExam*, TQuestionSource>> questions;
    TQuestionSource* current = nullptr;

    QTextStream in(&source);
    in.setEncoding(QStringConverter::Utf8);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            Fail(QStringLiteral("line %1: expected \"key: value\"").arg(lineNumber));
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QStringLiteral("title"))
            doc.FileProperties().ExamTitle = value;
        else if (key == QStringLiteral("number"))
            doc.FileProperties().ExamNumber = value;
        else if (key == QStringLiteral("passing"))
            doc.FileProperties().PassingScore = value.toInt();
        else if (key == QStringLiteral("time"))
            doc.FileProperties().TimeLimit = value.toInt();
        else if (key == QStringLiteral("date")) {
            const QDateTime moment = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd hh:mm"));
            if (!moment.isValid())
                Fail(QStringLiteral("line %1: a date is \"yyyy-MM-dd hh:mm\"").arg(lineNumber));
            doc.FileProperties().CreatedDate = moment;
            doc.FileProperties().CreatedTime = moment;
            doc.FileProperties().ModifiedDate = moment;
            doc.FileProperties().ModifiedTime = moment;
        } else if (key == QStringLiteral("version"))
            doc.FileProperties().FileVersion = value;
        else if (key == QStringLiteral("section")) {
            if (current) {
                current->Section = value;
            } else {
                TZELSection* added = doc.SectionCollection().AddNewSection(value);
                sections[value] = added->SectionID;
            }
        } else if (key == QStringLiteral("exam")) {
            exam = doc.ExamCollection().AddNewExam(etStandard);
            exam->ExamTitle = value;
            current = nullptr;
        } else if (key == QStringLiteral("question")) {
            if (!exam)
                Fail(QStringLiteral("line %1: a question before any exam").arg(lineNumber));
            questions.push_back({exam, TQuestionSource{}});
            current = &questions.back().second;
            current->Kind = value;
            current->Line = lineNumber;
        } else if (!current) {
            Fail(QStringLiteral("line %1: \"%2\" outside a question").arg(lineNumber).arg(key));
        } else if (key == QStringLiteral("points")) {
            current->Points = std::clamp(value.toInt(), 1, 10);
        } else if (key == QStringLiteral("text")) {
            current->Text = value;
        } else if (key == QStringLiteral("explanation")) {
            current->Explanation = value;
        } else if (key == QStringLiteral("choice") || key == QStringLiteral("choice+")) {
            if (key.endsWith(QLatin1Char('+')))
                current->CorrectLetters += QChar(char16_t(u'A' + current->Choices.size()));
            current->Choices << value;
        } else if (key == QStringLiteral("answer")) {
            current->Answers << value;
        } else if (key == QStringLiteral("item") || key == QStringLiteral("item+")) {
            if (key.endsWith(QLatin1Char('+')))
                current->RightItems.push_back(int(current->Items.size()));
            current->Items << value;
        } else if (key == QStringLiteral("picture")) {
            const QStringList size = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (size.size() == 2)
                current->Picture = QSize(size[0].toInt(), size[1].toInt());
        } else if (key == QStringLiteral("area") || key == QStringLiteral("area+") || key == QStringLiteral("box") ||
                   key == QStringLiteral("target")) {
            TBox box = ParseBox(value, lineNumber);
            box.Right = key == QStringLiteral("area+") || key == QStringLiteral("target");
            current->Boxes.push_back(box);
        } else {
            Fail(QStringLiteral("line %1: unknown key \"%2\"").arg(lineNumber).arg(key));
        }
    }
    for (const auto& [owner, question] : questions)
        AddQuestion(doc, owner, question, sections);

    TMemoryStream bytes;
    doc.Save(bytes);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.Bytes()) != bytes.Size() || !file.commit())
        Fail(QStringLiteral("cannot write %1").arg(target));
    return 0;
}
