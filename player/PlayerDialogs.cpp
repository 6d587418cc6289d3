/*
 * Builds the player's modal dialogs on one frameless frame: a caption strip, a white body panel
 * and a button strip, stacked in a vertical layout. TPlayerDialog owns that frame, the OK button,
 * an optional Cancel button and a caption label that mirrors the window title. When shown, it
 * attaches label shortcuts, sizes the buttons and the dialog, places the close glyph and centres
 * the window. Subclasses add their rows to Body() in their constructors. OK closes only when
 * CanClose agrees, while the close glyph and Cancel reject without asking; the properties form
 * fills read-only fields by object name from a file scan.
 */
#include "player/PlayerDialogs.h"

#include "model/ZELReader.h"
#include "platform/Colors.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/ZELRoutine.h"
#include "services/base/MessageBoxes.h"
#include "session/ManagerRoutines.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SkinPictures.h"
#include "views/controls/ZELCaptionPanel.h"
#include "views/controls/ZELLabels.h"
#include "views/controls/ZELPanels.h"

#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QLocale>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zel::player {

// These two appear as links in the About form; for the web page the same string is both the target
// and the shown text.
const QString ProductWebPage = QStringLiteral("https://www.zelridazizerediz.com/");
const QString SupportEmail = QStringLiteral("support@zelridazizerediz.com");
// Passed through NormalizeVersionText before it appears in the About form's name line.
const QString PlayerVersionText = QStringLiteral("2.9.3");

namespace {

// Fixed heights of the caption and button strips; the body panel between them takes all remaining
// height because it is added with stretch 1.
constexpr int kCaptionHeight = 50;
constexpr int kButtonsHeight = 60;

// Copies the widget's palette and changes only one role, so the widget keeps its other colours.
void Colour(QWidget* AWidget, QPalette::ColorRole ARole, const QColor& AColor) {
    QPalette palette = AWidget->palette();
    palette.setColor(ARole, AColor);
    AWidget->setPalette(palette);
}

// The layout that holds AWidget directly, searched from ALayout down.
QLayout* LayoutOf(QLayout* ALayout, QWidget* AWidget) {
    if (!ALayout)
        return nullptr;
    if (ALayout->indexOf(AWidget) >= 0)
        return ALayout;
    // Depth first: itemAt(i)->layout() is null for widget and spacer items, so those branches
    // return null at once and only nested layouts are searched.
    for (int i = 0; i < ALayout->count(); ++i)
        if (QLayout* found = LayoutOf(ALayout->itemAt(i)->layout(), AWidget))
            return found;
    return nullptr;
}

}  // namespace

// For each label with an '&' shortcut and no buddy, finds the widget that follows it in its own
// layout. In a grid this is the cell just past the label's span in the same row; in other layouts
// it is the first later item that is a widget. A focusable widget becomes the buddy; otherwise the
// ampersands are stripped so no dead shortcut is shown. Rich-text labels are left alone.
void AttachLabelBuddies(QWidget* AForm) {
    for (QLabel* label : AForm->findChildren<QLabel*>()) {
        if (label->buddy() || !label->text().contains(QLatin1Char('&')) || label->textFormat() == Qt::RichText)
            continue;
        QWidget* next = nullptr;
        QWidget* parent = label->parentWidget();
        if (QLayout* layout = parent ? LayoutOf(parent->layout(), label) : nullptr) {
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
                // For example, a label at row 2, column 0 spanning 2 columns looks at cell (2, 2);
                // an empty cell leaves next null.
                if (QLayoutItem* item = grid->itemAtPosition(row, column + columnSpan))
                    next = item->widget();
            } else {
                const int at = layout->indexOf(label);
                // Spacers and nested layouts yield a null widget(), so the loop skips them and
                // stops at the first real widget.
                for (int i = at + 1; i < layout->count() && !next; ++i)
                    next = layout->itemAt(i)->widget();
            }
        }
        // A label whose neighbour cannot take focus, or that has no neighbour at all, loses its
        // '&' marks instead of pointing at nothing.
        if (next && next->focusPolicy() != Qt::NoFocus)
            label->setBuddy(next);
        else
            label->setText(RemoveAmpersands(label->text()));
    }
}

