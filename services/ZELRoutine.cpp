#include "services/ZELRoutine.h"

#include "model/ExamEncryption.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "model/ZELStreamProcessor.h"
#include "model/ZELVersionStreams.h"
#include "platform/Registry.h"
#include "platform/Texts.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/base/MessageBoxes.h"
#include "services/RegistryManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QScreen>
#include <QUrl>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>


namespace zel {

// ---- process and windows ----

void RunLauncher(const QString& APath) { RunLauncherFrom(QCoreApplication::applicationDirPath(), APath); }

bool RunLauncherFrom(const QString& AFolder, const QString& APath) {
    const QString launcher = AFolder + QStringLiteral("/handoff");
    if (!QFileInfo(launcher).isFile())
        return false;
    return QProcess::startDetached(launcher, {EncodeSpaces(APath)});
}

bool ForceForegroundWindow(QWidget* AHandle) {
    if (!AHandle)
        return false;
    QWidget* window = AHandle->window();
    if (window->isMinimized())
        window->showNormal();
    if (!window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    }
    return window->isActiveWindow();
}

QPoint CentredIn(const QRect& AArea, const QSize& ASize, const QRect& AWork) {
    QPoint corner(AArea.left() + (AArea.width() - ASize.width()) / 2,
                  AArea.top() + (AArea.height() - ASize.height()) / 2);
    if (AWork.isValid()) {
        // Right and bottom edges first, so a frame larger than the work
        // area ends at its top left corner.
        corner.setX(std::max(AWork.left(), std::min(corner.x(), AWork.left() + AWork.width() - ASize.width())));
        corner.setY(std::max(AWork.top(), std::min(corner.y(), AWork.top() + AWork.height() - ASize.height())));
    }
    return corner;
}

QRect WorkAreaOf(const QWidget* AWindow) {
    QScreen* screen = AWindow ? QGuiApplication::screenAt(AWindow->frameGeometry().center()) : nullptr;
    if (!screen && AWindow)
        screen = AWindow->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void CenterFormOverActiveWindow(QWidget* AForm) {
    if (!AForm)
        return;
    QWidget* active = GetActiveWindowHandle();
    if (active == AForm)
        active = nullptr;
    QScreen* screen = active ? active->screen() : AForm->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect over = active ? active->frameGeometry() : work;
    const QSize size = AForm->frameGeometry().size();
    const QPoint centred = CentredIn(over, size);
    int left = centred.x();
    int top = centred.y();
    // Right and bottom edges first, then the left and top, so a form larger
    // than the work area ends at 10, 10.
    left = std::min(left, work.left() + work.width() - 10 - size.width());
    top = std::min(top, work.top() + work.height() - 10 - size.height());
    left = std::max(left, 10);
    top = std::max(top, 10);
    AForm->move(left, top);
}

void FocusIfPossible(QWidget* AControl) {
    if (AControl && AControl->isEnabled() && AControl->isVisible() && AControl->focusPolicy() != Qt::NoFocus &&
        !AControl->hasFocus())
        AControl->setFocus();
}

int TextWidthPixels(const QString& AText, const QWidget* AHandle) {
    return AHandle ? AHandle->fontMetrics().horizontalAdvance(AText) : 0;
}

bool IsOldWindows() { return false; }

// ---- files and texts ----

namespace {

// The element as the folder spells it: itself when it exists, else the
// one entry that differs only in letter case.
QString SpelledOnDisk(const QString& AFolder, const QString& AName) {
    QDir dir(AFolder);
    if (AName.isEmpty() || dir.exists(AName))
        return AName;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString found;
    for (const QString& entry : entries) {
        if (entry.compare(AName, Qt::CaseInsensitive) == 0) {
            if (!found.isEmpty())
                return AName;  // ambiguous: keep what was typed
            found = entry;
        }
    }
    return found.isEmpty() ? AName : found;
}

}  // namespace

QString GetCorrectFileName(const QString& APath) {
    const QString trimmed = APath.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const QString full = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    const QStringList parts = full.split(QLatin1Char('/'));
    QString result;
    for (int i = 0; i < parts.size(); ++i) {
        if (i == 0) {
            result = parts[0];  // empty: the root
            continue;
        }
        const QString folder = result.isEmpty() ? QStringLiteral("/") : result;
        result += QLatin1Char('/') + SpelledOnDisk(folder, parts[i]);
    }
    if (trimmed.endsWith(QLatin1Char('/')) && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result.isEmpty() ? QStringLiteral("/") : result;
}

bool OpenUrl(QWidget* AOwner, const QString& AUrl) {
    // Links come from exam files: anything but a web or mail address (a local
    // program, a script) is never handed to the desktop.
    const QString address = OpenableAddress(AUrl);
    if (address.isEmpty())
        return false;
    if (QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode)))
        return true;
    ShowError(AOwner, LocalizedText(QStringLiteral("CANT_OPEN_INTERNET_BROWSER")));
    return false;
}

bool OpenMailClient(QWidget* AOwner, const QString& AAddress) {
    QString address = AAddress.trimmed();
    if (!address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = QStringLiteral("mailto:") + address;
    if (!IsOpenableUrl(address))
        return false;
    if (QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode)))
        return true;
    ShowError(AOwner, LocalizedText(QStringLiteral("MAIL_CLIENT_ERROR")));
    return false;
}

