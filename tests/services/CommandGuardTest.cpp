#include "support/ZelTest.h"

#include "ServicesTestSupport.h"
#include "platform/SQLite.h"
#include "platform/ZELException.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/base/LocalizationStore.h"
#include "services/ProgramLocalizationStores.h"
#include "services/base/ProgramGlobals.h"

#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace zel;
using zel::test::AnsweredBoxes;

namespace {

using zel::test::L;

struct TRaised {
    const char* Name;
    std::function<void()> Raise;
    const char* Caption;
    const char* Text;
};

}  // namespace

TEST(CommandGuard, EachKindOfErrorGetsItsBox) {
    SetProgramKind(TProgramKind::pkDesigner);
    TDesignerLocalizationStore store(nullptr);
    store.SetSaveSettingsOnDestroy(false);
    store.SetCurrentLanguage(L("English"));
    SetGlobalLocalizationStore(&store);
    const TRaised cases[] = {
        {"own exception", [] { throw EZELException(L("Invalid file format or corrupted file.")); }, "ZEL Designer",
         "Invalid file format or corrupted file."},
        {"database error", [] { throw ESQLiteException(L("database disk image is malformed"), 11); },
         "SQLite Exception", "database disk image is malformed"},
        // Another program holds the database: what to do, not the library's words.
        {"database held", [] { throw ESQLiteException(L("database is locked"), 5); }, "ZEL Designer",
         "The program's database is in use by another program.\r\n\r\nClose the other program or wait a moment, "
         "then try again."},
        {"library exception", [] { throw std::runtime_error("vector too long"); }, "ZEL Designer",
         "The command could not be completed.\r\nvector too long"},
        {"anything else", [] { throw 42; }, "ZEL Designer", "The command could not be completed."},
    };
    for (const TRaised& c : cases) {
        AnsweredBoxes().Requests.clear();
        EXPECT_FALSE(RunCommand(nullptr, c.Raise)) << c.Name;
        ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u) << c.Name;
        const TMessageBoxRequest& box = AnsweredBoxes().Requests.front();
        EXPECT_EQ(box.Caption, L(c.Caption)) << c.Name;
        EXPECT_EQ(box.Text, L(c.Text)) << c.Name;
        EXPECT_EQ(box.Type & MB_ICONMASK, MB_ICONERROR) << c.Name;
    }
    AnsweredBoxes().Requests.clear();
    EXPECT_TRUE(RunCommand(nullptr, [] {}));
    EXPECT_TRUE(AnsweredBoxes().Requests.empty());
    SetGlobalLocalizationStore(nullptr);
}

// A command behind a real button throws while the event loop runs: the box
// shows, owned by the command's form, and the loop goes on to run what
// comes after.
TEST(CommandGuard, ThrowingSlotShowsTheBoxAndTheProgramGoesOn) {
    SetProgramKind(TProgramKind::pkPlayer);
    SetGlobalLocalizationStore(nullptr);  // texts show as their keys
    QWidget form;
    auto* button = new QPushButton(QStringLiteral("Go"), &form);
    auto* spin = new QSpinBox(&form);
    int runs = 0;
    int lastValue = 0;
    ConnectCommand(button, &QPushButton::clicked, &form, [&runs] {
        ++runs;
        throw EZELException(L("The file is in use by another program."));
    });
    // A command that takes the signal's argument.
    ConnectCommand(spin, &QSpinBox::valueChanged, &form, [&lastValue](int AValue) {
        lastValue = AValue;
        if (AValue == 3)
            throw std::runtime_error("three");
    });
    form.show();

    QEventLoop loop;
    bool after = false;
    QTimer::singleShot(0, &form, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    QTimer::singleShot(0, &form, [&] { spin->setValue(3); });
    QTimer::singleShot(0, &form, [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        after = true;
        loop.quit();
    });
    loop.exec();

    EXPECT_TRUE(after);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(lastValue, 3);
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 3u);
    EXPECT_EQ(AnsweredBoxes().Requests[0].Text, L("The file is in use by another program."));
    EXPECT_EQ(AnsweredBoxes().Requests[0].Caption, L("ZEL Player"));
    EXPECT_EQ(AnsweredBoxes().Requests[0].Owner, &form);
    EXPECT_EQ(AnsweredBoxes().Requests[1].Text, L("COMMAND_FAILED_MESSAGE\r\nthree"));
    EXPECT_EQ(AnsweredBoxes().Requests[2].Text, L("The file is in use by another program."));
}

