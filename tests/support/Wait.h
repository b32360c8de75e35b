#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace mivona::test {

// Runs the event loop until `done` holds or `ms` pass; says whether it
// held. `done` is not asked again once it held: a look that takes its own
// time (two grabs of the screen apart) may not hold twice in a row.
template <typename Done>
bool waitFor(Done done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done())
            return true;
        if (t.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace mivona::test