// ---- exam files ----

quint8 ReadExamFileType(const QString& AFileName) {
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    try {
        // The signature, version and key block as the loader reads them.
        TZELHeaderPartsReader parts(file);
        const int version = parts.ReadVersion();
        TMemoryStream keyBlock;
        parts.ReadKeyBlock(keyBlock);
        const quint8 flags = ReadStreamByte(file);
        if (version == 62 || version == 63)
            return flags & 1;
        return flags;
    } catch (const EReadError&) {
        // A file too short for its own header is a damaged file.
        throw EZELIncorrectFileFormat();
    }
}

// ---- rich-text views and editors ----

namespace {

// The tag every prepared viewer and question editor carries.
constexpr int kPreparedTag = -2;

void UseWindowColour(QWidget* AWidget) {
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Base, QGuiApplication::palette().color(QPalette::Base));
    AWidget->setPalette(palette);
}

// Runs AChange on the editor's document and loads the result back, with
// the caret where it was.
void ChangeEditorDocument(TRichViewEdit* AEditor, const std::function<void(TRichDocument&, TRVStyle&)>& AChange) {
    if (!AEditor || !AEditor->Style())
        return;
    const int caret = AEditor->CaretPosition();
    TRichDocument document = AEditor->GetDocument();
    AChange(document, *AEditor->Style());
    AEditor->LoadDocument(document);
    AEditor->SetCaretPosition(caret);
}

}  // namespace

void SetupViewerRichView(TRichView* AView, bool AWithTopMargin) {
    if (!AView)
        return;
    AView->setProperty("Tag", kPreparedTag);
    AView->setFrameStyle(QFrame::NoFrame);
    UseWindowColour(AView);
    AView->SetMargins(10, AWithTopMargin ? 8 : 0, 10, 0);
}

void SetupEditor(TRichViewEdit* AEditor) {
    if (!AEditor)
        return;
    AEditor->SetMargins(2, 2, 2, 1);
    AEditor->SetUndoLimit(500);
}

void SetupQuestionEditor(TRichViewEdit* AEditor, bool ADefaultCursor) {
    if (!AEditor)
        return;
    AEditor->setProperty("Tag", kPreparedTag);
    AEditor->setFrameStyle(QFrame::NoFrame);
    AEditor->SetMargins(3, 3, 3, 0);
    if (ADefaultCursor)
        AEditor->viewport()->setCursor(Qt::ArrowCursor);
    AEditor->setReadOnly(false);
    AEditor->SetUndoLimit(500);
}

void ApplyColorScheme(TRichView* AView, int AScheme, const TCustomColorScheme& ACustomColors) {
    if (!AView || !AView->Style())
        return;
    const QColor background = ApplyColorScheme(*AView->Style(), AScheme, ACustomColors);
    QPalette palette = AView->palette();
    palette.setColor(QPalette::Base, background);
    // What the view draws without a style of its own (list numbers and
    // bullets) and the boxes placed in it take the scheme's text colour.
    palette.setColor(QPalette::Text, SchemeColours(AScheme, ACustomColors).TextColor);
    AView->setPalette(palette);
    AView->Format();
}

void MoveCaretToEnd(TRichViewEdit* AEditor) {
    if (AEditor)
        AEditor->MoveCaretToEnd();
}

