/*
 * Turns one question into a rich-text document in the question view and runs the controls around
 * it. LoadObject clears the frame, copies the question's data, lets the kind prepare and preload
 * its state, and builds the content: the designer's header row, the question text, the Exhibit
 * row, the kind's body, then the explanation. It then restores the state, turns addresses into
 * links and formats the document once. The answer block is added or removed at the document's end
 * by RefreshAnswerPart, which rescans and reformats only that tail. The frame also opens exhibit
 * windows, starts and stops a calculator process, places the zoom box and blocks input while
 * read-only.
 */
#include "views/ViewFrameUnit.h"

#include <QAbstractSlider>
#include <QDragLeaveEvent>
#include <QEvent>

#include "model/QuestionKinds.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Registry.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"
#include "services/RegistryManager.h"
#include "services/base/TextFormat.h"
#include "services/WheelRouter.h"
#include "services/ZELRoutine.h"
#include "views/controls/SuperScrollBar.h"
#include "views/ExhibitFormUnit.h"
#include "views/MultipleExhibitFormUnit.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ScalePaintBox.h"
#include "views/controls/SuperRichView.h"
#include "views/URLScan.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace zel {

namespace {

// Text style number used for the answer block's lines in AddAnswerBlock.
constexpr int kAnswerTextStyle = 7;
// Paragraph style number that AddButtonRow adds its button control with.
constexpr int kButtonParaStyle = 8;

// The registry value naming the calculator: a program and its arguments,
// started without a shell.
const QString kCalculatorValue = QStringLiteral("calculator_program");

// Read from the application palette on every call, so they follow palette changes made after
// start-up.
QColor WindowColor() { return QGuiApplication::palette().color(QPalette::Base); }
QColor WindowTextColor() { return QGuiApplication::palette().color(QPalette::WindowText); }
QColor ButtonShadowColor() { return QGuiApplication::palette().color(QPalette::Dark); }

// Format name handed to QImage::fromData. Kind 2 and any other value fall through to PNG, though
// ReadExhibitListOfCodec keeps only kinds 0 to 2.
const char* ImageFormatOfKind(quint8 AKind) {
    switch (AKind) {
    case 0:
        return "GIF";
    case 1:
        return "JPG";
    default:
        return "PNG";
    }
}

// Gives an empty string when the product key cannot be opened, when the value is missing, or when
// reading it raises EZELException. The trim turns a value of blanks into an empty string, which
// ShowCalculator reports as not configured.
QString ReadCalculatorCommand() {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(ProductRegistryKey()) || !registry.ValueExists(kCalculatorValue))
        return QString();
    try {
        return registry.ReadString(kCalculatorValue).trimmed();
    } catch (const EZELException&) {
        return QString();  // a binary value names no program
    }
}

}  // namespace

// The format comes from the kind rather than from sniffing the bytes; bytes that do not decode
// give a null image.
QImage TViewExhibit::Image() const { return QImage::fromData(Picture, ImageFormatOfKind(Kind)); }

// A non-positive count or empty exhibit data gives an empty list without reading anything.
// Otherwise the bytes are read through a memory stream with the question's own codec.
std::vector<TViewExhibit> ReadExhibitList(const TQuestion& AQuestion, int ACount) {
    if (ACount <= 0 || AQuestion.ExhibitData().Size() == 0)
        return {};
    TMemoryStream source(AQuestion.ExhibitData().Bytes());
    return ReadExhibitListOfCodec(source, AQuestion.DataCodec(), ACount);
}

// Every one of the ACount records is read in full (name, kind byte, blob), even when it is then
// dropped, so the next record starts at the right place. Example: ACount 3 with kinds 0, 5, 2
// returns two exhibits. A short read raises EZELIncorrectFileFormat, and the partial list is lost.
std::vector<TViewExhibit> ReadExhibitListOfCodec(TStream& ASource, const TZELCodec& ACodec, int ACount) {
    std::vector<TViewExhibit> exhibits;
    try {
        for (int i = 0; i < ACount; ++i) {
            TViewExhibit exhibit;
            exhibit.Name = ACodec.ReadString(ASource);
            exhibit.Kind = ReadStreamByte(ASource);
            TMemoryStream picture;
            ACodec.ReadBlob(ASource, picture);
            exhibit.Picture = picture.Bytes();
            // A kind outside GIF, JPEG and PNG has no picture format: skipped.
            if (exhibit.Kind <= 2)
                exhibits.push_back(std::move(exhibit));
        }
    } catch (const EReadError&) {
        throw EZELIncorrectFileFormat();
    }
    return exhibits;
}

// ---- construction ----

