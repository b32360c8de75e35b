#pragma once

#include <httplib.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace mivona::test {

// A small HTTP server on 127.0.0.1 and a free port, serving in a background
// thread, for the edge cases a real service rarely shows on demand. Routes
// are set before start(); the destructor stops the server and releases every
// stalled reply.
//
//   TestHttpServer s;
//   s.reply("/x", 200, "body");
//   s.start();
//   transfer.get(s.url("/x"));
class TestHttpServer {
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    // GET `path` (an exact path, not a pattern) is answered by `handler`.
    TestHttpServer &route(const std::string &path, Handler handler);
    // GET `path` answers `status` with `body` and the given Content-Type
    // (no Content-Type header at all when it is empty).
    TestHttpServer &reply(const std::string &path, int status, std::string body,
                          std::string contentType = "text/plain");
    // Sends the status line and headers, then not one byte more for
    // `seconds` (or until the server stops), and then breaks the connection.
    TestHttpServer &stallAfterHeaders(const std::string &path, int seconds = 3600);
    // A chunked body without end (no Content-Length), `chunk` (16 KiB of
    // "x" when empty) over and over; it stops only when the client goes
    // away or the server stops.
    TestHttpServer &endlessBody(const std::string &path, std::string contentType = "text/plain",
                                std::string chunk = {});
    // Answers `res` with `bytes` as a chunked body (no Content-Length, as a
    // live stream comes) that then ends: a stream that breaks off.
    static void chunkedThenEnd(httplib::Response &res, const std::string &contentType, std::string bytes);

    // Listens on `host`, a loopback address ("127.0.0.2" is another
    // machine to a client, as far as addresses go).
    void start(const std::string &host = "127.0.0.1");
    void stop();

    int port() const { return m_port; }
    // "http://<host>:<port>" followed by `path`.
    QString url(const std::string &path) const;

    // Every request received so far, as it came in (before it is answered):
    // "GET /path?query", the target as the client sent it.
    QStringList requests() const;
    // How many of them went to `path` (the target without its query).
    int requestsTo(const std::string &path) const;

    // Lets a handler of the test wait (like the stalling route does) without
    // holding up the server's shutdown: returns true once stop() is called,
    // false when `seconds` pass first.
    bool waitForStop(int seconds);

    // Holds a handler's reply back for the test: hold() returns once the
    // test calls release() (true) or the server stops (false); held() is
    // how many handlers wait in hold() now. Released once, it lets every
    // later hold() through at once.
    bool hold();
    void release();
    int held() const;

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::string m_host = "127.0.0.1";
    int m_port = 0;
    mutable std::mutex m_mutex;
    QStringList m_requests;
    std::condition_variable m_stopped; // also wakes the held handlers
    bool m_stopping = false;
    bool m_released = false;
    int m_held = 0;
};

// A raw TCP listener on 127.0.0.1 and a free port, for servers that break
// the protocol: it accepts one connection at a time and hands the socket to
// the session, in a background thread.
class RawTcpServer {
public:
    // `fd` is the accepted socket, closed by the server when the session
    // returns (the session must not close it); `stopping` turns true when
    // the server goes down, and a session that waits must look at it.
    using Session = std::function<void(int fd, const std::atomic<bool> &stopping)>;

    // Listens on `host`, a loopback address.
    explicit RawTcpServer(Session session, const std::string &host = "127.0.0.1");
    ~RawTcpServer();
    RawTcpServer(const RawTcpServer &) = delete;
    RawTcpServer &operator=(const RawTcpServer &) = delete;

    int port() const { return m_port; }
    QString url(const std::string &path) const;

    // Reads the request head, sends `bytes` (maybe none), then resets the
    // connection (RST, not an orderly close).
    static Session resetAfterRequest(std::string bytes = {});
    // Reads the request head, sends `bytes`, then closes in order.
    static Session closeAfterRequest(std::string bytes);
    // Reads the request and never answers; holds the connection open until
    // the client leaves, the server stops or `seconds` pass.
    static Session neverAnswer(int seconds = 3600);

    // How many connections it has accepted so far.
    int connections() const { return m_connections; }

private:
    void run();

    Session m_session;
    std::string m_host;
    std::atomic<int> m_connections{0};
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// A port of 127.0.0.1 on which nothing listens, for as long as the object
// lives: the port stays bound (so nobody else takes it) but not listening,
// and every connection attempt is refused.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    int port() const { return m_port; }
    QString url(const std::string &path) const;

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace mivona::test
