#include "task/Async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

namespace mivona {
namespace {

// What the tasks below did, in order.
using Log = std::vector<std::string>;

// Notes its own end, however the task that holds it ends.
struct Guard {
    Log *log;
    std::string name;
    ~Guard() { log->push_back(name + " gone"); }
};

// A result that the test hands over by hand.
struct Pending {
    std::vector<Async<int>::Completer> waiting;
    int cancels = 0;
    Async<int> next()
    {
        auto [async, done] = Async<int>::make();
        waiting.push_back(done);
        async.onCancel([this] { ++cancels; });
        return std::move(async);
    }
};

Task<int> child(Pending &pending, Log &log)
{
    const Guard guard{&log, "child"};
    const int value = co_await pending.next();
    log.push_back("child got " + std::to_string(value));
    co_return value * 10;
}

Task<> parent(Pending &pending, Log &log)
{
    const Guard guard{&log, "parent"};
    log.push_back("parent starts");
    const int first = co_await child(pending, log);
    log.push_back("parent got " + std::to_string(first));
    const int second = co_await pending.next();
    log.push_back("parent got " + std::to_string(second));
}

// A task runs at once up to its first wait, goes on with each result in
// turn through a nested step, and is gone from its scope when it ends.
TEST(Task, RunsToItsWaitsAndResumesWithTheResults)
{
    Pending pending;
    Log log;
    TaskScope scope;
    scope.start(parent(pending, log));
    EXPECT_EQ(log, (Log{"parent starts"}));
    EXPECT_TRUE(scope.isBusy());

    pending.waiting.at(0)(4);
    EXPECT_EQ(log, (Log{"parent starts", "child got 4", "child gone", "parent got 40"}));
    EXPECT_TRUE(scope.isBusy());

    pending.waiting.at(1)(5);
    EXPECT_EQ(log, (Log{"parent starts", "child got 4", "child gone", "parent got 40", "parent got 5", "parent gone"}));
    EXPECT_FALSE(scope.isBusy());
    EXPECT_EQ(pending.cancels, 0);
}

// A result that is there already does not suspend the task.
TEST(Task, AReadyResultGoesOnAtOnce)
{
    Log log;
    TaskScope scope;
    struct Local {
        static Task<> run(Log &log) { log.push_back("got " + std::to_string(co_await Async<int>::ready(7))); }
    };
    scope.start(Local::run(log));
    EXPECT_EQ(log, (Log{"got 7"}));
    EXPECT_FALSE(scope.isBusy());
}

// Cancelled while it waits (its window went): the work behind the wait is
// cancelled, every frame's locals go, no line after the wait runs, and a
// late result finds nobody. A scope that is destroyed does the same.
TEST(Task, CancelledWhileWaitingEndsThereAndStopsTheWork)
{
    for (const bool destroyScope : {false, true}) {
        SCOPED_TRACE(destroyScope);
        Pending pending;
        Log log;
        {
            TaskScope scope;
            scope.start(parent(pending, log));
            if (!destroyScope) {
                scope.cancel();
                EXPECT_FALSE(scope.isBusy());
            }
        }
        EXPECT_EQ(log, (Log{"parent starts", "child gone", "parent gone"}));
        EXPECT_EQ(pending.cancels, 1);
        EXPECT_FALSE(pending.waiting.at(0).isWanted());
        pending.waiting.at(0)(1);
        EXPECT_EQ(log.size(), 3u);
    }
}

// Cancelled by a step of its own (a handler that unloads its own window):
// it runs on to its next wait and ends there, from the event loop, without
// starting that wait's work.
TEST(Task, CancelledWhileRunningEndsAtItsNextWait)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    Pending pending;
    Log log;
    TaskScope scope;
    struct Local {
        static Task<> run(TaskScope &own, Pending &pending, Log &log)
        {
            const Guard guard{&log, "task"};
            own.cancel();
            log.push_back("after cancel");
            co_await pending.next();
            log.push_back("after wait");
        }
    };
    scope.start(Local::run(scope, pending, log));
    EXPECT_FALSE(scope.isBusy());
    EXPECT_EQ(log, (Log{"after cancel"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (Log{"after cancel", "task gone"}));
    EXPECT_EQ(pending.cancels, 1);
}

// Cancelling one scope leaves another's tasks alone; a scope takes new
// tasks after a cancel.
TEST(Task, ScopesAreIndependentAndReusable)
{
    Pending pending;
    Log log;
    TaskScope first;
    TaskScope second;
    first.start(parent(pending, log));
    second.start(parent(pending, log));
    first.cancel();
    EXPECT_TRUE(second.isBusy());
    pending.waiting.at(1)(2);
    EXPECT_EQ(log.back(), "parent got 20");
    first.start(parent(pending, log));
    EXPECT_TRUE(first.isBusy());
    EXPECT_EQ(pending.waiting.size(), 4u);

    // A closed scope (its window going) ends its tasks and starts none.
    first.close();
    const std::size_t before = log.size();
    first.start(parent(pending, log));
    EXPECT_FALSE(first.isBusy());
    EXPECT_EQ(log.size(), before); // nothing of it ran
    EXPECT_EQ(pending.waiting.size(), 4u);
}

} // namespace
} // namespace mivona
