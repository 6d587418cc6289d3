/*
 * Builds exam files in memory and drives the exam window in tests. ViewReadyQuestion makes one
 * question of a given type with fixed content. WindowExamFile and CaseStudyWindowFile assemble a
 * document from a plan, put copies of those questions into it through AddQuestionCopy, and return
 * the saved bytes. ExamWindowTest owns a database and wires an exam form to options, history,
 * sessions and an exam list that all share it. Start loads such a file into that form, and Click
 * and ChooseAnswer act on it. ChooseFromMenu and OnNextModal reach popups and dialogs by polling
 * for them with timers. FirstPage and InkedPixels render a PDF page and measure how much of it is
 * drawn.
 */
#include "PlayerTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QPainter>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/CaseStudyPageData.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELLab.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELStream.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "services/ZELRoutineCore.h"
#include "services/base/MessageBoxes.h"
#include "support/TextDrags.h"
#include "support/model/ExamFileFixture.h"
#include "support/model/QuestionFixtures.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/controls/RectButtons.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/RectButtons.h"

#include <algorithm>

namespace zel::test {

namespace {

QImage PlainPicture(int AWidth, int AHeight) {
    // An opaque all-white picture of the given size.
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Three sources on top, three targets below, each 20 x 20: target 3 takes
// source 0, target 4 source 1, target 5 stays empty; source 2 may go to
// target 5 only (group 1).
std::unique_ptr<TQuestion> PlacesQuestion(int APoints) {
    TMemoryStream data;
    // The record is a count of 6, then for each place a type byte followed by group, left, top,
    // right and bottom. For example, the place at 30,0 writes 30, 0, 50, 20 as its last four
    // values.
    WriteStreamInteger(6, data);
    const struct {
        quint8 Type;
        int Group, Left, Top;
    } places[] = {{1, 0, 0, 0}, {1, 0, 30, 0}, {1, 1, 60, 0}, {2, 0, 0, 50}, {2, 0, 30, 50}, {2, 1, 60, 50}};
    for (const auto& place : places) {
        WriteStreamByte(place.Type, data);
        for (qint32 value : {place.Group, place.Left, place.Top, place.Left + 20, place.Top + 20})
            WriteStreamInteger(value, data);
    }
    QImage picture = PlainPicture(100, 80);
    QPainter painter(&picture);
    // The three coloured squares cover exactly the rectangles of the first three places.
    painter.fillRect(0, 0, 20, 20, Qt::red);
    painter.fillRect(30, 0, 20, 20, Qt::green);
    painter.fillRect(60, 0, 20, 20, Qt::blue);
    painter.end();
    return MakeImageQuestion(63, qtSelectAndPlace, picture, data.Bytes(), Int32s({6, -1, -1, -1, 0, 1, -1}), APoints);
}

template <class TQuestionClass>
void AddTexts(TQuestionClass& AQuestion, const QString& AText) {
    // Any existing text is cleared, then two blocks are written: AText first and "Because." after
    // it.
    AQuestion.QuestionTextStream().Clear();
    AppendBlocks(AQuestion, AQuestion.QuestionTextStream(), {RichBlock(AText), RichBlock(QStringLiteral("Because."))});
}

// Root takes nothing; Cat and Dog go under Animals, Rose under Plants, Rock
// nowhere.
std::unique_ptr<TQuestion> TreeQuestion(int APoints) {
    auto question = std::make_unique<TTreeQuestion>();
    question->FormatVersion = 63;
    question->AssignQuestionType(qtCreateATree);
    question->ComplexityLevel = APoints;
    question->SourceTitle = QStringLiteral("Choices");
    question->TargetTitle = QStringLiteral("Tree");
    AddTexts(*question, QStringLiteral("Sort them."));
    TCreateATreeData data;
    data.Nodes = {{QStringLiteral("Root"), 6, false, -1},
                  {QStringLiteral("Animals"), 0, true, 0},
                  {QStringLiteral("Plants"), 1, true, 0}};
    data.Choices = {QStringLiteral("Cat"), QStringLiteral("Rose"), QStringLiteral("Dog"), QStringLiteral("Rock")};
    // The node and choice lists are encoded with the question's own codec, so the bytes match what
    // that question reads back.
    question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
    question->CorrectAnswerData().SetBytes(Int32s({4, 1, 2, 1, -1}));
    return question;
}

// one, two, three in that order.
std::unique_ptr<TQuestion> ListQuestion(int APoints) {
    auto question = std::make_unique<TTreeQuestion>();
    question->FormatVersion = 63;
    question->AssignQuestionType(qtBuildListAndReorder);
    question->ComplexityLevel = APoints;
    question->SourceTitle = QStringLiteral("Given");
    question->TargetTitle = QStringLiteral("Ordered");
    AddTexts(*question, QStringLiteral("Put them in order."));
    question->QuestionData().SetBytes(
        TBuildListData{{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}}.Encode(
            question->DataCodec()));
    question->CorrectAnswerData().SetBytes(Int32s({3, 0, 1, 2}));
    return question;
}

// Boxes A, B and C; right: A "calls" B.
std::unique_ptr<TQuestion> ConnectQuestion(int APoints) {
    auto question = std::make_unique<TDropAndConnectQuestion>();
    question->FormatVersion = 63;
    question->AssignQuestionType(qtDropAndConnect);
    question->ComplexityLevel = APoints;
    // The box size is set before the layout record below is written.
    question->BoxWidth = 100;
    question->BoxHeight = 40;
    AddTexts(*question, QStringLiteral("Connect them."));
    TDropAndConnectData data;
    data.Connectors = {{QStringLiteral("calls"), 1}};
    data.Boxes = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
    // One connection is encoded as the right answer.
    question->CorrectAnswerData().SetBytes(TDropAndConnectAnswer{{{0, 1, 0, true}}}.Encode());
    // Eight integers are written into the answer-state stream of the question.
    for (int value : {5, 5, 5, 50, 5, 95, 200, 30})
        WriteStreamInteger(value, question->AnswerStateDataStream());
    return question;
}

}  // namespace

std::unique_ptr<TQuestion> ViewReadyQuestion(quint8 AType, int APoints) {
    // The image, tree, list and connect types each get purpose-built content. Every other type
    // falls through to the checks below.
    switch (AType) {
    case qtSelectAndPlace:
        return PlacesQuestion(APoints);
    case qtPointAndShoot:
        // The answer is the box from 10,10 to 50,50.
        return MakeImageQuestion(63, qtPointAndShoot, PlainPicture(100, 80), QByteArray(), Int32s({10, 10, 50, 50}),
                                 APoints);
    case qtCreateATree:
        return TreeQuestion(APoints);
    case qtBuildListAndReorder:
        return ListQuestion(APoints);
    case qtDropAndConnect:
        return ConnectQuestion(APoints);
    case qtHotArea:
        // Areas 0, 1 and 2 along the top are right, area 3 below is wrong.
        return MakeImageQuestion(63, qtHotArea, PlainPicture(100, 100),
                                 Int32s({4, 0, 0, 20, 20, 30, 0, 50, 20, 60, 0, 80, 20, 0, 30, 20, 50}),
                                 Int32s({4}) + QByteArray("\x01\x01\x01\x00", 4), APoints);
    default:
        break;
    }
    // Only the low seven bits are compared, so 0x88 matches as well (0x88 & 0x7F = 8) and gives a
    // blank question with the single answer "Paris".
    if ((AType & 0x7F) == 8)
        return MakeBlankQuestion(63, {QStringLiteral("Paris")}, true, true, false, APoints);
    // Any remaining type gives a choice question with four choices and the answer "A".
    return MakeChoiceQuestion(63, AType, {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                                          QStringLiteral("Delta")},
                              QStringLiteral("A"), APoints);
}

namespace {

// The question's record read into a question of the document.
void AddQuestionCopy(TZELExamDocument& ADoc, TZELQuestionContainer* AExam, TQuestion& ASource, int ASection) {
    TMemoryStream record;
    // The source's record is written out and read back, so the copy holds exactly what the
    // source's format stores.
    ASource.WriteToStream(record);
    // The type byte sits at offset 4 of the record, so it is read from there to create a question
    // of the right class.
    record.SetPosition(4);
    const quint8 type = ReadStreamByte(record);
    TQuestion* target = ADoc.ExamCollection().AddNewQuestion(AExam, type);
    // The format version is set before reading, so the record is read with the same version it was
    // written with.
    target->FormatVersion = ASource.FormatVersion;
    target->ReadFromStream(record);
    // ScramblePair and the section are set apart from the record; the section comes from the
    // caller.
    target->ScramblePair = ASource.ScramblePair;
    target->SetSectionID(ASection);
}

}  // namespace

QByteArray NumberedLines(const QString& AWhat, int ACount) {
    TRichDocument document;
    for (int i = 1; i <= ACount; ++i)
        document.AddTextNL(QStringLiteral("%1 line %2").arg(AWhat).arg(i), 0, 0);
    return document.SaveToBytes();
}

QByteArray WindowExamFile(const TWindowExamPlan& APlan) {
    EnsureKeyBlock();
    TZELExamDocument doc;
    // Sections are added in plan order.
    for (const QString& title : APlan.Sections)
        doc.SectionCollection().AddNewSection(title);
    doc.FileProperties().ExamTitle = QStringLiteral("Networks");
    doc.FileProperties().ExamNumber = QStringLiteral("70-1");
    doc.FileProperties().PassingScore = APlan.PassingScore;
    doc.FileProperties().TimeLimit = APlan.TimeLimit;
    doc.FileProperties().ShowDescription = APlan.ShowDescription;
    const TRichPicture picture = TRichPicture::FromData(PictureFile(40, 30, "PNG", Qt::red));
    // The description has three cases. If it is shown with DescriptionLines set, it gets that many
    // numbered lines. If it is shown without lines, it gets one sentence plus the picture when
    // Pictures is set. If it is not shown, it stays empty.
    if (APlan.ShowDescription && APlan.DescriptionLines > 0) {
        TMemoryStream lines(NumberedLines(QStringLiteral("Description"), APlan.DescriptionLines));
        doc.Description().LoadFromStream(lines);
    } else if (APlan.ShowDescription) {
        doc.Description().AddText(QStringLiteral("Read every question twice."), 0, 0);
        if (APlan.Pictures)
            doc.Description().AddPicture(picture);
    }
    for (int i = 0; i < APlan.Labs; ++i) {
        auto lab = std::make_unique<TZELLab>();
        // Each lab gets distinct values: the first has Param1 4711 and the name Lab_01.swf, the
        // second 4712 and Lab_02.swf.
        lab->Param1 = QString::number(4711 + i);
        lab->LabName = QStringLiteral("Lab_0%1.swf").arg(i + 1);
        lab->LabTitle = QStringLiteral("Routing lab %1").arg(i + 1);
        lab->LabFlashContent.SetBytes(QByteArray(100, 'F'));
        doc.LabCollection().AddLab(std::move(lab));
    }
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    exam->ExamTitle = QStringLiteral("Exam 1");
    for (const TWindowQuestion& plan : APlan.Questions) {
        std::unique_ptr<TQuestion> question = ViewReadyQuestion(plan.Type, plan.Points);
        // With Pictures set, a choice question's first block is replaced by a short text followed
        // by the red picture.
        if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question.get()); choice && APlan.Pictures) {
            QList<QByteArray> blocks = ReadAllBlocks(*choice, choice->QuestionData());
            TRichDocument text;
            text.AddText(QStringLiteral("Question?"), 0, 0);
            text.AddPicture(picture);
            blocks[0] = text.SaveToBytes();
            choice->QuestionData().Clear();
            AppendBlocks(*choice, choice->QuestionData(), blocks);
        }
        // The edits below overwrite the same first block in turn, so if a plan sets both Lines and
        // Html, the Html text is what remains.
        if (plan.Lines > 0) {
            // The question text leads the text blocks.
            TMemoryStream& texts = question->StreamWithQuestionText();
            QList<QByteArray> blocks = ReadAllBlocks(*question, texts);
            blocks[0] = NumberedLines(QStringLiteral("Question"), plan.Lines);
            texts.Clear();
            AppendBlocks(*question, texts, blocks);
        }
        if (!plan.Html.isEmpty()) {
            QTextDocument page;
            page.setHtml(plan.Html);
            TMemoryStream& texts = question->StreamWithQuestionText();
            QList<QByteArray> blocks = ReadAllBlocks(*question, texts);
            blocks[0] = RichDocumentFromQt(page, doc.Style()).SaveToBytes();
            texts.Clear();
            AppendBlocks(*question, texts, blocks);
        }
        // Block 1 of the choice data is replaced, leaving the question text in block 0 as it was.
        if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question.get()); choice && !plan.ChoiceHtml.isEmpty()) {
            QTextDocument page;
            page.setHtml(plan.ChoiceHtml);
            // The question text, then the choices.
            QList<QByteArray> blocks = ReadAllBlocks(*choice, choice->QuestionData());
            blocks[1] = RichDocumentFromQt(page, doc.Style()).SaveToBytes();
            choice->QuestionData().Clear();
            AppendBlocks(*choice, choice->QuestionData(), blocks);
        }
        // A non-empty CorrectAnswer replaces the answer that ViewReadyQuestion gave the question.
        if (!plan.CorrectAnswer.isEmpty())
            question->CorrectAnswerData().SetBytes(plan.CorrectAnswer);
        if (auto* image = dynamic_cast<TImageQuestion*>(question.get());
            image && (plan.PictureHeight > 0 || plan.PictureWidth > 0)) {
            const QImage own = QImage::fromData(image->BackgroundImage().Bytes());
            const QImage tall = BandedPicture(plan.PictureWidth > 0 ? plan.PictureWidth : own.width(),
                                              plan.PictureHeight > 0 ? plan.PictureHeight : own.height(), own);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            tall.save(&buffer, "PNG");
            image->ImageType = 3;
            image->BackgroundImage().SetBytes(png);
        }
        // The question is copied into the document under the plan's section; the local question is
        // dropped afterwards.
        AddQuestionCopy(doc, exam, *question, plan.Section);
    }
    return SaveToBytes(doc);
}