// ---- TPlayerDialog ----

TPlayerDialog::TPlayerDialog(QWidget* AOwner, const QString& AName, int AWidth)
    : TZELUIStateForm(AOwner, Qt::Dialog | Qt::FramelessWindowHint),
      FCaptionPanel(new TZELWorkPanel(this)),
      FMainPanel(new TZELWorkPanel(this)),
      FButtonsPanel(new TZELWorkPanel(this)),
      FCaptionLabel(new TZELLabel(FCaptionPanel)),
      FBody(new QVBoxLayout(FMainPanel)),
      FButtons(new QHBoxLayout(FButtonsPanel)),
      FOkButton(new TRectButton(FButtonsPanel)),
      FCloseButton(new TCloseCaptionBtn(FCaptionPanel)),
      FDesignWidth(AWidth) {
    setObjectName(AName);
    setModal(true);
    const QColor light = RGBColor(0xF5F5F5);
    const QColor border = RGBColor(0x839096);
    FCaptionPanel->setObjectName(QStringLiteral("ZELCaptionWorkPanel"));
    FCaptionPanel->SetDrawStyle(dsCaption);
    FCaptionPanel->SetColor(light);
    FCaptionPanel->SetWorkPanelBorderColor(border);
    // The window is frameless and has no system title bar, so the caption panel is set to move the
    // dialog with it.
    FCaptionPanel->SetMoveParentWithPanel(true);
    FMainPanel->setObjectName(QStringLiteral("ZELMainWorkPanel"));
    FMainPanel->SetDrawStyle(dsWork);
    FMainPanel->SetColor(Qt::white);
    FMainPanel->SetWorkPanelBorderColor(border);
    FButtonsPanel->setObjectName(QStringLiteral("ZELButtonsWorkPanel"));
    FButtonsPanel->SetDrawStyle(dsBDiagonal);
    FButtonsPanel->SetColor(light);
    FButtonsPanel->SetWorkPanelBorderColor(border);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    FCaptionPanel->setFixedHeight(kCaptionHeight);
    FButtonsPanel->setFixedHeight(kButtonsHeight);
    outer->addWidget(FCaptionPanel);
    outer->addWidget(FMainPanel, 1);
    outer->addWidget(FButtonsPanel);

    QFont captionFont(QStringLiteral("Segoe UI"));
    captionFont.setPixelSize(18);
    FCaptionLabel->setObjectName(QStringLiteral("CaptionZELLabel"));
    FCaptionLabel->setFont(captionFont);
    Colour(FCaptionLabel, QPalette::WindowText, RGBColor(0x4E4E4E));
    // The caption label sits at a fixed spot outside any layout; its text comes from the window
    // title in showEvent and changeEvent.
    FCaptionLabel->move(20, 12);
    FCaptionLabel->SetAutoSize(true);
    // Mouse presses over the caption text pass through to the panel underneath, so dragging works
    // there as well.
    FCaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    FBody->setContentsMargins(20, 16, 20, 16);
    FBody->setSpacing(8);

    FOkButton->setObjectName(QStringLiteral("OkButton"));
    FOkButton->SetCaption(QStringLiteral("OK"));
    FOkButton->SetDefault(true);
    FOkButton->setFixedSize(110, 30);
    FButtons->setContentsMargins(20, 15, 20, 15);
    FButtons->addStretch(1);
    FButtons->addWidget(FOkButton);
    // CanClose runs first; a subclass that returns false keeps the dialog open, as the password
    // form does after a wrong entry.
    connect(FOkButton, &TRectButton::OnClick, this, [this] {
        if (CanClose())
            accept();
    });

    FCloseButton->setObjectName(QStringLiteral("CloseCaptionBtn"));
    FCloseButton->SetNormalColor(Qt::gray);
    FCloseButton->SetHoverColor(QColor(Qt::lightGray));
    FCloseButton->SetEraseBk(false);
    // The close glyph rejects directly and never consults CanClose.
    connect(FCloseButton, &TCloseCaptionBtn::OnClick, this, &QDialog::reject);

    // Provisional size only; showEvent recomputes the height and restores the design width.
    resize(AWidth, 200);
}

