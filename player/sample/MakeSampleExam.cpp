// Builds the sample exam file from its readable source with the exam
// model's own writer: zel_make_sample <source.txt> <exam.zel>.

#include "model/BuildListAndReorderKind.h"
#include "model/CaseStudyPageData.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/ExamEncryption.h"
#include "model/HotAreaKind.h"
#include "model/PointAndShootKind.h"
#include "model/SelectAndPlaceKind.h"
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

// One rectangle of a picture question with its label. Right marks a correct area, set by an
// "area+" or "target" line.
struct TBox {
    TKindRect Rect;
    QString Label;
    bool Right = false;
    // Select and place: a source object (else a target place), and for a
    // target place the label of the object that belongs there.
    bool Source = false;
    QString Belongs;
};

// Drop and connect: a relationship between two objects by their captions.
struct TLink {
    QString From;
    QString To;
    QString Connector;
    bool Direct = true;
};

// Everything the source says about one question. It is gathered while reading and turned into a
// model question by AddQuestion only after the whole file has been read.
struct TQuestionSource {
    QString Kind;
    int Line = 0;
    QString Section;
    // Stays 5 without a "points" line; given values are clamped to 1..10 while parsing.
    int Points = 5;
    QString Text;
    QString Explanation;
    QStringList Choices;
    QString CorrectLetters;
    QStringList Answers;
    QStringList Items;
    std::vector<int> RightItems;
    // Stays 420 by 200 unless a "picture" line with two numbers is given.
    QSize Picture{420, 200};
    std::vector<TBox> Boxes;
    // Drop and connect.
    QStringList Objects;
    std::vector<TDropConnectorData> Connectors;
    std::vector<TLink> Links;
    // Create a tree: nodes as "Parent > Child" paths' last parts with their
    // parents, and for every item (Items) the node it belongs under.
    std::vector<std::pair<QString, QString>> Nodes;
    QStringList ItemNodes;
};

// Exits with status 1. Nothing is written, because the output is saved only after every question
// has been built and checked.
[[noreturn]] void Fail(const QString& AMessage) {
    std::fprintf(stderr, "zel_make_sample: %s\n", qPrintable(AMessage));
    std::exit(1);
}

// Wraps the text in a one-text rich document; its saved bytes become one data block for
// AppendBlocks.
QByteArray TextBlock(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    return document.SaveToBytes();
}

// Seeks to the end so the blocks follow whatever ADest holds. Callers clear the stream first, so
// the blocks land in the given order, e.g. question text, each choice, then explanation.
void AppendBlocks(const TQuestion& AQuestion, TMemoryStream& ADest, const QList<QByteArray>& ABlocks) {
    ADest.Seek(0, TSeekOrigin::soEnd);
    for (const QByteArray& content : ABlocks) {
        TMemoryStream block(content);
        AQuestion.WriteDataBlock(block, ADest);
    }
}

