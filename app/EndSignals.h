#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace mivona {

// SIGTERM, SIGINT and SIGHUP (a log-out, `kill`, Ctrl + C in a terminal)
// end the program the way its own exit does, on the UI thread: the signal
// handler only writes a byte to a pipe, whose reading end wakes the event
// loop.
class EndSignals : public QObject {
public:
    explicit EndSignals(std::function<void()> end, QObject *parent = nullptr);
    ~EndSignals() override;

private:
    void onSignal();

    std::function<void()> m_end;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace mivona
