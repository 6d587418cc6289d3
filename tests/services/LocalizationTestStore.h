#pragma once

#include "services/base/LocalizationStore.h"

#include <QMap>

namespace zel::test {

// A language's whole table, for comparisons.
inline QMap<QString, QString> TableOf(TLanguage& ALanguage) {
    QMap<QString, QString> result;
    TCstStringHash& table = ALanguage.CstStringHash();
    table.Restart();
    while (table.Next())
        result.insert(table.CurrentKey(), table.FGetItem(table.CurrentKey()));
    return result;
}

// A language made from lines in memory.
class TMemoryLanguage : public TLanguage {
public:
    explicit TMemoryLanguage(QStringList ALines) : FLines(std::move(ALines)) { ParseStrings(FLines); }
    void GetLanguageStrings(QStringList& AStrings) override { AStrings += FLines; }

private:
    QStringList FLines;
};

// A store whose standard languages are small packs given by the test, each
// entry one language's ";"-separated packs.
class TTestLocalizationStore : public TLocalizationStore {
public:
    TTestLocalizationStore(QMap<QString, QStringList> APacks, QStringList ALanguages,
                           TSQLiteDatabase* ADatabase = nullptr)
        : TLocalizationStore(ADatabase), FPacks(std::move(APacks)), FLanguages(std::move(ALanguages)) {
        Initialize();
    }

protected:
    void FillResourceIDLists(QStringList& AList) const override { AList += FLanguages; }
    std::unique_ptr<TLanguage> CreateStandardLanguage(const QString& AResourceIDList) const override {
        QStringList lines;
        for (const QString& name : AResourceIDList.split(QLatin1Char(';')))
            lines += FPacks.value(name);
        return std::make_unique<TMemoryLanguage>(lines);
    }

private:
    QMap<QString, QStringList> FPacks;
    QStringList FLanguages;
};

// Makes AStore the program's store while it lives.
class TGlobalStoreScope {
public:
    explicit TGlobalStoreScope(TLocalizationStore* AStore) : FPrevious(GlobalLocalizationStore()) {
        SetGlobalLocalizationStore(AStore);
    }
    ~TGlobalStoreScope() { SetGlobalLocalizationStore(FPrevious); }

private:
    TLocalizationStore* FPrevious;
};

}  // namespace zel::test
