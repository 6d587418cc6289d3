#pragma once

// The exam window's review states: one TReviewItem per question listed in
// the review list, whose rows are rebuilt in step with them.

#include "services/ZELRoutineCore.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace zel {

class TReviewListView;

class TReviewItem {
public:
    bool NotNum = false;
    bool Marked = false;
    bool StaticItem = false;
    bool Incomplete = true;  // not answered yet
    QString ReviewString;
    bool IsCorrect = false;
};

class TItemReview {
public:
    TItemReview();
    ~TItemReview();
    TItemReview(const TItemReview&) = delete;
    TItemReview& operator=(const TItemReview&) = delete;

    int ColorSchemeMode = 0;
    TCustomColorScheme CustomColorScheme;

    TReviewListView* ReviewListViewLink() const;
    void SetReviewListViewLink(TReviewListView* AValue);

    int ItemCount() const { return int(FReviewItems.size()); }
    // The same count keeps the items and their states. Any other count
    // rebuilds them all fresh (states dropped) and the linked list's rows
    // with them, raising no selection event; the list's row count ends at
    // items + 1.
    void SetItemCount(int AValue);
    void Clear() { SetItemCount(0); }
    // The item at a position, or none.
    TReviewItem* GetReviewItem(int AIndex) const;

private:
    std::vector<std::unique_ptr<TReviewItem>> FReviewItems;
    QPointer<TReviewListView> FReviewListViewLink;
};

}  // namespace zel
