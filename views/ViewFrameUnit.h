#pragma once

// Base of every question view. A view turns one question into a read-only
// rich-text document with live controls, takes the candidate's answer,
// scores it and keeps it across visits in its answer-state stream
// (QuestionState). Each kind creates its own controls, builds its own body
// and defines its own state layout; the base builds the common parts in a
// fixed order: question text, Exhibit row, the kind's body, and while the
// answer is shown the answer block.
//
// The exam window drives a view: LoadObject for every question shown,
// ReviewString, UserScore and SaveState when the candidate leaves it, Clear
// before the next one. LoadObject raises EZELIncorrectFileFormat for
// damaged question data (the view is left empty); a damaged stored state is
// taken as no answer.
//
// The designer shows the same views as the preview pages of its editors:
// that build (TViewFrameBuild::vfbDesigner, see DesignerViewFrames.h) starts
// the document with a header row of buttons, has no zoom box and leaves the
// style sheet's link colours alone.

#include <QAbstractButton>
#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>
#include <vector>

#include "platform/Streams.h"
#include "services/BaseFrameUnit.h"
#include "services/ZELRoutineCore.h"

class QProcess;

namespace zel {

class TQuestion;
class TZELCodec;
class TRichDocument;
class TRectButton;
class TRichView;
class TRVStyle;
class TScalePaintBox;
class TSuperRichView;
class TSuperScrollBar;
class TSuperScrollView;
struct TRichTableCell;
struct TRichItemRef;

enum class TViewFrameBuild { vfbPlayer, vfbDesigner };

// Colour scheme modes of the views.
enum TColorSchemeMode : int { csmStandard = 0, csmBlack = 1, csmCustom = 2 };

// The background of a colour scheme: black, the custom colour, or AStandard
// for the standard scheme (and any other mode).
QColor SchemeBackgroundColor(int AMode, const TCustomColorScheme& ACustomColors, const QColor& AStandard);

// One exhibit picture of a question, read from its exhibit list.
struct TViewExhibit {
    QString Name;
    quint8 Kind = 0;  // 0 GIF, 1 JPEG, 2 PNG
    QByteArray Picture;

    // The picture decoded by its kind; null when the bytes are no picture.
    QImage Image() const;
};

// The exhibit list of a question (name, kind byte, picture block per
// exhibit) in the question's own data form. A list that does not hold
// ACount exhibits raises EZELIncorrectFileFormat; exhibits of an unknown
// kind are skipped.
std::vector<TViewExhibit> ReadExhibitList(const TQuestion& AQuestion, int ACount);
// The same for a list read from ASource's position in the data form ACodec
// (testlets and the saved exhibit stream).
std::vector<TViewExhibit> ReadExhibitListOfCodec(TStream& ASource, const TZELCodec& ACodec, int ACount);

class TViewFrame : public TBaseFrame {
    Q_OBJECT
public:
    ~TViewFrame() override;

    TViewFrameBuild Build() const { return FBuild; }

    // ---- what the exam window and the editors call ----

    // Clears the frame and shows the question: its data copied, the document
    // built by the question's format version, the state restored from
    // AStateStream (nil: a question not visited yet), and with
    // AOverrideAnswerIsVisible the answer shown or hidden as AAnswerIsVisible
    // says. ASection is the title of the question's section. Damaged
    // question data raises EZELIncorrectFileFormat and leaves the frame
    // cleared.
    virtual void LoadObject(TQuestion* ADataObject, const QString& ASection, TStream* AStateStream,
                            bool AOverrideAnswerIsVisible, bool AAnswerIsVisible);
    // Restores the answer from a QuestionState (from its start); nil or an
    // empty stream leaves the answer as it is, a damaged one clears it.
    virtual void LoadState(TStream* ASourceStream);
    // Empties the stream and writes the QuestionState of the kind.
    virtual void SaveState(TStream* ADestStream);
    // Removes the candidate's answer.
    virtual void Reset() {}
    void Clear() override;
    void CloseCalculator() override;
    // Ends an open exhibit or case-study window (time out, end of exam).
    virtual void CloseModalWindows();
    virtual void SetScrollToBegin();
    // Formats the question document again (after a zoom change).
    void Reformat();
    virtual void UpdateScrollView() {}
    // Wheel of the designer's preview pages: X, Y screen coordinates, ALParam
    // the wheel delta; exactly -120 or +120 scrolls two steps. True when the
    // point lies over the question's view (a delta of 0 only asks).
    virtual bool MouseWheel(int X, int Y, int ALParam, int AWParam);
    // Wheel hook the exam window calls after its own routing.
    virtual void MouseWheel2(int X, int Y, int ALParam, int AWParam);
    // The exam window's scroll bar moved: the question scrolls to the bar's
    // position.
    void ScrollBarScrollEvent(TSuperScrollBar* ASuperScrollBar, int AOffset, int AStatus);
    // Opens the calculator program named in the settings, or says that none
    // is set.
    void ShowCalculator();
    // Opens the exhibit window(s) modally (the Exhibit button queues this so
    // that its click returns first).
    void ShowExhibits();

