#pragma once

// The plain-socket pieces of the test servers: loopback listeners on ports
// the system picks, waits that give way to a stopping server, whole sends.
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace mivona::test::sockets {

using Clock = std::chrono::steady_clock;

// "http://<host>:<port>" followed by `path`.
QString loopbackUrl(int port, const std::string &path, const std::string &host = "127.0.0.1");

// Throws with `what` and the errno text.
[[noreturn]] void fail(const char *what);

// A TCP socket bound to `host` (127.0.0.1 unless given) on a port the
// system picks, written to `port`; not yet listening.
int boundLoopbackSocket(int &port, const std::string &host = "127.0.0.1");

// The same, listening with room for `backlog` connections not yet accepted.
int listeningLoopbackSocket(int &port, int backlog, const std::string &host = "127.0.0.1");

// Waits until `fd` has something to read (or its peer left); false when the
// server is stopping or the deadline passes first.
bool waitReadable(int fd, const std::atomic<bool> &stopping, Clock::time_point deadline = Clock::time_point::max());

// Reads up to the blank line that ends a request head, at most `cap`
// bytes; nothing when the peer left, the server is stopping or the deadline
// passes before that. What came after the head in the same reads is part
// of the string.
std::optional<std::string> readHead(int fd, const std::atomic<bool> &stopping,
                                    Clock::time_point deadline = Clock::time_point::max(), size_t cap = 64 * 1024);

// Sends all of `bytes`; false when the peer went away first.
bool sendAll(int fd, const std::string &bytes);

} // namespace mivona::test::sockets