void MoveCaretToStart(TRichViewEdit* AEditor) {
    if (AEditor)
        AEditor->MoveCaretToStart();
}

void RecolorRichText(TRichViewEdit* AEditor, const QColor& AColor) {
    ChangeEditorDocument(AEditor, [&](TRichDocument& ADocument, TRVStyle& AStyle) {
        RecolorRichText(ADocument, AStyle, AColor);
    });
}

TRichTable MakeChoiceTable(TRichView* AView, TStream& ARVF, bool ASingleColumn, const QColor& AColor) {
    return MakeChoiceTable(*AView->Style(), ARVF, ASingleColumn, AColor);
}

namespace {

struct TLinkRange {
    int Start = 0;
    int End = 0;
    int StyleNo = 0;
    QString Address;
};

int StyleNoOf(const QTextCharFormat& AFormat) {
    return AFormat.hasProperty(rfpTextStyleNo) ? AFormat.intProperty(rfpTextStyleNo) : 0;
}

// Turns the ranges into hyperlinks through the editor's own formatting, as
// one undo step, and puts the caret back.
void ApplyLinks(TRichViewEdit* AEditor, const std::vector<TLinkRange>& ARanges) {
    if (ARanges.empty())
        return;
    const int caret = AEditor->CaretPosition();
    QTextCursor group(AEditor->document());
    group.beginEditBlock();
    for (const TLinkRange& range : ARanges) {
        AEditor->SetCaretPosition(range.Start);
        AEditor->SetCaretPosition(range.End, true);
        AEditor->ApplyTextStyle(HyperlinkTextStyle(*AEditor->Style(), range.StyleNo));
        AEditor->SetCurrentItemTag(range.Address);
        // Pieces of the address that came from several items become one.
        QTextCursor piece(AEditor->document());
        piece.setPosition(range.Start + 1);
        const QTextCharFormat format = piece.charFormat();
        piece.setPosition(range.Start);
        piece.setPosition(range.End, QTextCursor::KeepAnchor);
        piece.setCharFormat(format);
    }
    group.endEditBlock();
    AEditor->SetCaretPosition(caret);
}

// Every address inside one run of equally formatted text (one item).
void LinkItems(TRichViewEdit* AEditor, bool ASkipLinks) {
    if (!AEditor || !AEditor->Style())
        return;
    const QRegularExpression pattern(WebAddressPattern(ASkipLinks));
    const TRVStyle& style = *AEditor->Style();
    std::vector<TLinkRange> ranges;
    for (QTextBlock block = AEditor->document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int styleNo = StyleNoOf(fragment.charFormat());
            if (ASkipLinks && style.TextStyleOrDefault(styleNo).Jump)
                continue;
            QRegularExpressionMatchIterator matches = pattern.globalMatch(fragment.text());
            while (matches.hasNext()) {
                const QRegularExpressionMatch m = matches.next();
                if (m.capturedLength() == 0)
                    continue;
                ranges.push_back({fragment.position() + static_cast<int>(m.capturedStart()),
                                  fragment.position() + static_cast<int>(m.capturedEnd()), styleNo, m.captured()});
            }
        }
    }
    ApplyLinks(AEditor, ranges);
}

}  // namespace

void LinkUrlsInEditor(TRichViewEdit* AEditor) { LinkItems(AEditor, false); }

void LinkUrlsInEditorSkipLinks(TRichViewEdit* AEditor) { LinkItems(AEditor, true); }

void LinkUrlsInParagraphs(TRichViewEdit* AEditor, const std::function<void(int)>& AOnProgress) {
    if (!AEditor || !AEditor->Style())
        return;
    const QRegularExpression pattern(WebAddressPattern(false));
    QTextDocument* document = AEditor->document();
    const int blocks = document->blockCount();
    std::vector<TLinkRange> ranges;
    int index = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // An address may run over several differently formatted pieces of
        // the paragraph; it becomes one link in the style of its start.
        QRegularExpressionMatchIterator matches = pattern.globalMatch(block.text());
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            if (m.capturedLength() == 0)
                continue;
            const int start = block.position() + static_cast<int>(m.capturedStart());
            QTextCursor at(document);
            at.setPosition(start + 1);
            ranges.push_back({start, block.position() + static_cast<int>(m.capturedEnd()), StyleNoOf(at.charFormat()),
                              m.captured()});
        }
        ++index;
        if (AOnProgress && blocks > 0)
            AOnProgress(static_cast<int>(std::nearbyint(100.0L / blocks * index)));
    }
    ApplyLinks(AEditor, ranges);
}

