#include "WindowManager.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace mivona::test {
namespace {

template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

// One connection to the X display of DISPLAY, for reading what the server
// knows of its windows.
class XReader {
public:
    XReader() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        m_idMask = setup->resource_id_mask;
        m_roleAtom = atom("WM_WINDOW_ROLE");
        m_netNameAtom = atom("_NET_WM_NAME");
        const QList<quint32> check = windows(m_root, atom("_NET_SUPPORTING_WM_CHECK"));
        if (check.size() == 1)
            m_managerIds = check[0] & ~m_idMask;
    }
    ~XReader() { xcb_disconnect(m_connection); }
    XReader(const XReader &) = delete;
    XReader &operator=(const XReader &) = delete;

    bool ok() const { return m_root != 0; }
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name)
    {
        XReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QByteArray property(xcb_window_t window, xcb_atom_t property)
    {
        XReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                nullptr),
            &std::free);
        if (!reply || reply->type == XCB_ATOM_NONE)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    // A property that lists windows (_NET_CLIENT_LIST and the like).
    QList<quint32> windows(xcb_window_t window, xcb_atom_t name)
    {
        const QByteArray value = property(window, name);
        QList<quint32> ids;
        for (qsizetype at = 0; at + 4 <= value.size(); at += 4) {
            quint32 id;
            std::memcpy(&id, value.constData() + at, 4);
            ids.append(id);
        }
        return ids;
    }

    QList<quint32> children(xcb_window_t window)
    {
        XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &std::free);
        if (!tree)
            return {};
        const xcb_window_t *ids = xcb_query_tree_children(tree.get());
        return QList<quint32>(ids, ids + xcb_query_tree_children_length(tree.get()));
    }

    // Nothing when the window has gone meanwhile.
    std::optional<WindowManager::WindowFacts> facts(xcb_window_t window)
    {
        XReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        if (!attributes)
            return std::nullopt;
        WindowManager::WindowFacts f;
        f.id = window;
        f.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        f.ofTheManager = m_managerIds && (window & ~m_idMask) == m_managerIds;
        f.role = QString::fromUtf8(property(window, m_roleAtom));
        const QByteArray netName = property(window, m_netNameAtom);
        f.name = QString::fromUtf8(netName.isEmpty() ? property(window, XCB_ATOM_WM_NAME) : netName);
        QByteArray wmClass = property(window, XCB_ATOM_WM_CLASS);
        while (wmClass.endsWith('\0'))
            wmClass.chop(1);
        f.wmClass = QString::fromUtf8(wmClass.replace('\0', ' '));
        return f;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    quint32 m_idMask = 0;
    quint32 m_managerIds = 0; // the id range of the window manager's connection; 0: none
    xcb_atom_t m_roleAtom = XCB_ATOM_NONE;
    xcb_atom_t m_netNameAtom = XCB_ATOM_NONE;
};

// The window ids in an xprop line "NAME: window id # 0x1, 0x2".
QList<quint64> windowIds(const QByteArray &line)
{
    QList<quint64> ids;
    const int hash = line.indexOf('#');
    if (hash < 0)
        return ids;
    for (const QByteArray &part : line.mid(hash + 1).split(',')) {
        bool ok = false;
        const quint64 id = part.trimmed().toULongLong(&ok, 16);
        if (ok)
            ids.append(id);
    }
    return ids;
}

QString hex(quint64 window) { return QStringLiteral("0x") + QString::number(window, 16); }

} // namespace

QByteArray runXTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess tool;
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    return tool.readAllStandardOutput();
}

QString WindowManager::managerName()
{
    // A window manager keeps a window of its own named on the root window,
    // which names itself again; a stale root property points at nothing.
    const QList<quint64> check = windowIds(
        runXTool(QStringLiteral("xprop"),
                 {QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}));
    if (check.size() != 1)
        return {};
    const QByteArray own = runXTool(QStringLiteral("xprop"),
                                    {QStringLiteral("-id"), hex(check[0]), QStringLiteral("-notype"),
                                     QStringLiteral("_NET_SUPPORTING_WM_CHECK"), QStringLiteral("_NET_WM_NAME")});
    const QList<QByteArray> lines = own.split('\n');
    if (lines.isEmpty() || windowIds(lines[0]) != check)
        return {};
    static const QRegularExpression name(QStringLiteral("_NET_WM_NAME = \"(.*)\""));
    const QRegularExpressionMatch m = name.match(QString::fromUtf8(own));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(unnamed)");
}

WindowManager::WindowManager(int timeoutMs)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        problem_ = QStringLiteral("no X display (DISPLAY is not set)");
        return;
    }
    if (isRunning())
        return; // the display's own window manager serves
    process_ = std::make_unique<QProcess>();
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    // No session manager: openbox would otherwise wait for one.
    process_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!process_->waitForStarted(5000)) {
        problem_ = QStringLiteral("openbox did not start: ") + process_->errorString();
        process_.reset();
        return;
    }
    QElapsedTimer t;
    t.start();
    while (!isRunning()) {
        if (process_->state() != QProcess::Running || t.elapsed() > timeoutMs) {
            problem_ = QStringLiteral("openbox does not manage the display: ")
                + QString::fromLocal8Bit(process_->readAllStandardError());
            return;
        }
        QThread::msleep(20);
    }
}

