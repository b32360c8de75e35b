#pragma once

#include "components/mpv/MpvApi.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace mivona::test {

// A stand-in of libmpv for the player's state machine: it answers the
// client API the player core uses, records every address it is asked to
// load, and plays each address as the test's script says. One at a time:
// the fake that was made last is the one `api()` speaks to.
//
//   FakeMpv mpv;
//   mpv.script = [](const QString &a) { return a.startsWith("http") ? FakeMpv::Plays : FakeMpv::Fails; };
//   MpvOptions o; o.api = &FakeMpv::api;
class FakeMpv {
public:
    enum Outcome {
        Plays, // starts, opens, shows a first picture and goes on
        Fails, // starts and fails to open
        Hangs, // starts and never gets further
        Ends,  // opens, plays and reaches its end at once
    };

    FakeMpv();
    ~FakeMpv();
    FakeMpv(const FakeMpv &) = delete;
    FakeMpv &operator=(const FakeMpv &) = delete;

    static const MpvApi *api();

    std::function<Outcome(const QString &address)> script = [](const QString &) { return Plays; };

    QStringList loads;               // every loadfile, in order
    QHash<QString, QString> titles;  // the title tag of an address, none when missing
    QHash<QString, QString> options; // set before initialize
    int created = 0;
    std::atomic<int> destroyed{0};
    std::atomic<bool> destroyedOffUiThread{false};
    std::thread::id uiThread;

private:
    friend struct FakeMpvCalls;

public:
    struct Event; // one queued libmpv event with what it points to

private:
    void queue(std::unique_ptr<Event> e);
    void fileEvent(int id, int64_t entry);
    void endFile(int64_t entry, int reason);
    void endCurrent();
    void wake();

    std::deque<std::unique_ptr<Event>> m_events;
    std::unique_ptr<Event> m_delivered;
    int64_t m_nextEntry = 0;
    int64_t m_current = -1;
    QString m_currentAddress;
    void (*m_wakeup)(void *) = nullptr;
    void *m_wakeupContext = nullptr;
    int m_mute = 0;
    double m_volume = 100;
};

// libmpv itself, but for the instances it makes: the test keeps their
// handles, to act in mpv behind the player's back as mpv would by itself.
//   MpvOptions o; o.api = &WatchedMpv::api;
struct WatchedMpv {
    // nullptr when libmpv cannot be loaded.
    static const MpvApi *api();
    // Every instance made since the last forget(), oldest first. They may
    // have been destroyed since: speak only to one the player still uses.
    static QList<mpv_handle *> made();
    static void forget();
    // Has the instance run `command` (e.g. "quit"); false when mpv refused it.
    static bool command(mpv_handle *handle, const char *command);
};

} // namespace mivona::test
