/*
 * Shows a multiple-choice question's case-study text in a rich view. When the question has
 * exhibits, it moves that view into a tab widget and adds a tab for each GIF, JPEG or PNG picture.
 * The title must be set before BuildTabs, because the first tab takes it as its label.
 * LoadCaseStudyText then checks whether tabs were built, and only without them puts the title at
 * the top of the text. CreateCaseStudyWindow follows that order. It decodes the frame's saved
 * exhibit list and text and hands the unowned dialog to the caller.
 */
#include "editors/CaseStudyFormUnit.h"

#include "editors/core/ExhibitList.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/CommandGuard.h"
#include "services/ZELRoutine.h"
#include "views/MultipleChoiceViewFrameUnit.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zel::designer {

namespace {

QByteArray RestOf(TStream& AStream) {
    // RestOf returns every byte from the current position to the end. A position past the end
    // gives an empty array rather than a negative size.
    QByteArray bytes(static_cast<int>(std::max<qint64>(0, AStream.Size() - AStream.Position())), Qt::Uninitialized);
    if (!bytes.isEmpty())
        AStream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

TCaseStudyForm::TCaseStudyForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("CaseStudyForm"));
    setWindowTitle(QStringLiteral("Case Study"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(615, 456);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 4, 5, 6);
    layout->setSpacing(7);
    FCaseStudyRichView = new TRichView(this);
    FCaseStudyRichView->setObjectName(QStringLiteral("CaseStudyRichView"));
    FCaseStudyRichView->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    SetupViewerRichView(FCaseStudyRichView, false);
    layout->addWidget(FCaseStudyRichView, 1);
    FCloseButton = new QPushButton(QStringLiteral("Close"), this);
    FCloseButton->setObjectName(QStringLiteral("CloseButton"));
    FCloseButton->setDefault(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    FCloseButton->setFont(font);
    ConnectCommand(FCloseButton, &QPushButton::clicked, this, &QDialog::accept);
    SetCancelButton(FCloseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FCloseButton);
    layout->addLayout(buttons);
}

TRVStyle* TCaseStudyForm::Style() const { return FCaseStudyRichView->Style(); }

void TCaseStudyForm::SetStyle(TRVStyle* AStyle) { FCaseStudyRichView->SetStyle(AStyle); }

void TCaseStudyForm::BuildTabs() {
    // The tabs are built only once, so a second exhibit list adds more tabs to the same widget.
    if (FExhibitPresent)
        return;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    FPageControl = new QTabWidget(this);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    QFont bold = FPageControl->tabBar()->font();
    bold.setBold(true);
    FPageControl->tabBar()->setFont(bold);
    FPageControl->setUsesScrollButtons(true);
    // The tab widget takes the rich view's place in the layout, and the view becomes the first
    // tab, labelled with the title current at this moment.
    layout->replaceWidget(FCaseStudyRichView, FPageControl);
    FPageControl->addTab(FCaseStudyRichView, FCaseStudyTitle);
    FExhibitPresent = true;
}

void TCaseStudyForm::AddExhibits(const std::vector<TExhibitEntry>& AEntries) {
    for (const TExhibitEntry& entry : AEntries) {
        // GIF, JPEG and PNG pictures each get a tab; other kinds none.
        if (entry.Kind > ekPng)
            continue;
        auto* box = new QScrollArea(FPageControl);
        box->setFrameStyle(QFrame::Box | QFrame::Plain);
        box->setBackgroundRole(QPalette::Base);
        box->setAlignment(Qt::AlignCenter);
        auto* image = new QLabel(box);
        image->setPixmap(QPixmap::fromImage(QImage::fromData(entry.Picture)));
        image->setAlignment(Qt::AlignCenter);
        box->setWidget(image);
        FPageControl->addTab(box, entry.Title);
    }
}

void TCaseStudyForm::ParseExhibitDataZEL30Format(TStream& AExhibitData, int AExhibitCount) {
    BuildTabs();
    // The ZEL30 list starts at byte 0, with no version in front of it.
    AExhibitData.SetPosition(0);
    AddExhibits(ReadExhibitEntries(RestOf(AExhibitData), ModeScrambledCodec(), AExhibitCount));
}

void TCaseStudyForm::ParseExhibitData(TStream& AExhibitData, int AExhibitCount) {
    BuildTabs();
    AExhibitData.SetPosition(0);
    // The first int32 is the format version, which chooses the codec for the rest. This codec gets
    // -1 where the window passes the frame's scramble pair.
    const qint32 version = ReadStreamInteger(AExhibitData);
    AddExhibits(ReadExhibitEntries(RestOf(AExhibitData), InMemoryCodec(version, -1), AExhibitCount));
}

void TCaseStudyForm::LoadCaseStudyText(TStream& ACaseStudyText) {
    ACaseStudyText.SetPosition(0);
    TRichDocument text;
    // An empty stream gives an empty body, so the text shows only the title line, or nothing at
    // all when tabs were built.
    if (ACaseStudyText.Size() > 0)
        text.LoadFromStream(ACaseStudyText, Style());
    TRichDocument& document = FCaseStudyRichView->Document();
    document.Clear();
    if (!FExhibitPresent) {
        // The title is the text's first line: the tab would carry it otherwise.
        document.AddText(FCaseStudyTitle, 1, 0, QStringLiteral("0"));
        document.AddTextNL(QString(), 1, 0, QStringLiteral("0"));
    }
    document.AppendDocument(text);
    FCaseStudyRichView->Format();
}

QDialog* CreateCaseStudyWindow(TMultipleChoiceViewFrame& AFrame) {
    auto form = TZELUIStateForm::Create<TCaseStudyForm>(&AFrame);
    form->SetStyle(AFrame.Style());
    form->SetCaseStudyTitle(AFrame.CaseStudyTitle());
    if (AFrame.ExhibitCount() > 0) {
        TMemoryStream exhibits(AFrame.SavedExhibitData().Bytes());
        exhibits.SetPosition(0);
        // A stream of fewer than 4 bytes cannot hold the version, so version 0 is used and the
        // whole stream is passed as the list.
        const qint32 version = exhibits.Size() >= 4 ? ReadStreamInteger(exhibits) : 0;
        form->BuildTabs();
        form->AddExhibits(ReadExhibitEntries(RestOf(exhibits), InMemoryCodec(version, AFrame.ExhibitScramblePair()),
                                             AFrame.ExhibitCount()));
    }
    TMemoryStream text(AFrame.CaseStudyData().Bytes());
    form->LoadCaseStudyText(text);
    // The unique pointer gives up the dialog here, so the caller owns it from now on.
    return form.release();
}

void InstallCaseStudyWindow() { SetCaseStudyWindowFactory(&CreateCaseStudyWindow); }

}  // namespace zel::designer