WindowManager::~WindowManager()
{
    if (!process_)
        return;
    // openbox takes its properties off the root window on the way out.
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

QStringList WindowManager::netWmState(quint64 window)
{
    const QByteArray out =
        runXTool(QStringLiteral("xprop"),
                 {QStringLiteral("-id"), hex(window), QStringLiteral("-notype"), QStringLiteral("_NET_WM_STATE")});
    const int eq = out.indexOf('=');
    if (eq < 0)
        return {};
    QStringList atoms;
    for (const QByteArray &a : out.mid(eq + 1).split(',')) {
        const QByteArray atom = a.trimmed();
        if (!atom.isEmpty())
            atoms.append(QString::fromLatin1(atom));
    }
    return atoms;
}

QList<quint64> WindowManager::stacking()
{
    return windowIds(
        runXTool(QStringLiteral("xprop"),
                 {QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

WindowManager::State WindowManager::wmState(quint64 window)
{
    const QByteArray out =
        runXTool(QStringLiteral("xprop"),
                 {QStringLiteral("-id"), hex(window), QStringLiteral("-notype"), QStringLiteral("WM_STATE")});
    if (out.contains("window state: Normal"))
        return Normal;
    if (out.contains("window state: Iconic"))
        return Iconic;
    return Withdrawn;
}

QString WindowManager::role(quint64 window)
{
    const QByteArray out = runXTool(QStringLiteral("xprop"),
                                    {QStringLiteral("-id"), hex(window), QStringLiteral("-notype"),
                                     QStringLiteral("WM_WINDOW_ROLE"), QStringLiteral("WM_NAME")});
    static const QRegularExpression value(QStringLiteral("^(WM_WINDOW_ROLE|WM_NAME) = \"(.*)\"$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = value.match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(2) : hex(window);
}

QList<WindowManager::WindowFacts> WindowManager::topLevelWindows()
{
    XReader x;
    QList<WindowFacts> windows;
    if (!x.ok())
        return windows;
    for (quint32 id : x.children(x.root()))
        if (const auto f = x.facts(id))
            windows.append(*f);
    return windows;
}

QList<WindowManager::WindowFacts> WindowManager::managedWindows()
{
    XReader x;
    QList<WindowFacts> windows;
    if (!x.ok())
        return windows;
    for (quint32 id : x.windows(x.root(), x.atom("_NET_CLIENT_LIST")))
        if (const auto f = x.facts(id))
            windows.append(*f);
    return windows;
}

bool WindowManager::answersPing(quint64 window, int timeoutMs)
{
    XReader x;
    if (!x.ok())
        return false;
    xcb_connection_t *c = x.connection();
    const xcb_atom_t protocols = x.atom("WM_PROTOCOLS");
    const xcb_atom_t ping = x.atom("_NET_WM_PING");
    // The answer is sent to the root window for whoever listens there.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, x.root(), XCB_CW_EVENT_MASK, &mask);

    // Tells this ping's answer from any other.
    static std::atomic<quint32> serial{1};
    const quint32 stamp = serial++;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = stamp;
    message.data.data32[2] = static_cast<uint32_t>(window);
    xcb_send_event(c, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            XReply<xcb_generic_event_t> owned(event, &std::free);
            if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
                continue;
            const auto *answer = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (answer->window == x.root() && answer->type == protocols && answer->data.data32[0] == ping
                && answer->data.data32[1] == stamp)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(c))
            return false;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
}

QImage WindowManager::grabScreen(const QRect &area)
{
    XReader x;
    if (!x.ok() || area.isEmpty())
        return {};
    xcb_connection_t *c = x.connection();
    XReply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), static_cast<int16_t>(area.x()),
                                          static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                                          static_cast<uint16_t>(area.height()), ~0u),
                            nullptr),
        &std::free);
    // A 24-bit screen keeps its pixels in 32 bits, as QImage's RGB32 does.
    const qsizetype bytes = qsizetype(area.width()) * area.height() * 4;
    if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) != bytes)
        return {};
    QImage image(area.size(), QImage::Format_RGB32);
    const uint8_t *data = xcb_get_image_data(reply.get());
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(image.scanLine(y), data + qsizetype(y) * area.width() * 4, size_t(area.width()) * 4);
    return image;
}

CoveringWindow::CoveringWindow(const QRect &area, QRgb colour) : m_connection(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(m_connection) || area.isEmpty())
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // No save-under and no backing store: the X server keeps nothing of
    // what it hides.
    const uint32_t values[] = {colour & 0xFFFFFFu, 1u};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_connection, m_window);
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

CoveringWindow::~CoveringWindow()
{
    if (m_window) {
        xcb_destroy_window(m_connection, m_window);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_disconnect(m_connection);
}

QRect WindowManager::onScreen(quint64 window)
{
    const QString out = QString::fromUtf8(runXTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hex(window)}));
    auto field = [&](const char *name) {
        static const QRegularExpression number(QStringLiteral(":\\s*(-?\\d+)"));
        const qsizetype at = out.indexOf(QLatin1String(name));
        if (at < 0)
            return -1;
        const QRegularExpressionMatch m = number.match(out, at);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const int w = field("Width"), h = field("Height");
    if (w < 0 || h < 0)
        return {};
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), w, h);
}

} // namespace mivona::test

namespace mivona::test {

bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool pointerTo(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

quint64 activeWindow()
{
    return runXTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong();
}

quint64 xid(const QWidget *w) { return w->windowHandle() ? w->windowHandle()->winId() : 0; }

QPoint onTheScreen(const QWidget *w, QPoint p)
{
    return WindowManager::onScreen(xid(w->window())).topLeft() + w->mapTo(w->window(), p);
}

void settle(int ms) { QTest::qWait(ms); }

bool isPicture(const QImage &shot)
{
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y) & 0xF0F0F0u);
    return colours.size() >= 6;
}

} // namespace mivona::test