QImage BandedPicture(int AWidth, int AHeight, const QImage& ATop) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    for (int y = 0; y < AHeight; ++y) {
        // Every row has a single colour: row 10, for example, is (70, 194, 5). Red grows by 7 per
        // row, so adjacent rows always differ.
        const QRgb colour = qRgb((y * 7) % 256, (y * 13 + 64) % 256, (y / 2) % 256);
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), AWidth, colour);
    }
    // With a null ATop, the picture shows only the bands.
    if (!ATop.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, ATop);
    }
    return image;
}

QByteArray CaseStudyWindowFile(bool AShowDescription, bool ASections) {
    // The default plan is one exam with three sets: a plain set first, then two testlets.
    return CaseStudyWindowFile({{{false, QString(), 1, false},
                                 {true, QStringLiteral("Contoso"), 2, true},
                                 {true, QStringLiteral("Fabrikam"), 1, false}}},
                               AShowDescription, ASections);
}

QByteArray CaseStudyWindowFile(const std::vector<std::vector<TCaseStudySetPlan>>& AExams, bool AShowDescription,
                               bool ASections) {
    // Every set and question below is created through the document's collections; the bytes come
    // from saving that document.
    EnsureKeyBlock();
    TZELExamDocument doc;
    doc.FileProperties().FileType = vftCaseStudy;
    doc.FileProperties().ExamTitle = QStringLiteral("Cases");
    doc.FileProperties().TimeLimit = 30;
    doc.FileProperties().ShowDescription = AShowDescription;
    // With sections on, questions in testlets are placed under 2 and all others under 1; with
    // sections off, every question gets -1.
    if (ASections) {
        doc.SectionCollection().AddNewSection(QStringLiteral("Design"));
        doc.SectionCollection().AddNewSection(QStringLiteral("Security"));
    }
    if (AShowDescription) {
        doc.Description().AddText(QStringLiteral("Read the case studies first."), 0, 0);
        doc.Description().AddText(QStringLiteral("Guide: "), 0, 0);
        // The link text is given the document's hyperlink style together with its target.
        doc.Description().AddText(QStringLiteral("zel.example.org/guide"), HyperlinkTextStyle(doc.Style(), 0), -1,
                                  QStringLiteral("http://zel.example.org/guide"));
    }
    // A text of ALines numbered lines when set.
    auto text = [](const QString& AText, int ALines) {
        return ALines > 0 ? NumberedLines(AText, ALines) : RichBlock(AText);
    };
    // Each page gets a caption and text built the same way as the overview: numbered lines when
    // ALines is above 0, one block otherwise.
    auto page = [&text](const QString& ACaption, const QString& AText, int ALines) {
        auto data = std::make_unique<TCaseStudyPageData>();
        data->Caption = ACaption;
        data->PageTextStream.SetBytes(text(AText, ALines));
        return data;
    };
    for (size_t e = 0; e < AExams.size(); ++e) {
        auto* exam = dynamic_cast<TZELCaseStudyExam*>(doc.ExamCollection().AddNewExam(etCaseStudyBased));
        // The first exam is titled "Case exam", later ones "Case exam 2", "Case exam 3" and so on.
        exam->ExamTitle = e == 0 ? QStringLiteral("Case exam") : QStringLiteral("Case exam %1").arg(e + 1);
        for (const TCaseStudySetPlan& plan : AExams[e]) {
            TZELQuestionSet* set =
                doc.ExamCollection().AddNewQuestionSet(exam, plan.Testlet ? qstTestlet : qstQuestionSet);
            // Only testlets get a title, an overview, two pages and an optional exhibit; a plain
            // question set gets questions only.
            if (auto* testlet = dynamic_cast<TZELTestlet*>(set)) {
                testlet->Title = plan.Name;
                testlet->OverviewTextStream.SetBytes(text(plan.Name + QStringLiteral(" overview"), plan.Lines));
                testlet->AddPageData(
                    page(QStringLiteral("Company"), plan.Name + QStringLiteral(" company"), plan.Lines));
                testlet->AddPageData(page(QStringLiteral("Plans"), plan.Name + QStringLiteral(" plans"), plan.Lines));
                if (plan.Exhibit) {
                    // A throwaway choice question builds the exhibit bytes through SetExhibits;
                    // its count and data are then copied onto the testlet.
                    TMultipleChoiceQuestion carrier;
                    carrier.FormatVersion = testlet->FormatVersion;
                    SetExhibits(carrier, {{QStringLiteral("Network"), 2, PictureFile(40, 30)}});
                    testlet->ExhibitCount = carrier.ExhibitCount;
                    testlet->ExhibitDataStream.SetBytes(carrier.ExhibitData().Bytes());
                }
            }
            // Each set gets plan.Questions questions of plan.Type, at 5 points each.
            for (int q = 0; q < plan.Questions; ++q) {
                std::unique_ptr<TQuestion> question = ViewReadyQuestion(plan.Type, 5);
                AddQuestionCopy(doc, set, *question, ASections ? (plan.Testlet ? 2 : 1) : -1);
            }
        }
    }
    return SaveToBytes(doc);
}