// ---- window bounds ----

namespace {

QList<QRect> AvailableScreenAreas() {
    QList<QRect> available;
    for (const QScreen* screen : QGuiApplication::screens())
        available << screen->availableGeometry();
    return available;
}

QRect PrimaryScreenArea() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect();
}

QMargins FrameOf(const QWidget* AWindow) {
    const QWindow* handle = AWindow->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Fits the window's frame on its screen once the frame is known: many
// window systems add the title bar and borders only as the window first
// appears, after the stored bounds were fitted without them.
class TFrameFitter : public QObject {
public:
    static constexpr const char* kName = "FrameFitter";

    explicit TFrameFitter(QWidget* AWindow) : QObject(AWindow), FWindow(AWindow) {
        setObjectName(QLatin1String(kName));
        if (QWindow* handle = AWindow->windowHandle())
            Watch(handle);
        else
            AWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AWatched == FWindow && AEvent->type() == QEvent::Show && FWindow->windowHandle()) {
            FWindow->removeEventFilter(this);
            Watch(FWindow->windowHandle());
        } else if (AWatched == FHandle && AEvent->type() == QEvent::Expose && FHandle->isExposed()) {
            FHandle->removeEventFilter(this);
            // After the exposure's turn, and after any keeper of the
            // window's place (installed later, served first) has run.
            QTimer::singleShot(0, FWindow, [window = FWindow] { Fit(window); });
            deleteLater();
        }
        return false;
    }

private:
    void Watch(QWindow* AHandle) {
        FHandle = AHandle;
        FHandle->installEventFilter(this);
    }
    static void Fit(QWidget* AWindow) {
        const QMargins frame = FrameOf(AWindow);
        if (!AWindow->isVisible() || frame.isNull() || QGuiApplication::mouseButtons() ||
            (AWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return;
        const QRect bounds = KeepWindowBoundsOnScreen(AWindow->pos(), AWindow->size(), AvailableScreenAreas(),
                                                      PrimaryScreenArea(), frame);
        if (bounds.size() != AWindow->size())
            AWindow->resize(bounds.size());
        if (bounds.topLeft() != AWindow->pos())
            AWindow->move(bounds.topLeft());
    }

    QWidget* FWindow;
    QPointer<QWindow> FHandle;
};

void LoadWindowBounds(QWidget* AForm, const QString& APrefix) {
    if (!AForm)
        return;
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(ProductRegistryKey()))
        return;
    const QPoint pos = AForm->pos();
    const QSize size = AForm->size();
    const int top = registry.ReadInteger(APrefix + QStringLiteral("_startup_y"), pos.y());
    const int left = registry.ReadInteger(APrefix + QStringLiteral("_startup_x"), pos.x());
    const int width = registry.ReadInteger(APrefix + QStringLiteral("_startup_width"), size.width());
    const int height = registry.ReadInteger(APrefix + QStringLiteral("_startup_height"), size.height());
    // Placed at the size it will have: a stored size below the window's
    // least grows to it, and so would run off the screen's edge.
    const QSize stored = QSize(width, height).expandedTo(AForm->minimumSize());
    const QRect bounds =
        KeepWindowBoundsOnScreen(QPoint(left, top), stored, AvailableScreenAreas(), PrimaryScreenArea(), FrameOf(AForm));
    AForm->move(bounds.topLeft());
    AForm->resize(bounds.size());
    const QWindow* handle = AForm->windowHandle();
    if (!handle || !handle->isExposed()) {
        for (QObject* fitter :
             AForm->findChildren<QObject*>(QLatin1String(TFrameFitter::kName), Qt::FindDirectChildrenOnly))
            delete fitter;
        new TFrameFitter(AForm);
    }
}

}  // namespace