    // ---- state ----

    bool QuestionIsLoaded() const { return FQuestionIsLoaded; }
    quint8 QuestionType() const { return FQuestionType; }
    int ComplexityLevel() const { return FComplexityLevel; }
    int ExhibitCount() const { return FExhibitCount; }
    const QString& SectionTitle() const { return FSectionTitle; }
    const QString& ItemNumber() const { return FItemNumber; }
    bool AnswerIsVisible() const { return FAnswerIsVisible; }
    // Rebuilds the answer part when a question is loaded and the value
    // changes; nothing otherwise.
    void SetAnswerIsVisible(bool AValue);

    // A finished session's answer is looked at, never changed: while set,
    // the kind's answer controls take no clicks, keys or drops (the wheel
    // and scroll bars still scroll), and its commands, shortcuts and
    // mnemonics are off. Set again after every load: the controls of a
    // question are made with it.
    void SetReadOnly(bool AValue);
    bool ReadOnly() const { return FReadOnly; }
    // The control the candidate types the answer into takes the keyboard
    // focus as the question comes to the front; kinds answered with the
    // mouse leave the focus where it is.
    virtual void FocusAnswerInput() {}

    int UserScore() const { return GetUserScore(); }
    QString ReviewString() const { return GetReviewString(); }
    QString UserResponseForReview() const { return GetUserResponseForReview(); }
    QString CorrectAnswer() const { return GetCorrectAnswer(); }

    int SplitterHeight() const { return GetSplitterHeight(); }
    virtual void SetSplitterHeight(int AValue) { (void)AValue; }

    // The exam window's screen style sheet (not owned).
    TRVStyle* Style() const;
    virtual void SetStyle(TRVStyle* AStyle);

    int ColorSchemeMode() const { return FColorSchemeMode; }
    virtual void SetColorSchemeMode(int AMode);
    TCustomColorScheme CustomColorScheme;

    bool ShowAnswerButtonVisible = true;
    bool CalcButtonVisible = true;
    bool LabsButtonVisible = false;

    // The modal window the frame has open, nil when none.
    QDialog* OpenedWindow() const { return FOpenedWindow; }

    // int32 format version, then the question's exhibit list as stored.
    const TMemoryStream& SavedExhibitData() const { return FSavedExhibitData; }
    // The scramble pair of that list's version (the question's ScramblePair).
    int ExhibitScramblePair() const { return FExhibitScramblePair; }
    const std::vector<TViewExhibit>& Exhibits() const { return FExhibits; }
    const TMemoryStream& AnswerData() const { return FAnswerData; }
    const TMemoryStream& ExplanationData() const { return FExplanationData; }

    // ---- views of the kind ----

