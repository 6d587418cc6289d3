#pragma once

#include "services/base/LocalizationStore.h"

namespace zel {

// The designer's store: English and Russian with the designer's packs over
// the common ones; tool bars, dock panels, status bars and progress bars
// take their texts too.
class TDesignerLocalizationStore final : public TLocalizationStore {
public:
    explicit TDesignerLocalizationStore(TSQLiteDatabase* ASQLiteDatabaseLink);
    void ProcessComponent(QObject* AComponent, const QString& ALocalizedString) const override;

protected:
    void FillResourceIDLists(QStringList& AList) const override;
};

// The player's store: English and Russian with the player's packs.
class TManagerLocalizationStore final : public TLocalizationStore {
public:
    explicit TManagerLocalizationStore(TSQLiteDatabase* ASQLiteDatabaseLink);

protected:
    void FillResourceIDLists(QStringList& AList) const override;
};

// The running program's store (one of the two is set at start-up).
extern TDesignerLocalizationStore* DesignerLocalization;
extern TManagerLocalizationStore* ManagerLocalization;

}  // namespace zel
