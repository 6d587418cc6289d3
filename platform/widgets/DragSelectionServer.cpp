#include "platform/widgets/DragSelectionServer.h"

#include "platform/SharedLibrary.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBuffer>
#include <QChildEvent>
#include <QDrag>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zel {

namespace {

// The functions of the X library Qt's X11 platform has loaded: the server
// runs only where it is there, and never loads it itself.
struct TXcbLibrary {
    bool Loaded = false;
    decltype(&::xcb_get_maximum_request_length) GetMaximumRequestLength = nullptr;
    decltype(&::xcb_change_property_checked) ChangeProperty = nullptr;
    decltype(&::xcb_change_window_attributes_checked) ChangeWindowAttributes = nullptr;
    decltype(&::xcb_send_event_checked) SendEvent = nullptr;
    decltype(&::xcb_discard_reply) DiscardReply = nullptr;
    decltype(&::xcb_flush) Flush = nullptr;
    decltype(&::xcb_intern_atom) InternAtom = nullptr;
    decltype(&::xcb_intern_atom_reply) InternAtomReply = nullptr;
    decltype(&::xcb_get_atom_name) GetAtomName = nullptr;
    decltype(&::xcb_get_atom_name_reply) GetAtomNameReply = nullptr;
    decltype(&::xcb_get_atom_name_name) GetAtomNameName = nullptr;
    decltype(&::xcb_get_atom_name_name_length) GetAtomNameNameLength = nullptr;
    decltype(&::xcb_query_extension) QueryExtension = nullptr;
    decltype(&::xcb_query_extension_reply) QueryExtensionReply = nullptr;
};

const TXcbLibrary& XcbLibrary() {
    static const TXcbLibrary library = [] {
        TXcbLibrary result;
        void* handle = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!handle)
            return result;
        result.Loaded = ResolveFunction(handle, "xcb_get_maximum_request_length", result.GetMaximumRequestLength) &&
                        ResolveFunction(handle, "xcb_change_property_checked", result.ChangeProperty) &&
                        ResolveFunction(handle, "xcb_change_window_attributes_checked", result.ChangeWindowAttributes) &&
                        ResolveFunction(handle, "xcb_send_event_checked", result.SendEvent) &&
                        ResolveFunction(handle, "xcb_discard_reply", result.DiscardReply) &&
                        ResolveFunction(handle, "xcb_flush", result.Flush) &&
                        ResolveFunction(handle, "xcb_intern_atom", result.InternAtom) &&
                        ResolveFunction(handle, "xcb_intern_atom_reply", result.InternAtomReply) &&
                        ResolveFunction(handle, "xcb_get_atom_name", result.GetAtomName) &&
                        ResolveFunction(handle, "xcb_get_atom_name_reply", result.GetAtomNameReply) &&
                        ResolveFunction(handle, "xcb_get_atom_name_name", result.GetAtomNameName) &&
                        ResolveFunction(handle, "xcb_get_atom_name_name_length", result.GetAtomNameNameLength) &&
                        ResolveFunction(handle, "xcb_query_extension", result.QueryExtension) &&
                        ResolveFunction(handle, "xcb_query_extension_reply", result.QueryExtensionReply);
        return result;
    }();
    return library;
}

// One step of a transfer at most: large enough that a picture goes in few
// steps, small enough that the display serves other programs between them.
constexpr qsizetype kStepBytes = qsizetype(1) << 20;
// A reader that takes no step for this long has given up (Qt's own reader
// waits 5 s for each).
constexpr qint64 kStepTimeoutMs = 10000;
// How long another program may take to say what it did with a move, once
// the drop went: later, the source keeps what it gave.
constexpr qint64 kMoveAnswerMs = 60000;
// How long the release that drops waits for the display to give the drag
// the answer "copy".
constexpr int kReleaseHoldMs = 1000;
// Marks the answer this server gives its own drag, in a field that the
// answer's flags say is not read.
constexpr quint32 kOwnAnswer = 0x7A656C21;

// A format sent in steps to one reader: each time the reader deletes the
// property, the next part replaces it; an empty part ends it.
struct TTransfer {
    xcb_window_t Window = 0;
    xcb_atom_t Property = 0;
    xcb_atom_t Type = 0;
    QByteArray Data;
    qsizetype Sent = 0;
    QElapsedTimer LastStep;
};

