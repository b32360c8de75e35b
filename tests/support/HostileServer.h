#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mivona::test {

// What the hostile server does with a request.
struct Fault {
    enum Kind {
        Relay,    // passes it to the upstream service and its reply back, as a proxy
        Hang,     // reads the request and never answers
        Reset,    // reads the request and resets the connection
        Drip,     // a well-formed reply, one byte a second
        Garbage,  // bytes that are not HTTP, then an orderly close
        Huge,     // a 200 reply of 100 MB and no length, streamed (never held in memory)
        Redirect, // 302 to `location`, a "*" in it replaced by the request's target
        Status,   // `status` with `body` in UTF-8 (no body at all when it is empty)
    } kind = Relay;
    int status = 0;
    std::string body;
    std::string location;

    static Fault relay() { return {}; }
    static Fault hang() { return {Hang, 0, {}, {}}; }
    static Fault reset() { return {Reset, 0, {}, {}}; }
    static Fault drip() { return {Drip, 0, {}, {}}; }
    static Fault garbage() { return {Garbage, 0, {}, {}}; }
    static Fault huge() { return {Huge, 0, {}, {}}; }
    static Fault redirect(std::string location) { return {Redirect, 302, {}, std::move(location)}; }
    static Fault error(int status, std::string body = {}) { return {Status, status, std::move(body), {}}; }
};

// A web server on 127.0.0.1 that misbehaves on demand: in front of an
// upstream service (the local service) it relays every request except
// those whose target starts with a prefix given a fault, which it answers
// with that fault instead. A refused connection is no fault of a running
// server: use ClosedPort for that.
//
// Each connection is served by a thread of its own, one request per
// connection (the relayed request asks the upstream to close after its
// reply), so that every request is seen. Bounded: at most MaxSessions
// connections at a time (more are closed at once), each at most
// `sessionSeconds` long; the destructor stops everything.
class HostileServer {
public:
    static constexpr int MaxSessions = 48;
    static constexpr qint64 HugeBytes = 100LL * 1024 * 1024;

    // `upstreamPort`: a port of 127.0.0.1 to relay to; 0 for none (a
    // relayed request is then answered 404).
    explicit HostileServer(int upstreamPort = 0, int sessionSeconds = 60);
    ~HostileServer();
    HostileServer(const HostileServer &) = delete;
    HostileServer &operator=(const HostileServer &) = delete;

    // Requests whose target ("/path?query") starts with `targetPrefix` get
    // `fault`; the longest matching prefix wins. May be changed while the
    // server runs.
    HostileServer &on(const std::string &targetPrefix, Fault fault);
    // For every other request, and for a connection whose first bytes are
    // no HTTP request (a client speaking another protocol).
    HostileServer &otherwise(Fault fault);
    void clearFaults();

    int port() const { return m_port; }
    QString hostPort() const;                   // "127.0.0.1:PORT"
    QString url(const std::string &path) const; // "http://127.0.0.1:PORT" + path

    // The request targets received so far, in order; "" for a connection
    // that spoke another protocol.
    QStringList requests() const;
    int requestsTo(const std::string &targetPrefix) const;
    // Bytes of the Huge replies sent so far, over all connections.
    qint64 hugeBytesSent() const { return m_hugeBytes; }

private:
    struct Session {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void run();
    void serve(int fd);
    Fault faultFor(const std::string &target) const;
    void relay(int fd, const std::string &head, const std::string &rest);
    void reap(bool all);

    int m_upstreamPort;
    int m_sessionSeconds;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_hugeBytes{0};
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, Fault>> m_faults;
    Fault m_otherwise;
    QStringList m_requests;
    std::list<Session> m_sessions; // the listener's thread alone touches it
    std::thread m_thread;
};

} // namespace mivona::test