TViewFrame::TViewFrame(QWidget* AOwner, TViewFrameBuild ABuild) : TBaseFrame(AOwner), FBuild(ABuild) {
    // The header row's lambda tests this function when it is clicked, so replacing or clearing it
    // after the row is built still takes effect.
    OnShowAnswerEvent = [this] { ToggleAnswer(); };
}

// Stops the calculator process before the QObject children, among them the QProcess, are
// destroyed.
TViewFrame::~TViewFrame() { CloseCalculator(); }

// FInitialized makes a second call a no-op. CreateControls runs before the set-up so that the view
// returned by GetQuestionRichView can exist by then. A null view skips the link wiring and the
// zoom box.
void TViewFrame::InitializeFrame() {
    if (FInitialized)
        return;
    FInitialized = true;
    CreateControls();
    SetupQuestionRichView();
    TRichView* view = GetQuestionRichView();
    if (FBuild == TViewFrameBuild::vfbPlayer && view) {
        // The zoom box stays in the lower right corner: a child of the scroll
        // area itself, not of its scrolling viewport.
        FScalePanel = CreateScalePanel(view, FScalePaintBox,
                                       [this](int APosition) { Q_EMIT OnScaleChangeEvent(APosition); });
        // The panel is placed again when the view scrolls, on the view's resize (through
        // eventFilter) and once now.
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceScalePanel(); });
        view->installEventFilter(this);
        PlaceScalePanel();
    }
}

// Both builds give the rich view the same object name, so a lookup by name finds it whichever
// build made it.
QWidget* TViewFrame::CreateQuestionView(QWidget* AParent, TSuperRichView*& ASuper, TRichView*& AView) {
    if (FBuild == TViewFrameBuild::vfbPlayer) {
        ASuper = new TSuperRichView(AParent);
        AView = ASuper->RichView();
        AView->setObjectName(QStringLiteral("QuestionRichView"));
        return ASuper;
    }
    ASuper = nullptr;
    AView = new TRichView(AParent);
    AView->setObjectName(QStringLiteral("QuestionRichView"));
    return AView;
}

// The question view must exist, since its viewport is used without a check. The button is hidden
// until the view shows it as an embedded control. Its height is set to 23 before AutoSize sizes it
// to the caption.
TRectButton* TViewFrame::MakeRowButton(const QString& ACaption, const QString& AName) {
    TRichView* view = GetQuestionRichView();
    auto* button = new TRectButton(view->viewport());
    button->setObjectName(AName);
    button->setFont(QFont(QStringLiteral("Arial"), 10));
    button->SetFontSize(10);
    button->SetCaption(ACaption);
    button->resize(button->width(), 23);
    button->AutoSize();
    button->hide();
    return button;
}

// Link clicks pass the item's tag to OpenLink. For addresses found by RunHyperlinkPass, that tag
// is the address itself, because the scan assigns tags.
void TViewFrame::SetupQuestionRichView() {
    TRichView* view = GetQuestionRichView();
    if (!view)
        return;
    SetupViewerRichView(view, true);
    OuterBorderStyleChanged();
    connect(view, &TRichView::Jump, this, [this](const TRichItemRef&, const QString& ATag) { OpenLink(ATag); });
}

// The single border style gives a plain styled panel; every other style gives no frame.
void TViewFrame::OuterBorderStyleChanged() {
    if (TRichView* view = GetQuestionRichView())
        view->setFrameStyle(OuterBorderStyle() == TFormBorderStyle::bsSingle ? QFrame::StyledPanel | QFrame::Plain
                                                                                : QFrame::NoFrame);
}

void TViewFrame::OpenLink(const QString& ATag) {
    // Links come from the exam file: OpenUrl hands only web and mail
    // addresses to the desktop.
    OpenUrl(this, ATag);
}

// ---- style and colours ----

TRVStyle* TViewFrame::Style() const {
    // A style set through SetStyle wins over the view's own sheet. The result is nullptr when
    // neither exists.
    if (FStyleLink)
        return FStyleLink;
    TRichView* view = GetQuestionRichView();
    return view ? view->Style() : nullptr;
}

// The pointer is kept, not owned, so Style() returns it even while the kind has no view.
void TViewFrame::SetStyle(TRVStyle* AStyle) {
    FStyleLink = AStyle;
    if (TRichView* view = GetQuestionRichView())
        view->SetStyle(AStyle);
}

// The mode is stored even without a view, so later separators and button rows use its background.
void TViewFrame::SetColorSchemeMode(int AMode) {
    FColorSchemeMode = AMode;
    if (TRichView* view = GetQuestionRichView())
        ApplyColorScheme(view, AMode, CustomColorScheme);
}

