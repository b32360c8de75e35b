#pragma once

#include "LocalService.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace mivona::bench {

// Runs the registered benchmarks with the local service up; `service`
// points at it meanwhile.
inline int runWithLocalService(int argc, char **argv, test::LocalService *&service)
{
    test::LocalService local;
    if (!local.start()) {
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
