// The wait of every fetch, around a transfer that answers only when the test
// lets it: the UI thread keeps running meanwhile, the busy pointer shows
// until the reply, and one object runs one fetch at a time and may go while
// it waits. (What the member's input does meanwhile needs a real X server:
// see tests/e2e/FetchWaitWmTest.cpp.)
#include "Printers.h"
#include "components/WaitingTransfer.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

using namespace mivona;

namespace {

// What the slow transfer was asked and how its calls went, shared with the
// test beyond the transfer's life.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int calls = 0;
    int running = 0;
    bool gaveUp = false;               // nobody opened it in time
    bool destroyedWhileRunning = false;
    bool destroyed = false;
    std::thread::id thread;

    void letGo()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Answers `reply` once the gate is open. A UI thread that does not run
// during the wait cannot open it: the call then gives up after a while, so
// that the test fails instead of hanging.
class SlowTransfer final : public InternetTransfer {
public:
    SlowTransfer(std::shared_ptr<Gate> gate, FetchResult reply) : m_gate(std::move(gate)), m_reply(std::move(reply)) {}
    ~SlowTransfer() override
    {
        std::lock_guard lock(m_gate->mutex);
        m_gate->destroyed = true;
        m_gate->destroyedWhileRunning = m_gate->running > 0;
    }

    FetchResult OpenURL(const QString &) override
    {
        std::unique_lock lock(m_gate->mutex);
        ++m_gate->calls;
        ++m_gate->running;
        m_gate->thread = std::this_thread::get_id();
        if (!m_gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_gate->open; }))
            m_gate->gaveUp = true;
        --m_gate->running;
        return m_reply;
    }

private:
    std::shared_ptr<Gate> m_gate;
    FetchResult m_reply;
};

FetchResult page(const char *text)
{
    FetchResult r;
    r.ok = true;
    r.text = QString::fromUtf8(text);
    r.httpStatus = 200;
    return r;
}

FetchResult timedOut()
{
    FetchResult r;
    r.error = QStringLiteral("Timeout was reached");
    return r;
}

class PaintCounter final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

bool busyPointerShown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Runs `step` every 10 ms on the UI thread while `fetch` waits.
template <typename Step>
FetchResult whileWaiting(Step step, const std::function<FetchResult()> &fetch)
{
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &timer, step);
    timer.start();
    return fetch();
}

class FetchWaitReply : public ::testing::TestWithParam<FetchResult> {
protected:
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// The UI thread keeps running timers and painting while the reply is
// awaited, the fetch itself runs on another thread, and the busy pointer
// shows until the reply, a failed fetch included, which is returned as the
// inner transfer gave it.
TEST_P(FetchWaitReply, KeepsTheUiRunningWithTheBusyPointerUntilTheReply)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    PaintCounter widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

    WaitingTransfer transfer(std::make_unique<SlowTransfer>(gate, GetParam()));
    int ticks = 0;
    int paintsBefore = 0;
    int busySamples = 0;
    const FetchResult r = whileWaiting(
        [&] {
            if (++ticks == 1) {
                paintsBefore = widget.paints;
                widget.update();
            }
            busySamples += busyPointerShown() ? 1 : 0;
            if (ticks >= 5 && widget.paints > paintsBefore)
                gate->letGo();
        },
        [&] { return transfer.OpenURL(QStringLiteral("http://127.0.0.1:1/x")); });

    EXPECT_FALSE(gate->gaveUp) << "the UI thread did not run while the fetch waited";
    EXPECT_GE(ticks, 5);
    EXPECT_GT(widget.paints, paintsBefore);
    EXPECT_EQ(busySamples, ticks) << "busy pointer missing during the wait";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left after the wait";
    EXPECT_NE(gate->thread, std::this_thread::get_id());
    EXPECT_EQ(gate->calls, 1);
    EXPECT_EQ(r.ok, GetParam().ok);
    EXPECT_EQ(r.text, GetParam().text);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_EQ(r.httpStatus, GetParam().httpStatus);
}