QString TPlayerDialog::CaptionText() const { return FCaptionLabel->text(); }

// The Cancel button goes to the right of OK; both its click and its OnCancel signal reject the
// dialog.
void TPlayerDialog::AddCancelButton() {
    FCancelButtonLink = new TRectButton(FButtonsPanel);
    FCancelButtonLink->setObjectName(QStringLiteral("CancelButton"));
    FCancelButtonLink->SetCaption(QStringLiteral("Cancel"));
    FCancelButtonLink->SetCancel(true);
    FCancelButtonLink->setFixedSize(110, 30);
    FButtons->addWidget(FCancelButtonLink);
    connect(FCancelButtonLink, &TRectButton::OnClick, this, &QDialog::reject);
    connect(FCancelButtonLink, &TRectButton::OnCancel, this, &QDialog::reject);
}

void TPlayerDialog::PlaceCloseButton() {
    // Further in on a dense screen, where the glyph is drawn larger.
    const int right = logicalDpiX() > 96 ? 21 : 15;
    // Right-aligned 4 pixels from the top. For example, with a 456-wide caption panel and a
    // 30-wide button at 96 dpi, x = 456 − 15 − 30 = 411.
    FCloseButton->move(FCaptionPanel->width() - right - FCloseButton->width(), 4);
    FCloseButton->raise();
}

// The order matters: the caption and button widths must be final before adjustSize, and the close
// glyph and centring need the final size.
void TPlayerDialog::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    FCaptionLabel->SetCaption(windowTitle());
    AttachLabelBuddies(this);
    // The buttons fit their localized captions.
    for (TRectButton* button : {FOkButton, FCancelButtonLink})
        if (button)
            button->setFixedWidth(std::max(110, button->CaptionWidth() + 20));
    adjustSize();
    // The layout's least width would make a narrow dialog of one with a
    // short text; the dialog keeps its designed width and the wrapped texts
    // take the height that width gives them.
    if (width() < FDesignWidth)
        resize(FDesignWidth, hasHeightForWidth() ? std::max(heightForWidth(FDesignWidth), minimumSizeHint().height())
                                                 : height());
    PlaceCloseButton();
    // With FCentreOnScreen, the dialog centres in the available area of the owner's screen, or of
    // its own screen when it has no owner. Otherwise it centres over the owner's frame, with the
    // owner's work area passed as the bound.
    if (FCentreOnScreen) {
        QScreen* place = parentWidget() ? parentWidget()->window()->screen() : screen();
        if (place)
            move(CentredIn(place->availableGeometry(), size(), place->availableGeometry()));
    } else if (parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        move(CentredIn(owner->frameGeometry(), size(), WorkAreaOf(owner)));
    }
    KeepPlacedPosition(this);
}

void TPlayerDialog::changeEvent(QEvent* AEvent) {
    TZELUIStateForm::changeEvent(AEvent);
    // Keeps the caption in step when the title changes after construction, for example when texts
    // are localized.
    if (AEvent->type() == QEvent::WindowTitleChange)
        FCaptionLabel->SetCaption(windowTitle());
}

void TPlayerDialog::resizeEvent(QResizeEvent* AEvent) {
    TZELUIStateForm::resizeEvent(AEvent);
    // The close glyph follows the caption panel's right edge on every resize.
    PlaceCloseButton();
}

// ---- TRenameForm ----

TRenameForm::TRenameForm(QWidget* AOwner)
    : TPlayerDialog(AOwner, QStringLiteral("RenameForm"), 620), FEdit(new QLineEdit(MainPanel())) {
    setWindowTitle(QStringLiteral("Rename"));
    AddCancelButton();
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Title:"), MainPanel());
    label->setObjectName(QStringLiteral("ExamTitleStaticText"));
    // The buddy is set here, so AttachLabelBuddies skips this label.
    label->setBuddy(FEdit);
    FEdit->setObjectName(QStringLiteral("RenameZELEdit"));
    row->addWidget(label);
    row->addSpacing(15);
    row->addWidget(FEdit, 1);
    Body()->addLayout(row);
}