QImage FirstPage(const QString& APdf, const QString& ADir) {
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // When no pdftoppm is found on the path, a null image is returned.
    if (renderer.isEmpty())
        return QImage();
    const QString prefix = QDir(ADir).filePath(QFileInfo(APdf).baseName());
    // Only page 1 is rendered, at 30 dpi, to PNG files named after the PDF inside ADir.
    QProcess::execute(renderer, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), APdf, prefix});
    // Both names are tried because the renderer may zero-pad the page number in the output name.
    for (const QString& name : {prefix + QStringLiteral("-1.png"), prefix + QStringLiteral("-01.png")})
        if (QFileInfo::exists(name))
            return QImage(name);
    return QImage();
}

int InkedPixels(const QImage& APage) {
    int ink = 0;
    for (int y = 0; y < APage.height(); ++y)
        for (int x = 0; x < APage.width(); ++x)
            if (qGray(APage.pixel(x, y)) < 200)
                ++ink;
    return ink;
}

QString ReadRecordFileName(TMemoryStream& AStored) {
    const QString fileName = ReadStreamString(AStored);
    // The integer after the name is read and discarded, which leaves the stream at the data that
    // follows it.
    ReadStreamInteger(AStored);
    return fileName;
}

QByteArray ChoiceExamFile(const std::vector<int>& APoints) {
    TWindowExamPlan plan;
    for (int points : APoints)
        plan.Questions.push_back({0, points, -1});
    return WindowExamFile(plan);
}

