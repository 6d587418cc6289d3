// File > Import of the real main window driven by keys alone, as the
// platform delivers them: to the window that has the focus. Every source
// kind walks its pages with Enter; an RTF preview's wait dialog must hand
// the keyboard back to the wizard. Cancel while the questions are added
// leaves a saved file as it was, without a word.

#include "designer/ImportWizardFormUnit.h"
#include "designer/MainFormUnit.h"
#include "import/OdtFixture.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "services/base/TextFormat.h"
#include "platform/richtext/RichDocument.h"
#include "support/ZelTest.h"
#include "support/model/ExamFileFixture.h"
#include "support/model/ExamTreeFixture.h"
#include "DesignerWindowTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <sys/stat.h>
#include <functional>

#include <gtest/gtest.h>

namespace zel {
namespace {

using zel::test::L;

// Two numbered questions under an introduction, with AMark in the first.
QStringList TwoQuestions(const QString& AMark) {
    return {L("About it"), L("1. ") + AMark + L(" question?"), L("A. one"), L("B. two"), L("Answer: B"),
            L("2. Second question?"), L("A. yes"), L("B. no"), L("Answer: A")};
}

QByteArray Rtf(const QStringList& ALines) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\n";
    for (const QString& line : ALines)
        rtf += "\\pard {\\f1 " + line.toLatin1() + "}\\par\n";
    return rtf + "}";
}

class ImportWizardKeysTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        ImportWizardRunner() = nullptr;
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->resize(1000, 700);
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
    QString Write(const QString& AName, const QByteArray& AData) {
        const QString path = Dir.filePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AData);
        return path;
    }
    TExamFile& File() { return Window->ExamFile(); }
    // An exam file of one question that says "Stored question".
    QString WriteStoredExam(const QString& AName) {
        TZELExamDocument document;
        TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
        test::AddSampleQuestion(document, exam, 0, -1, L("Stored question"), test::TInnerForm::Scrambled);
        return Write(AName, test::SaveToBytes(document));
    }

    // A key as the platform gives it: to the window with the focus.
    static void Key(int AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QWindow* target = QGuiApplication::focusWindow();
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible()) << "the keyboard is held by the hidden " << qPrintable(target->objectName());
        QTest::keyClick(target, Qt::Key(AKey), AModifiers);
        QTest::qWait(20);
    }
    static void Type(const QString& AText) {
        for (const QChar c : AText) {
            QWindow* target = QGuiApplication::focusWindow();
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(target->isVisible()) << "the keyboard is held by the hidden " << qPrintable(target->objectName());
            QTest::keyClick(target, c.toLatin1());
        }
        QTest::qWait(20);
    }
    static TImportWizardForm* Wizard() { return qobject_cast<TImportWizardForm*>(QApplication::activeModalWidget()); }

    // Runs File > Import; AKeys drives the wizard once it is on screen.
    void Import(const std::function<void(TImportWizardForm&)>& AKeys) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 500 && !(Wizard() && Wizard()->isActiveWindow()); ++i)
                QTest::qWait(10);
            TImportWizardForm* wizard = Wizard();
            ASSERT_NE(wizard, nullptr);
            ran = true;
            AKeys(*wizard);
            // Whatever happened, the run ends.
            for (int i = 0; i < 50 && Wizard() == wizard; ++i)
                QTest::qWait(10);
            if (Wizard() == wizard)
                wizard->reject();
        });
        Window->Action(L("acFileImport"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(ran);
    }

    // Page 2, which opens on the chosen kind: the arrow keys to AKind and
    // Space.
    static void ChooseKind(TImportWizardForm& AWizard, TImportedType AKind) {
        auto* page = AWizard.findChild<QRadioButton*>(L("TextRadioButton"))->parentWidget();
        ASSERT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
        const char* names[] = {"TextRadioButton", "RTFRadioButton", "ZELRadioButton", "ODTRadioButton"};
        ArrowTo(AWizard.findChild<QRadioButton*>(L(names[AKind])));
    }

    // The arrow keys from the focused choice to AWanted, then Space when
    // they did not choose it.
    static void ArrowTo(QRadioButton* AWanted) {
        for (int i = 0; i < 8 && QApplication::focusWidget() != AWanted; ++i) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            Key(at->mapToGlobal(QPoint()).y() > AWanted->mapToGlobal(QPoint()).y() ? Qt::Key_Up : Qt::Key_Down);
        }
        ASSERT_EQ(QApplication::focusWidget(), AWanted);
        if (!AWanted->isChecked())
            Key(Qt::Key_Space);
        ASSERT_TRUE(AWanted->isChecked());
    }

    // Page 3: the field emptied, the name typed and previewed (the typing
    // pauses), then a key that must still reach the field.
    static void TypeSource(TImportWizardForm& AWizard, const QString& AFileName) {
        QLineEdit* name = AWizard.Frames().Step3->ImportFileNameText();
        ASSERT_EQ(QApplication::focusWidget(), name);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Delete);
        Type(AFileName + L("x"));
        QTest::qWait(600);
        Key(Qt::Key_Backspace);
        QTest::qWait(600);
        EXPECT_EQ(name->text(), AFileName);
        EXPECT_TRUE(AWizard.Frames().Step3->PreviewLoadedSuccessfully()) << qPrintable(AFileName);
    }

    // Enter from page APage to the next one.
    static void EnterTo(TImportWizardForm& AWizard, int APage) {
        Key(Qt::Key_Return);
        for (int i = 0; i < 500 && AWizard.Frames().CurrentStepIndex() != APage; ++i)
            QTest::qWait(10);
        ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), APage);
    }

    // Whether the first question of exam AExam says AText.
    bool FirstQuestionSays(int AExam, const QString& AText) {
        auto* question = dynamic_cast<TQuestion*>(File().ExamCollection().GetExam(AExam)->GetItem(0));
        return question && question->FindTextInBlocks(AText, {});
    }

};

