#include "components/WaitingTransfer.h"

#include "platform/Diagnostics.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

#include <system_error>
#include <thread>
#include <utility>

namespace mivona {

struct WaitingTransfer::State {
    std::unique_ptr<InternetTransfer> inner;
    bool busy = false; // touched on the application's thread only
};

namespace {

// The busy pointer over every window of the program for as long as it lives.
class BusyPointer {
public:
    BusyPointer() : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyPointer()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    bool m_shown;
};

} // namespace

WaitingTransfer::WaitingTransfer(std::unique_ptr<InternetTransfer> inner) : m_state(std::make_shared<State>())
{
    m_state->inner = std::move(inner);
}

WaitingTransfer::~WaitingTransfer() = default;

FetchResult WaitingTransfer::OpenURL(const QString &url)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return m_state->inner->OpenURL(url);

    // From here on only locals are used: a timer or a component event may
    // destroy this object while the fetch waits.
    const std::shared_ptr<State> state = m_state;
    if (state->busy) {
        FetchResult refused;
        refused.error = QStringLiteral("Still waiting for the previous reply of this transfer");
        qCInfo(diagnostics::lc).noquote() << "fetch" << url << "refused:" << refused.error;
        return refused;
    }
    state->busy = true;

    FetchResult result;
    {
        BusyPointer pointer;
        QEventLoop loop;
        InternetTransfer *inner = state->inner.get();
        std::thread worker;
        try {
            worker = std::thread([inner, url, &result, &loop] {
                result = inner->OpenURL(url);
                // Queued to the loop's thread; the loop outlives the worker.
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
        } catch (const std::system_error &error) {
            // No thread to be had: fetch the old way rather than not at all.
            qCInfo(diagnostics::lc).noquote() << "fetch" << url << "waits frozen: no worker thread:" << error.what();
            result = inner->OpenURL(url);
        }
        if (worker.joinable()) {
            // Ends with the worker's quit, or early when the application
            // quits all its loops; the join then waits for the fetch to end
            // (its time-out bounds that).
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            worker.join();
        }
    }
    state->busy = false;

    // Input held back meanwhile waits in the window system's queue: wake the
    // dispatcher so that the next turn of the event loop delivers it, rather
    // than whenever the next event of the window system comes.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    return result;
}

} // namespace mivona
