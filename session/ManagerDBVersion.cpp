#include "session/ManagerDBVersion.h"

#include "platform/SQLite.h"
#include "services/ApplicationServices.h"
#include "services/base/MessageBoxes.h"
#include "session/ManagerRoutines.h"

#include <functional>
#include <optional>
#include <vector>

namespace zel {

TManagerDBVersion::TManagerDBVersion(TSQLiteDatabase* ASQLiteDatabase) : SQLiteDatabase(ASQLiteDatabase) {
    if (!SQLiteDatabase)
        return;
    const TSQLiteTable schema = SQLiteDatabase->GetTable(QStringLiteral("PRAGMA schema_version"));
    SchemaVersion = schema.Eof() ? 0 : quint32(schema.FieldAsInteger(0));
    // A new or nearly empty database: the stores create their tables whole.
    if (SchemaVersion > 1)
        UserVersion = quint32(SQLiteDatabase->GetUserVersion());
    if (UserVersion < CurrentVersion)
        Upgrade();
}

void TManagerDBVersion::AddColumn(const QString& ATable, const QString& AColumn, const QString& ADefinition) {
    if (!SQLiteDatabase->TableExists(ATable))
        return;
    TSQLiteTable columns = SQLiteDatabase->GetTable(QStringLiteral("PRAGMA table_info(%1)").arg(ATable));
    for (columns.MoveFirst(); !columns.Eof(); columns.Next())
        if (columns.FieldAsString(QStringLiteral("name")).compare(AColumn, Qt::CaseInsensitive) == 0)
            return;
    // Names are this program's own constants; nothing here comes from outside.
    SQLiteDatabase->ExecSQL(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(ATable, AColumn, ADefinition));
}

void TManagerDBVersion::Upgrade() {
    using TStep = std::function<void()>;
    const QString history = QStringLiteral("history_items");
    const QString examList = QStringLiteral("exam_list");
    const QString sessions = QStringLiteral("exam_sessions");
    // Step k brings version k-1 to k; a step may hold several traps.
    const std::vector<std::vector<TStep>> steps = {
        {[&] {
            AddColumn(history, QStringLiteral("marked_count"), QStringLiteral("INTEGER"));
            AddColumn(history, QStringLiteral("incomplete_count"), QStringLiteral("INTEGER"));
            AddColumn(examList, QStringLiteral("exam_launch_options"), QStringLiteral("BLOB DEFAULT NULL"));
        }},
        {[&] { AddColumn(examList, QStringLiteral("training_mode"), QStringLiteral("INTEGER DEFAULT 0")); }},
        {[&] { AddColumn(sessions, QStringLiteral("training_mode"), QStringLiteral("INTEGER DEFAULT 0")); }},
        {[&] { AddColumn(examList, QStringLiteral("exam_number"), QStringLiteral("TEXT")); }},
        {[&] { AddColumn(history, QStringLiteral("casestudy_mode"), QStringLiteral("INTEGER DEFAULT 1")); },
         [&] { AddColumn(examList, QStringLiteral("casestudy_mode"), QStringLiteral("INTEGER DEFAULT 1")); }},
        {[&] { AddColumn(history, QStringLiteral("sub_exam_name"), QStringLiteral("TEXT")); }},
    };

    // One write transaction: a database another program holds locked fails
    // once, here, and nothing is recorded.
    TStoreTransaction transaction(*SQLiteDatabase);
    quint32 reached = UserVersion;
    bool allDone = true;
    if (SchemaVersion > 1) {
        for (quint32 k = UserVersion + 1; k <= CurrentVersion; ++k) {
            if (k == 1)
                FNeedCalcMarkedAndIncomplete = true;
            bool stepDone = true;
            for (const TStep& trap : steps[k - 1]) {
                try {
                    trap();
                } catch (const ESQLiteException& E) {
                    stepDone = false;
                    ShowDatabaseException(nullptr, E);
                }
            }
            allDone = allDone && stepDone;
            // The version records only the steps that all succeeded, in
            // order, so the next start runs the rest again.
            if (allDone)
                reached = k;
        }
    } else {
        reached = CurrentVersion;
    }
    if (reached > UserVersion)
        SQLiteDatabase->SetUserVersion(int(reached));
    transaction.Commit();
}

}  // namespace zel