// Every kind of source from page 1 to the import by Enter alone; page 3's
// name typed, previewed and still editable. Then a second RTF import in the
// same run: page 3 opens on the last RTF, and a new name typed there is the
// one imported.
TEST_F(ImportWizardKeysTest, EnterWalksEveryPageToTheImportForEverySourceKind) {
    const QString text = Write(L("Text.txt"), TwoQuestions(L("Plain")).join(u'\n').toUtf8());
    const QString rtf = Write(L("First.rtf"), Rtf(TwoQuestions(L("Rich"))));
    const QString secondRtf = Write(L("Second.rtf"), Rtf(TwoQuestions(L("Newer"))));
    test::TOdtFixture odt;
    QString body;
    for (const QString& line : TwoQuestions(L("Open")))
        body += L("<text:p>") + line + L("</text:p>");
    odt.Entries["content.xml"] = test::OdtContent(body);
    const QString odtFile = Dir.filePath(L("Open.odt"));
    ASSERT_TRUE(odt.Write(odtFile));
    const QString examFile = WriteStoredExam(L("Stored.zel"));
    const struct {
        const char* Name;
        TImportedType Kind;
        QString File;
        QString Mark;
    } cases[] = {
        {"text", itTXT, text, L("Plain")},
        {"RTF", itRTF, rtf, L("Rich")},
        {"ODT", itODT, odtFile, L("Open")},
        {"exam file", itZEL, examFile, L("Stored question")},
    };
    int exams = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int result = -1;
        Import([&](TImportWizardForm& AWizard) {
            EnterTo(AWizard, 1);
            ChooseKind(AWizard, c.Kind);
            EnterTo(AWizard, 2);
            TypeSource(AWizard, c.File);
            for (int page = 3; page <= 5; ++page)
                EnterTo(AWizard, page);
            EXPECT_EQ(QApplication::focusWidget(), AWizard.NextButton());
            Key(Qt::Key_Return);
            result = AWizard.result();
        });
        ASSERT_EQ(result, int(QDialog::Accepted)) << Boxes.join(u'|').toStdString();
        ASSERT_EQ(File().ExamCollection().ItemCount(), ++exams);
        EXPECT_TRUE(FirstQuestionSays(exams - 1, c.Mark));
    }

    // The RTF kind once more: page 3 opens on the last RTF, previewed, and
    // a new name typed there is the one imported.
    Import([&](TImportWizardForm& AWizard) {
        EnterTo(AWizard, 1);
        ChooseKind(AWizard, itRTF);
        EnterTo(AWizard, 2);
        EXPECT_EQ(AWizard.Frames().Step3->ImportFileNameText()->text(), rtf);
        TypeSource(AWizard, secondRtf);
        for (int page = 3; page <= 5; ++page)
            EnterTo(AWizard, page);
        Key(Qt::Key_Return);
    });
    ASSERT_EQ(File().ExamCollection().ItemCount(), exams + 1) << Boxes.join(u'|').toStdString();
    EXPECT_TRUE(FirstQuestionSays(exams, L("Newer")));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// Pages 2 and 4 open with the focus on their chosen round choice, in