// Examples: mode csmBlack gives black, csmCustom gives the custom background, and csmStandard or
// any unknown number such as 7 gives AStandard.
QColor SchemeBackgroundColor(int AMode, const TCustomColorScheme& ACustomColors, const QColor& AStandard) {
    switch (AMode) {
    case csmBlack:
        return QColor(0, 0, 0);
    case csmCustom:
        return ACustomColors.BackgroundColor;
    default:
        return AStandard;
    }
}

// For the standard scheme the background is the palette's Base colour.
QColor TViewFrame::SchemeBackgroundColor() const {
    return zel::SchemeBackgroundColor(FColorSchemeMode, CustomColorScheme, WindowColor());
}

// A 2-pixel break in the page's own background, so it shows as space rather than a line.
void TViewFrame::AddSeparator(TRichDocument& ADocument) const { ADocument.AddBreak(2, SchemeBackgroundColor()); }

// The control takes the button's size at this moment, so the button must already be sized. ViewKey
// ties the document's control to the widget; without a view it stays unset.
void TViewFrame::AddButtonRow(TRichDocument& ADocument, QWidget* AButton) const {
    TRichTable table(1, 1);
    SetChoiceTableSpacing(table);
    table.Color = SchemeBackgroundColor();
    TRichControl control;
    control.Kind = rckButton;
    control.Width = AButton->width();
    control.Height = AButton->height();
    control.VAlign = rvvaMiddle;
    if (TRichView* view = GetQuestionRichView())
        control.ViewKey = view->AddControlWidget(AButton);
    table.Cell(0, 0).Document.AddControl(control, kButtonParaStyle);
    ADocument.AddTable(table, 0);
}

// Starts from a copy of AStyleNo's font. For a link it sets the jump flag, underline, blue and the
// jump cursor; for plain text it clears them and uses the palette's text colour. The sheet then
// gives the number of the matching style. Without a sheet AStyleNo is returned unchanged, so a
// split piece keeps its old style.
int TViewFrame::HyperlinkStyle(int AStyleNo, bool AToHypertext) {
    TRVStyle* style = Style();
    if (!style)
        return AStyleNo;
    TFontInfo font = style->TextStyleOrDefault(AStyleNo);
    font.Jump = AToHypertext;
    if (AToHypertext) {
        font.SetStyleBit(rvfsUnderline, true);
        font.Color = QColor(0, 0, 255);
        font.JumpCursor = crJump;
    } else {
        font.SetStyleBit(rvfsUnderline, false);
        font.Color = WindowTextColor();
    }
    return style->FindOrAddTextStyle(font, AStyleNo);
}

// Every jump style in the sheet becomes blue whatever colour it held. LoadObject calls this only
// in the player build, before the content is built.
void TViewFrame::ColorLinkStyles() {
    if (TRVStyle* style = Style())
        for (TFontInfo& font : style->TextStyles)
            if (font.Jump)
                font.Color = QColor(0, 0, 255);
}

// Tags are assigned, so each link carries its address for OpenLink. Each style change goes through
// HyperlinkStyle against this frame's sheet.
void TViewFrame::RunHyperlinkPass(int AFirstItem) {
    TRichView* view = GetQuestionRichView();
    if (!view)
        return;
    ScanDocumentForAddresses(
        view->Document(), true, [this](int AStyleNo, bool AToHypertext) { return HyperlinkStyle(AStyleNo, AToHypertext); },
        Style(), AFirstItem);
}

// An item number of 0 or less formats the whole document; a positive one formats only the tail
// from there. Adjust runs even without a view.
void TViewFrame::FormatQuestion(int AFirstChangedItem) {
    if (TRichView* view = GetQuestionRichView()) {
        if (AFirstChangedItem > 0)
            view->FormatTail(AFirstChangedItem);
        else
            view->Format();
    }
    Adjust();
}

// ---- loading ----

void TViewFrame::Clear() {
    // Reset first, so a SetAnswerIsVisible call before the next load finishes does not rebuild the
    // answer part of a half-built document.
    FQuestionIsLoaded = false;
    if (TRichView* view = GetQuestionRichView()) {
        // A load shows its document at once: the empty one in between would
        // be laid out for nothing, and would hide the controls that the
        // kind takes over into the new document.
        if (FClearingForLoad)
            view->Document().Clear();
        else
            view->Clear();
        // Each question starts at the top.
        SetScrollToBegin();
    }
    FShowAnswerButton = nullptr;
    FExhibitButton = nullptr;
    FSavedExhibitData.Clear();
    FAnswerData.Clear();
    FExplanationData.Clear();
    FExhibits.clear();
    FOpenedWindow = nullptr;
}