namespace {

// A form whose slots are its own members, one of them inherited.
class TMemberCommandForm : public QDialog {
public:
    int Chosen = -1;
    int Plain = 0;
    void Choose(int AIndex) {
        Chosen = AIndex;
        if (AIndex == 2)
            throw EZELException(L("The language pack is damaged."));
    }
    void Refresh() { ++Plain; }
};

}  // namespace

// A member of the form as the command: it takes the signal's argument when
// it has a parameter for it and nothing otherwise, and what it raises is
// shown like any other command's error.
TEST(CommandGuard, MemberCommandsTakeTheSignalsArgumentsOrNone) {
    SetProgramKind(TProgramKind::pkPlayer);
    SetGlobalLocalizationStore(nullptr);
    AnsweredBoxes().Requests.clear();
    TMemberCommandForm form;
    auto* spin = new QSpinBox(&form);
    auto* check = new QPushButton(&form);
    check->setCheckable(true);
    ConnectCommand(spin, &QSpinBox::valueChanged, &form, &TMemberCommandForm::Choose);
    ConnectCommand(check, &QPushButton::toggled, &form, &TMemberCommandForm::Refresh);
    ConnectCommand(check, &QPushButton::clicked, &form, &QDialog::accept);

    spin->setValue(1);
    EXPECT_EQ(form.Chosen, 1);
    EXPECT_TRUE(AnsweredBoxes().Requests.empty());
    spin->setValue(2);
    EXPECT_EQ(form.Chosen, 2);
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
    EXPECT_EQ(AnsweredBoxes().Requests[0].Text, L("The language pack is damaged."));
    EXPECT_EQ(AnsweredBoxes().Requests[0].Owner, &form);

    form.show();
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(form.Plain, 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A program's main: the services start, the program runs; what start-up
// cannot cope with ends the program with a box instead of an abort.
TEST(CommandGuard, ProgramMainEndsWithABoxInsteadOfAborting) {
    zel::test::TFreshFolders folders;
    bool ran = false;
    EXPECT_EQ(RunProgramMain(TProgramKind::pkPlayer,
                             [&ran](TApplicationServices& AServices) {
                                 ran = AServices.Ready() && AServices.Database();
                                 return 7;
                             }),
              7);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(AnsweredBoxes().Requests.empty());

    EXPECT_EQ(RunProgramMain(TProgramKind::pkDesigner,
                             [](TApplicationServices&) -> int { throw EZELException(L("The setting is damaged.")); }),
              1);
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
    EXPECT_EQ(AnsweredBoxes().Requests[0].Text, L("The setting is damaged."));
    EXPECT_EQ(AnsweredBoxes().Requests[0].Caption, L("ZEL Designer"));

    // A database that cannot be opened: its box, and the program runs on
    // without it.
    AnsweredBoxes().Requests.clear();
    zel::test::TFreshFolders other;
    ASSERT_TRUE(QDir().mkpath(other.DataDir() + L("/ZEL Rida Zizerediz/zelridezedid.db")));
    ran = false;
    EXPECT_EQ(RunProgramMain(TProgramKind::pkPlayer,
                             [&ran](TApplicationServices&) {
                                 ran = true;
                                 return 0;
                             }),
              0);
    EXPECT_TRUE(ran);
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
    EXPECT_EQ(AnsweredBoxes().Requests[0].Caption, L("ZEL Player")) << "the program's own words, under its name";
}