// either set of pages: the arrow keys move among the choices and Enter goes
// on. With the focus left on Next, Down once reached Cancel and Enter
// closed the wizard.
TEST_F(ImportWizardKeysTest, TheChoicePagesFocusTheirChosenChoiceSoArrowsAndEnterGoOn) {
    const QString text = Write(L("Arrows.txt"), TwoQuestions(L("Plain")).join(u'\n').toUtf8());
    const QString examFile = WriteStoredExam(L("Arrows.zel"));
    const struct {
        const char* Name;
        const char* Kind;
        QString File;
        const char* Chosen;  // page 4's choice as it opens
        const char* Other;
        QString Mark;
    } cases[] = {
        {"text", "TextRadioButton", text, "NumberRadioButton", "PrefixedNumberRadioButton", L("Plain")},
        {"exam file", "ZELRadioButton", examFile, "ImportExamStructureRadioButton", "ImportOnlyQuestionsRadioButton",
         L("Stored question")},
    };
    int exams = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int result = -1;
        Import([&](TImportWizardForm& AWizard) {
            EnterTo(AWizard, 1);
            auto* kind = AWizard.findChild<QRadioButton*>(L(c.Kind));
            auto* focused = qobject_cast<QRadioButton*>(QApplication::focusWidget());
            ASSERT_NE(focused, nullptr) << "the focus is on " << qPrintable(QApplication::focusWidget()->objectName());
            EXPECT_TRUE(kind->parentWidget()->isAncestorOf(focused));
            EXPECT_TRUE(focused->isChecked());
            // Down to the last kind and back up to the wanted one.
            ArrowTo(AWizard.findChild<QRadioButton*>(L("ODTRadioButton")));
            ArrowTo(kind);
            ASSERT_EQ(Wizard(), &AWizard);
            EXPECT_EQ(AWizard.Frames().CurrentStepIndex(), 1);
            EnterTo(AWizard, 2);
            TypeSource(AWizard, c.File);
            EnterTo(AWizard, 3);
            auto* chosen = AWizard.findChild<QRadioButton*>(L(c.Chosen));
            EXPECT_EQ(QApplication::focusWidget(), chosen);
            ArrowTo(AWizard.findChild<QRadioButton*>(L(c.Other)));
            ArrowTo(chosen);
            ASSERT_EQ(Wizard(), &AWizard);
            EXPECT_EQ(AWizard.Frames().CurrentStepIndex(), 3);
            for (int page = 4; page <= 5; ++page)
                EnterTo(AWizard, page);
            Key(Qt::Key_Return);
            result = AWizard.result();
        });
        ASSERT_EQ(result, int(QDialog::Accepted)) << Boxes.join(u'|').toStdString();
        ASSERT_EQ(File().ExamCollection().ItemCount(), ++exams);
        EXPECT_TRUE(FirstQuestionSays(exams - 1, c.Mark));
    }
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// Page 3 says what stands in the way of a name typed and Enter: a name of
// nothing does not exist, while a folder or a named pipe is there but is no
// regular file (both were said not to exist). The page stays, the field as
// typed.
TEST_F(ImportWizardKeysTest, TheSourcePageTellsANamedPipeOrAFolderFromAMissingFile) {
    const QString pipe = Dir.filePath(L("Pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = Dir.filePath(L("Folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = Dir.filePath(L("Missing.txt"));
    const struct {
        const char* Name;
        QString File;
        QString Box;
    } cases[] = {
        {"a missing file", missing, Store->GetString(L("SELECTED_FILE_DOESNT_EXIST"))},
        {"a named pipe", pipe, NotARegularFileMessage(pipe)},
        {"a folder", folder, NotARegularFileMessage(folder)},
    };
    bool walked = false;
    Import([&](TImportWizardForm& AWizard) {
        EnterTo(AWizard, 1);
        ChooseKind(AWizard, itTXT);
        EnterTo(AWizard, 2);
        QLineEdit* name = AWizard.Frames().Step3->ImportFileNameText();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            ASSERT_EQ(QApplication::focusWidget(), name);
            Key(Qt::Key_A, Qt::ControlModifier);
            Key(Qt::Key_Delete);
            Type(c.File);
            // The author pauses, then presses Enter.
            QTest::qWait(600);
            Boxes.clear();
            Key(Qt::Key_Return);
            QTest::qWait(50);
            EXPECT_EQ(Boxes, QStringList{c.Box});
            EXPECT_EQ(AWizard.Frames().CurrentStepIndex(), 2);
            EXPECT_EQ(name->text(), c.File);
        }
        walked = true;
        Key(Qt::Key_Escape);
    });
    EXPECT_TRUE(walked);
    EXPECT_FALSE(File().IsOpened());
}

// The controls of the page on screen that share a keyboard letter.
QStringList SharedLetters(TImportWizardForm& AWizard) {
    QMap<QChar, QStringList> byLetter;
    for (QWidget* widget : AWizard.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&AWizard) || !widget->isEnabled())
            continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            text = label->text();
        const QChar letter = test::MnemonicOf(text);
        if (!letter.isNull())
            byLetter[letter] << text;
    }
    QStringList shared;
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
        if (it.value().size() > 1)
            shared << it.value().join(L(" / "));
    return shared;
}