void TRenameForm::showEvent(QShowEvent* AEvent) {
    TPlayerDialog::showEvent(AEvent);
    // Runs after the base placement; selecting everything lets typing replace the whole current
    // title.
    FEdit->setFocus();
    FEdit->selectAll();
}

// ---- TEnterPasswordForm ----

TEnterPasswordForm::TEnterPasswordForm(QWidget* AOwner)
    : TPlayerDialog(AOwner, QStringLiteral("EnterPasswordForm"), 456), FPasswordEdit(new QLineEdit(MainPanel())) {
    setWindowTitle(QStringLiteral("Administration Protect"));
    AddCancelButton();
    // The padlock at the left, the comment and the password beside it.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    auto* lock = new QLabel(MainPanel());
    lock->setObjectName(QStringLiteral("LockImage"));
    lock->setPixmap(QPixmap::fromImage(SkinPicture(QStringLiteral("LOCK_ICO"))));
    lock->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    columns->addWidget(lock, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(8);
    columns->addLayout(text, 1);
    Body()->addLayout(columns);
    auto* comment = new QLabel(MainPanel());
    comment->setObjectName(QStringLiteral("DialogCommentStaticText"));
    comment->setText(QStringLiteral("This action protected by administrator. You have to enter password to continue."));
    comment->setWordWrap(true);
    text->addWidget(comment);
    auto* row = new QHBoxLayout;
    // This label has no '&', so AttachLabelBuddies leaves it unchanged and it gets no shortcut.
    auto* label = new QLabel(QStringLiteral("Password:"), MainPanel());
    label->setObjectName(QStringLiteral("PasswordStaticText"));
    FPasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    FPasswordEdit->setEchoMode(QLineEdit::Password);
    row->addWidget(label);
    row->addSpacing(10);
    row->addWidget(FPasswordEdit, 1);
    text->addLayout(row);
    FPasswordEdit->setFocus();
}

// CorrectPassword is a callable that the owner supplies; when it is empty, every entry is refused.
// A refusal warns, clears the field and refocuses it, and the dialog stays open; Cancel and the
// close glyph still reject.
bool TEnterPasswordForm::CanClose() {
    if (CorrectPassword && CorrectPassword(FPasswordEdit->text()))
        return true;
    ShowWarning(this, LocalizedText(QStringLiteral("INCORRECT_PASSWORD_MESSAGE")));
    FPasswordEdit->clear();
    FPasswordEdit->setFocus();
    return false;
}

// ---- TAboutForm ----

TAboutForm::TAboutForm(QWidget* AOwner)
    : TPlayerDialog(AOwner, QStringLiteral("AboutForm"), 350), FAppName(new QLabel(MainPanel())),
      FCopyright(new QLabel(MainPanel())) {
    setWindowTitle(QStringLiteral("About"));
    FAppName->setObjectName(QStringLiteral("AppNameStaticText"));
    QFont nameFont = FAppName->font();
    nameFont.setBold(true);
    nameFont.setPointSize(nameFont.pointSize() + 3);
    FAppName->setFont(nameFont);
    Body()->addWidget(FAppName);
    FCopyright->setObjectName(QStringLiteral("AboutCopyrightText"));
    Body()->addWidget(FCopyright);
    auto addLink = [this](const QString& ALabelName, const QString& ALinkName, const QString& AUrl,
                          const QString& AShown) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(MainPanel());
        label->setObjectName(ALabelName);
        auto* link = new QLabel(MainPanel());
        link->setObjectName(ALinkName);
        // Only the shown text is HTML-escaped; the address goes into the href unchanged.
        link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(AUrl, AShown.toHtmlEscaped()));
        link->setTextFormat(Qt::RichText);
        link->setCursor(Qt::PointingHandCursor);
        ConnectCommand(link, &QLabel::linkActivated, this, [this](const QString& AAddress) {
            // The 7-character "mailto:" prefix is cut off before the address reaches the mail
            // client; any other address opens as a URL.
            if (AAddress.startsWith(QStringLiteral("mailto:")))
                OpenMailClient(this, AAddress.mid(7));
            else
                OpenUrl(this, AAddress);
        });
        row->addWidget(label);
        row->addWidget(link, 1);
        Body()->addLayout(row);
    };
    addLink(QStringLiteral("WebStaticText"), QStringLiteral("WebLinkStaticText"), ProductWebPage, ProductWebPage);
    addLink(QStringLiteral("EmailStaticText"), QStringLiteral("EmailLinkStaticText"),
            QStringLiteral("mailto:") + SupportEmail, SupportEmail);
    auto* warning = new QLabel(MainPanel());
    warning->setObjectName(QStringLiteral("CopyrightWarningStaticText"));
    warning->setWordWrap(true);
    // With body margins of 20 on each side, the 300-wide warning fits inside the 350-wide dialog
    // (300 + 40 = 340), so its wrapped text does not widen the form.
    warning->setFixedWidth(300);
    QFont warningFont = warning->font();
    warningFont.setItalic(true);
    warning->setFont(warningFont);
    Colour(warning, QPalette::WindowText, Qt::gray);
    Body()->addWidget(warning);
}

