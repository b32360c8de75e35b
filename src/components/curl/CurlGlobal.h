#pragma once

namespace mivona {

// libcurl's process-wide set-up. The program calls it at its start, before
// any thread of its own runs, as libcurl asks; every later call does nothing,
// so the components that fetch call it too and are sound in a process whose
// main did not (tests, benchmarks). Safe from any thread.
void initialiseNetworking();

} // namespace mivona