// In either language, on every page of either set, each keyboard letter
// names one control, and Alt with Next's letter goes on: on the number
// format page it once chose "Number with a dot" instead.
TEST_F(ImportWizardKeysTest, EveryPageGivesEachLetterOneControlAndAltNextGoesOnInEitherLanguage) {
    const QString text = Write(L("Letters.txt"), TwoQuestions(L("Plain")).join(u'\n').toUtf8());
    const QString examFile = WriteStoredExam(L("Letters.zel"));
    for (const QString& language : {L("English"), L("Русский")}) {
        Store->SetCurrentLanguage(language);
        for (const auto& [kind, file] : {std::pair{itTXT, text}, std::pair{itZEL, examFile}}) {
            SCOPED_TRACE(testing::Message() << language.toStdString() << ", kind " << int(kind));
            bool walked = false;
            Import([&](TImportWizardForm& AWizard) {
                for (int page = 0; page < 6; ++page) {
                    SCOPED_TRACE(testing::Message() << "page " << page + 1);
                    ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), page);
                    if (page == 1)
                        ChooseKind(AWizard, kind);
                    if (page == 2)
                        TypeSource(AWizard, file);
                    EXPECT_EQ(SharedLetters(AWizard), QStringList());
                    if (page == 5)
                        break;
                    const QChar next = test::MnemonicOf(AWizard.NextButton()->text()).toUpper();
                    ASSERT_FALSE(next.isNull());
                    // A Cyrillic letter's key has no ASCII form: its text is
                    // given as the keyboard gives it.
                    QWindow* target = QGuiApplication::focusWindow();
                    ASSERT_NE(target, nullptr);
                    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(next.unicode()), QString(next.toLower()),
                                        Qt::AltModifier);
                    for (int i = 0; i < 300 && AWizard.Frames().CurrentStepIndex() == page; ++i)
                        QTest::qWait(10);
                }
                walked = AWizard.Frames().CurrentStepIndex() == 5;
                Key(Qt::Key_Escape);
            });
            EXPECT_TRUE(walked);
        }
    }
    Store->SetCurrentLanguage(L("English"));
    EXPECT_EQ(File().ExamCollection().ItemCount(), 0);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// The first page says how a source is marked, section lines included: in
// either language its text shows whole on the page.
TEST_F(ImportWizardKeysTest, TheFirstPageShowsItsWholeTextInEitherLanguage) {
    for (const QString& language : {L("English"), L("Русский")}) {
        SCOPED_TRACE(language.toStdString());
        Store->SetCurrentLanguage(language);
        bool checked = false;
        Import([&](TImportWizardForm& AWizard) {
            QTest::qWait(50);
            auto* label = AWizard.findChild<QLabel*>(L("Step1TextLabel"));
            ASSERT_NE(label, nullptr);
            ASSERT_TRUE(label->isVisible());
            EXPECT_TRUE(label->text().contains(L("Section:")));
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
            const QRect onPage(label->mapTo(label->parentWidget(), QPoint(0, 0)), label->size());
            EXPECT_TRUE(label->parentWidget()->rect().contains(onPage));
            checked = true;
            Key(Qt::Key_Escape);
        });
        EXPECT_TRUE(checked);
    }
    Store->SetCurrentLanguage(L("English"));
}

