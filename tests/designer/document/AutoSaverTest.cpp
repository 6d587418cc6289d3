/*
 * Drives TAutoSaver with a fake clock. The saver's clock callback returns the fixture's FNow, and
 * Advance moves FNow forward and then calls Tick, so each test decides exactly what time the saver
 * sees. Saves are counted through OnSave. The tests cover the stored row in auto_saver_info,
 * whole-minute periods whose count restarts after each save, gating by StartTimer, Pause, Resume
 * and CanSaveNow, a save that ticks again from inside itself, and the period surviving a new
 * database handle on the same file.
 */
#include "designer/document/AutoSaver.h"
#include "platform/SQLite.h"
#include "support/ZelTest.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zel {
namespace {

class AutoSaverTest : public ::testing::Test {
protected:
    QTemporaryDir FDir;
    // The database lives in the temporary folder, so opening a new handle on the same path later
    // acts as a restart.
    std::unique_ptr<TSQLiteDatabase> FDatabase =
        std::make_unique<TSQLiteDatabase>(FDir.filePath(QStringLiteral("zel.db")));
    QDateTime FNow = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0));
    int FSaves = 0;

    std::unique_ptr<TAutoSaver> MakeSaver() {
        // The lambda reads FNow on every call, so the saver sees changes made by Advance or inside
        // OnSave at its next Tick.
        auto saver = std::make_unique<TAutoSaver>(FDatabase.get(), [this] { return FNow; });
        saver->OnSave = [this] { ++FSaves; };
        return saver;
    }
    void Advance(int ASeconds, TAutoSaver& ASaver) {
        FNow = FNow.addSecs(ASeconds);
        ASaver.Tick();
    }
};

TEST_F(AutoSaverTest, FirstStartCreatesRowOneWithPeriodZeroAndNeverSaves) {
    auto saver = MakeSaver();
    TSQLiteTable rows = FDatabase->GetTable(QStringLiteral("SELECT id, period FROM auto_saver_info"));
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.FieldAsInteger(0), 1);
    // A period of 0 means auto-save is off: two hours of one-minute ticks still give no save.
    EXPECT_EQ(rows.FieldAsInteger(1), 0);
    saver->StartTimer();
    for (int i = 0; i < 120; ++i)
        Advance(60, *saver);
    EXPECT_EQ(FSaves, 0);
}

TEST_F(AutoSaverTest, SavesAfterWholeMinutesThenAgainAfterEachSave) {
    auto saver = MakeSaver();
    saver->SetPeriod(5);
    saver->StartTimer();
    // 4*60+59 = 299 s is one second short of the 5-minute period; the following Advance(1) reaches
    // 300 s and saves exactly once.
    Advance(4 * 60 + 59, *saver);
    EXPECT_EQ(FSaves, 0);
    Advance(1, *saver);
    EXPECT_EQ(FSaves, 1);
    Advance(4 * 60 + 59, *saver);
    EXPECT_EQ(FSaves, 1);
    Advance(1, *saver);
    EXPECT_EQ(FSaves, 2);
    // Off at once.
    saver->SetPeriod(0);
    Advance(10 * 60, *saver);
    EXPECT_EQ(FSaves, 2);
}

TEST_F(AutoSaverTest, NothingBeforeTheCountStartsAndNothingWhileBusy) {
    auto saver = MakeSaver();
    saver->SetPeriod(1);
    // Ten minutes pass before StartTimer with no save, so Tick does nothing until the count has
    // been started.
    Advance(600, *saver);
    EXPECT_EQ(FSaves, 0);
    saver->StartTimer();
    bool busy = true;
    saver->CanSaveNow = [&] { return !busy; };
    Advance(120, *saver);
    EXPECT_EQ(FSaves, 0);
    busy = false;
    Advance(1, *saver);
    EXPECT_EQ(FSaves, 1);
    // Paused: no save; resumed: the count starts again.
    saver->Pause();
    Advance(600, *saver);
    EXPECT_EQ(FSaves, 1);
    saver->Resume();
    // After Resume, 59 s is one second short of the 1-minute period and the next second saves, so
    // Resume starts the count again from that moment.
    Advance(59, *saver);
    EXPECT_EQ(FSaves, 1);
    Advance(1, *saver);
    EXPECT_EQ(FSaves, 2);
}

TEST_F(AutoSaverTest, ASaveThatAsksDoesNotStackASecondOne) {
    auto saver = MakeSaver();
    saver->SetPeriod(1);
    saver->StartTimer();
    int nested = 0;
    saver->OnSave = [&] {
        ++FSaves;
        // The dialog's own event loop ticks the timer meanwhile.
        FNow = FNow.addSecs(300);
        saver->Tick();
        ++nested;
    };
    Advance(60, *saver);
    EXPECT_EQ(FSaves, 1);
    EXPECT_EQ(nested, 1);
}

TEST_F(AutoSaverTest, ThePeriodSurvivesARestart) {
    MakeSaver()->SetPeriod(7);
    // A new handle on the same file stands for a restart: the second saver must read period 7
    // back, and the table must still hold a single row.
    FDatabase = std::make_unique<TSQLiteDatabase>(FDir.filePath(QStringLiteral("zel.db")));
    auto saver = MakeSaver();
    EXPECT_EQ(saver->Period(), 7);
    TSQLiteTable rows = FDatabase->GetTable(QStringLiteral("SELECT COUNT(*) FROM auto_saver_info"));
    EXPECT_EQ(rows.FieldAsInteger(0), 1);
}

}  // namespace
}  // namespace zel
