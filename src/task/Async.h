#pragma once

// moc cannot read the standard library's concepts, which <coroutine> brings.
#ifndef Q_MOC_RUN

#include "task/Task.h"

#include <cassert>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>

namespace mivona {

// A result to come, awaited by a task: a reply, a closed dialog. The side
// that makes it keeps a Completer and calls it once, on the UI thread, when
// the result is there. When the Async goes before that (the task awaiting it
// was cancelled, or nobody awaited it), its cancel action runs, so that the
// work behind it stops, and a later completion does nothing.
template <typename T = void>
class [[nodiscard]] Async {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Value> value;
        std::coroutine_handle<> waiter;
        TaskRoot *root = nullptr;
        std::function<void()> cancel;
    };

public:
    class Completer {
    public:
        Completer() = default;
        // Hands the result over and resumes the task that awaits it, if any.
        void operator()(Value value = Value()) const
        {
            const std::shared_ptr<State> state = m_state.lock();
            if (!state || state->value)
                return;
            state->value = std::move(value);
            state->cancel = nullptr;
            // A cancelled task is not woken: whoever cancelled it ends it.
            if (state->waiter && !state->root->cancelled) {
                std::coroutine_handle<> waiter = std::exchange(state->waiter, {});
                TaskRoot::resume(state->root, waiter); // `state` keeps the result alive meanwhile
            }
        }
        // Someone still waits for the result.
        bool isWanted() const { return !m_state.expired(); }

    private:
        friend class Async;
        explicit Completer(std::weak_ptr<State> state) : m_state(std::move(state)) {}
        std::weak_ptr<State> m_state;
    };

    // A pending result and the means to complete it.
    static std::pair<Async, Completer> make()
    {
        Async async(std::make_shared<State>());
        Completer completer(async.m_state);
        return {std::move(async), std::move(completer)};
    }
    // A result that is there already: the task goes on without waiting.
    static Async ready(Value value = Value())
    {
        Async async(std::make_shared<State>());
        async.m_state->value = std::move(value);
        return async;
    }

    // What stops the work when the result is no longer wanted.
    void onCancel(std::function<void()> cancel)
    {
        if (!m_state->value)
            m_state->cancel = std::move(cancel);
    }

    Async(Async &&) noexcept = default;
    Async &operator=(Async &&) = delete;
    Async(const Async &) = delete;
    Async &operator=(const Async &) = delete;
    ~Async()
    {
        if (!m_state || m_state->value)
            return;
        std::function<void()> cancel = std::move(m_state->cancel);
        m_state.reset(); // a completion from the cancel action finds nobody
        if (cancel)
            cancel();
    }

    struct Awaiter {
        State *state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h) noexcept
        {
            TaskRoot *root = h.promise().root;
            assert(root && "an Async is awaited only inside a started task");
            root->running = false;
            if (root->cancelled) {
                // Cancelled while it ran: it ends here, and the work is
                // stopped as its Async goes with the frame.
                detail::endLater(root->frame);
                return;
            }
            state->root = root;
            state->waiter = h;
        }
        T await_resume()
        {
            if constexpr (!std::is_void_v<T>)
                return std::move(*state->value);
        }
    };
    Awaiter operator co_await() &&noexcept { return Awaiter{m_state.get()}; }

private:
    explicit Async(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

} // namespace mivona

#endif // Q_MOC_RUN
