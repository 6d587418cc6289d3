#include "editors/ZELRVFControlManager.h"

#include "editors/InsertHyperLinkFormUnit.h"
#include "editors/ZELdit.h"
#include "editors/core/EditorPrompter.h"
#include "platform/Http.h"
#include "platform/Texts.h"
#include "platform/widgets/richtext/PastedHtml.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "services/PlainTextDrops.h"
#include "services/ZELRoutine.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>

namespace zel {

int ActionTag(const QAction* AAction) { return AAction ? AAction->data().toInt() : 0; }

namespace {

// True when the selection holds a character of text, not only pictures or
// controls (each one object character) and blanks.
bool SelectionHoldsText(const TZELdit& AEditor) {
    const QString selected = AEditor.textCursor().selectedText();
    return std::any_of(selected.cbegin(), selected.cend(), [](QChar AChar) {
        return AChar != QChar::ObjectReplacementCharacter && !AChar.isSpace();
    });
}

// Rich text pasted into a choice loses its links: a choice is clicked to be
// chosen, and a link there would open a browser instead.
void DropHyperlinks(TRichDocument& ADocument, const TRVStyle& AStyle) {
    ADocument.ForEachItem([&AStyle](TRichDocument& ADoc, int AItemNo) {
        TRichItem& item = ADoc.Items[AItemNo];
        if (item.IsText() && AStyle.TextStyleOrDefault(item.StyleNo).Jump) {
            item.StyleNo = 0;
            item.Tag.clear();
        }
        return true;
    });
}

// Resets a flag however the scope ends.
class TFlagGuard {
public:
    explicit TFlagGuard(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }

private:
    bool& FFlag;
};

// The document a pasted web page is read into: its pictures are fetched by
// the controller, each address once.
class THtmlImportDocument : public QTextDocument {
public:
    explicit THtmlImportDocument(TZELRVFControlManager& AManager) : FManager(AManager) {}

protected:
    QVariant loadResource(int AType, const QUrl& AName) override {
        if (AType != QTextDocument::ImageResource)
            return {};
        const QString key = AName.toString();
        auto found = FPictures.find(key);
        if (found == FPictures.end())
            found = FPictures.emplace(key, FManager.OnImportPicture(key).Data).first;
        return found->second;
    }

private:
    TZELRVFControlManager& FManager;
    std::map<QString, QByteArray> FPictures;
};

// The fragment of the block holding the character after (or before) a position.
bool FragmentAt(const QTextDocument* ADocument, int APosition, bool AAfter, int& AStart, int& AEnd,
                QTextCharFormat& AFormat) {
    const QTextBlock block = ADocument->findBlock(APosition);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position();
        const int end = start + fragment.length();
        if (AAfter ? (start <= APosition && APosition < end) : (start < APosition && APosition <= end)) {
            AStart = start;
            AEnd = end;
            AFormat = fragment.charFormat();
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {
const char* const kKeepsTextEditProperty = "zelKeepsTextEdit";

// A dialog or menu of a command takes the focus for a while: that is no
// leaving of the cell. (Some platforms activate a menu as a window before Qt
// counts it open.)
bool CommandWindowOpen() {
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
           qobject_cast<QMenu*>(QApplication::activeWindow());
}
}  // namespace

TZELRVFControlManager::TZELRVFControlManager(TRVStyle* AStyle, TEditorPrompter* APrompter)
    : FStyle(AStyle), FPrompter(APrompter) {
    connect(qApp, &QApplication::focusChanged, this, &TZELRVFControlManager::FocusMoved);
    TZELdit::AddPasteRules(this);
}

void TZELRVFControlManager::KeepTextEditWhileFocused(QWidget* AWidget) {
    if (AWidget)
        AWidget->setProperty(kKeepsTextEditProperty, true);
}

bool TZELRVFControlManager::KeepsTextEdit(const QWidget* AWidget) {
    for (const QWidget* widget = AWidget; widget; widget = widget->parentWidget())
        if (widget->property(kKeepsTextEditProperty).toBool())
            return true;
    return false;
}

void TZELRVFControlManager::FocusMoved(QWidget* AOld, QWidget* ANow) {
    // Only a move out of a font box needs a look here: a cell's own leaving
    // is told by the cell.
    if (!FEditInProgress || !AOld || !KeepsTextEdit(AOld) || KeepsTextEdit(ANow))
        return;
    if ((FEditorControl && FEditorControl->hasFocus()) || CommandWindowOpen())
        return;
    OnTextExit();
}

TZELRVFControlManager::~TZELRVFControlManager() {
    TZELdit::RemovePasteRules(this);
    Unbind();
}

void TZELRVFControlManager::Unbind() {
    for (const QMetaObject::Connection& connection : FConnections)
        QObject::disconnect(connection);
    FConnections.clear();
    if (FEditorControl) {
        FEditorControl->OnStyleConversion = nullptr;
        FEditorControl->OnParaStyleConversion = nullptr;
    }
}

void TZELRVFControlManager::Bind(TZELdit* AEditor) {
    FConnections.push_back(connect(AEditor, &TRichViewEdit::Exited, this, [this] {
        // The focus is already where it went: a font box of the Formatting
        // bar edits this cell's text, so the edit goes on.
        if (!CommandWindowOpen() && !KeepsTextEdit(QApplication::focusWidget()))
            OnTextExit();
    }));
    FConnections.push_back(connect(AEditor, &TRichViewEdit::CaretMoved, this, [this] {
        if (EditInRichTextMode())
            UpdateParaListElements();
    }));
    FConnections.push_back(connect(AEditor, &TRichViewEdit::CurrentParaStyleChanged, this, [this] {
        if (EditInRichTextMode())
            UpdateParaAlignElements();
    }));
    FConnections.push_back(connect(AEditor, &TRichViewEdit::CurrentTextStyleChanged, this, [this] {
        if (EditInRichTextMode())
            UpdateFontElements();
    }));
    FConnections.push_back(
        connect(AEditor, &TRichViewEdit::Jump, this, [this](const QString& ATag) { OnRichViewEditJump(ATag); }));
    AEditor->OnStyleConversion = [this](int AStyleNo, int ACode) { return StyleConversion(AStyleNo, ACode); };
    AEditor->OnParaStyleConversion = [this](int AParaNo, int ACode) { return ParaStyleConversion(AParaNo, ACode); };
}

void TZELRVFControlManager::OnTextEnter(QObject* ASender) {
    auto* editor = qobject_cast<TZELdit*>(ASender);
    if (!editor)
        return;
    if (editor != FEditorControl) {
        Unbind();
        FEditorControl = editor;
        Bind(editor);
    }
    FPlainTextMode = editor->PlainTextMark == kPlainTextMark;
    FEditInProgress = true;
    UpdateFontElements();
    UpdateParaAlignElements();
    UpdateParaListElements();
    if (OnTextFocused)
        OnTextFocused(editor);
}

void TZELRVFControlManager::OnTextExit() {
    FEditInProgress = false;
    FPlainTextMode = false;
}

void TZELRVFControlManager::DisconnectTextControl() { OnTextExit(); }

bool TZELRVFControlManager::Ready() const { return !FIgnoreChanges && FEditorControl && EditInRichTextMode(); }

void TZELRVFControlManager::Freeze(bool AOn) {
    QWidget* window = FEditorControl ? FEditorControl->parentWidget() : nullptr;
    if (!window)
        window = FEditorControl;
    if (!window)
        return;
    window->setUpdatesEnabled(!AOn);
    if (!AOn)
        FEditorControl->viewport()->update();
}

int TZELRVFControlManager::StyleConversion(int AStyleNo, int ACode) {
    TTextConversionInput input;
    input.HasCommand = FSenderAction != nullptr;
    input.Checked = FSenderAction ? FSenderAction->isChecked() : FSenderChecked;
    input.LinkForcingMark = FEditorControl ? FEditorControl->LinkForcingMark : 0;
    if (ACode == tccFontSize) {
        int entry = 0;
        if (OnGetFontItemIndex)
            OnGetFontItemIndex(entry);
        input.FontSizeEntry = entry;
    }
    TRVStyle& style = FEditorControl && FEditorControl->Style() ? *FEditorControl->Style() : *FStyle;
    return ConvertTextStyle(style, AStyleNo, ACode, input);
}

int TZELRVFControlManager::ParaStyleConversion(int AParaNo, int ACode) {
    TRVStyle& style = FEditorControl && FEditorControl->Style() ? *FEditorControl->Style() : *FStyle;
    return ConvertParaStyle(style, AParaNo, ACode, FAlignment);
}

void TZELRVFControlManager::ApplyStyleConversion(QAction* ASender) {
    if (!Ready())
        return;
    FSenderAction = ASender;
    TZELdit* editor = FEditorControl;
    Freeze(true);
    int caret = -1;
    if (!editor->HasSelection()) {
        caret = editor->CaretPosition();
        editor->SelectCurrentWord();
        // A picture or control beside the caret is no word to restyle: the
        // look is kept for what is typed next instead.
        if (editor->HasSelection() && !SelectionHoldsText(*editor))
            editor->SetCaretPosition(caret);
        if (!editor->HasSelection())
            caret = -1;
    }
    editor->ApplyStyleConversion(ActionTag(ASender));
    if (caret >= 0)
        editor->SetCaretPosition(caret);
    Freeze(false);
    UpdateFontElements();
}

void TZELRVFControlManager::ApplyParaStyleConversion(QAction* ASender, TRVAlignment AAlignment) {
    if (!Ready())
        return;
    FSenderAction = ASender;
    FAlignment = AAlignment;
    FEditorControl->ApplyParaStyleConversion(ActionTag(ASender));
    UpdateParaAlignElements();
}

void TZELRVFControlManager::ApplyListStyle(bool AValue, int AListStyleNo) {
    if (!Ready())
        return;
    if (AValue && AListStyleNo >= 0)
        FEditorControl->ApplyListStyle(AListStyleNo, 0);
    else
        FEditorControl->RemoveLists();
    UpdateParaListElements();
}

void TZELRVFControlManager::InsertHyperLink(QAction* ASender) {
    if (!Ready())
        return;
    FSenderAction = ASender;
    // The action toggled itself when it was triggered; turned back, its state
    // says whether the caret was on a link.
    const bool checked = ASender ? !ASender->isChecked() : false;
    if (ASender)
        ASender->setChecked(checked);
    FSenderChecked = checked;
    TZELdit* editor = FEditorControl;
    TRVStyle& style = *editor->Style();
    Freeze(true);

    int caret = -1;
    if (!editor->HasSelection()) {
        caret = editor->CaretPosition();
        editor->SelectCurrentWord();
        if (!editor->HasSelection())
            caret = -1;
    }
    // A selection that touches a link takes the whole link.
    QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection()) {
        int from = cursor.selectionStart();
        int to = cursor.selectionEnd();
        int start = 0, end = 0;
        QTextCharFormat format;
        if (FragmentAt(editor->document(), from, true, start, end, format) &&
            style.TextStyleOrDefault(TextStyleNoOf(format, style)).Jump)
            from = start;
        if (FragmentAt(editor->document(), to, false, start, end, format) &&
            style.TextStyleOrDefault(TextStyleNoOf(format, style)).Jump)
            to = end;
        editor->SetCaretPosition(from);
        editor->SetCaretPosition(to, true);
    }

    const QString selected = editor->SelectedText();
    TInsertHyperLinkForm form(editor->window());
    form.Localize();
    form.TextEdit->setText(selected.isEmpty() ? QStringLiteral("Hyperlink") : selected);
    form.HyperlinkEdit->setText(ProposedHyperlinkTarget(selected, editor->CurrentItemTag(), checked));
    const int result = RunHyperlinkDialog ? RunHyperlinkDialog(form) : form.exec();

    if (result == QDialog::Accepted) {
        if (ASender)
            ASender->setChecked(true);
        FSenderChecked = true;
        const int base = editor->CurrentTextStyleNo();
        TTextConversionInput link;
        link.HasCommand = false;
        const int linkStyle = ConvertTextStyle(style, base, tccHyperlink, link);
        const QString target = form.HyperlinkEdit->text().trimmed();
        if (!selected.isEmpty()) {
            editor->InsertText(form.TextEdit->text(), linkStyle, target);
        } else {
            TTextConversionInput plain;
            const int plainStyle = ConvertTextStyle(style, base, tccHyperlink, plain);
            editor->InsertText(form.TextEdit->text(), linkStyle, target);
            // What is typed after the link is plain text again.
            editor->InsertText(QStringLiteral(" "), plainStyle);
            caret = -1;
        }
    } else if (result == TInsertHyperLinkForm::mrClear) {
        if (ASender)
            ASender->setChecked(false);
        FSenderChecked = false;
        editor->SetCurrentItemTag(QStringLiteral("nolink"));
        editor->ApplyStyleConversion(tccHyperlink);
    } else if (ASender) {
        ASender->setChecked(checked);
    }
    if (caret >= 0)
        editor->SetCaretPosition(caret);
    FSenderChecked = false;
    Freeze(false);
}

void TZELRVFControlManager::ExecuteTextAction(int ATextOperation) {
    TZELdit* editor = FEditorControl;
    if (!editor)
        return;
    switch (ATextOperation) {
    case 1:
        editor->Undo();
        break;
    case 2:
        editor->cut();
        break;
    case 3:
        editor->copy();
        break;
    case 4:
        editor->paste();
        break;
    case 5:
        if (editor->HasSelection())
            editor->DeleteSelection();
        break;
    case 6:
        editor->selectAll();
        editor->viewport()->update();
        break;
    case 7:
        editor->Redo();
        break;
    default:
        break;
    }
}

void TZELRVFControlManager::UpdateFontElements() {
    if (!EditInRichTextMode() || !FEditorControl)
        return;
    TFlagGuard guard(FIgnoreChanges);
    if (OnUpdateFont)
        OnUpdateFont(FEditorControl->Style()->TextStyleOrDefault(FEditorControl->CurrentTextStyleNo()));
}

void TZELRVFControlManager::UpdateParaAlignElements() {
    if (!EditInRichTextMode() || !FEditorControl)
        return;
    TFlagGuard guard(FIgnoreChanges);
    if (OnUpdateAlign)
        OnUpdateAlign(FEditorControl->Style()->ParaStyleOrDefault(FEditorControl->CurrentParaStyleNo()).Alignment);
}

void TZELRVFControlManager::UpdateParaListElements() {
    if (!EditInRichTextMode() || !FEditorControl)
        return;
    TFlagGuard guard(FIgnoreChanges);
    int list = -1;
    int level = 0;
    const bool marked = FEditorControl->CurrentListMarker(list, level);
    if (OnUpdateList)
        OnUpdateList(marked && list == 0, marked && list == 1);
}

bool TZELRVFControlManager::OnPaste(const QMimeData* AData) {
    return FEditorControl && AData && PasteInto(*FEditorControl, *AData);
}

TCellPasteRules::TTake TZELRVFControlManager::Takes(const TZELdit& ACell, const QMimeData& AData) const {
    if (ACell.PlainTextMark == kPlainTextMark) {
        // What rich data holds shows only once it is read, at the paste.
        if (!AData.hasText())
            return HoldsRichText(AData) ? TTake::Whole : TTake::Nothing;
        switch (PlainTextTake(AData)) {
        case TPlainTake::Nothing:
            return TTake::Nothing;
        case TPlainTake::Part:
            return TTake::Part;
        case TPlainTake::Whole:
            return TTake::Whole;
        }
    }
    if (AData.hasImage())
        return TTake::Whole;
    if (HtmlComesFirst(AData))
        return AData.html().size() * qint64(sizeof(QChar)) > HtmlMaxBytes ? TTake::AsEditor : TTake::Whole;
    if (ACell.ChoiceCellMark == 1 &&
        (AData.hasFormat(QString::fromLatin1(kRichDocumentMimeType)) || AData.hasFormat(QStringLiteral("text/rtf")) ||
         AData.hasFormat(QStringLiteral("application/rtf"))))
        return TTake::Whole;
    return TTake::AsEditor;
}

bool TZELRVFControlManager::TakesOnlyPart(const TZELdit& ACell, const QMimeData& AData) const {
    // A plain cell takes the text alone: the links, pictures, formatting
    // and tables of richer data stay out, so a move of them is a copy.
    if (ACell.PlainTextMark == kPlainTextMark)
        return PlainTextTakesOnlyPart(AData, *ACell.Style());
    if (Takes(ACell, AData) != TTake::Whole || ACell.ChoiceCellMark != 1 || AData.hasImage())
        return false;
    // A choice leaves links out, so it takes data with links only in part:
    // a move of it is a copy, and the links stay where they were.
    return HtmlComesFirst(AData) ? HtmlHoldsHyperlinks(AData.html()) : RichDataHoldsHyperlinks(AData, *ACell.Style());
}

bool TZELRVFControlManager::PasteInto(TZELdit& ACell, const QMimeData& AData) {
    if (ACell.PlainTextMark == kPlainTextMark) {
        // Plain cells take the text on one line, nothing else.
        QString text;
        bool tooLarge = false;
        if (AData.hasText())
            text = PlainCellText(AData.text());
        else if (HoldsRichText(AData))
            text = PlainCellText(RichDataPlainText(AData, *ACell.Style(), HtmlMaxBytes, tooLarge));
        if (tooLarge)
            Warn(ACell, QStringLiteral("PASTE_HTML_TOO_LARGE"));
        if (!text.isEmpty())
            ACell.InsertText(text);
        return true;
    }
    if (AData.hasImage()) {
        const QImage image = qvariant_cast<QImage>(AData.imageData());
        if (!image.isNull()) {
            TRichPicture picture = TRichPicture::FromImage(image, rpfJPEG, 100);
            picture.VAlign = rvvaBaseline;
            ACell.InsertPicture(picture);
            return true;
        }
    }
    if (HtmlComesFirst(AData))
        return PasteHtml(ACell, AData.html());
    if (ACell.ChoiceCellMark == 1) {
        TRichDocument document;
        if (ReadPastedDocument(AData, *ACell.Style(), document)) {
            DropHyperlinks(document, *ACell.Style());
            ACell.InsertDocument(document);
            return true;
        }
    }
    return false;
}

bool TZELRVFControlManager::PasteHtml(TZELdit& ACell, const QString& AHtml) {
    if (AHtml.size() * qint64(sizeof(QChar)) > HtmlMaxBytes) {
        Warn(ACell, QStringLiteral("PASTE_HTML_TOO_LARGE"));
        return false;  // the editor's own paste takes the rest (rich or plain text)
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FOversizePictureSeen = false;
    TRichDocument fragment;
    {
        THtmlImportDocument document(*this);
        document.setHtml(PastedHtmlAsShown(AHtml));
        fragment = RichDocumentFromQt(document, *ACell.Style());
    }
    // Pictures that could not be fetched are left out rather than shown empty.
    fragment.ForEachItem([](TRichDocument& ADocument, int AItemNo) {
        TRichItem& item = ADocument.Items[AItemNo];
        if (item.Kind == rikPicture && item.Picture->Data.isEmpty()) {
            item.Kind = rikText;
            item.Text.clear();
        }
        return true;
    });
    // Only what is pasted takes the editor's text colour; the text around it
    // keeps its own.
    RecolorRichText(fragment, *ACell.Style(), QColor(0, 0, 0));
    if (ACell.ChoiceCellMark == 1)
        DropHyperlinks(fragment, *ACell.Style());
    ACell.InsertDocument(fragment);
    QApplication::restoreOverrideCursor();
    if (FOversizePictureSeen)
        Warn(ACell, QStringLiteral("PASTE_PICTURE_TOO_LARGE"));
    return true;
}

void TZELRVFControlManager::Warn(const TZELdit& ACell, const QString& AKey) {
    if (!FPrompter)
        return;
    // A drop is over before its box shows: the program the data came from
    // would wait for the answer otherwise.
    if (ACell.IsPointerInput()) {
        QTimer::singleShot(0, this, [this, AKey] {
            if (FPrompter)
                FPrompter->ShowWarning(LocalizedText(AKey));
        });
        return;
    }
    FPrompter->ShowWarning(LocalizedText(AKey));
}

TRichPicture TZELRVFControlManager::OnImportPicture(const QString& ALocation) {
    const QUrl url(ALocation.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    THTTPClient client;
    client.SetMaxBodySize(PictureMaxBytes);
    client.SetConnectTimeout(PictureTimeoutMs);
    client.SetStallTimeout(std::max(1, int(std::ceil(PictureTimeoutMs / 1000.0))));
    QElapsedTimer clock;
    clock.start();
    bool oversize = false;
    QByteArray bytes;
    try {
        bytes = client.Get(url.toString(), [&](qint64 AReceived, qint64 ATotal) {
            if (ATotal > PictureMaxBytes || AReceived > PictureMaxBytes) {
                oversize = true;
                return false;
            }
            return clock.elapsed() < PictureTimeoutMs;
        });
    } catch (const EHTTPError& error) {
        if (oversize || error.Message() == LocalizedText(QStringLiteral("HTTP_TOO_LARGE")))
            FOversizePictureSeen = true;
        return {};
    } catch (const std::exception&) {
        return {};
    }
    if (bytes.isEmpty())
        return {};
    // The picture goes through a file of our own naming, gone when done;
    // nothing of the address names it.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zel-picture-XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return {};
    QImageReader reader(file.fileName());
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    TRichPicture picture = TRichPicture::FromData(bytes);
    if (picture.Format == rpfUnknown || picture.Image().isNull())
        picture = TRichPicture::FromImage(image);
    return picture;
}

void TZELRVFControlManager::OnRichViewEditJump(const QString& ATarget) {
    if (ATarget.trimmed().isEmpty() || ATarget == QLatin1String("nolink"))
        return;
    // Only web and mail addresses reach the desktop.
    if (!IsOpenableUrl(ATarget))
        return;
    OpenUrl(FEditorControl ? FEditorControl->window() : nullptr, ATarget);
}

}  // namespace zel
