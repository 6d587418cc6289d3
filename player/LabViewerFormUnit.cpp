/*
 * Builds the labs viewer dialog and the request strings a lab movie takes. SetLabCollectionLink
 * fills the box with one name per lab, shows the box only as LabComboVisible allows, and selects
 * the first entry. The box's index changes then keep the bold title on the selected lab through
 * CurrentLabChanged. CurrentLab reads the box's index against the linked collection, so the two
 * must stay in step. The message label always shows the cannot-play text.
 */
#include "player/LabViewerFormUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/ZELLab.h"
#include "model/ZELLabCollection.h"
#include "platform/Texts.h"
#include "views/controls/ZELCaptionPanel.h"

namespace zel {

// AParam1 is placed as given between the InitExternalDisplay tags, which always ask for correct
// answers shown and controls unlocked.
QString LabInitializeRequest(const QString& AParam1) {
    return QStringLiteral(
               "<KVRREQUEST><InitExternalDisplay showCorrect=\"true\" lockControls=\"false\">%1"
               "</InitExternalDisplay></KVRREQUEST>")
        .arg(AParam1);
}

QString LabShowRequest() {
    return QStringLiteral("<KVRREQUEST><ShowExternalDisplay></ShowExternalDisplay></KVRREQUEST>");
}

// Indexes run from 0 to Count() - 1, so the entries are in the same order as the collection and
// CurrentLab can map a box index straight back to a lab.
QStringList LabComboEntries(const TZELLabCollection& ALabs) {
    QStringList entries;
    for (int i = 0; i < ALabs.Count(); ++i)
        entries << ALabs.GetLab(i)->LabName;
    return entries;
}

// For example, three labs give true, while one lab, or any count when the viewer was opened from a
// view request, gives false.
bool LabComboVisible(int ALabCount, bool AFromViewRequest) {
    return !AFromViewRequest && ALabCount > 1;
}

TLabViewerForm::TLabViewerForm(QWidget* AOwner) : TZELUIStateForm(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("LabViewerForm"));
    resize(840, 557);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 12);
    auto* navigate = new QHBoxLayout;
    auto* caption = new QLabel(LocalizedText(QStringLiteral("LabViewerForm")), this);
    caption->setObjectName(QStringLiteral("CaptionStaticText"));
    QFont font = caption->font();
    font.setPointSize(14);
    caption->setFont(font);
    navigate->addWidget(caption);
    navigate->addSpacing(15);
    FCurrentLabComboBox = new QComboBox(this);
    FCurrentLabComboBox->setObjectName(QStringLiteral("CurrentLabComboBox"));
    FCurrentLabComboBox->setMinimumWidth(260);
    FCurrentLabComboBox->hide();
    navigate->addWidget(FCurrentLabComboBox);
    navigate->addStretch(1);
    auto* close = new TCloseCaptionBtn(this);
    close->setFixedSize(12, 12);
    // Unlike the instructions window, the close mark accepts.
    connect(close, &TZELButton::OnClick, this, &QDialog::accept);
    navigate->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(navigate);
    FLabTitleLabel = new QLabel(this);
    FLabTitleLabel->setObjectName(QStringLiteral("LabTitleLabel"));
    QFont titleFont = FLabTitleLabel->font();
    titleFont.setBold(true);
    FLabTitleLabel->setFont(titleFont);
    layout->addWidget(FLabTitleLabel);
    FMessageLabel = new QLabel(LocalizedText(QStringLiteral("LABS_CANNOT_PLAY")), this);
    FMessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    FMessageLabel->setWordWrap(true);
    FMessageLabel->setAlignment(Qt::AlignCenter);
    FMessageLabel->setFrameShape(QFrame::Box);
    layout->addWidget(FMessageLabel, 1);
    // Connected once the box exists, so the clear and addItems in SetLabCollectionLink fire it
    // too.
    connect(FCurrentLabComboBox, &QComboBox::currentIndexChanged, this, [this] { CurrentLabChanged(); });
}

void TLabViewerForm::SetLabCollectionLink(TZELLabCollection* ALabs, bool AFromViewRequest) {
    FLabCollectionLink = ALabs;
    // With a null link the box ends up empty and keeps whatever visibility it had.
    FCurrentLabComboBox->clear();
    if (!ALabs)
        return;
    FCurrentLabComboBox->addItems(LabComboEntries(*ALabs));
    FCurrentLabComboBox->setVisible(LabComboVisible(ALabs->Count(), AFromViewRequest));
    if (ALabs->Count() > 0)
        FCurrentLabComboBox->setCurrentIndex(0);
    // Called outright because the index may not change at all, for example for an empty collection
    // shown in a box that was already empty.
    CurrentLabChanged();
}

TZELLab* TLabViewerForm::CurrentLab() const {
    const int index = FCurrentLabComboBox->currentIndex();
    // Index -1 (an empty box), or an index past a collection that has shrunk, gives null.
    if (!FLabCollectionLink || index < 0 || index >= FLabCollectionLink->Count())
        return nullptr;
    return FLabCollectionLink->GetLab(index);
}

void TLabViewerForm::CurrentLabChanged() {
    TZELLab* lab = CurrentLab();
    // LabTitle is used first, an empty title falls back to LabName, and no lab clears the label.
    FLabTitleLabel->setText(lab ? (lab->LabTitle.isEmpty() ? lab->LabName : lab->LabTitle) : QString());
}

}  // namespace zel
