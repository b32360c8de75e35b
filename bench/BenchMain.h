#pragma once

#include "LocalService.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <cstdio>

namespace mivona::bench {

// How long a benchmark that plays lets it play: MIVONA_BENCH_SECONDS, or 20.
inline int playSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("MIVONA_BENCH_SECONDS", &ok);
    return ok && s > 0 ? s : 20;
}

// Runs the registered benchmarks with the local service up, started with
// `serviceArguments` after its own; `service` points at it meanwhile.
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