void TViewFrame::AssignQuestionData(TQuestion& AQuestion) {
    // The answer bytes are copied only when present; otherwise FAnswerData stays as Clear left it.
    FQuestionType = AQuestion.ObjectTypeByte();
    FComplexityLevel = AQuestion.ComplexityLevel;
    FExhibitCount = AQuestion.ExhibitCount;
    FExhibitScramblePair = AQuestion.ScramblePair;
    if (AQuestion.CorrectAnswerData().Size() > 0)
        FAnswerData.SetBytes(AQuestion.CorrectAnswerData().Bytes());
    // The saved exhibit data is the int32 format version followed by the raw list, rewound for
    // readers. A damaged list raises while parsing here, and the exception reaches LoadObject.
    if (FExhibitCount > 0) {
        WriteStreamInteger(AQuestion.FormatVersion, FSavedExhibitData);
        FSavedExhibitData.Seek(0, TSeekOrigin::soEnd);
        FSavedExhibitData.Write(AQuestion.ExhibitData().Bytes().constData(), AQuestion.ExhibitData().Size());
        FSavedExhibitData.SetPosition(0);
        FExhibits = ReadExhibitList(AQuestion, FExhibitCount);
    }
}

void TViewFrame::LoadObject(TQuestion* ADataObject, const QString& ASection, TStream* AStateStream,
                            bool AOverrideAnswerIsVisible, bool AAnswerIsVisible) {
    // Without a question the frame is cleared in full, view included, and stays empty.
    if (!ADataObject) {
        Clear();
        return;
    }
    {
        // FClearingForLoad is true only for this Clear call and goes back to false when the block
        // ends, even if Clear throws.
        QScopedValueRollback<bool> clearingForLoad(FClearingForLoad, true);
        Clear();
    }
    TQuestion& question = *ADataObject;
    FSectionTitle = ASection;
    // Example: Index() 0 under a parent with 12 items passes "1" and "12" to the localized
    // template.
    if (FBuild == TViewFrameBuild::vfbDesigner) {
        FItemNumber.clear();
        if (TTreeNodeHolder* parent = question.Parent())
            FItemNumber = FormatText(LocalizedText(QStringLiteral("ITEM_NUMBER_TEMPLATE")),
                                     {QString::number(question.Index() + 1), QString::number(parent->ItemCount())});
    }
    // The order matters: the data is copied first, then the kind prepares and preloads state, then
    // link colours are set before any text uses them, and only then is the content built. Read
    // errors become EZELIncorrectFileFormat, and any ZEL exception clears the frame before it
    // leaves.
    try {
        AssignQuestionData(question);
        PrepareQuestion(question, AStateStream);
        PreloadState(question, AStateStream);
        if (FBuild == TViewFrameBuild::vfbPlayer)
            ColorLinkStyles();
        BuildContent(question);
    } catch (const EReadError&) {
        Clear();
        throw EZELIncorrectFileFormat();
    } catch (const EZELException&) {
        Clear();
        throw;
    }
    // This runs outside the try, so an exception here does not clear the frame.
    if (AStateStream)
        LoadState(AStateStream);
    // The address scan changes only text items, not the layout that the kinds
    // read after formatting, so it runs before the one formatting of the new
    // document.
    RunHyperlinkPass();
    // FAnswerIsVisible survives Clear, so a visible answer was already built by LoadExplanation.
    // FQuestionIsLoaded is set before the override, so a changed value rebuilds the answer part in
    // place.
    FormatQuestion();
    AfterContentBuilt();
    FQuestionIsLoaded = true;
    if (AOverrideAnswerIsVisible)
        SetAnswerIsVisible(AAnswerIsVisible);
}

// The base keeps no state; each kind reads its own layout.
void TViewFrame::LoadState(TStream* ASourceStream) { (void)ASourceStream; }

// The base writes nothing: an empty stream at position 0 is the state of a kind with no answer.
void TViewFrame::SaveState(TStream* ADestStream) {
    if (ADestStream) {
        ADestStream->SetSize(0);
        ADestStream->SetPosition(0);
    }
}

// Reads always start at position 0. Stream and ZEL file errors give false; any other exception
// propagates.
bool TViewFrame::TryParseState(TStream& AStream, const std::function<bool(TStream&)>& AParse) {
    try {
        AStream.SetPosition(0);
        return AParse(AStream);
    } catch (const EStreamError&) {
        return false;
    } catch (const EZELFileException&) {
        return false;
    }
}

QByteArray TViewFrame::StateBytes(TStream* AStream) { return StoredStateBytes(AStream); }

// An empty answer writes nothing and leaves the stream empty, which reads back as no answer.
void TViewFrame::WriteStateBytes(TStream* ADestStream, const QByteArray& ABytes) {
    if (ADestStream && !ABytes.isEmpty())
        ADestStream->WriteBuffer(ABytes.constData(), ABytes.size());
}