// Whether the X time A is later than B, across the wrap of the clock.
bool Later(xcb_timestamp_t A, xcb_timestamp_t B) { return qint32(A - B) > 0; }

// One drag of this program. Qt keeps a drag that went to another program
// until that program says it is done (or for minutes, when it never
// does), and stamps every message of a drag with its latest X time: the
// times of a drag's messages are never earlier than the time the program
// had when the drag was made, and earlier than the time it had when the
// next one was made. A reader asks for the data with the time of a
// message, so the drag it reads is the latest one made by then.
struct TDragRecord {
    QPointer<QDrag> Drag;
    xcb_timestamp_t Since = XCB_CURRENT_TIME;
    // The loop level the drag was made in: its own loop runs above it.
    int Level = 0;
    bool Ended = false;
    // The text the drag takes out of its editor when it moves.
    QPointer<QWidget> Editor;
    QTextCursor Taken;
    QString TakenText;
    bool MayMove = false;
    // What the window under the drag last answered, and the action Qt's
    // drag took from the answers it read.
    xcb_window_t Target = XCB_NONE;
    bool TargetMoves = false;
    Qt::DropAction QtAction = Qt::IgnoreAction;
    // Dropped as a move on another program, whose last word is awaited.
    bool AwaitsFinish = false;
    QElapsedTimer Dropped;
};

// A child object made for a widget, perhaps a drag, known once it is whole.
struct TNewChild {
    QPointer<QObject> Child;
    QPointer<QWidget> Parent;
    xcb_timestamp_t Since = XCB_CURRENT_TIME;
    int Level = 0;
};

class TDragSelectionServer final : public QObject, public QAbstractNativeEventFilter {
public:
    TDragSelectionServer(xcb_connection_t* AConnection, QObject* AParent);
    ~TDragSelectionServer() override;

    bool nativeEventFilter(const QByteArray& AEventType, void* AMessage, qintptr* AResult) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool OnSelectionRequest(const xcb_selection_request_event_t& ARequest);
    bool OnPropertyNotify(const xcb_property_notify_event_t& AEvent);
    bool OnClientMessage(xcb_client_message_event_t& AEvent);
    // The X time Qt has after an event it takes: the latest of the times
    // its events bring.
    void NoteTime(const xcb_generic_event_t& AEvent);
    // The children made since last asked that are drags become records.
    void ResolveNewChildren();
    TDragRecord* Newest();
    TDragRecord* RecordForTime(xcb_timestamp_t ATime);
    void HoldRelease(QObject* AWatched, QMouseEvent* ARelease, const std::shared_ptr<TDragRecord>& ARecord);
    void AnswerCopy();
    void CheckHeldRelease();
    void LetReleaseGo();
    void TakeMovedText(TDragRecord& ARecord);
    // What Qt's drag source gives for the format ATarget of AData: the same
    // bytes; false for a format Qt makes otherwise, which Qt answers itself.
    bool DataFor(const QMimeData* AData, xcb_atom_t ATarget, QByteArray& ABytes);
    void Serve(const xcb_selection_request_event_t& ARequest, xcb_atom_t AProperty, const QByteArray& AData);
    void StartTransfer(const xcb_selection_request_event_t& ARequest, xcb_atom_t AProperty, const QByteArray& AData);
    void Notify(const xcb_selection_request_event_t& ARequest, xcb_atom_t AProperty);
    void WatchWindow(xcb_window_t AWindow, bool AWatch);
    void EndTransfer(std::vector<TTransfer>::iterator AAt);
    void DropStalledTransfers();
    bool IsOwnWindow(xcb_window_t AWindow) const;
    xcb_atom_t Atom(const char* AName);
    QString AtomName(xcb_atom_t AAtom);
    void Discard(xcb_void_cookie_t ACookie);