void TAboutForm::AfterLocalization() {
    FAppName->setText(QStringLiteral("ZEL Player ") + NormalizeVersionText(PlayerVersionText));
    FCopyright->setText(LocalizedText(QStringLiteral("ABOUT_COPYRIGHT"))
                            .replace(QStringLiteral("%d"), QString::number(QDate::currentDate().year()))
                            .replace(QStringLiteral("%s"), QStringLiteral("ZEL Rida Zizerediz")));
    if (auto* warning = findChild<QLabel*>(QStringLiteral("CopyrightWarningStaticText")))
        warning->setText(LocalizedText(QStringLiteral("COPYRIGHT_WARNING")));
}

// ---- TFilePropertiesForm ----

TFilePropertiesForm::TFilePropertiesForm(QWidget* AOwner)
    : TPlayerDialog(AOwner, QStringLiteral("FilePropertiesForm"), 672) {
    setWindowTitle(QStringLiteral("Properties"));
    // The OK button also serves as the cancel button here, and its cancel path accepts rather than
    // rejects, since every field is read-only.
    connect(OkButton(), &TRectButton::OnCancel, this, &QDialog::accept);
    OkButton()->SetCancel(true);
    auto* nameRow = new QHBoxLayout;
    AddValue(nameRow, QStringLiteral("FileNameStaticText"), QStringLiteral("FileNameEdit"));
    Body()->addLayout(nameRow);
    auto* groups = new QHBoxLayout;
    auto* properties = new QGroupBox(MainPanel());
    properties->setObjectName(QStringLiteral("PropertiesGroupBox"));
    auto* left = new QVBoxLayout(properties);
    // Each pair is a label's object name and its field's object name; SetFileName and Value find
    // the fields only by these names, so the lists and those lookups must stay in step.
    for (const auto& [label, edit] : std::initializer_list<std::pair<const char*, const char*>>{
             {"TitleStaticText", "TitleMemo"},
             {"NumberStaticText", "NumberEdit"},
             {"ExamTypeStaticText", "ExamTypeEdit"},
             {"FilePropertiesTimeLimitStaticText", "TimeLimitEdit"},
             {"PassingScoreStaticText", "PassingScoreEdit"},
             {"FileVersionStaticText", "FileVersionEdit"},
             {"SizeStaticText", "SizeEdit"},
             {"CreatedStaticText", "CreatedEdit"},
             {"ModifiedStaticText", "ModifiedEdit"}}) {
        auto* row = new QHBoxLayout;
        AddValue(row, QLatin1String(label), QLatin1String(edit));
        left->addLayout(row);
    }
    auto* statistics = new QGroupBox(MainPanel());
    statistics->setObjectName(QStringLiteral("StatisticsGroupBox"));
    auto* right = new QVBoxLayout(statistics);
    for (const auto& [label, edit] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ExamsStaticText", "ExamsEdit"}, {"QuestionsStaticText", "QuestionsEdit"},
             {"SectionsStaticText", "SectionsEdit"}}) {
        auto* row = new QHBoxLayout;
        AddValue(row, QLatin1String(label), QLatin1String(edit));
        right->addLayout(row);
    }
    right->addStretch(1);
    // The properties group gets three fifths of the width and the statistics group two fifths.
    groups->addWidget(properties, 3);
    groups->addWidget(statistics, 2);
    Body()->addLayout(groups);
}

