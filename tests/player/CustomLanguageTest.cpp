#include "PlayerShellTestSupport.h"

#include "platform/Texts.h"
#include "player/CustomLanguageFormUnit.h"
#include "player/ScoreReportFrameUnit.h"
#include "session/ExamSessionCore.h"
#include "session/ZELHistory.h"
#include "player/SettingsFormUnit.h"
#include "views/controls/RectButtons.h"
#include "services/base/LocalizationStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace zel::player::test {
namespace {

using Languages = TPlayerShellTest;

QByteArray Utf16Pack(const QString& ATitle) {
    return EncodeLanguageLines({QStringLiteral("LANGUAGE_TITLE=") + ATitle, QStringLiteral("LANGUAGE_INFO=Ann"),
                                QStringLiteral("LANGUAGE_VERSION=1.0"), QStringLiteral("acFileAdd=&Ajouter...")});
}

QStringList Titles(const TCustomLanguageForm& AForm) {
    QStringList titles;
    for (int i = 0; i < AForm.LanguageListView()->topLevelItemCount(); ++i)
        titles << AForm.LanguageListView()->topLevelItem(i)->text(0);
    return titles;
}

TEST_F(Languages, AddDeleteAndExport) {
    auto form = TZELUIStateForm::Create<TCustomLanguageForm>(nullptr);
    EXPECT_EQ(Titles(*form), (QStringList{QStringLiteral("English"), QStringLiteral("Русский")}));

    // Added from a UTF-16 file; the same title again is refused.
    const QString file = WriteFile(QStringLiteral("fr.txt"), Utf16Pack(QStringLiteral("Français")));
    ASSERT_TRUE(form->AddLanguageFromFile(file));
    EXPECT_EQ(Titles(*form).last(), QStringLiteral("Français"));
    EXPECT_EQ(form->LanguageListView()->topLevelItem(2)->text(1), QStringLiteral("Ann"));
    EXPECT_FALSE(form->AddLanguageFromFile(file));
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0], LocalizedText(QStringLiteral("LANGUAGE_TITLE_EXIST")));
    EXPECT_EQ(Titles(*form).size(), 3);
    // A file without a title.
    FBoxes.clear();
    EXPECT_FALSE(form->AddLanguageFromFile(WriteFile(QStringLiteral("none.txt"),
                                                     EncodeLanguageLines({QStringLiteral("acFileAdd=x")}))));
    EXPECT_EQ(FBoxes.size(), 1);

    // Exported as the lines it holds.
    form->LanguageListView()->setCurrentItem(form->LanguageListView()->topLevelItem(2));
    const QString exported = FDir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(form->ExportSelectedLanguage(exported));
    EXPECT_TRUE(ReadLanguageFile(exported, true).contains(QStringLiteral("acFileAdd=&Ajouter...")));

    // English cannot be removed; the user language can, after a Yes.
    FBoxes.clear();
    form->LanguageListView()->setCurrentItem(form->LanguageListView()->topLevelItem(0));
    form->DeleteSelectedLanguage();
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0], LocalizedText(QStringLiteral("DELETE_STANDART_LANGUAGE_MESSAGE")));
    EXPECT_EQ(Titles(*form).size(), 3);
    form->LanguageListView()->setCurrentItem(form->LanguageListView()->topLevelItem(2));
    FBoxAnswer = IDYES;
    form->DeleteSelectedLanguage();
    EXPECT_EQ(Titles(*form).size(), 2);
    // Gone from the database too: a new store does not list it.
    Restart();
    EXPECT_EQ(GlobalLocalizationStore()->SupportedLanguageCount(), 2);
}