// The blocks are read one after another from this stream. AddQuestionText rewinds and reads the
// first; the body reads its own; LoadExplanation reads whatever block comes next from the current
// position.
TMemoryStream& TViewFrame::GetExplanationStream(TQuestion& AQuestion) { return AQuestion.QuestionData(); }

// The block is emptied first and rewound after, so it holds exactly one block ready to read from
// its start.
void TViewFrame::ReadTextBlock(TQuestion& AQuestion, TStream& ASource, TMemoryStream& ABlock) const {
    ABlock.Clear();
    AQuestion.ReadDataBlock(ASource, ABlock);
    ABlock.SetPosition(0);
}

// The header row exists only in the designer build. A scrambled question takes the grouped slots
// for body and explanation.
void TViewFrame::BuildContent(TQuestion& AQuestion) {
    if (FBuild == TViewFrameBuild::vfbDesigner)
        AddHeaderRow();
    AddQuestionText(AQuestion);
    if (AQuestion.IsScrambledForm()) {
        BuildBodyGrouped(AQuestion);
        LoadExplanationGrouped(AQuestion);
    } else {
        BuildBody(AQuestion);
        LoadExplanation(AQuestion);
    }
}

// Rewinding makes the question text always the first block, whatever earlier reads left behind.
// The view's style sheet is used without a check. The Exhibit row appears only when the question
// has exhibits.
void TViewFrame::AddQuestionText(TQuestion& AQuestion) {
    TRichView* view = GetQuestionRichView();
    if (!view)
        return;
    TMemoryStream& texts = GetExplanationStream(AQuestion);
    texts.SetPosition(0);
    TMemoryStream block;
    ReadTextBlock(AQuestion, texts, block);
    TRichDocument& document = view->Document();
    document.AddTable(MakeChoiceTable(*view->Style(), block, true), 0);
    AddSeparator(document);
    if (FExhibitCount > 0) {
        TRectButton* button =
            MakeRowButton(LocalizedText(QStringLiteral("EXHIBIT_BUTTON_CAPTION")), QStringLiteral("ExhibitButton"));
        // The window opens once the click has returned.
        connect(button, &TRectButton::OnClick, this,
                [this] { QMetaObject::invokeMethod(this, &TViewFrame::ShowExhibits, Qt::QueuedConnection); });
        FExhibitButton = button;
        AddButtonRow(document, button);
        AddSeparator(document);
    }
}

// The explanation block is read even while the answer is hidden, so a later RefreshAnswerPart can
// show it without reading the stream again.
void TViewFrame::LoadExplanation(TQuestion& AQuestion) {
    TMemoryStream& texts = GetExplanationStream(AQuestion);
    ReadTextBlock(AQuestion, texts, FExplanationData);
    if (FAnswerIsVisible) {
        AddAnswerBlock();
        AfterAnswerBlock();
    }
}

// ---- header row (designer) ----

QPushButton* TViewFrame::MakeHeaderButton(const QString& ACaption, int AExtraWidth) {
    TRichView* view = GetQuestionRichView();
    auto* button = new QPushButton(ACaption, view->viewport());
    button->setFont(QFont(QStringLiteral("Arial"), 10));
    const int width = std::max(button->fontMetrics().horizontalAdvance(RemoveAmpersands(ACaption)), AExtraWidth) + 10;
    button->resize(width, 23);
    button->hide();
    return button;
}

