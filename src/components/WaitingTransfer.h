#pragma once

#include "components/InternetTransfer.h"

#include <memory>

namespace mivona {

// The wait of every fetch of the program. OpenURL still returns only with
// the whole reply (or the inner transfer's error or time-out), so the
// handler that asked goes on exactly as with a blocking fetch, but the UI
// thread is not frozen meanwhile:
//
// - the inner transfer runs on a worker thread of its own, joined before
//   OpenURL returns (nothing of the fetch outlives the call);
// - the UI thread runs an event loop that paints, answers the window
//   manager (_NET_WM_PING, exposures, moves) and runs timers and component
//   events;
// - the member's input (mouse, keys, the window manager's close request) is
//   held back in the window system's queue, for every window of the program
//   and everything in them (web views and the application's key filter
//   included), and is delivered once the wait is over, in the order it came;
// - the pointer over the program's windows is the busy pointer until then,
//   whether the fetch worked or not.
//
// One fetch at a time per object: a call made while this object's fetch
// is waiting (by a timer or a component event, as the member's input is
// held) fails at once with an error and leaves the running fetch alone. A
// fetch of another object started meanwhile waits inside this one, which
// returns after it. Called from another thread than the application's, or
// with no application, OpenURL is the inner transfer's plain blocking call.
class WaitingTransfer final : public InternetTransfer {
public:
    // `inner` must allow its calls to run on a thread other than the one
    // that made it.
    explicit WaitingTransfer(std::unique_ptr<InternetTransfer> inner);
    ~WaitingTransfer() override;
    WaitingTransfer(const WaitingTransfer &) = delete;
    WaitingTransfer &operator=(const WaitingTransfer &) = delete;

    FetchResult OpenURL(const QString &url) override;

private:
    struct State;
    // Shared with the running fetch, so that the object may go while its
    // fetch waits (a window unloaded by a timer): the inner transfer then
    // goes when its call is over.
    std::shared_ptr<State> m_state;
};

} // namespace mivona
