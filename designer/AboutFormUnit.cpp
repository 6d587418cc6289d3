/*
 * Builds the designer's About dialog: a raised panel of labels in a grid, with a centered OK
 * button below it, and the whole dialog held at a fixed size. The constructor creates the widgets
 * with empty texts where the wording depends on the language, and AfterLocalization fills them in.
 * The two link labels send their mouse events through this form's eventFilter, which opens the web
 * page or the mail client on a left-button release.
 */
#include "designer/AboutFormUnit.h"

#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/UpdateChecker.h"
#include "services/ZELRoutine.h"
#include "services/ZELRoutineCore.h"
#include "services/base/TextFormat.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zel::designer {

const QString ProductWebAddress = QStringLiteral("https://www.zelridazizerediz.com/");
const QString SupportEmailAddress = QStringLiteral("support@zelridazizerediz.com");

namespace {

// Passed as the second value into the localized notice text.
const QString kMakerName = QStringLiteral("ZEL Rida Zizerediz");

// The year the program was built, from the compiler's date ("Mmm dd yyyy").
QString BuildYear() { return QString::fromLatin1(__DATE__).right(4); }

QLabel* MakeLabel(const char* AName, const QString& AText, QWidget* AParent) {
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(QString::fromLatin1(AName));
    return label;
}

// Makes a label look like a link (underlined, in the palette's Link colour, with a hand cursor).
// Clicks are handled by the form's eventFilter, not by QLabel link activation.
void MakeLink(QLabel* ALabel) {
    QFont font = ALabel->font();
    font.setUnderline(true);
    ALabel->setFont(font);
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    ALabel->setPalette(palette);
    ALabel->setCursor(Qt::PointingHandCursor);
}

}  // namespace

TAboutForm::TAboutForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("AboutPanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Left empty here; AfterLocalization sets the name and version text.
    FAppName = MakeLabel("AppNameStaticText", QString(), panel);
    QFont bold = FAppName->font();
    bold.setBold(true);
    FAppName->setFont(bold);
    FCopyright = MakeLabel("CopyrightStaticText", QString(), panel);
    auto* web = MakeLabel("WebStaticText", QStringLiteral("Web:"), panel);
    FWebLink = MakeLabel("WebLinkStaticText", ProductWebAddress, panel);
    auto* email = MakeLabel("EmailStaticText", QStringLiteral("E-mail:"), panel);
    FEmailLink = MakeLabel("EmailLinkStaticText", SupportEmailAddress, panel);
    for (QLabel* link : {FWebLink, FEmailLink}) {
        MakeLink(link);
        // Routes both links' mouse events to this form's eventFilter.
        link->installEventFilter(this);
    }
    FWarning = MakeLabel("CopyrightWarningStaticText", QString(), panel);
    // The warning wraps inside the fixed panel width.
    FWarning->setWordWrap(true);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(5);
    grid->addWidget(FAppName, 0, 0, 1, 2);
    grid->addWidget(FCopyright, 1, 0, 1, 2);
    grid->addWidget(web, 2, 0);
    grid->addWidget(FWebLink, 2, 1);
    grid->addWidget(email, 3, 0);
    grid->addWidget(FEmailLink, 3, 1);
    grid->addWidget(FWarning, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowMinimumHeight(4, 10);

    FOKButton = new QPushButton(QStringLiteral("OK"), this);
    FOKButton->setObjectName(QStringLiteral("OKButton"));
    FOKButton->setDefault(true);
    // The OK button is also set as the cancel button, so one button both accepts and closes.
    SetCancelButton(FOKButton);
    ConnectCommand(FOKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(10, 10, 10, 10);
    main->setSpacing(10);
    main->addWidget(panel);
    main->addWidget(FOKButton, 0, Qt::AlignHCenter);
    // The dialog keeps its layout's size; with the 10-pixel side margins, the 398-pixel panel
    // makes it 418 wide.
    main->setSizeConstraint(QLayout::SetFixedSize);
    panel->setFixedWidth(418 - 20);
}

void TAboutForm::AfterLocalization() {
    // The title is the localized text for the form's object name, followed by the program name.
    setWindowTitle(LocalizedText(objectName()) + QStringLiteral(" ZEL Designer"));
    FAppName->setText(QStringLiteral("ZEL Designer ") + NormalizeVersionText(ProgramVersionText()));
    // The localized notice is formatted with the build year and the maker name as its two values.
    FCopyright->setText(FormatText(LocalizedText(QStringLiteral("CopyrightStaticText")), {BuildYear(), kMakerName}));
    FWarning->setText(LocalizedText(QStringLiteral("COPYRIGHT_WARNING")));
}

bool TAboutForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Acts only on a left-button release, so a press alone opens nothing.
    if (AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        if (AWatched == FWebLink) {
            OpenUrl(this, ProductWebAddress);
            // Returns true so the label does not process the click any further.
            return true;
        }
        if (AWatched == FEmailLink) {
            OpenMailClient(this, QStringLiteral("mailto:") + SupportEmailAddress);
            return true;
        }
    }
    // Every other event, and every event of other watched objects, goes to the base form.
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

}  // namespace zel::designer
