#pragma once

// moc cannot read the standard library's concepts, which <coroutine> brings.
#ifndef Q_MOC_RUN

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

// Handlers that wait without holding the program.
//
// A handler that must wait for a reply (a page, a dialog) is a coroutine
// returning Task<>, started into a TaskScope, usually its window's: it runs
// at once up to its first co_await of an Async (components/ and platform/
// hand those out) and is resumed on the UI thread when the result is there.
// Meanwhile the event loop runs on; nothing is nested.
//
// A scope ends its tasks when it is cancelled or destroyed: a suspended task
// is destroyed where it waits (the Async it awaits cancels its work, and no
// line after the co_await runs); a task that is running at that moment ends
// at its next co_await instead. Destructors of a task's locals run in both
// cases, so a guard object in a task is the place for what must happen
// whether it finishes or not.
//
// Parameters of a task are copied into it: take them by value, never as a
// reference or a view of something the caller owns, and never write a task
// as a lambda with captures.
namespace mivona {

class TaskScope;

// What the frames of one started task share.
struct TaskRoot {
    TaskScope *scope = nullptr;    // null once it no longer belongs to one
    std::coroutine_handle<> frame; // the outermost frame: destroying it ends the task
    bool running = false;          // between a resumption and the next suspension
    bool cancelled = false;
    bool finished = false; // at its end: whoever resumed it destroys the frame

    // Resumes `waiter`, a frame of this task; destroys the task's frames
    // once it has run to its end. The task's own frames never destroy
    // themselves.
    static void resume(TaskRoot *root, std::coroutine_handle<> waiter)
    {
        root->running = true;
        waiter.resume();
        if (root->finished)
            root->frame.destroy(); // `root` lives in that frame
    }
};

namespace detail {

struct PromiseBase {
    TaskRoot *root = nullptr;
    std::coroutine_handle<> continuation;
};

// Destroys a frame of a cancelled task from the event loop, once it has
// suspended and nothing can resume it.
void endLater(std::coroutine_handle<> frame);

template <typename T>
struct ValueHolder {
    std::optional<T> value;
    void return_value(T v) { value = std::move(v); }
    T take() { return std::move(*value); }
};
template <>
struct ValueHolder<void> {
    void return_void() {}
    void take() {}
};

} // namespace detail

// A step of a handler that may wait; awaited by another task (co_await
// child()) or started into a scope. Lazy: it runs when awaited or started.
template <typename T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::PromiseBase, detail::ValueHolder<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
                {
                    if (std::coroutine_handle<> next = h.promise().continuation)
                        return next;
                    return std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        // Handlers report failure by their results; nothing throws across them.
        void unhandled_exception() noexcept { std::terminate(); }
    };

    Task(Task &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task &operator=(Task &&other) noexcept
    {
        if (this != &other) {
            if (m_handle)
                m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    ~Task()
    {
        if (m_handle)
            m_handle.destroy();
    }

    struct Awaiter {
        std::coroutine_handle<promise_type> child;
        bool await_ready() const noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept
        {
            child.promise().root = parent.promise().root;
            child.promise().continuation = parent;
            return child;
        }
        T await_resume() { return child.promise().take(); }
    };
    Awaiter operator co_await() &&noexcept { return Awaiter{m_handle}; }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    std::coroutine_handle<promise_type> m_handle;
};

// The tasks of one owner (a window, or one of its actions). Lives and is
// used on the UI thread.
class TaskScope {
public:
    TaskScope() = default;
    ~TaskScope();
    TaskScope(const TaskScope &) = delete;
    TaskScope &operator=(const TaskScope &) = delete;

    // Runs `task` now, up to its first wait; nothing once the scope is
    // closed.
    void start(Task<> task);
    // Ends every task of the scope (see above). The scope stays usable.
    void cancel();
    // Ends every task and takes no more: for an owner that is going (a
    // window unloaded but not yet deleted still gets events).
    void close()
    {
        m_closed = true;
        cancel();
    }
    // A task of the scope has not finished yet.
    bool isBusy() const { return !m_roots.empty(); }

private:
    friend struct RootPromiseAccess;
    void forget(TaskRoot *root);

    std::vector<TaskRoot *> m_roots;
    bool m_closed = false;
};

} // namespace mivona

#endif // Q_MOC_RUN
