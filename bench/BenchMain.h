#pragma once

#include "LocalService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mivona::bench {

// Lets the event loop run for `ms` milliseconds.
inline void dwell(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop, sleeping between events, until `done` is true or
// `ms` pass. A timer wakes it every `tickMs` to look at `done`; `done` is
// also asked after every batch of events, so it can note when a state
// first shows.
template <typename Done>
bool spinUntil(Done done, int ms, int tickMs)
{
    QTimer tick;
    tick.start(tickMs);
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Handles events without sleeping, up to `sliceMs` at a time, until `done`
// is true or `ms` pass.
template <typename Done>
bool pollUntil(Done done, int ms, int sliceMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    return done();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// How long a benchmark that plays lets it play: MIVONA_BENCH_SECONDS, or 20.
inline int playSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("MIVONA_BENCH_SECONDS", &ok);
    return ok && s > 0 ? s : 20;
}

// Runs the registered benchmarks with the local service up, started with
// `serviceArguments` after its own; `service` points at it meanwhile.
// Every process under `pid` (its children, theirs, ...), with its parent.
inline QHash<qint64, qint64> descendants(qint64 pid)
{
    QHash<qint64, qint64> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 p = entry.toLongLong(&ok);
        if (!ok)
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces.
        QFile file(QStringLiteral("/proc/%1/stat").arg(p));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        const qsizetype close = stat.lastIndexOf(')');
        if (close > 0)
            parents.insert(p, stat.mid(close + 2).split(' ').value(1).toLongLong());
    }
    QHash<qint64, qint64> under;
    bool grew = true;
    while (grew) {
        grew = false;
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (!under.contains(it.key()) && (it.value() == pid || under.contains(it.value()))) {
                under.insert(it.key(), it.value());
                grew = true;
            }
        }
    }
    return under;
}

inline int runWithLocalService(int argc, char **argv, test::LocalService *&service,
                               const QStringList &serviceArguments = {})
{
    test::LocalService local;
    if (!local.start(QString::fromUtf8(MIVONA_CONTENT_DIR), serviceArguments)) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    service = &local;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    service = nullptr;
    return 0;
}

} // namespace mivona::bench
