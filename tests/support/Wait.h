#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace mivona::test {

// Runs the event loop until `done` holds or `ms` pass; says whether it holds.
template <typename Done>
bool waitFor(Done done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace mivona::test