TPopupButton* PopupButton(TExamForm& AExam, const char* AName) {
    // Finds the button by object name; the result is nullptr if there is no such button.
    return AExam.findChild<TPopupButton*>(QString::fromLatin1(AName));
}

bool ChooseFromMenu(TPopupButton* AButton, QAction* AAction) {
    // A missing or hidden button is refused before any click is made.
    if (!AButton || !AButton->isVisible())
        return false;
    bool shown = false;
    bool chosen = false;
    QTimer watch;
    watch.setInterval(5);
    // Every 5 ms the timer looks for an open popup menu. The shown flag lets only the first menu
    // be handled.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || shown)
            return;
        shown = true;
        // If the action is not in that menu or is disabled, the menu is closed and nothing is
        // chosen.
        if (!menu->actions().contains(AAction) || !AAction->isEnabled()) {
            menu->close();
            return;
        }
        chosen = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(AAction).center());
    });
    watch.start();
    // The press opens the menu. qWait then lets the watch run for 30 ms; if no menu appears in
    // that time, the result is false.
    QTest::mousePress(AButton, Qt::LeftButton, {}, AButton->rect().center());
    QTest::qWait(30);
    return chosen;
}

void OnNextModal(QObject* AOwner, std::function<void(QWidget*)> AAction) {
    // Parented to AOwner, so the timer is destroyed with the owner if no modal widget ever
    // appears. It polls every 5 ms.
    auto* timer = new QTimer(AOwner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, AAction] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        // The timer is stopped before the action runs, so the action runs once.
        timer->deleteLater();
        AAction(modal);
    });
    timer->start();
}