INSTANTIATE_TEST_SUITE_P(Replies, FetchWaitReply, ::testing::Values(page("reply"), timedOut()),
                         [](const auto &info) { return std::string(info.param.ok ? "Page" : "Failure"); });

// A call on the same object while its fetch waits (a timer's) fails at once
// and leaves the running fetch alone; once that is over the object fetches
// again.
TEST(FetchWait, SecondCallWhileWaitingFailsAtOnce)
{
    auto gate = std::make_shared<Gate>();
    WaitingTransfer transfer(std::make_unique<SlowTransfer>(gate, page("first")));
    std::optional<FetchResult> second;
    int callsAtSecond = 0;
    const FetchResult first = whileWaiting(
        [&] {
            if (second)
                return;
            second = transfer.OpenURL(QStringLiteral("http://127.0.0.1:1/second"));
            callsAtSecond = gate->calls;
            gate->letGo();
        },
        [&] { return transfer.OpenURL(QStringLiteral("http://127.0.0.1:1/first")); });

    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->ok);
    EXPECT_TRUE(second->error.contains(QStringLiteral("Still waiting"))) << second->error.toStdString();
    EXPECT_EQ(callsAtSecond, 1) << "the second call reached the inner transfer";
    EXPECT_TRUE(first.ok) << ::testing::PrintToString(first);
    EXPECT_EQ(first.text, QStringLiteral("first"));

    const FetchResult again = transfer.OpenURL(QStringLiteral("http://127.0.0.1:1/again"));
    EXPECT_TRUE(again.ok) << ::testing::PrintToString(again);
    EXPECT_EQ(gate->calls, 2);
}

// A fetch of another object started meanwhile runs in full inside the
// first one's wait; each gets its own reply and the pointer is restored
// once both are over.
TEST(FetchWait, FetchOfAnotherObjectWaitsInside)
{
    auto outerGate = std::make_shared<Gate>();
    auto innerGate = std::make_shared<Gate>();
    innerGate->letGo();
    WaitingTransfer outer(std::make_unique<SlowTransfer>(outerGate, page("outer")));
    WaitingTransfer inner(std::make_unique<SlowTransfer>(innerGate, page("inner")));
    std::optional<FetchResult> nested;
    bool busyAfterNested = false;
    const FetchResult r = whileWaiting(
        [&] {
            if (nested)
                return;
            nested = inner.OpenURL(QStringLiteral("http://127.0.0.1:1/inner"));
            busyAfterNested = busyPointerShown();
            outerGate->letGo();
        },
        [&] { return outer.OpenURL(QStringLiteral("http://127.0.0.1:1/outer")); });

    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(nested->text, QStringLiteral("inner"));
    EXPECT_EQ(r.text, QStringLiteral("outer"));
    EXPECT_TRUE(busyAfterNested) << "the inner wait took the outer one's busy pointer away";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The object may be destroyed while its fetch waits (its window unloaded by
// a timer): the call still ends with the reply, and the inner transfer goes
// only once its own call is over.
TEST(FetchWait, DestroyedWhileWaitingStillReturnsTheReply)
{
    auto gate = std::make_shared<Gate>();
    auto transfer = std::make_unique<WaitingTransfer>(std::make_unique<SlowTransfer>(gate, page("late")));
    WaitingTransfer *calling = transfer.get();
    bool destroyedDuringWait = false;
    const FetchResult r = whileWaiting(
        [&] {
            if (!transfer)
                return;
            transfer.reset();
            {
                std::lock_guard lock(gate->mutex);
                destroyedDuringWait = gate->destroyed;
            }
            gate->letGo();
        },
        [&] { return calling->OpenURL(QStringLiteral("http://127.0.0.1:1/x")); });

    EXPECT_FALSE(destroyedDuringWait) << "the inner transfer went while its call ran";
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, QStringLiteral("late"));
    std::lock_guard lock(gate->mutex);
    EXPECT_TRUE(gate->destroyed);
    EXPECT_FALSE(gate->destroyedWhileRunning);
}

} // namespace
