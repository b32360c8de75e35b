#pragma once

#include <chrono>

namespace mivona {

// libcurl's process-wide set-up. The program calls it at its start, before
// any thread of its own runs, as libcurl asks; every later call does nothing,
// so the components that fetch call it too and are sound in a process whose
// main did not (tests, benchmarks). Safe from any thread.
void initialiseNetworking();

// Waits until no fetch runs on a thread of its own any more, at most
// `limit`; true when none does. A cancelled fetch stops within
// milliseconds, but a name lookup cannot be interrupted: the program waits
// at its end only this long for one.
bool waitForFetchThreads(std::chrono::milliseconds limit);

} // namespace mivona