QRect KeepWindowBoundsOnScreen(QPoint ATopLeft, QSize ASize, const QList<QRect>& AAvailable, const QRect& APrimary,
                               const QMargins& AFrame) {
    QRect area = APrimary;
    qint64 best = 0;
    // Edges near the int limit must not wrap: the overlap is measured on
    // 64-bit edges, of the whole frame.
    const qint64 frameWidth = qint64(AFrame.left()) + AFrame.right();
    const qint64 frameHeight = qint64(AFrame.top()) + AFrame.bottom();
    const qint64 left = ATopLeft.x();
    const qint64 top = ATopLeft.y();
    const qint64 right = left + std::max(ASize.width(), 0) + frameWidth;
    const qint64 bottom = top + std::max(ASize.height(), 0) + frameHeight;
    for (const QRect& screen : AAvailable) {
        const qint64 w = std::min<qint64>(right, qint64(screen.x()) + screen.width()) - std::max<qint64>(left, screen.x());
        const qint64 h =
            std::min<qint64>(bottom, qint64(screen.y()) + screen.height()) - std::max<qint64>(top, screen.y());
        if (w > 0 && h > 0 && w * h > best) {
            best = w * h;
            area = screen;
        }
    }
    if (area.isEmpty())
        return QRect(ATopLeft, ASize);
    const int width = int(std::clamp<qint64>(ASize.width(), 1, std::max<qint64>(area.width() - frameWidth, 1)));
    const int height = int(std::clamp<qint64>(ASize.height(), 1, std::max<qint64>(area.height() - frameHeight, 1)));
    const qint64 lastX = std::max<qint64>(qint64(area.x()) + area.width() - width - frameWidth, area.x());
    const qint64 lastY = std::max<qint64>(qint64(area.y()) + area.height() - height - frameHeight, area.y());
    const int x = int(std::clamp<qint64>(left, area.x(), lastX));
    const int y = int(std::clamp<qint64>(top, area.y(), lastY));
    return QRect(x, y, width, height);
}

void LoadDesignerWindowBounds(QWidget* AForm) { LoadWindowBounds(AForm, QStringLiteral("designer")); }

void LoadPlayerWindowBounds(QWidget* AForm) { LoadWindowBounds(AForm, QStringLiteral("player")); }

namespace {

// Watches a window until it is first exposed, then puts it back where the
// program placed it when the toolkit's idea of its place moved meanwhile.
class TPlacementKeeper : public QObject {
public:
    static constexpr const char* kName = "PlacementKeeper";

    TPlacementKeeper(QWidget* AWindow, const QPoint& APlace)
        : QObject(AWindow), FWindow(AWindow), FHandle(AWindow->windowHandle()), FPlace(APlace) {
        setObjectName(QLatin1String(kName));
        if (FHandle)
            FHandle->installEventFilter(this);
    }
    ~TPlacementKeeper() override {
        if (FHandle)
            FHandle->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AWatched == FHandle && AEvent->type() == QEvent::Expose && FHandle->isExposed()) {
            FHandle->removeEventFilter(this);
            // After the exposure's turn: the window system's answer to the
            // mapping has been read by then.
            QTimer::singleShot(0, FWindow, [window = FWindow, place = FPlace] {
                QWindow* handle = window->windowHandle();
                if (!window->isVisible() || !handle || QGuiApplication::mouseButtons())
                    return;
                // The widget and its native window may disagree: both are
                // told the place again.
                if (handle->framePosition() != place)
                    handle->setFramePosition(place);
                if (window->pos() != place)
                    window->move(place);
            });
            deleteLater();
        }
        return false;
    }

private:
    QWidget* FWindow;
    QPointer<QWindow> FHandle;
    QPoint FPlace;
};

}  // namespace

void KeepPlacedPosition(QWidget* AWindow) {
    if (!AWindow || !AWindow->isWindow())
        return;
    // One watch per showing.
    for (QObject* keeper :
         AWindow->findChildren<QObject*>(QLatin1String(TPlacementKeeper::kName), Qt::FindDirectChildrenOnly))
        delete keeper;
    new TPlacementKeeper(AWindow, AWindow->pos());
}

void SaveDesignerWindowBounds(QWidget* AForm) {
    if (!AForm)
        return;
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(ProductRegistryKey(), true))
        throw SettingsWriteError(RegistryFileName());
    registry.WriteInteger(QStringLiteral("designer_startup_y"), AForm->pos().y());
    registry.WriteInteger(QStringLiteral("designer_startup_x"), AForm->pos().x());
    registry.WriteInteger(QStringLiteral("designer_startup_width"), AForm->width());
    registry.WriteInteger(QStringLiteral("designer_startup_height"), AForm->height());
}

}  // namespace zel