TRealPlayerBoxes::TRealPlayerBoxes() {
    // An empty answerer removes any answerer that was set before; then the player's own message
    // boxes are installed.
    SetMessageBoxAnswerer({});
    InstallPlayerMessageBoxes();
}

TRealPlayerBoxes::~TRealPlayerBoxes() { SetMessageBoxPresenter({}); }

void ClickBoxButton(QWidget* ABox, const QString& AName) {
    // A null box or a hidden button records a non-fatal failure instead of aborting the test.
    auto* button = ABox ? ABox->findChild<TRectButton*>(AName) : nullptr;
    if (button && button->isVisible())
        ClickAt(button, button->rect().center());
    else
        ADD_FAILURE() << "no " << AName.toStdString() << " in the box";
}

void ExamWindowTest::SetUp() {
    ASSERT_TRUE(FDir.isValid());
    // The options, history, sessions and exam list all share one database file in the test's
    // folder.
    FDatabase = std::make_unique<TSQLiteDatabase>(FDir.filePath(QStringLiteral("shared.db")));
    FOptions = std::make_unique<TManagerOptions>(FDatabase.get());
    // As the main window does when it first shows.
    FOptions->TakeBuiltDefaultFont();
    // Random order is off so tests can rely on question and choice positions, and every optional
    // button is on so tests can click them.
    FOptions->RandomQuestions = false;
    FOptions->RandomChoices = false;
    FOptions->EnablePreviousAndReviewButtons = true;
    FOptions->EnableShowAnswerButton = true;
    FOptions->EnableViewAnswersButton = true;
    FOptions->EnablePauseButton = true;
    FHistory = std::make_unique<TZELHistoryManager>(FDatabase.get());
    FSessions = std::make_unique<TExamSessionsContainer>(FDatabase.get());
    FExamList = std::make_unique<TExamList>(nullptr, FDatabase.get());
    // The form is made last because it links to the objects created above.
    FForm = MakeForm();
    FForm->resize(1150, 675);
}