// The texts on screen in the wizard that do not show whole: a button or a
// one-line label narrower than its text, a wrapped label shorter than its
// lines, or either reaching past its parent.
QStringList ClippedTexts(TImportWizardForm& AWizard) {
    QStringList clipped;
    for (QWidget* widget : AWizard.findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        bool whole = true;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            whole = button->width() >= button->sizeHint().width();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            whole = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                      : label->width() >= label->sizeHint().width();
        }
        if (text.isEmpty())
            continue;
        if (!whole || !widget->parentWidget()->rect().contains(widget->geometry()))
            clipped << text;
    }
    return clipped;
}

// Every page walked by the mouse in either language and for every set of
// pages shows its texts whole: in Russian the exam-file settings once cut
// the structure choice short; the wizard widens for it, still centred. On the source page the field stays under its
// line when no preview shows (exam file, ODT); it once sank to the page's
// foot. Cancel on the last page imports nothing.
TEST_F(ImportWizardKeysTest, EveryPageWalkedByTheMouseShowsItsTextsWholeInEitherLanguage) {
    const QString text = Write(L("Whole.txt"), TwoQuestions(L("Plain")).join(u'\n').toUtf8());
    test::TOdtFixture odt;
    QString body;
    for (const QString& line : TwoQuestions(L("Open")))
        body += L("<text:p>") + line + L("</text:p>");
    odt.Entries["content.xml"] = test::OdtContent(body);
    const QString odtFile = Dir.filePath(L("Whole.odt"));
    ASSERT_TRUE(odt.Write(odtFile));
    const QString examFile = WriteStoredExam(L("Whole.zel"));
    const char* radios[] = {"TextRadioButton", "RTFRadioButton", "ZELRadioButton", "ODTRadioButton"};
    for (const QString& language : {L("English"), L("Русский")}) {
        Store->SetCurrentLanguage(language);
        for (const auto& [kind, file] : {std::pair{itTXT, text}, std::pair{itODT, odtFile}, std::pair{itZEL, examFile}}) {
            SCOPED_TRACE(testing::Message() << language.toStdString() << ", kind " << int(kind));
            bool walked = false;
            Import([&](TImportWizardForm& AWizard) {
                // Widened or not, it stands centred on the window.
                const QPoint off = AWizard.geometry().center() - Window->geometry().center();
                EXPECT_LE(off.manhattanLength(), 16) << off.x() << ", " << off.y();
                for (int page = 0; page < 6; ++page) {
                    SCOPED_TRACE(testing::Message() << "page " << page + 1);
                    ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), page);
                    if (page == 1) {
                        // On its round mark: the row beyond its text takes no click.
                        auto* radio = AWizard.findChild<QRadioButton*>(L(radios[kind]));
                        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
                        ASSERT_TRUE(radio->isChecked());
                    }
                    if (page == 2) {
                        TIWStep3* step = AWizard.Frames().Step3;
                        QLineEdit* name = step->ImportFileNameText();
                        QTest::mouseClick(name, Qt::LeftButton);
                        name->selectAll();
                        QTest::keyClick(name, Qt::Key_Delete);
                        QTest::keyClicks(name, file);
                        QTest::qWait(600);
                        ASSERT_TRUE(step->PreviewLoadedSuccessfully());
                        auto* line = AWizard.findChild<QLabel*>(L("IWFrame3TextLabel"));
                        ASSERT_NE(line, nullptr);
                        // From the foot of the line's text, however tall its label.
                        const int below = name->mapTo(step, QPoint(0, 0)).y() -
                                          (line->mapTo(step, QPoint(0, 0)).y() + line->heightForWidth(line->width()));
                        EXPECT_LT(below, name->height()) << "the field sits " << below << " pixels under its line";
                    }
                    QTest::qWait(20);
                    EXPECT_EQ(ClippedTexts(AWizard), QStringList());
                    if (page == 5)
                        break;
                    QTest::mouseClick(AWizard.NextButton(), Qt::LeftButton);
                    for (int i = 0; i < 300 && AWizard.Frames().CurrentStepIndex() == page; ++i)
                        QTest::qWait(10);
                }
                walked = AWizard.Frames().CurrentStepIndex() == 5;
                QTest::mouseClick(AWizard.findChild<QPushButton*>(L("CancelButton")), Qt::LeftButton);
            });
            EXPECT_TRUE(walked);
        }
    }
    Store->SetCurrentLanguage(L("English"));
    EXPECT_FALSE(File().IsOpened());
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// An RTF whose first question shows a metafile: the last page, reached by
// keys, lists the picture the import leaves out, named by its question.
TEST_F(ImportWizardKeysTest, ThePictureAnRtfImportLeavesOutIsListedByItsQuestion) {
    QByteArray rtf = Rtf(TwoQuestions(L("Pictured")));
    rtf.replace("A. one", "{\\pict\\emfblip\\picw10\\pich10 0100000058000000}A. one");
    const QString source = Write(L("Pictured.rtf"), rtf);
    QStringList listed;
    Import([&](TImportWizardForm& AWizard) {
        EnterTo(AWizard, 1);
        ChooseKind(AWizard, itRTF);
        EnterTo(AWizard, 2);
        TypeSource(AWizard, source);
        for (int page = 3; page <= 5; ++page)
            EnterTo(AWizard, page);
        QListWidget* list = AWizard.Frames().Step6->WarningsListBox();
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(listed, QStringList{FormatText(LocalizedText(L("IMPORT_WARNING_IN_QUESTION")),
                                             {L("1"), LocalizedText(L("IMPORT_PICTURE_UNREADABLE"))})});
    ASSERT_EQ(File().ExamCollection().ItemCount(), 1) << Boxes.join(u'|').toStdString();
    EXPECT_TRUE(FirstQuestionSays(0, L("Pictured")));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// After the wizard made a new document of an exam file, Save As opens in
// the source's folder with no name: Enter and Yes there save nothing over
// the source.
TEST_F(ImportWizardKeysTest, SaveAsAfterAWizardImportOfAnExamFileNeverProposesTheSource) {
    const QString folder = Dir.filePath(L("sources"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString source = WriteStoredExam(L("sources/Stored.zel"));
    const QByteArray sourceBytes = [&] {
        QFile in(source);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    Import([&](TImportWizardForm& AWizard) {
        EnterTo(AWizard, 1);
        ChooseKind(AWizard, itZEL);
        EnterTo(AWizard, 2);
        TypeSource(AWizard, source);
        for (int page = 3; page <= 5; ++page)
            EnterTo(AWizard, page);
        Key(Qt::Key_Return);
    });
    ASSERT_TRUE(File().IsOpened()) << Boxes.join(u'|').toStdString();
    const test::TSaveAsEnter saveAs = test::PressEnterInSaveAs(*Window);
    EXPECT_EQ(saveAs.Folder, QDir(folder).absolutePath());
    EXPECT_EQ(saveAs.Proposed, QString());
    EXPECT_TRUE(saveAs.OpenAfterEnter);
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), sourceBytes) << "the source is as it was";
}

// An RTF preview that takes a while: the wait box shows over the wizard, the
// keyboard stays with it, and Escape, Cancel or a close request stop the
// reading at once and leave the wizard on its page with the field as typed.
// A name typed while a file is read is previewed next, and Next on the name
// previewed reads nothing again.
TEST_F(ImportWizardKeysTest, ASlowRtfPreviewStopsAtEscapeCancelOrCloseAndKeepsTheTyping) {
    const QString first = Write(L("First.rtf"), Rtf(TwoQuestions(L("Rich"))));
    const QString second = Write(L("Second.rtf"), Rtf(TwoQuestions(L("Newer"))));
    const QString third = Write(L("Third.rtf"), Rtf(TwoQuestions(L("Third"))));
    const QString fourth = Write(L("Fourth.rtf"), Rtf(TwoQuestions(L("Fourth"))));
    Import([&](TImportWizardForm& AWizard) {
        TIWStep3* page = AWizard.Frames().Step3;
        QLineEdit* field = page->ImportFileNameText();
        std::atomic<int> reads{0};
        std::atomic<bool> hold{false};
        std::atomic<bool> held{false};
        // A read held until it is cancelled (at most a few seconds).
        page->OnPreviewReadStart = [&](const std::function<void()>& APoll) {
            ++reads;
            if (!hold)
                return;
            held = true;
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 5000) {
                APoll();
                QThread::msleep(2);
            }
        };
        // AWhileHeld runs (on this thread) once a held read has begun.
        auto whileHeld = [&](std::function<void()> AWhileHeld) {
            held = false;
            hold = true;
            auto* watch = new QTimer(&AWizard);
            QObject::connect(watch, &QTimer::timeout, [&held, &hold, watch, AWhileHeld] {
                if (!held)
                    return;
                watch->deleteLater();
                held = false;
                hold = false;
                AWhileHeld();
            });
            watch->start(5);
        };
        auto typeName = [&](const QString& AName) {
            Key(Qt::Key_A, Qt::ControlModifier);
            Key(Qt::Key_Delete);
            Type(AName);
        };
        EnterTo(AWizard, 1);
        ChooseKind(AWizard, itRTF);
        EnterTo(AWizard, 2);
        ASSERT_EQ(QApplication::focusWidget(), field);

        const struct {
            const char* Way;
            QString File;
            std::function<void()> Stop;
        } stops[] = {
            {"Escape", first, [] { Key(Qt::Key_Escape); }},
            {"Cancel", second, [&] { QTest::mouseClick(AWizard.CancelWizardButton(), Qt::LeftButton); }},
            {"close request", third, [&] { AWizard.close(); }},
        };
        for (const auto& stop : stops) {
            SCOPED_TRACE(stop.Way);
            bool stopped = false;
            whileHeld([&] {
                EXPECT_TRUE(page->ReadingPreview());
                auto* wait = AWizard.findChild<TProgressForm*>();
                ASSERT_NE(wait, nullptr);
                EXPECT_TRUE(wait->isVisible());
                EXPECT_EQ(QGuiApplication::focusWindow(), AWizard.windowHandle()) << "the wait box took the keyboard";
                EXPECT_FALSE(AWizard.NextButton()->isEnabled());
                stop.Stop();
                stopped = true;
            });
            typeName(stop.File);
            for (int i = 0; i < 300 && !stopped; ++i)
                QTest::qWait(10);
            ASSERT_TRUE(stopped);
            // The read ends at its next poll.
            for (int i = 0; i < 100 && page->ReadingPreview(); ++i)
                QTest::qWait(5);
            EXPECT_FALSE(page->ReadingPreview());
            EXPECT_EQ(Wizard(), &AWizard) << "the wizard closed";
            EXPECT_EQ(AWizard.Frames().CurrentStepIndex(), 2);
            EXPECT_EQ(field->text(), stop.File);
            EXPECT_FALSE(page->PreviewLoadedSuccessfully());
            EXPECT_FALSE(AWizard.findChild<TProgressForm*>()->isVisible());
            EXPECT_TRUE(AWizard.NextButton()->isEnabled());
            EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
            field->setFocus();
        }

        // Typed while a file is read: the keys reach the field, the read
        // stops, and the name typed is previewed.
        bool typed = false;
        whileHeld([&] {
            typeName(fourth);
            typed = true;
        });
        typeName(first);
        for (int i = 0; i < 300 && !typed; ++i)
            QTest::qWait(10);
        ASSERT_TRUE(typed);
        for (int i = 0; i < 200 && !page->PreviewLoadedSuccessfully(); ++i)
            QTest::qWait(10);
        EXPECT_EQ(field->text(), fourth);
        EXPECT_TRUE(page->PreviewLoadedSuccessfully());
        EXPECT_TRUE(page->PreviewRichView()->Document().PlainText().contains(L("Fourth")));

        // Next on the name previewed goes on without reading it again.
        const int before = reads;
        EnterTo(AWizard, 3);
        EXPECT_EQ(reads, before);
        // Back and Next again: still the same file, still no reading.
        Key(Qt::Key_B, Qt::AltModifier);
        for (int i = 0; i < 100 && AWizard.Frames().CurrentStepIndex() != 2; ++i)
            QTest::qWait(10);
        ASSERT_EQ(AWizard.Frames().CurrentStepIndex(), 2);
        EXPECT_EQ(reads, before);
        page->OnPreviewReadStart = nullptr;
    });
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

}  // namespace
}  // namespace zel