// The field is read-only and frameless, so it reads like plain text. The label starts with no text
// and gets its buddy here, so AttachLabelBuddies skips it. The field is returned, but the dialog
// locates it later by name.
QLineEdit* TFilePropertiesForm::AddValue(QBoxLayout* AColumn, const QString& ALabelName, const QString& AEditName) {
    auto* label = new QLabel(MainPanel());
    label->setObjectName(ALabelName);
    label->setMinimumWidth(110);
    auto* edit = new QLineEdit(MainPanel());
    edit->setObjectName(AEditName);
    edit->setReadOnly(true);
    edit->setFrame(false);
    label->setBuddy(edit);
    AColumn->addWidget(label);
    AColumn->addWidget(edit, 1);
    return edit;
}

// Returns an empty string when no field has that name.
QString TFilePropertiesForm::Value(const QString& AName) const {
    auto* edit = findChild<QLineEdit*>(AName);
    return edit ? edit->text() : QString();
}

// Each value goes into the field with the given name, and a name with no field is skipped
// silently. The cursor is moved to the start so that long values show their beginning.
void TFilePropertiesForm::SetFileName(const QString& AFileName) {
    TZELReader reader(AFileName);
    reader.Scan(false);
    const TZELFileProperties& properties = reader.ZELFileProperties();
    auto set = [this](const char* AName, const QString& AText) {
        if (auto* edit = findChild<QLineEdit*>(QLatin1String(AName))) {
            edit->setText(AText);
            edit->setCursorPosition(0);
        }
    };
    const QLocale locale;
    // An invalid date gives an empty text. The time part comes from the separate time value when
    // it is valid, and otherwise from the date value's own time.
    auto moment = [&locale](const QDateTime& ADate, const QDateTime& ATime) {
        if (!ADate.isValid())
            return QString();
        return locale.toString(ADate.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(ATime.isValid() ? ATime.time() : ADate.time(), QLocale::ShortFormat);
    };
    set("FileNameEdit", QFileInfo(AFileName).absoluteFilePath());
    // The whole path shows: the field, and the dialog with it, widen to it
    // as far as the screen allows; beyond that the file's own name at the
    // end stays in view.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("FileNameEdit"))) {
        // Needed width is the path's pixel advance plus 12; room is the screen's available width
        // less 260. For example, on a 1920 screen the room is 1660, so a 2000-pixel path gets a
        // field 1660 wide, and the cursor moves to the end to keep the file's own name visible.
        // With no screen, the room equals the needed width.
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 12;
        const QScreen* place = parentWidget() ? parentWidget()->screen() : screen();
        const int room = place ? place->availableGeometry().width() - 260 : needed;
        edit->setMinimumWidth(std::min(needed, std::max(room, 0)));
        if (needed > room)
            edit->end(false);
    }
    set("TitleMemo", TruncateWithEllipsis(properties.ExamTitle, 40));
    set("NumberEdit", properties.ExamNumber);
    set("ExamTypeEdit", LocalizedText(properties.FileType == vftCaseStudy ? QStringLiteral("CASE_STUDY_BASED_EXAM")
                                                                          : QStringLiteral("STANDARD_EXAM")));
    set("TimeLimitEdit", QString::number(properties.TimeLimit));
    set("PassingScoreEdit", QString::number(properties.PassingScore));
    set("FileVersionEdit", properties.FileVersion);
    set("SizeEdit", FormatFileSize(QFileInfo(AFileName).size()));
    set("CreatedEdit", moment(properties.CreatedDate, properties.CreatedTime));
    set("ModifiedEdit", moment(properties.ModifiedDate, properties.ModifiedTime));
    set("ExamsEdit", QString::number(reader.ExamCount()));
    set("QuestionsEdit", QString::number(reader.TotalQuestionCount()));
    set("SectionsEdit", QString::number(reader.SectionCollection().Count()));
}

}  // namespace zel::player