// Runs AStep on the dialog of class TDialog once it is the modal one.
template <typename TDialog>
void WhenModalOf(std::function<void(TDialog*)> AStep) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(AStep)] {
        auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

// Options > Language > Custom Language..., the language in use removed, OK:
// the box shows the language that is current now, the first one, and OK
// keeps it rather than taking whatever moved up into the old row.
TEST_F(Languages, RemovingTheLanguageInUseLeavesTheBoxOnTheOneNowCurrent) {
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    const bool wasAuto = store->Auto();
    const QString before = store->CurrentLanguageTitle();
    const QString french = QStringLiteral("Français");
    ASSERT_NE(store->AddCustomLanguage({QStringLiteral("LANGUAGE_TITLE=") + french,
                                        QStringLiteral("acFileAdd=&Ajouter...")}),
              nullptr);
    store->SetCurrentLanguage(french);
    auto window = MakeWindow();
    window->Hooks().Restart = [] {};
    ShowAndSettle(*window);
    FBoxAnswer = IDYES;
    FBoxes.clear();
    QString shownBefore, shownAfter;
    bool removed = false;
    WhenModalOf<TSettingsForm>([&](TSettingsForm* AOptions) {
        QComboBox* language = AOptions->Control<QComboBox>(QStringLiteral("LanguageComboBox"));
        shownBefore = language->currentText();
        WhenModalOf<TCustomLanguageForm>([&](TCustomLanguageForm* ADialog) {
            QTreeWidget* list = ADialog->LanguageListView();
            const QList<QTreeWidgetItem*> rows = list->findItems(french, Qt::MatchExactly);
            if (rows.size() == 1) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
                QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("DeleteButton")), Qt::LeftButton);
                removed = list->findItems(french, Qt::MatchExactly).isEmpty();
            }
            QTest::mouseClick(ADialog->OkButton(), Qt::LeftButton);
        });
        // Picked as a person picks it: the box clicked open, End, Enter.
        QTest::mouseClick(language, Qt::LeftButton);
        QTest::qWait(50);
        QTest::keyClick(language->view(), Qt::Key_End);
        QTest::keyClick(language->view(), Qt::Key_Return);
        QTest::qWait(50);
        shownAfter = language->currentText();
        QTest::mouseClick(AOptions->OkButton(), Qt::LeftButton);
    });
    window->ShowOptions();
    EXPECT_EQ(shownBefore, french);
    EXPECT_TRUE(removed);
    EXPECT_EQ(shownAfter, QStringLiteral("English"));
    EXPECT_EQ(store->CurrentLanguageTitle(), QStringLiteral("English"));
    EXPECT_FALSE(FBoxes.contains(LocalizedText(QStringLiteral("APPLY_LANGUAGE_MESSAGE"))));
    window.reset();
    store->SetCurrentLanguage(wasAuto ? QStringLiteral("Auto") : before);
}

// The score report's date in the user's formats, its month named in the
// language the report is written in, on a system whose short date names the
// month in English.
TEST_F(Languages, TheScoreReportNamesItsMonthInItsOwnLanguage) {
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    const bool wasAuto = store->Auto();
    const QString before = store->CurrentLanguageTitle();
    const QLocale system;
    QLocale::setDefault(QLocale::c());
    TZELHistoryItem record(nullptr);
    record.ExamDate = record.ExamTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    const struct {
        const char* Language;
        const char* Date;
    } cases[] = {{"English", "5 Mar 2024"}, {"Русский", "5 мар. 2024"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        store->SetCurrentLanguage(QString::fromUtf8(c.Language));
        TScoreReportFrame frame;
        frame.LoadScoreInfo(&record);
        EXPECT_EQ(frame.DateString, QString::fromUtf8(c.Date));
        EXPECT_EQ(frame.TimeString, QStringLiteral("14:07:09"));
    }
    QLocale::setDefault(system);
    store->SetCurrentLanguage(wasAuto ? QStringLiteral("Auto") : before);
}

// The candidate name the Exam Mode dialog proposes is no name, in English,
// in Russian and in a custom language that words it its own way; a name
// typed in is kept.
TEST_F(Languages, TheProposedCandidateNameOfEveryLanguageIsNoName) {
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    const bool wasAuto = store->Auto();
    const QString before = store->CurrentLanguageTitle();
    const QString french = QStringLiteral("Français");
    ASSERT_NE(store->AddCustomLanguage({QStringLiteral("LANGUAGE_TITLE=") + french,
                                        QStringLiteral("DEFAULT_CANDIDATE_NAME=Nom du candidat")}),
              nullptr);
    store->SetCurrentLanguage(french);
    ASSERT_EQ(LocalizedText(QStringLiteral("DEFAULT_CANDIDATE_NAME")), QStringLiteral("Nom du candidat"));
    for (const QString& placeholder :
         {QStringLiteral("Nom du candidat"), QStringLiteral("Candidate Name"), QStringLiteral("Имя кандидата")})
        EXPECT_EQ(StoredCandidateName(placeholder), QString()) << placeholder.toStdString();
    EXPECT_EQ(StoredCandidateName(QStringLiteral("Ann Lee")), QStringLiteral("Ann Lee"));
    EXPECT_EQ(StoredCandidateName(QStringLiteral("Nom")), QStringLiteral("Nom"));
    store->SetCurrentLanguage(wasAuto ? QStringLiteral("Auto") : before);
}

}  // namespace
}  // namespace zel::player::test