std::unique_ptr<TExamForm> ExamWindowTest::MakeForm() {
    auto form = std::make_unique<TExamForm>();
    // The form gets raw pointers only; the fixture owns these objects, so they must outlive the
    // form.
    form->ManagerOptionsLink = FOptions.get();
    form->HistoryManagerLink = FHistory.get();
    form->ExamSessionsContainerLink = FSessions.get();
    form->IncorrectQuestionsSQLiteTableLink = FHistory->IncorrectQuestionsSQLiteTable();
    form->ExamListLink = FExamList.get();
    // Any printer set-up request is answered false.
    form->OnSetupPrinter = [](QPrinter&) { return false; };
    return form;
}

void ExamWindowTest::TearDown() {
    // FWatches is dropped before the form, and the form before the objects it links to, which are
    // members that are destroyed later.
    FWatches.reset();
    FForm.reset();
}

QString ExamWindowTest::WriteFile(const QByteArray& ABytes, const QString& AName) {
    const QString path = FDir.filePath(AName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
    return path;
}

TFillInTheBlankViewFrame* ExamWindowTest::StartBlankQuestion(const QByteArray& AAnswers) {
    TWindowExamPlan plan;
    // The plan is a single fill-in-the-blank question worth 5 points, with the given bytes as its
    // right answer.
    plan.Questions = {{qtFillInTheBlank, 5, -1, AAnswers}};
    if (!Start(WindowExamFile(plan))) {
        ADD_FAILURE() << "the exam did not start";
        return nullptr;
    }
    FForm->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    // After exposure, a further 30 ms lets the first question's frame lay itself out.
    QTest::qWait(30);
    auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
    EXPECT_TRUE(frame && frame->UserResponseEdit()->isVisible()) << "the response in view";
    return frame;
}

bool ExamWindowTest::Start(const QByteArray& AFile, const TZELExamLaunchOptions& ALaunch) {
    TZELExamLaunchOptions launch = ALaunch;
    // "Ann" is used as the candidate name whenever the caller leaves it empty.
    if (launch.CandidateName.isEmpty())
        launch.CandidateName = QStringLiteral("Ann");
    const bool started = FForm->LoadExamFileFromCommandLine(WriteFile(AFile), launch);
    // The form is shown only when loading succeeded.
    if (started)
        FForm->show();
    return started;
}

void ExamWindowTest::ChooseAnswer(int AChoice) {
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    QAbstractButton* control = frame->ChoiceControl(AChoice);
    ASSERT_NE(control, nullptr);
    // click() goes through the button's own handling, so the choice is recorded the same way as a
    // user's click.
    control->click();
}

void ExamWindowTest::Click(const char* AButton) {
    TRectButton* button = FForm->Button(QLatin1String(AButton));
    ASSERT_NE(button, nullptr) << AButton;
    // A hidden button fails the test instead of receiving a click that would do nothing.
    ASSERT_TRUE(button->isVisible()) << AButton;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Pending events are processed so the click's effects have happened before the caller checks
    // them.
    QCoreApplication::processEvents();
}

bool ExamWindowTest::ViewStoredAnswers() {
    TZELHistoryItem* record = FForm->Core().HistoryItem;
    std::unique_ptr<TMemoryStream> stored = record ? record->FullExamInfo() : nullptr;
    // There is nothing to view when there is no history item or it stores no exam info.
    if (!stored)
        return false;
    // The file name is read off the front of the record, which leaves the stream at the stored
    // answers that ViewAnswers reads.
    const QString fileName = ReadRecordFileName(*stored);
    // The form's state is cleared before it shows the stored answers.
    FForm->ClearState();
    return FForm->ViewAnswers(record, fileName, *stored);
}

QStringList ExamWindowTest::BoxTexts() const {
    QStringList texts;
    // One text per box request, in the order the requests were made.
    for (const TMessageBoxRequest& request : ViewBoxes().Requests)
        texts << request.Text;
    return texts;
}

}  // namespace zel::test
