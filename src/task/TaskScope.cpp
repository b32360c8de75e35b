#include "task/Task.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace mivona {

// The outermost frame of a started task: it holds the task and its root,
// and goes by itself when the task is over.
struct RootPromiseAccess {
    struct Root {
        struct promise_type : detail::PromiseBase {
            TaskRoot state;
            promise_type() { root = &state; }
            ~promise_type()
            {
                if (state.scope)
                    state.scope->forget(&state);
            }
            Root get_return_object() { return Root{std::coroutine_handle<promise_type>::from_promise(*this)}; }
            std::suspend_always initial_suspend() noexcept { return {}; }
            // It stays at its end until whoever resumed it destroys it.
            auto final_suspend() noexcept
            {
                struct Final {
                    bool await_ready() noexcept { return false; }
                    void await_suspend(std::coroutine_handle<promise_type> h) noexcept
                    {
                        h.promise().state.finished = true;
                    }
                    void await_resume() noexcept {}
                };
                return Final{};
            }
            void return_void() {}
            void unhandled_exception() noexcept { std::terminate(); }
        };
        std::coroutine_handle<promise_type> handle;
    };

    static Root run(Task<> task) { co_await std::move(task); }
};

void detail::endLater(std::coroutine_handle<> frame)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        // No event loop to come back from: the frame stays suspended for
        // good, which only a program without an application does.
        return;
    }
    QMetaObject::invokeMethod(
        app, [frame] { frame.destroy(); }, Qt::QueuedConnection);
}

TaskScope::~TaskScope() { cancel(); }

void TaskScope::start(Task<> task)
{
    if (m_closed)
        return; // the task goes unstarted
    auto root = RootPromiseAccess::run(std::move(task));
    TaskRoot &state = root.handle.promise().state;
    state.scope = this;
    state.frame = root.handle;
    m_roots.push_back(&state);
    TaskRoot::resume(&state, root.handle); // may finish, and be forgotten, before it returns
}

void TaskScope::cancel()
{
    // Taken first: destroying a frame forgets its root from the list.
    const std::vector<TaskRoot *> roots = std::exchange(m_roots, {});
    for (TaskRoot *root : roots) {
        root->scope = nullptr;
        root->cancelled = true;
        if (!root->running)
            root->frame.destroy();
        // A running one ends at its next wait (or finishes before).
    }
}

void TaskScope::forget(TaskRoot *root)
{
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), root), m_roots.end());
}

} // namespace mivona
