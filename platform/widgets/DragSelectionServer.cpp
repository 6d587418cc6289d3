#include "platform/widgets/DragSelectionServer.h"

#include "platform/SharedLibrary.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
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
                        ResolveFunction(handle, "xcb_get_atom_name_name_length", result.GetAtomNameNameLength);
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

class TDragSelectionServer final : public QObject, public QAbstractNativeEventFilter {
public:
    TDragSelectionServer(xcb_connection_t* AConnection, QObject* AParent);
    ~TDragSelectionServer() override;

    bool nativeEventFilter(const QByteArray& AEventType, void* AMessage, qintptr* AResult) override;

private:
    bool OnSelectionRequest(const xcb_selection_request_event_t& ARequest);
    bool OnPropertyNotify(const xcb_property_notify_event_t& AEvent);
    // What Qt's drag source gives for the format ATarget of AData: the same
    // bytes, for the formats that can be large; false for the rest, which
    // Qt answers itself.
    bool DataFor(const QMimeData* AData, xcb_atom_t ATarget, QByteArray& ABytes);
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
    xcb_atom_t FIncr;
    xcb_atom_t FUtf8String;
    xcb_atom_t FText;
    QHash<xcb_atom_t, QString> FAtomNames;
    std::vector<TTransfer> FTransfers;
    QTimer FStallCheck;
};

TDragSelectionServer::TDragSelectionServer(xcb_connection_t* AConnection, QObject* AParent)
    : QObject(AParent), FXcb(XcbLibrary()), FConnection(AConnection) {
    setObjectName(QStringLiteral("DragSelectionServer"));
    // What one ChangeProperty request may carry: the display's largest
    // request less the request's own fields and a big request's length.
    FMaxRequestBytes =
        qsizetype(FXcb.GetMaximumRequestLength(FConnection)) * 4 - qsizetype(sizeof(xcb_change_property_request_t)) - 4;
    FXdndSelection = Atom("XdndSelection");
    FIncr = Atom("INCR");
    FUtf8String = Atom("UTF8_STRING");
    FText = Atom("TEXT");
    FStallCheck.setInterval(1000);
    connect(&FStallCheck, &QTimer::timeout, this, &TDragSelectionServer::DropStalledTransfers);
}

TDragSelectionServer::~TDragSelectionServer() {
    while (!FTransfers.empty())
        EndTransfer(FTransfers.begin());
}

bool TDragSelectionServer::nativeEventFilter(const QByteArray& AEventType, void* AMessage, qintptr*) {
    if (AEventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(AMessage);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        return OnSelectionRequest(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
    case XCB_PROPERTY_NOTIFY:
        return !FTransfers.empty() && OnPropertyNotify(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
    default:
        return false;
    }
}

bool TDragSelectionServer::OnSelectionRequest(const xcb_selection_request_event_t& ARequest) {
    if (ARequest.selection != FXdndSelection || ARequest.target == XCB_NONE || IsOwnWindow(ARequest.requestor))
        return false;
    // The drag running, or one dropped whose data is still read: Qt keeps
    // each until its reader says it is done.
    QList<QDrag*> drags;
    for (QWidget* top : QApplication::topLevelWidgets())
        drags += top->findChildren<QDrag*>();
    const xcb_atom_t property = ARequest.property == XCB_NONE ? ARequest.target : ARequest.property;
    QByteArray data;
    if (drags.size() == 1) {
        if (!DataFor(drags.first()->mimeData(), ARequest.target, data) || data.size() <= FMaxRequestBytes)
            return false;
        StartTransfer(ARequest, property, data);
        return true;
    }
    // Qt picks among several drags by times it keeps to itself: when any of
    // them would not fit, the format is refused rather than risked.
    for (QDrag* drag : drags) {
        if (DataFor(drag->mimeData(), ARequest.target, data) && data.size() > FMaxRequestBytes) {
            Notify(ARequest, XCB_NONE);
            FXcb.Flush(FConnection);
            return true;
        }
    }
    return false;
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
    return true;
}

}  // namespace zel