    TRichView* QuestionRichView() const { return GetQuestionRichView(); }
    virtual TRichView* GetQuestionRichView() const { return nullptr; }
    // The player's panel around the question view; nil in the designer's
    // build, whose previews show a plain view.
    virtual TSuperRichView* GetQuestionSuperRichView() const { return nullptr; }
    virtual TRichView* GetExplanationRichView() const { return nullptr; }
    virtual TSuperRichView* GetExplanationSuperRichView() const { return nullptr; }
    virtual TSuperScrollView* GetSuperScrollView() const { return nullptr; }
    // The control the exam window's scroll bar drives.
    virtual QWidget* GetScrollControl() const { return nullptr; }
    // The stream holding the question's rich-text blocks in order.
    virtual TMemoryStream& GetExplanationStream(TQuestion& AQuestion);

    // The zoom box's panel in the lower right corner of the question view
    // (player build only).
    QWidget* ScalePanel() const { return FScalePanel; }
    TScalePaintBox* ScalePaintBox() const { return FScalePaintBox; }
    // The Show answer button of the header row (designer build) and the
    // Exhibit button (the header row's or the Exhibit row's); nil when not
    // shown.
    QPushButton* ShowAnswerButton() const { return FShowAnswerButton; }
    QWidget* ExhibitButton() const { return FExhibitButton; }

    // Raised by the header row's Show answer button; toggles the frame's own
    // answer until the exam window installs its handler.
    std::function<void()> OnShowAnswerEvent;

Q_SIGNALS:
    void OnShowLabsEvent();
    // 1 before a modal window of the frame opens, 0 after it has closed.
    void OnLockWheelExamForm(int ALock);
    void OnSplitterMoved(int ASplitterPos);
    // Zoom box: +1 plus, -1 minus, 0 magnifier.
    void OnScaleChangeEvent(int APosition);
    // The candidate changed the answer; AAnswer is the new review text.
    void OnUpdateReviewListAnswer(const QString& AAnswer);

protected:
    TViewFrame(QWidget* AOwner, TViewFrameBuild ABuild);
    // Called by the constructor of each kind, once its members exist: the
    // kind's controls, the question view's set-up, the zoom box.
    void InitializeFrame();

    // ---- the slots the kinds fill ----

    virtual void CreateControls() {}
    virtual void SetupQuestionRichView();
    virtual void AssignQuestionData(TQuestion& AQuestion);
    virtual void PrepareQuestion(TQuestion& AQuestion, TStream* AStateStream) { (void)AQuestion, (void)AStateStream; }
    virtual void PreloadState(TQuestion& AQuestion, TStream* AStateStream) { (void)AQuestion, (void)AStateStream; }
    virtual void BuildContent(TQuestion& AQuestion);
    virtual void AddHeaderRow();
    virtual void AddQuestionText(TQuestion& AQuestion);
    // Kind body after the question text, for versions outside and inside the
    // scrambled group; the question's own readers pick the form, so the
    // grouped slot does what the plain one does unless a kind says otherwise.
    virtual void BuildBody(TQuestion& AQuestion) { (void)AQuestion; }
    virtual void BuildBodyGrouped(TQuestion& AQuestion) { BuildBody(AQuestion); }
    virtual void AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData);
    virtual void LoadExplanation(TQuestion& AQuestion);
    virtual void LoadExplanationGrouped(TQuestion& AQuestion) { LoadExplanation(AQuestion); }
    // After the first formatting of a new document.
    virtual void AfterContentBuilt() {}
    virtual QString GetCorrectAnswer() const { return QString(); }
    virtual void RefreshAnswerPart();
    // The first item of the question document that RefreshAnswerPart's own
    // changes touch; the base changes only the answer block at the end.
    virtual int FirstAnswerPartItem() const;
    virtual void AddAnswerBlock();
    virtual void AfterAnswerBlock() {}
    virtual void RemoveAnswerBlock();
    virtual void DoSplitterMoved(int APos);
    virtual int GetSplitterHeight() const { return 0; }
    virtual QString GetReviewString() const { return QString(); }
    virtual int GetUserScore() const { return 0; }
    virtual QString GetUserResponseForReview() const { return QString(); }
    // The controls through which the candidate answers, with what they hold.
    virtual QList<QWidget*> AnswerInputWidgets() const { return {}; }
    // The kind turns its commands off while read-only and back on after;
    // a key that reaches a command through its shortcut passes no filter.
    virtual void ReadOnlyChanged() {}
    // Re-places controls that follow the layout.
    virtual void Adjust() {}
    void OuterBorderStyleChanged() override;