    const TXcbLibrary& FXcb;
    xcb_connection_t* FConnection;
    qsizetype FMaxRequestBytes;
    xcb_atom_t FXdndSelection;
    xcb_atom_t FXdndStatus;
    xcb_atom_t FXdndFinished;
    xcb_atom_t FXdndActionCopy;
    xcb_atom_t FXdndActionMove;
    xcb_atom_t FIncr;
    xcb_atom_t FUtf8String;
    xcb_atom_t FText;
    xcb_atom_t FMozUrl;
    xcb_atom_t FColor;
    quint8 FInputOpcode = 0;
    xcb_timestamp_t FTime = XCB_CURRENT_TIME;
    QHash<xcb_atom_t, QString> FAtomNames;
    std::vector<TTransfer> FTransfers;
    QTimer FStallCheck;
    std::vector<TNewChild> FNewChildren;
    std::vector<std::shared_ptr<TDragRecord>> FDrags;
    // The window of this program that other programs answer its drags at.
    xcb_window_t FDragWindow = XCB_NONE;
    // The release that drops a move on another program, held until the
    // drag has the answer "copy": the source then keeps its text until
    // the other program says it took it.
    std::unique_ptr<QMouseEvent> FHeldRelease;
    QPointer<QObject> FHeldFor;
    std::shared_ptr<TDragRecord> FHeldDrag;
    int FCopyAnswers = 0;
    // The drag dropped past a held release, until its loop returns.
    std::shared_ptr<TDragRecord> FDropping;
    QEvent* FReleaseLetGo = nullptr;
    QTimer FHoldLimit;
};

TDragSelectionServer::TDragSelectionServer(xcb_connection_t* AConnection, QObject* AParent)
    : QObject(AParent), FXcb(XcbLibrary()), FConnection(AConnection) {
    setObjectName(QStringLiteral("DragSelectionServer"));
    // What one ChangeProperty request may carry: the display's largest
    // request less the request's own fields and a big request's length.
    FMaxRequestBytes =
        qsizetype(FXcb.GetMaximumRequestLength(FConnection)) * 4 - qsizetype(sizeof(xcb_change_property_request_t)) - 4;
    FXdndSelection = Atom("XdndSelection");
    FXdndStatus = Atom("XdndStatus");
    FXdndFinished = Atom("XdndFinished");
    FXdndActionCopy = Atom("XdndActionCopy");
    FXdndActionMove = Atom("XdndActionMove");
    FIncr = Atom("INCR");
    FUtf8String = Atom("UTF8_STRING");
    FText = Atom("TEXT");
    FMozUrl = Atom("text/x-moz-url");
    FColor = Atom("application/x-color");
    // Pointer and keys come as events of the input extension, each with
    // its time.
    const char* input = "XInputExtension";
    if (xcb_query_extension_reply_t* reply = FXcb.QueryExtensionReply(
            FConnection, FXcb.QueryExtension(FConnection, quint16(qstrlen(input)), input), nullptr)) {
        if (reply->present)
            FInputOpcode = reply->major_opcode;
        std::free(reply);
    }
    FStallCheck.setInterval(1000);
    connect(&FStallCheck, &QTimer::timeout, this, &TDragSelectionServer::DropStalledTransfers);
    FHoldLimit.setSingleShot(true);
    FHoldLimit.setInterval(kReleaseHoldMs);
    connect(&FHoldLimit, &QTimer::timeout, this, &TDragSelectionServer::LetReleaseGo);
}

TDragSelectionServer::~TDragSelectionServer() {
    while (!FTransfers.empty())
        EndTransfer(FTransfers.begin());
}