void TViewFrame::AddHeaderRow() {
    TRichView* view = GetQuestionRichView();
    if (!view)
        return;
    // The first button pushed ends up in the rightmost column.
    std::vector<QPushButton*> buttons;  // from the right
    if (CalcButtonVisible) {
        QPushButton* button = MakeHeaderButton(LocalizedText(QStringLiteral("CALCULATOR_BUTTON_CAPTION")));
        button->setObjectName(QStringLiteral("CalculatorButton"));
        ConnectCommand(button, &QPushButton::clicked, this, &TViewFrame::ShowCalculator);
        buttons.push_back(button);
    }
    if (FExhibitCount > 0) {
        QPushButton* button = MakeHeaderButton(LocalizedText(QStringLiteral("EXHIBIT_BUTTON_CAPTION")));
        button->setObjectName(QStringLiteral("ExhibitButton"));
        ConnectCommand(button, &QPushButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this, &TViewFrame::ShowExhibits, Qt::QueuedConnection); });
        FExhibitButton = button;
        buttons.push_back(button);
    }
    if (ShowAnswerButtonVisible) {
        const QString show = LocalizedText(QStringLiteral("SHOW_ANSWER_BUTTON_CAPTION"));
        const QString hide = LocalizedText(QStringLiteral("HIDE_ANSWER_BUTTON_CAPTION"));
        QPushButton* button = MakeHeaderButton(FAnswerIsVisible ? hide : show);
        // Wide enough for either caption, so toggling between Show and Hide never resizes the
        // button or its column.
        const int width = std::max(button->fontMetrics().horizontalAdvance(RemoveAmpersands(show)),
                                   button->fontMetrics().horizontalAdvance(RemoveAmpersands(hide))) +
                          10;
        button->resize(width, 23);
        button->setObjectName(QStringLiteral("ShowAnswerButton"));
        // The session behind the event reads and scores answers: what it
        // raises is reported and the exam goes on.
        ConnectCommand(button, &QPushButton::clicked, this, [this] {
            if (OnShowAnswerEvent)
                OnShowAnswerEvent();
        });
        FShowAnswerButton = button;
        buttons.push_back(button);
    }
    if (LabsButtonVisible) {
        QPushButton* button = MakeHeaderButton(LocalizedText(QStringLiteral("LABS_BUTTON_CAPTION")));
        button->setObjectName(QStringLiteral("LabsButton"));
        ConnectCommand(button, &QPushButton::clicked, this, [this] { Q_EMIT OnShowLabsEvent(); });
        buttons.push_back(button);
    }
    const int n = static_cast<int>(buttons.size());
    // Column 0 holds the item number. Example with n = 3: buttons[0] goes to column 3 and
    // buttons[2] to column 1.
    TRichTable table(1, n + 1);
    // Across the whole view: the item number's column takes what the
    // buttons leave, so they stand at the right edge.
    table.BestWidth = -100;
    table.Color = QColor();
    table.BorderWidth = 0;
    table.BorderVSpacing = 0;
    table.BorderHSpacing = 3;
    TRichTableCell& first = table.Cell(0, 0);
    first.BestHeight = 25;
    first.VAlign = rvcvaMiddle;
    first.Document.AddText(FItemNumber, 0, 1);
    for (int i = 0; i < n; ++i) {
        QPushButton* button = buttons[static_cast<size_t>(i)];
        TRichTableCell& cell = table.Cell(0, n - i);
        // As narrow as its button: a fixed column in the view does not grow
        // to its content.
        cell.BestWidth = button->width();
        TRichControl control;
        control.Kind = rckButton;
        control.Text = button->text();
        control.Width = button->width();
        control.Height = button->height();
        control.VAlign = rvvaMiddle;
        control.ViewKey = view->AddControlWidget(button);
        cell.Document.AddControl(control, 0);
    }
    view->Document().AddTable(table, 0);
    // A 1-pixel line in the shadow colour separates the header from the question text.
    view->Document().AddBreak(1, ButtonShadowColor());
}

// ---- the answer block ----

void TViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) {
    (void)AAnswerData;
    ACell.Document.AddText(GetCorrectAnswer(), InfoTextStyle(0), -1);
}

// Without a style sheet the style number is used unchanged.
int TViewFrame::InfoTextStyle(int AStyleNo) const {
    TRVStyle* style = Style();
    return style ? InfoTableTextStyle(*style, AStyleNo) : AStyleNo;
}

// Appends exactly a separator break and then a one-cell table; RemoveAnswerBlock expects that pair
// at the end. The space follows the heading only when there is a correct answer to show. The
// section line is left out when the title is empty or equals the localized "without section" text.
void TViewFrame::AddAnswerBlock() {
    TRichView* view = GetQuestionRichView();
    if (!view)
        return;
    TRichDocument& document = view->Document();
    AddSeparator(document);
    TRichTable table(1, 1);
    SetInfoTableStyle(table);
    TRichTableCell& cell = table.Cell(0, 0);
    cell.VisibleBorders &= ~unsigned(rvsBottom);
    cell.Document.AddText(LocalizedText(QStringLiteral("ANSWER_BEGIN")), kAnswerTextStyle, 0);
    if (!GetCorrectAnswer().isEmpty())
        cell.Document.AddText(QStringLiteral(" "), kAnswerTextStyle, -1);
    AddCorrectAnswer(cell, FAnswerData);
    if (!FSectionTitle.isEmpty() && FSectionTitle != LocalizedText(QStringLiteral("WITHOUT_SECTION")))
        cell.Document.AddText(LocalizedText(QStringLiteral("SECTION")) + QStringLiteral(": ") + FSectionTitle,
                              kAnswerTextStyle, 0);
    document.AddTable(table, 0);
}

// Removes the last two items only when they are a break followed by a table, the pair
// AddAnswerBlock appends; otherwise nothing changes.
void TViewFrame::RemoveAnswerBlock() {
    TRichView* view = GetQuestionRichView();
    if (!view)
        return;
    TRichDocument& document = view->Document();
    const int count = document.ItemCount();
    if (count >= 2 && document.Items[count - 1].Kind == rikTable && document.Items[count - 2].Kind == rikBreak)
        document.DeleteItems(count - 2, 2);
}

