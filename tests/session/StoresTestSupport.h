#pragma once

// What the tests of the player's stores share: a fresh database file per
// test and the message boxes the code under test raised (answered, not
// shown).

#include "support/ZelTest.h"

#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zel::test {

class StoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxAnswerer([this](const TMessageBoxRequest& ARequest) {
            Boxes.push_back(ARequest);
            return (ARequest.Type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
        });
        // The texts of the English packs, as the player shows them.
        SetTextProvider([](const QString& AKey) {
            static TStandartLanguage english(QStringLiteral("ENGLISH_COMMON;ENGLISH_PLAYER"));
            const QString text = english.GetString(AKey);
            return text.isEmpty() ? AKey : text;
        });
        Database = std::make_unique<TSQLiteDatabase>(DatabasePath());
    }
    void TearDown() override {
        SetTextProvider(nullptr);
        SetMessageBoxAnswerer({});
    }

    QString DatabasePath() const { return Dir.filePath(QStringLiteral("shared.db")); }
    QString FilePath(const QString& AName) const { return Dir.filePath(AName); }

    // The names of a table's columns, from PRAGMA table_info.
    QStringList Columns(const QString& ATable) {
        TSQLiteTable info = Database->GetTable(QStringLiteral("PRAGMA table_info(%1)").arg(ATable));
        QStringList names;
        for (info.MoveFirst(); !info.Eof(); info.Next())
            names << info.FieldAsString(QStringLiteral("name"));
        return names;
    }

    // A second connection that holds the write lock until it is reset.
    std::unique_ptr<TSQLiteDatabase> LockDatabase() {
        auto other = std::make_unique<TSQLiteDatabase>(DatabasePath());
        other->ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
        Database->SetBusyTimeout(50);
        return other;
    }

    QTemporaryDir Dir;
    std::unique_ptr<TSQLiteDatabase> Database;
    std::vector<TMessageBoxRequest> Boxes;
};

}  // namespace zel::test