bool TDragSelectionServer::nativeEventFilter(const QByteArray& AEventType, void* AMessage, qintptr*) {
    if (AEventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(AMessage);
    bool taken = false;
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        ResolveNewChildren();
        taken = OnSelectionRequest(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
        break;
    case XCB_PROPERTY_NOTIFY:
        taken = !FTransfers.empty() && OnPropertyNotify(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
        break;
    case XCB_CLIENT_MESSAGE:
        ResolveNewChildren();
        taken = OnClientMessage(*reinterpret_cast<xcb_client_message_event_t*>(event));
        break;
    default:
        if (!FNewChildren.empty())
            ResolveNewChildren();
        break;
    }
    if (!taken)
        NoteTime(*event);
    return taken;
}

void TDragSelectionServer::NoteTime(const xcb_generic_event_t& AEvent) {
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    switch (AEvent.response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        time = reinterpret_cast<const xcb_key_press_event_t&>(AEvent).time;
        break;
    case XCB_PROPERTY_NOTIFY:
        time = reinterpret_cast<const xcb_property_notify_event_t&>(AEvent).time;
        break;
    case XCB_SELECTION_REQUEST:
        time = reinterpret_cast<const xcb_selection_request_event_t&>(AEvent).time;
        break;
    case XCB_SELECTION_CLEAR:
        time = reinterpret_cast<const xcb_selection_clear_event_t&>(AEvent).time;
        break;
    case XCB_SELECTION_NOTIFY:
        time = reinterpret_cast<const xcb_selection_notify_event_t&>(AEvent).time;
        break;
    case XCB_GE_GENERIC: {
        // Every event of the input extension has its time after its type
        // and device, past the header's length.
        const auto* bytes = reinterpret_cast<const quint8*>(&AEvent);
        if (FInputOpcode != 0 && bytes[1] == FInputOpcode)
            std::memcpy(&time, bytes + 12, sizeof(time));
        break;
    }
    default:
        break;
    }
    if (time != XCB_CURRENT_TIME && (FTime == XCB_CURRENT_TIME || Later(time, FTime)))
        FTime = time;
}

bool TDragSelectionServer::eventFilter(QObject* AWatched, QEvent* AEvent) {
    switch (AEvent->type()) {
    case QEvent::ChildAdded: {
        // Qt makes a drag a child of the widget it starts from; what the
        // child is shows once it is whole.
        QObject* child = static_cast<QChildEvent*>(AEvent)->child();
        if (AWatched->isWidgetType() && child && !child->isWidgetType())
            FNewChildren.push_back(
                {child, static_cast<QWidget*>(AWatched), FTime, QThread::currentThread()->loopLevel()});
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (AEvent == FReleaseLetGo) {
            FReleaseLetGo = nullptr;
            return false;
        }
        ResolveNewChildren();
        const std::shared_ptr<TDragRecord> drag = FDrags.empty() ? nullptr : FDrags.back();
        if (!FHeldRelease && drag && !drag->Ended && drag->Drag && drag->TargetMoves &&
            QThread::currentThread()->loopLevel() > drag->Level) {
            HoldRelease(AWatched, static_cast<QMouseEvent*>(AEvent), drag);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove:
        // Past the release, the pointer moves the drag no more.
        return FHeldRelease != nullptr;
    default:
        if (!FDrags.empty()) {
            TDragRecord& drag = *FDrags.back();
            if (!drag.Ended && QThread::currentThread()->loopLevel() <= drag.Level)
                drag.Ended = true;
        }
        return false;
    }
}

void TDragSelectionServer::ResolveNewChildren() {
    if (FNewChildren.empty())
        return;
    const int level = QThread::currentThread()->loopLevel();
    std::vector<TNewChild> made;
    made.swap(FNewChildren);
    for (const TNewChild& child : made) {
        auto* drag = qobject_cast<QDrag*>(child.Child.data());
        if (!drag)
            continue;
        auto record = std::make_shared<TDragRecord>();
        record->Drag = drag;
        record->Since = child.Since;
        record->Level = child.Level;
        record->Ended = level <= child.Level;
        record->MayMove = drag->supportedActions() & Qt::MoveAction;
        connect(drag, &QDrag::actionChanged, this,
                [weak = std::weak_ptr<TDragRecord>(record)](Qt::DropAction AAction) {
                    if (const std::shared_ptr<TDragRecord> known = weak.lock())
                        known->QtAction = AAction;
                });
        // Qt's text editors make their drags children of their viewport,
        // and take the selection out once a move is over.
        QWidget* editor = child.Parent ? child.Parent->parentWidget() : nullptr;
        auto* edit = qobject_cast<QTextEdit*>(editor);
        auto* plain = qobject_cast<QPlainTextEdit*>(editor);
        if (!record->Ended && ((edit && edit->viewport() == child.Parent) || (plain && plain->viewport() == child.Parent))) {
            record->Editor = editor;
            record->Taken = edit ? edit->textCursor() : plain->textCursor();
            record->TakenText = record->Taken.selectedText();
        }
        // Drags made long ago and gone mark no times any more.
        while (FDrags.size() >= 16 && !FDrags.front()->Drag)
            FDrags.erase(FDrags.begin());
        FDrags.push_back(std::move(record));
    }
    if (!FDrags.empty() && !FDrags.back()->Ended && FDrags.back()->Level < level) {
        // The release of a running drag comes here before Qt's drag takes
        // it: the filter goes first.
        QCoreApplication::instance()->installEventFilter(this);
    }
}

TDragRecord* TDragSelectionServer::Newest() { return FDrags.empty() ? nullptr : FDrags.back().get(); }

TDragRecord* TDragSelectionServer::RecordForTime(xcb_timestamp_t ATime) {
    if (FDrags.empty())
        return nullptr;
    if (ATime == XCB_CURRENT_TIME)
        return FDrags.back().get();
    for (auto at = FDrags.rbegin(); at != FDrags.rend(); ++at)
        if ((*at)->Since == XCB_CURRENT_TIME || !Later((*at)->Since, ATime))
            return at->get();
    return nullptr;
}

bool TDragSelectionServer::OnSelectionRequest(const xcb_selection_request_event_t& ARequest) {
    if (ARequest.selection != FXdndSelection || ARequest.target == XCB_NONE || IsOwnWindow(ARequest.requestor))
        return false;
    const xcb_atom_t property = ARequest.property == XCB_NONE ? ARequest.target : ARequest.property;
    QByteArray data;
    // The drag the reader reads, by the time it asks with: each reader has
    // its own drag's data, whatever other drags live or failed.
    if (TDragRecord* record = RecordForTime(ARequest.time)) {
        if (!record->Drag) {
            // That drop is over: nothing of another drag goes in its place.
            Notify(ARequest, XCB_NONE);
            FXcb.Flush(FConnection);
            return true;
        }
        // Qt's two formats of its own conversion, always small, stay Qt's.
        if (ARequest.target == FMozUrl || ARequest.target == FColor ||
            !DataFor(record->Drag->mimeData(), ARequest.target, data))
            return false;
        Serve(ARequest, property, data);
        return true;
    }
    // A drag this server never saw made (not a widget's): Qt picks among
    // several by times it keeps to itself, so when any of them would not
    // fit, the format is refused rather than risked.
    QList<QDrag*> drags;
    for (QWidget* top : QApplication::topLevelWidgets())
        drags += top->findChildren<QDrag*>();
    if (drags.size() == 1) {
        if (!DataFor(drags.first()->mimeData(), ARequest.target, data) || data.size() <= FMaxRequestBytes)
            return false;
        StartTransfer(ARequest, property, data);
        return true;
    }
    for (QDrag* drag : drags) {
        if (DataFor(drag->mimeData(), ARequest.target, data) && data.size() > FMaxRequestBytes) {
            Notify(ARequest, XCB_NONE);
            FXcb.Flush(FConnection);
            return true;
        }
    }
    return false;
}

void TDragSelectionServer::Serve(const xcb_selection_request_event_t& ARequest, xcb_atom_t AProperty,
                                 const QByteArray& AData) {
    if (AData.size() > FMaxRequestBytes)
        return StartTransfer(ARequest, AProperty, AData);
    Discard(FXcb.ChangeProperty(FConnection, XCB_PROP_MODE_REPLACE, ARequest.requestor, AProperty, ARequest.target, 8,
                                quint32(AData.size()), AData.constData()));
    Notify(ARequest, AProperty);
    FXcb.Flush(FConnection);
}

bool TDragSelectionServer::OnClientMessage(xcb_client_message_event_t& AEvent) {
    if (AEvent.format != 32)
        return false;
    if (AEvent.type == FXdndStatus) {
        FDragWindow = AEvent.window;
        if (FDropping && FDropping->Ended)
            FDropping.reset();
        if (FHeldRelease || FDropping) {
            // A late answer to a move before the release says "copy" too.
            if (AEvent.data.data32[4] == FXdndActionMove)
                AEvent.data.data32[4] = FXdndActionCopy;
            if (FHeldRelease && (AEvent.data.data32[1] & 2) && AEvent.data.data32[3] == kOwnAnswer) {
                // Qt takes the answer once this filter lets it go on.
                QTimer::singleShot(0, this, &TDragSelectionServer::CheckHeldRelease);
            }
            return false;
        }
        TDragRecord* drag = Newest();
        if (drag && !drag->Ended && drag->Drag) {
            drag->Target = AEvent.data.data32[0];
            drag->TargetMoves = (AEvent.data.data32[1] & 1) && AEvent.data.data32[4] == FXdndActionMove;
            // A window that answers a new drag is done with the drops before
            // it, or is another program's that took over a window number of
            // one that ended: those drops say nothing more, and keep their text.
            for (const std::shared_ptr<TDragRecord>& earlier : FDrags)
                if (earlier.get() != drag && earlier->AwaitsFinish && earlier->Target == drag->Target) {
                    earlier->AwaitsFinish = false;
                    earlier->Taken = QTextCursor();
                }
        }
        return false;
    }
    if (AEvent.type == FXdndFinished) {
        // The other program's last word on a drop: the oldest drop on that
        // window awaiting it, as Qt takes it.
        const xcb_window_t target = AEvent.data.data32[0];
        for (const std::shared_ptr<TDragRecord>& drag : FDrags) {
            if (drag->AwaitsFinish && drag->Dropped.elapsed() >= kMoveAnswerMs) {
                drag->AwaitsFinish = false;
                drag->Taken = QTextCursor();
            }
            if (!drag->AwaitsFinish || drag->Target != target)
                continue;
            drag->AwaitsFinish = false;
            if ((AEvent.data.data32[1] & 1) && AEvent.data.data32[2] == FXdndActionMove)
                TakeMovedText(*drag);
            drag->Taken = QTextCursor();
            break;
        }
        return false;
    }
    return false;
}

void TDragSelectionServer::HoldRelease(QObject* AWatched, QMouseEvent* ARelease,
                                       const std::shared_ptr<TDragRecord>& ARecord) {
    // Qt's drag returns with the last answer of the other program, given
    // before that program has read anything: a move would take the text
    // out of its editor though the other program may never take it. The
    // drag gets the answer "copy" before the release drops it, and the
    // text goes once the other program says it took it as a move.
    FHeldRelease.reset(ARelease->clone());
    FHeldFor = AWatched;
    FHeldDrag = ARecord;
    FDropping = ARecord;
    FCopyAnswers = 0;
    ARecord->QtAction = Qt::IgnoreAction;
    AnswerCopy();
    FHoldLimit.start();
}

void TDragSelectionServer::AnswerCopy() {
    ++FCopyAnswers;
    union {
        xcb_client_message_event_t Message;
        char Bytes[32];
    } answer{};
    answer.Message.response_type = XCB_CLIENT_MESSAGE;
    answer.Message.format = 32;
    answer.Message.window = FDragWindow;
    answer.Message.type = FXdndStatus;
    answer.Message.data.data32[0] = FHeldDrag->Target;
    answer.Message.data.data32[1] = 1 | 2;
    answer.Message.data.data32[3] = kOwnAnswer;
    answer.Message.data.data32[4] = FXdndActionCopy;
    Discard(FXcb.SendEvent(FConnection, false, FDragWindow, XCB_EVENT_MASK_NO_EVENT, answer.Bytes));
    FXcb.Flush(FConnection);
}

void TDragSelectionServer::CheckHeldRelease() {
    if (!FHeldRelease || !FHeldDrag)
        return;
    // Qt reads the answers waiting behind the one it takes and keeps the
    // last: an answer "move" the other program sent just then wins, and
    // the drag is answered again.
    if (FHeldDrag->QtAction != Qt::CopyAction && FCopyAnswers < 3 && FHeldDrag->Drag && !FHeldDrag->Ended)
        return AnswerCopy();
    LetReleaseGo();
}

void TDragSelectionServer::LetReleaseGo() {
    FHoldLimit.stop();
    std::unique_ptr<QMouseEvent> release = std::move(FHeldRelease);
    const std::shared_ptr<TDragRecord> drag = std::move(FHeldDrag);
    if (!release || !FHeldFor || !drag || drag->Ended || !drag->Drag)
        return;
    if (drag->MayMove && drag->Editor && drag->QtAction == Qt::CopyAction) {
        drag->AwaitsFinish = true;
        drag->Dropped.start();
    }
    FReleaseLetGo = release.get();
    QCoreApplication::postEvent(FHeldFor, release.release());
}

void TDragSelectionServer::TakeMovedText(TDragRecord& ARecord) {
    QTextCursor taken = ARecord.Taken;
    auto* edit = qobject_cast<QTextEdit*>(ARecord.Editor.data());
    auto* plain = qobject_cast<QPlainTextEdit*>(ARecord.Editor.data());
    if ((!edit && !plain) || taken.isNull() || !taken.hasSelection())
        return;
    // The editor shows the same document, writable, and the text is still
    // what was dragged: what the author changed since stays.
    if (taken.document() != (edit ? edit->document() : plain->document()) ||
        (edit ? edit->isReadOnly() : plain->isReadOnly()) || taken.selectedText() != ARecord.TakenText)
        return;
    taken.beginEditBlock();
    taken.removeSelectedText();
    taken.endEditBlock();
}

bool TDragSelectionServer::DataFor(const QMimeData* AData, xcb_atom_t ATarget, QByteArray& ABytes) {
    ABytes.clear();
    if (!AData)
        return false;
    const QString plain = QStringLiteral("text/plain");
    if (ATarget == FUtf8String || ATarget == XCB_ATOM_STRING || ATarget == FText) {
        if (!AData->hasFormat(plain))
            return false;
        ABytes = AData->data(plain);
        if (ATarget != FUtf8String)
            ABytes = QString::fromUtf8(ABytes).toLatin1();
        return true;
    }
    const QString format = AtomName(ATarget);
    if (format.isEmpty())
        return false;
    if (AData->hasFormat(format)) {
        ABytes = AData->data(format);
        if (!ABytes.isEmpty())
            return true;
    }
    // A picture asked for in an image format is written in it, as Qt does.
    const bool qtImage = format == QLatin1String("application/x-qt-image");
    if ((qtImage || format.startsWith(QLatin1String("image/"))) && AData->hasImage()) {
        const QImage image = qvariant_cast<QImage>(AData->imageData());
        QBuffer buffer(&ABytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, qtImage ? "PNG" : format.mid(format.indexOf(QLatin1Char('/')) + 1).toUpper().toLatin1());
        return true;
    }
    return false;
}

void TDragSelectionServer::StartTransfer(const xcb_selection_request_event_t& ARequest, xcb_atom_t AProperty,
                                         const QByteArray& AData) {
    // A reader asking again into the same property starts over.
    for (auto at = FTransfers.begin(); at != FTransfers.end(); ++at)
        if (at->Window == ARequest.requestor && at->Property == AProperty) {
            EndTransfer(at);
            break;
        }
    // The reader's deletes are watched before it can make one.
    WatchWindow(ARequest.requestor, true);
    const quint32 size = quint32(std::min<qsizetype>(AData.size(), 0xFFFFFFFF));
    Discard(FXcb.ChangeProperty(FConnection, XCB_PROP_MODE_REPLACE, ARequest.requestor, AProperty, FIncr, 32, 1, &size));
    TTransfer transfer;
    transfer.Window = ARequest.requestor;
    transfer.Property = AProperty;
    transfer.Type = ARequest.target;
    transfer.Data = AData;
    transfer.LastStep.start();
    FTransfers.push_back(std::move(transfer));
    Notify(ARequest, AProperty);
    FXcb.Flush(FConnection);
    FStallCheck.start();
}

bool TDragSelectionServer::OnPropertyNotify(const xcb_property_notify_event_t& AEvent) {
    auto at = std::find_if(FTransfers.begin(), FTransfers.end(), [&](const TTransfer& ATransfer) {
        return ATransfer.Window == AEvent.window && ATransfer.Property == AEvent.atom;
    });
    if (at == FTransfers.end())
        return false;
    // Only the reader's delete asks for the next part; the new values are
    // this server's own writes.
    if (AEvent.state != XCB_PROPERTY_DELETE)
        return true;
    const qsizetype part = std::min(std::min(kStepBytes, FMaxRequestBytes), at->Data.size() - at->Sent);
    Discard(FXcb.ChangeProperty(FConnection, XCB_PROP_MODE_REPLACE, at->Window, at->Property, at->Type, 8,
                                quint32(part), at->Data.constData() + at->Sent));
    at->Sent += part;
    at->LastStep.restart();
    if (part == 0)
        EndTransfer(at);
    FXcb.Flush(FConnection);
    return true;
}

void TDragSelectionServer::Notify(const xcb_selection_request_event_t& ARequest, xcb_atom_t AProperty) {
    // An event goes out as 32 bytes, whatever its own size.
    union {
        xcb_selection_notify_event_t Notify;
        char Bytes[32];
    } event{};
    event.Notify.response_type = XCB_SELECTION_NOTIFY;
    event.Notify.time = ARequest.time;
    event.Notify.requestor = ARequest.requestor;
    event.Notify.selection = ARequest.selection;
    event.Notify.target = ARequest.target;
    event.Notify.property = AProperty;
    Discard(FXcb.SendEvent(FConnection, false, ARequest.requestor, XCB_EVENT_MASK_NO_EVENT, event.Bytes));
}

void TDragSelectionServer::WatchWindow(xcb_window_t AWindow, bool AWatch) {
    // The mask is this program's own on the reader's window: others keep theirs.
    const quint32 mask = AWatch ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    Discard(FXcb.ChangeWindowAttributes(FConnection, AWindow, XCB_CW_EVENT_MASK, &mask));
}

void TDragSelectionServer::EndTransfer(std::vector<TTransfer>::iterator AAt) {
    const xcb_window_t window = AAt->Window;
    FTransfers.erase(AAt);
    if (std::none_of(FTransfers.begin(), FTransfers.end(),
                     [window](const TTransfer& ATransfer) { return ATransfer.Window == window; }))
        WatchWindow(window, false);
    if (FTransfers.empty())
        FStallCheck.stop();
}

void TDragSelectionServer::DropStalledTransfers() {
    for (auto at = FTransfers.begin(); at != FTransfers.end();) {
        if (at->LastStep.elapsed() < kStepTimeoutMs) {
            ++at;
            continue;
        }
        const qsizetype index = at - FTransfers.begin();
        EndTransfer(at);
        at = FTransfers.begin() + index;
    }
    FXcb.Flush(FConnection);
}

bool TDragSelectionServer::IsOwnWindow(xcb_window_t AWindow) const {
    // Only windows that have one already: asking another for its id would
    // make one.
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [AWindow](QWindow* AOwn) { return AOwn->handle() && AOwn->winId() == AWindow; });
}

xcb_atom_t TDragSelectionServer::Atom(const char* AName) {
    xcb_intern_atom_reply_t* reply =
        FXcb.InternAtomReply(FConnection, FXcb.InternAtom(FConnection, false, quint16(qstrlen(AName)), AName), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

QString TDragSelectionServer::AtomName(xcb_atom_t AAtom) {
    const auto known = FAtomNames.constFind(AAtom);
    if (known != FAtomNames.constEnd())
        return *known;
    xcb_get_atom_name_reply_t* reply =
        FXcb.GetAtomNameReply(FConnection, FXcb.GetAtomName(FConnection, AAtom), nullptr);
    QString name;
    if (reply)
        name = QString::fromLatin1(FXcb.GetAtomNameName(reply), FXcb.GetAtomNameNameLength(reply));
    std::free(reply);
    FAtomNames.insert(AAtom, name);
    return name;
}

void TDragSelectionServer::Discard(xcb_void_cookie_t ACookie) {
    // A reader's window may go at any time: its errors concern no one.
    FXcb.DiscardReply(FConnection, ACookie.sequence);
}

}  // namespace

bool InstallDragSelectionServer() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    if (application->findChild<QObject*>(QStringLiteral("DragSelectionServer"), Qt::FindDirectChildrenOnly))
        return true;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !XcbLibrary().Loaded)
        return false;
    auto* server = new TDragSelectionServer(x11->connection(), application);
    application->installNativeEventFilter(server);
    application->installEventFilter(server);
    return true;
}

}  // namespace zel