// The base's answer part starts at the current end of the document, so this must be read before
// anything is added.
int TViewFrame::FirstAnswerPartItem() const {
    TRichView* view = GetQuestionRichView();
    return view ? view->Document().ItemCount() : 0;
}

void TViewFrame::RefreshAnswerPart() {
    TRichView* view = GetQuestionRichView();
    if (!view)
        return;
    // The answer block comes and goes at the end of the document: only what
    // changed is scanned, converted and laid out again.
    int first = FirstAnswerPartItem();
    if (FAnswerIsVisible) {
        AddAnswerBlock();
        AfterAnswerBlock();
    } else {
        RemoveAnswerBlock();
    }
    // Example: a 10-item document that gains the block: first is 10, and items 10 and 11 are
    // scanned and formatted. Hiding it from 12 items: first is 12, the removal leaves 10 items,
    // and first is clamped to 10.
    first = std::min(first, view->Document().ItemCount());
    RunHyperlinkPass(first);
    FormatQuestion(first);
}

// The same value returns at once, with no caption change and no rebuild. The caption follows the
// value even before a question is loaded.
void TViewFrame::SetAnswerIsVisible(bool AValue) {
    if (AValue == FAnswerIsVisible)
        return;
    FAnswerIsVisible = AValue;
    if (FShowAnswerButton)
        FShowAnswerButton->setText(
            LocalizedText(AValue ? QStringLiteral("HIDE_ANSWER_BUTTON_CAPTION") : QStringLiteral("SHOW_ANSWER_BUTTON_CAPTION")));
    if (FQuestionIsLoaded)
        RefreshAnswerPart();
    // The player's panel recomputes its scroll range for the changed document height.
    if (TSuperRichView* super = GetQuestionSuperRichView())
        super->UpdateScrollInfo();
}

// ---- scrolling, splitter, wheel ----

void TViewFrame::SetScrollToBegin() {
    if (TRichView* view = GetQuestionRichView())
        view->ScrollToBegin();
}

void TViewFrame::Reformat() { FormatQuestion(); }

void TViewFrame::DoSplitterMoved(int APos) { Q_EMIT OnSplitterMoved(APos); }

void TViewFrame::ScrollBarScrollEvent(TSuperScrollBar* ASuperScrollBar, int AOffset, int AStatus) {
    (void)AOffset, (void)AStatus;
    // Only the bar's current position is used; the offset and status are ignored.
    if (TRichView* view = GetQuestionRichView(); view && ASuperScrollBar)
        view->SetVScrollPos(ASuperScrollBar->Position());
}

bool TViewFrame::MouseWheel(int X, int Y, int ALParam, int AWParam) {
    (void)AWParam;
    // Only single notches scroll; a sum of several reported at once does not.
    return WheelScrollSteps(GetQuestionRichView(), QPoint(X, Y), ALParam, 2);
}

// The base ignores the exam window's wheel hook.
void TViewFrame::MouseWheel2(int X, int Y, int ALParam, int AWParam) { (void)X, (void)Y, (void)ALParam, (void)AWParam; }

void TViewFrame::PlaceScalePanel() {
    TRichView* view = GetQuestionRichView();
    if (!FScalePanel || !view)
        return;
    // Placed first, then shown, so the panel never appears at a stale spot.
    zel::PlaceScalePanel(FScalePanel, view);
    FScalePanel->show();
}

void TViewFrame::resizeEvent(QResizeEvent* AEvent) {
    // The base's handling runs first, so the frame's own resize work is done before the panel is
    // placed.
    TBaseFrame::resizeEvent(AEvent);
    PlaceScalePanel();
}

namespace {

// Swallows what would change an answer while its frame is read-only.
class TReadOnlyInputFilter : public QObject {
public:
    // Holds a reference to the frame's flag, so it follows every later change without being
    // reinstalled. It is parented to that same frame, so the flag lives as long as the filter.
    explicit TReadOnlyInputFilter(const bool& AReadOnly, QObject* AParent) : QObject(AParent), FReadOnly(AReadOnly) {}

protected:
    // When the flag is off every event passes. Otherwise mouse, key and context-menu events are
    // swallowed, while wheel, paint and all other events go on as usual.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (!FReadOnly)
            return false;
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            // Refused: the drag shows it can be dropped nowhere here.
            AEvent->ignore();
            return true;
        case QEvent::Drop: {
            // A drag taken in before the view turned read-only (the time
            // ran out while it was held) is let go as if it left.
            AEvent->ignore();
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(AWatched, &leave);
            return true;
        }
        default:
            return QObject::eventFilter(AWatched, AEvent);
        }
    }