// Needs at least five space-separated parts: four coordinates, then a label that keeps its inner
// spaces. "10 20 110 60 Save as" gives the rect 10,20,110,60 and the label "Save as"; a coordinate
// that is not a number becomes 0.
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
        // Converts left/top/right/bottom into width and height: 10,20,110,60 gives a 100 by 40
        // rectangle.
        const QRect rect(box.Rect.Left, box.Rect.Top, box.Rect.Right - box.Rect.Left, box.Rect.Bottom - box.Rect.Top);
        // Slots are told apart by a non-null Belongs; sources and plain area or target boxes carry
        // a null string.
        if (!box.Belongs.isNull()) {
            // A target place: an empty dashed frame with its caption on the left.
            painter.setPen(QPen(QColor(0x21, 0x58, 0x84), 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
            painter.setPen(QColor(0x20, 0x20, 0x20));
            // The caption fills the strip from the picture's left edge to 10 pixels before the
            // slot, aligned right so it ends next to the slot.
            painter.drawText(QRect(0, rect.top(), rect.left() - 10, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                             box.Label);
            continue;
        }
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
    // Saved as PNG bytes, which the callers label with ImageType 3.
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns the first entry with that name; a missing name fails with the question's source line and
// what was looked for.
int IndexOf(const QStringList& AList, const QString& AName, int ALine, const char* AWhat) {
    const qsizetype at = AList.indexOf(AName);
    if (at < 0)
        Fail(QStringLiteral("line %1: no %2 \"%3\"").arg(ALine).arg(QLatin1String(AWhat)).arg(AName));
    return int(at);
}

void AddQuestion(TZELExamDocument& ADoc, TZELQuestionContainer* AExam, const TQuestionSource& ASource,
                 const std::map<QString, int>& ASections) {
    // -1 means no section. A named section must already be in ASections, which holds only sections
    // declared by a "section" line outside any question.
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
    // Needs at least two choices and one correct letter. The letters are stored as Latin-1 bytes,
    // e.g. "AC" when the first and third choices are right.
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
        // Answers are compared ignoring case, with the response trimmed and runs of spaces
        // ignored.
        blank->CaseSensitive = false;
        blank->TrimUserResponse = true;
        blank->IgnoreMultipleSpaces = true;
        // The count comes first, then each answer is written as a data string in source order
        // after the text blocks.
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
        // RightItems holds item indices in the order of the "item+" lines, and that order is
        // stored as the correct answer.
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
        // Each box becomes an area, and a parallel flag list marks which ones are right.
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
            // If several boxes are marked right, the last one becomes the target. A point question
            // keeps no question data of its own.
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
    } else if (ASource.Kind == QStringLiteral("place")) {
        question = ADoc.ExamCollection().AddNewQuestion(AExam, qtSelectAndPlace);
        auto* image = dynamic_cast<TImageQuestion*>(question);
        image->SetDragDropType(dtSingleInstance);
        image->BackgroundImage().SetBytes(DrawPicture(ASource));
        image->ImageType = 3;  // PNG
        TSelectAndPlaceData places;
        QStringList sources;
        for (const TBox& box : ASource.Boxes) {
            // Places follow box order. The sources list runs parallel to Boxes, with empty strings
            // for slots, so IndexOf returns the box index of the named source object.
            places.Places.push_back({box.Source ? sppSourceObject : sppTargetPlace, 0, box.Rect});
            sources << (box.Source ? box.Label : QString());
        }
        // Every object that belongs somewhere leaves home; the others stay.
        TSelectAndPlaceCorrectAnswer right = TSelectAndPlaceCorrectAnswer::Default(places);
        // Example: a slot at box 2 that holds the source at box 0 sets Holdings[2] to 0 and
        // Holdings[0] to -1.
        for (size_t i = 0; i < ASource.Boxes.size(); ++i) {
            const TBox& box = ASource.Boxes[i];
            // Sources, and slots with an empty Belongs, keep their Default holding.
            if (box.Source || box.Belongs.isEmpty())
                continue;
            const int object = IndexOf(sources, box.Belongs, ASource.Line, "object");
            right.Holdings[i] = object;
            right.Holdings[size_t(object)] = -1;
        }
        image->QuestionData().SetBytes(places.Encode());
        image->CorrectAnswerData().SetBytes(right.Encode());
        image->QuestionTextStream().Clear();
        AppendBlocks(*image, image->QuestionTextStream(), {text, explanation});
    } else if (ASource.Kind == QStringLiteral("connect")) {
        if (ASource.Links.empty())
            Fail(QStringLiteral("line %1: a connect question needs links").arg(ASource.Line));
        question = ADoc.ExamCollection().AddNewQuestion(AExam, qtDropAndConnect);
        auto* connect = dynamic_cast<TDropAndConnectQuestion*>(question);
        connect->ConnectorWindowCaption = QStringLiteral("Connectors");
        TDropAndConnectData data;
        data.Boxes = ASource.Objects;
        data.Connectors = ASource.Connectors;
        QStringList connectors;
        for (const TDropConnectorData& connector : ASource.Connectors)
            connectors << connector.Caption;
        TDropAndConnectAnswer right;
        // Each link is resolved by caption: both ends by their index in Objects, the connector by
        // its caption's index among the connectors, each failing if the name is unknown.
        for (const TLink& link : ASource.Links)
            right.Relationships.push_back({IndexOf(ASource.Objects, link.From, ASource.Line, "object"),
                                           IndexOf(ASource.Objects, link.To, ASource.Line, "object"),
                                           IndexOf(connectors, link.Connector, ASource.Line, "connector"),
                                           link.Direct});
        connect->QuestionData().SetBytes(data.Encode(connect->DataCodec()));
        connect->CorrectAnswerData().SetBytes(right.Encode());
        // The drawing the answer shows: the first object on the left, the
        // others in a column on the right, each label halfway along its line.
        TDropAndConnectLayout layout;
        // The first object sits at (20,120); the others stack at x 320 from y 20, 180 apart: 20,
        // 200, 380 and so on.
        for (int i = 0; i < data.BoxCount(); ++i)
            layout.Boxes.push_back(i == 0 ? QPoint(20, 120) : QPoint(320, 20 + (i - 1) * 180));
        for (const TDropRelationship& relationship : right.Relationships) {
            const QPoint from = layout.Boxes[size_t(relationship.Box1)];
            const QPoint to = layout.Boxes[size_t(relationship.Box2)];
            // The label goes at the midpoint of the two box corners, moved by half a box. From
            // (20,120) to (320,20) the midpoint is (170,70), plus half of BoxWidth and BoxHeight.
            layout.Labels.push_back((from + to) / 2 + QPoint(connect->BoxWidth / 2, connect->BoxHeight / 2));
        }
        connect->AnswerStateDataStream().SetBytes(layout.Encode());
        connect->QuestionTextStream().Clear();
        AppendBlocks(*connect, connect->QuestionTextStream(), {text, explanation});
    } else if (ASource.Kind == QStringLiteral("tree")) {
        if (ASource.Nodes.empty() || ASource.Items.isEmpty())
            Fail(QStringLiteral("line %1: a tree needs nodes and items").arg(ASource.Line));
        question = ADoc.ExamCollection().AddNewQuestion(AExam, qtCreateATree);
        auto* tree = dynamic_cast<TTreeQuestion*>(question);
        tree->SetDragDropType(dtSingleInstance);
        tree->SourceTitle = QStringLiteral("Items");
        tree->TargetTitle = QStringLiteral("Tree");
        TCreateATreeData data;
        QStringList names;
        // A parent must be declared before its children, because IndexOf searches only the names
        // collected so far.
        for (const auto& [name, parent] : ASource.Nodes) {
            const int parentIndex = parent.isEmpty() ? -1 : IndexOf(names, parent, ASource.Line, "node");
            // Folder pictures; every node takes items.
            data.Nodes.push_back({name, 6, true, parentIndex});
            names << name;
        }
        data.Choices = ASource.Items;
        TCreateATreeAnswer right;
        // Starts from an empty placement; each item then gets the index of its node, or -1 when it
        // belongs under none. ItemNodes runs parallel to Items because every tree item line
        // appends to both.
        right.Placement = TCreateATreePlacement::Empty(dtSingleInstance, data);
        for (int i = 0; i < ASource.Items.size(); ++i)
            right.Placement.NodeOfChoice[size_t(i)] =
                ASource.ItemNodes[i].isEmpty() ? -1 : IndexOf(names, ASource.ItemNodes[i], ASource.Line, "node");
        tree->QuestionData().SetBytes(data.Encode(tree->DataCodec()));
        tree->CorrectAnswerData().SetBytes(right.Encode());
        tree->QuestionTextStream().Clear();
        AppendBlocks(*tree, tree->QuestionTextStream(), {text, explanation});
    } else {
        Fail(QStringLiteral("line %1: unknown question kind \"%2\"").arg(ASource.Line).arg(ASource.Kind));
    }
    // Every question gets the same format version; its points become its complexity level.
    question->FormatVersion = 63;
    question->ComplexityLevel = ASource.Points;
    question->SetSectionID(section);
    // The player must be able to take what the build wrote.
    try {
        // Any std::exception from Check ends the build with the question's source line.
        question->Check();
    } catch (const std::exception&) {
        Fail(QStringLiteral("line %1: the question does not hold together").arg(ASource.Line));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures are drawn without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exactly two arguments are taken: the source file, then the exam file to write.
    if (argc != 3)
        Fail(QStringLiteral("usage: zel_make_sample <source.txt> <exam.zel>"));
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        Fail(QStringLiteral("cannot read %1").arg(source.fileName()));

    // The current key block is replaced only when its size differs from KeyBlockSize; one of the
    // right size is kept as it is.
    if (CurrentKeyBlock().Size() != KeyBlockSize)
        MakeKeyBlock(CurrentKeyBlock());
    TZELExamDocument doc;
    std::map<QString, int> sections;
    TZELExam* exam = nullptr;
    // Where the next questions go: the exam, or in a case-study exam its
    // testlet or question set.
    TZELQuestionContainer* container = nullptr;
    TZELTestlet* testlet = nullptr;
    // Questions are held with their containers until the whole source has been read and are built
    // afterwards. The current pointer is reset after every push_back, so vector growth leaves no
    // stale pointer.
    std::vector<std::pair<TZELQuestionContainer*, TQuestionSource>> questions;
    TQuestionSource* current = nullptr;

    QTextStream in(&source);
    in.setEncoding(QStringConverter::Utf8);
    int lineNumber = 0;
    while (!in.atEnd()) {
        // Lines are trimmed, and blank and "#" lines are skipped. lineNumber still counts them, so
        // messages name the real source line.
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The key ends at the first colon, so a value may contain more colons; a missing colon or
        // one at position 0 (":x") fails.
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
            // One moment sets the created and modified date and time alike.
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
            // A "section" line inside a question assigns that question's section; outside one, it
            // declares a new section and records its ID by name.
            if (current) {
                current->Section = value;
            } else {
                TZELSection* added = doc.SectionCollection().AddNewSection(value);
                sections[value] = added->SectionID;
            }
        } else if (key == QStringLiteral("type")) {
            // Only the value "casestudy" is accepted, and only before the first "exam" line.
            if (value != QStringLiteral("casestudy") || exam)
                Fail(QStringLiteral("line %1: \"type: casestudy\" comes before any exam").arg(lineNumber));
            doc.FileProperties().FileType = vftCaseStudy;
        } else if (key == QStringLiteral("exam")) {
            const bool cases = doc.FileProperties().FileType == vftCaseStudy;
            exam = doc.ExamCollection().AddNewExam(cases ? etCaseStudyBased : etStandard);
            exam->ExamTitle = value;
            // A case-study exam holds no questions directly: container stays null until a
            // "testlet" or "set" line, so a question before one fails.
            container = cases ? nullptr : exam;
            testlet = nullptr;
            current = nullptr;
        } else if (key == QStringLiteral("testlet") || key == QStringLiteral("set")) {
            if (!exam || doc.FileProperties().FileType != vftCaseStudy)
                Fail(QStringLiteral("line %1: testlets and sets belong to case-study exams").arg(lineNumber));
            const bool isTestlet = key == QStringLiteral("testlet");
            TZELQuestionSet* set = doc.ExamCollection().AddNewQuestionSet(exam, isTestlet ? qstTestlet : qstQuestionSet);
            // Only a testlet takes a title, an overview and pages; a question set leaves testlet
            // null, so those keys fail as being outside a question.
            testlet = isTestlet ? dynamic_cast<TZELTestlet*>(set) : nullptr;
            if (testlet)
                testlet->Title = value;
            container = set;
            current = nullptr;
        } else if (!current && testlet && key == QStringLiteral("overview")) {
            testlet->OverviewTextStream.SetBytes(TextBlock(value));
        } else if (!current && testlet && key == QStringLiteral("page")) {
            // The caption ends at the first "=", so the page text may contain more "=" signs.
            const qsizetype equals = value.indexOf(QLatin1Char('='));
            if (equals <= 0)
                Fail(QStringLiteral("line %1: a page is \"caption = text\"").arg(lineNumber));
            auto page = std::make_unique<TCaseStudyPageData>();
            page->Caption = value.left(equals).trimmed();
            page->PageTextStream.SetBytes(TextBlock(value.mid(equals + 1).trimmed()));
            testlet->AddPageData(std::move(page));
        } else if (key == QStringLiteral("question")) {
            if (!container)
                Fail(QStringLiteral("line %1: a question outside an exam, testlet or set").arg(lineNumber));
            questions.push_back({container, TQuestionSource{}});
            current = &questions.back().second;
            current->Kind = value;
            current->Line = lineNumber;
        } else if (!current) {
            Fail(QStringLiteral("line %1: \"%2\" outside a question").arg(lineNumber).arg(key));
        } else if (key == QStringLiteral("points")) {
            // "points: 15" gives 10, and a value that is not a number reads as 0 and becomes 1.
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
        } else if ((key == QStringLiteral("item") || key == QStringLiteral("item+")) &&
                   current->Kind == QStringLiteral("tree")) {
            // "item+: Password > Something you know": the node it belongs under.
            const QStringList parts = value.split(QStringLiteral(" > "));
            // Each tree item takes the part before " > "; only an "item+" with exactly two parts
            // gets a node, every other one gets an empty node name.
            current->Items << parts.first().trimmed();
            current->ItemNodes << (key.endsWith(QLatin1Char('+')) && parts.size() == 2 ? parts[1].trimmed() : QString());
        } else if (key == QStringLiteral("item") || key == QStringLiteral("item+")) {
            // The item's index is taken before it is appended: the third item pushes 2.
            if (key.endsWith(QLatin1Char('+')))
                current->RightItems.push_back(int(current->Items.size()));
            current->Items << value;
        } else if (key == QStringLiteral("node")) {
            const QStringList parts = value.split(QStringLiteral(" > "));
            // "Root > Child" stores Child under Root. Any other number of parts, e.g. "A > B > C",
            // stores the whole value as a node with no parent.
            current->Nodes.push_back(parts.size() == 2 ? std::pair{parts[1].trimmed(), parts[0].trimmed()}
                                                       : std::pair{value, QString()});
        } else if (key == QStringLiteral("object")) {
            current->Objects << value;
        } else if (key == QStringLiteral("connector")) {
            // "connector: asks 1": the caption, then the stored type.
            const qsizetype blank = value.lastIndexOf(QLatin1Char(' '));
            if (blank <= 0)
                Fail(QStringLiteral("line %1: a connector is \"caption type\"").arg(lineNumber));
            current->Connectors.push_back({value.left(blank).trimmed(), quint8(value.mid(blank + 1).toInt())});
        } else if (key == QStringLiteral("link")) {
            // "A -> B : connector" points from A to B; "A -- B : connector" does not.
            const qsizetype colon2 = value.lastIndexOf(QStringLiteral(" : "));
            // A link is direct when " -> " appears anywhere in the value; otherwise the ends are
            // split at " -- ".
            const bool direct = value.contains(QStringLiteral(" -> "));
            const QStringList ends = value.left(colon2).split(direct ? QStringLiteral(" -> ") : QStringLiteral(" -- "));
            if (colon2 <= 0 || ends.size() != 2)
                Fail(QStringLiteral("line %1: a link is \"A -> B : connector\"").arg(lineNumber));
            // The connector caption starts three characters after the last " : ", just past that
            // separator.
            current->Links.push_back({ends[0].trimmed(), ends[1].trimmed(), value.mid(colon2 + 3).trimmed(), direct});
        } else if (key == QStringLiteral("source") || key == QStringLiteral("slot")) {
            // "slot: l t r b Caption = Object": a target place and the object
            // that belongs there.
            QString box = value;
            QString belongs;
            if (key == QStringLiteral("slot")) {
                // The slot's box ends at the last "=", so a caption may not hold "=" unless the
                // object name follows a later one.
                const qsizetype equals = value.lastIndexOf(QLatin1Char('='));
                if (equals <= 0)
                    Fail(QStringLiteral("line %1: a slot is \"l t r b caption = object\"").arg(lineNumber));
                box = value.left(equals).trimmed();
                belongs = value.mid(equals + 1).trimmed();
            }
            TBox parsed = ParseBox(box, lineNumber);
            parsed.Source = key == QStringLiteral("source");
            parsed.Belongs = parsed.Source ? QString() : belongs;
            current->Boxes.push_back(parsed);
        } else if (key == QStringLiteral("picture")) {
            const QStringList size = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Only a value with exactly two parts changes the size; any other value keeps the
            // default without an error.
            if (size.size() == 2)
                current->Picture = QSize(size[0].toInt(), size[1].toInt());
        } else if (key == QStringLiteral("area") || key == QStringLiteral("area+") || key == QStringLiteral("box") ||
                   key == QStringLiteral("target")) {
            TBox box = ParseBox(value, lineNumber);
            // "area+" and "target" mark a right box; "area" and "box" do not.
            box.Right = key == QStringLiteral("area+") || key == QStringLiteral("target");
            current->Boxes.push_back(box);
        } else {
            Fail(QStringLiteral("line %1: unknown key \"%2\"").arg(lineNumber).arg(key));
        }
    }
    // Built in source order, each into the container it was read under; any failure ends the
    // program before anything is saved.
    for (const auto& [owner, question] : questions)
        AddQuestion(doc, owner, question, sections);

    TMemoryStream bytes;
    doc.Save(bytes);
    const QString target = QString::fromLocal8Bit(argv[2]);
    // The output folder is created when missing.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any earlier
    // file in place.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.Bytes()) != bytes.Size() || !file.commit())
        Fail(QStringLiteral("cannot write %1").arg(target));
    return 0;
}