    // ---- helpers of the kinds ----

    // Line break of 2 pixels in the scheme's background colour.
    void AddSeparator(TRichDocument& ADocument) const;
    QColor SchemeBackgroundColor() const;
    // The text style for text drawn on the answer block's yellow note: the
    // scheme may have made AStyleNo's colour too light to read there.
    int InfoTextStyle(int AStyleNo) const;
    // The question view of the build: the player's panel with its own
    // scroll bars (ASuper set), or a plain view (ASuper nil). Returns the
    // widget to lay out.
    QWidget* CreateQuestionView(QWidget* AParent, TSuperRichView*& ASuper, TRichView*& AView);
    // A button of the player's kind for a row of the question document.
    TRectButton* MakeRowButton(const QString& ACaption, const QString& AName);
    // The Exhibit (or Case Study) row: a one-cell table holding a button.
    void AddButtonRow(TRichDocument& ADocument, QWidget* AButton) const;
    // Web addresses of the question document become links, in the items from
    // AFirstItem on (those before were scanned when they were shown).
    void RunHyperlinkPass(int AFirstItem = 0);
    // Formats the question document and re-places what follows it; with
    // AFirstChangedItem only the items from there on are shown anew.
    void FormatQuestion(int AFirstChangedItem = 0);
    // Reads the next rich-text block of the question's text stream.
    void ReadTextBlock(TQuestion& AQuestion, TStream& ASource, TMemoryStream& ABlock) const;

    // A damaged state is no answer: the kinds parse a whole state before
    // applying any of it. Runs AParse from the stream's start; a short read
    // or a refused value (AParse answering false) gives false.
    static bool TryParseState(TStream& AStream, const std::function<bool(TStream&)>& AParse);
    // The whole of a state stream for the typed answers' decoders; empty for
    // none. The stream's position is left at its start.
    static QByteArray StateBytes(TStream* AStream);
    // Appends a typed answer's bytes to the emptied state stream.
    static void WriteStateBytes(TStream* ADestStream, const QByteArray& ABytes);

    // The modal window while it is open (the frame never frees it).
    void SetOpenedWindow(QDialog* AWindow) { FOpenedWindow = AWindow; }

    void resizeEvent(QResizeEvent* AEvent) override;
    // Follows the question view's size for the zoom box.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    TMemoryStream FSavedExhibitData;
    TMemoryStream FAnswerData;
    TMemoryStream FExplanationData;
    std::vector<TViewExhibit> FExhibits;
    quint8 FQuestionType = 0;
    int FComplexityLevel = 0;
    int FExhibitCount = 0;
    int FExhibitScramblePair = -1;
    int FColorSchemeMode = csmStandard;
    QString FSectionTitle;
    QString FItemNumber;
    bool FQuestionIsLoaded = false;
    bool FAnswerIsVisible = false;

private:
    void ToggleAnswer() { SetAnswerIsVisible(!FAnswerIsVisible); }
    void PlaceScalePanel();
    void OpenLink(const QString& ATag);
    int HyperlinkStyle(int AStyleNo, bool AToHypertext);
    void ColorLinkStyles();
    QPushButton* MakeHeaderButton(const QString& ACaption, int AExtraWidth = 0);

    TViewFrameBuild FBuild;
    TRVStyle* FStyleLink = nullptr;
    QPointer<QWidget> FScalePanel;
    TScalePaintBox* FScalePaintBox = nullptr;  // a child of FScalePanel
    QPointer<QDialog> FOpenedWindow;
    QPointer<QPushButton> FShowAnswerButton;
    QPointer<QWidget> FExhibitButton;
    QProcess* FCalculator = nullptr;
    QObject* FReadOnlyFilter = nullptr;
    bool FReadOnly = false;
    bool FInitialized = false;
    bool FClearingForLoad = false;  // Clear() runs for a load, which shows the new document itself
};

}  // namespace zel