private:
    const bool& FReadOnly;
};

}  // namespace

// The filter is made once and installed only when turning read-only on. Turning it off leaves the
// filters in place, and they then let everything through. Each answer widget and all its
// descendants are watched, except sliders, TSuperScrollBar and their direct children. Qt moves an
// already installed filter instead of adding it twice.
void TViewFrame::SetReadOnly(bool AValue) {
    FReadOnly = AValue;
    ReadOnlyChanged();
    if (!AValue)
        return;
    if (!FReadOnlyFilter)
        FReadOnlyFilter = new TReadOnlyInputFilter(FReadOnly, this);
    auto watch = [this](QWidget* AWidget) {
        // Scroll bars still scroll what is looked at.
        auto isBar = [](QWidget* AControl) {
            return qobject_cast<QAbstractSlider*>(AControl) || dynamic_cast<TSuperScrollBar*>(AControl);
        };
        if (!isBar(AWidget) && !isBar(AWidget->parentWidget()))
            AWidget->installEventFilter(FReadOnlyFilter);
    };
    for (QWidget* control : AnswerInputWidgets()) {
        if (!control)
            continue;
        watch(control);
        for (QWidget* child : control->findChildren<QWidget*>())
            watch(child);
    }
}

bool TViewFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Only a resize of the question view moves the zoom box; every event goes on to the base.
    if (AEvent->type() == QEvent::Resize && AWatched == GetQuestionRichView())
        PlaceScalePanel();
    return TBaseFrame::eventFilter(AWatched, AEvent);
}

// ---- windows ----

void TViewFrame::ShowExhibits() {
    // Nothing happens without exhibits or while a window is already open. The lock signal is sent
    // with 1 before the window opens and with 0 after it closes.
    if (FExhibits.empty() || FOpenedWindow)
        return;
    Q_EMIT OnLockWheelExamForm(1);
    if (FExhibits.size() == 1) {
        // The name of a single exhibit is not shown.
        auto form = TZELUIStateForm::Create<TExhibitForm>(this);
        const TViewExhibit& exhibit = FExhibits.front();
        form->SetPicture(exhibit.Image());
        // Recorded before exec blocks, so CloseModalWindows can end the window while it is open.
        FOpenedWindow = form.get();
        form->exec();
    } else {
        auto form = TZELUIStateForm::Create<TMultipleExhibitForm>(this);
        for (const TViewExhibit& exhibit : FExhibits)
            form->AddExhibit(exhibit.Image(), exhibit.Name);
        FOpenedWindow = form.get();
        form->exec();
    }
    FOpenedWindow = nullptr;
    Q_EMIT OnLockWheelExamForm(0);
}

void TViewFrame::CloseModalWindows() {
    if (FOpenedWindow) {
        // The pointer is cleared before done() ends the modal loop; ShowExhibits then clears it
        // again as its exec returns.
        QDialog* window = FOpenedWindow;
        FOpenedWindow = nullptr;
        window->done(QDialog::Accepted);
    }
}

void TViewFrame::ShowCalculator() {
    // A calculator that is still running is not started twice.
    if (FCalculator && FCalculator->state() != QProcess::NotRunning)
        return;
    const QStringList command = QProcess::splitCommand(ReadCalculatorCommand());
    if (command.isEmpty()) {
        ShowInformation(this, LocalizedText(QStringLiteral("CALCULATOR_NOT_CONFIGURED")));
        return;
    }
    // A previous process that has finished is freed before the new one is made.
    delete FCalculator;
    FCalculator = new QProcess(this);
    // The first word is the program and the rest its arguments, with no shell involved. Example:
    // "prog -a b" gives program "prog" and arguments "-a" and "b".
    FCalculator->setProgram(command.front());
    FCalculator->setArguments(command.mid(1));
    FCalculator->start();
    // Waits up to 5 seconds. On failure the process is freed and the error names the program.
    if (!FCalculator->waitForStarted(5000)) {
        delete FCalculator;
        FCalculator = nullptr;
        ShowError(this, FormatText(LocalizedText(QStringLiteral("CALCULATOR_START_ERROR")), {command.front()}));
    }
}

void TViewFrame::CloseCalculator() {
    if (!FCalculator)
        return;
    // Only the process this frame started is closed.
    if (FCalculator->state() != QProcess::NotRunning) {
        // Asks the process to end and waits 2 seconds; if it is still running, kills it and waits
        // up to 2 seconds more before freeing it.
        FCalculator->terminate();
        if (!FCalculator->waitForFinished(2000)) {
            FCalculator->kill();
            FCalculator->waitForFinished(2000);
        }
    }
    delete FCalculator;
    FCalculator = nullptr;
}

}  // namespace zel
