#include "views/ItemReview.h"

#include "views/controls/ReviewListView.h"

namespace zel {

TItemReview::TItemReview() = default;
TItemReview::~TItemReview() = default;

TReviewListView* TItemReview::ReviewListViewLink() const { return FReviewListViewLink; }
void TItemReview::SetReviewListViewLink(TReviewListView* AValue) { FReviewListViewLink = AValue; }

void TItemReview::SetItemCount(int AValue) {
    AValue = std::max(AValue, 0);
    if (AValue == ItemCount())
        return;
    FReviewItems.clear();
    TReviewListView* list = FReviewListViewLink;
    if (list) {
        list->AllowSelectCell = false;
        list->Clear();
    }
    for (int i = 0; i < AValue; ++i)
        FReviewItems.push_back(std::make_unique<TReviewItem>());
    if (list) {
        // All rows at once: the list lays itself out once per refill.
        list->AddRows(AValue);
        // An emptied list must not keep the old rows, which would still be
        // selectable.
        if (AValue == 0)
            list->SetItemCount(list->FixedRows());
        list->AllowSelectCell = true;
    }
}

TReviewItem* TItemReview::GetReviewItem(int AIndex) const {
    return AIndex >= 0 && AIndex < ItemCount() ? FReviewItems[AIndex].get() : nullptr;
}

}  // namespace zel
