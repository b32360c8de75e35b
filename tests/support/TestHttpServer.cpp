#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace mivona::test {
namespace {

std::string regexEscape(const std::string &s)
{
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string out;
    for (char c : s) {
        if (special.find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

QString loopbackUrl(int port, const std::string &path, const std::string &host = "127.0.0.1")
{
    return QStringLiteral("http://%1:%2").arg(QString::fromStdString(host)).arg(port) + QString::fromStdString(path);
}

[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// A TCP socket bound to `host` (127.0.0.1 unless given) on a port the
// system picks.
int boundLoopbackSocket(int &port, const std::string &host = "127.0.0.1")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        ::close(fd);
        throw std::runtime_error("not an IPv4 address: " + host);
    }
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        fail("bind");
    }
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        fail("getsockname");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

using Clock = std::chrono::steady_clock;

// Waits until `fd` has something to read (or its peer left); false when the
// server is stopping or the deadline passes first.
bool waitReadable(int fd, const std::atomic<bool> &stopping, Clock::time_point deadline = Clock::time_point::max())
{
    while (!stopping && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, 50);
        if (rc > 0)
            return true;
        if (rc < 0 && errno != EINTR)
            return false;
    }
    return false;
}

// Reads up to the blank line that ends the request head; false when the
// peer left or the server is stopping before that.
bool readRequestHead(int fd, const std::atomic<bool> &stopping)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (!waitReadable(fd, stopping))
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        head.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void sendAll(int fd, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace

// --- TestHttpServer ---------------------------------------------------------

TestHttpServer::TestHttpServer()
{
    // Browsers keep connections open; a short keep-alive lets stop() return
    // soon after the test instead of waiting for each idle connection.
    m_server.set_keep_alive_timeout(1);
    m_server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &) {
        std::lock_guard lock(m_mutex);
        m_requests.append(QString::fromStdString(req.method + ' ' + req.target));
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

TestHttpServer::~TestHttpServer()
{
    stop();
}

TestHttpServer &TestHttpServer::route(const std::string &path, Handler handler)
{
    m_server.Get(regexEscape(path), std::move(handler));
    return *this;
}

TestHttpServer &TestHttpServer::reply(const std::string &path, int status, std::string body,
                                      std::string contentType)
{
    return route(path, [status, body = std::move(body), contentType = std::move(contentType)](
                           const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.body = body;
        if (!contentType.empty())
            res.set_header("Content-Type", contentType);
    });
}

TestHttpServer &TestHttpServer::stallAfterHeaders(const std::string &path, int seconds)
{
    return route(path, [this, seconds](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        // The provider runs after the headers went out; it sends nothing.
        res.set_chunked_content_provider("text/plain", [this, seconds](size_t, httplib::DataSink &) {
            waitForStop(seconds);
            return false;
        });
    });
}

TestHttpServer &TestHttpServer::endlessBody(const std::string &path)
{
    return route(path, [this](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink &sink) {
            const std::string chunk(16 * 1024, 'x');
            for (;;) {
                {
                    std::lock_guard lock(m_mutex);
                    if (m_stopping)
                        return false;
                }
                if (!sink.write(chunk.data(), chunk.size()))
                    return false; // the client went away
            }
        });
    });
}

void TestHttpServer::start(const std::string &host)
{
    m_host = host;
    m_port = m_server.bind_to_any_port(host);
    if (m_port <= 0)
        throw std::runtime_error("TestHttpServer: cannot bind " + host);
    // The socket listens already; requests made before the loop runs queue up.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() is a no-op until the loop runs, so wait for it.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestHttpServer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    if (m_thread.joinable()) {
        m_server.stop();
        m_thread.join();
    }
}

QString TestHttpServer::url(const std::string &path) const
{
    return loopbackUrl(m_port, path, m_host);
}

QStringList TestHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int TestHttpServer::requestsTo(const std::string &path) const
{
    const QString prefix = QStringLiteral("GET ") + QString::fromStdString(path);
    int n = 0;
    for (const QString &request : requests()) {
        if (request == prefix || request.startsWith(prefix + QLatin1Char('?')))
            ++n;
    }
    return n;
}

bool TestHttpServer::waitForStop(int seconds)
{
    std::unique_lock lock(m_mutex);
    return m_stopped.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stopping; });
}

// --- RawTcpServer -----------------------------------------------------------

RawTcpServer::RawTcpServer(Session session, const std::string &host) : m_session(std::move(session)), m_host(host)
{
    m_listener = boundLoopbackSocket(m_port, host);
    if (::listen(m_listener, 8) != 0) {
        ::close(m_listener);
        fail("listen");
    }
    m_thread = std::thread([this] { run(); });
}

RawTcpServer::~RawTcpServer()
{
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
}

void RawTcpServer::run()
{
    while (waitReadable(m_listener, m_stopping)) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_connections;
        m_session(fd, m_stopping);
        ::close(fd);
    }
}

QString RawTcpServer::url(const std::string &path) const
{
    return loopbackUrl(m_port, path, m_host);
}

RawTcpServer::Session RawTcpServer::resetAfterRequest(std::string bytes)
{
    return [bytes = std::move(bytes)](int fd, const std::atomic<bool> &stopping) {
        if (!readRequestHead(fd, stopping))
            return;
        sendAll(fd, bytes);
        // A zero linger time turns the close() that follows into a reset.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    };
}

RawTcpServer::Session RawTcpServer::closeAfterRequest(std::string bytes)
{
    return [bytes = std::move(bytes)](int fd, const std::atomic<bool> &stopping) {
        if (!readRequestHead(fd, stopping))
            return;
        sendAll(fd, bytes);
        ::shutdown(fd, SHUT_WR);
    };
}

RawTcpServer::Session RawTcpServer::neverAnswer(int seconds)
{
    return [seconds](int fd, const std::atomic<bool> &stopping) {
        if (!readRequestHead(fd, stopping))
            return;
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        char buffer[4096];
        while (waitReadable(fd, stopping, deadline)) {
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
                return; // the client gave up
        }
    };
}

// --- ClosedPort -------------------------------------------------------------

ClosedPort::ClosedPort()
{
    m_fd = boundLoopbackSocket(m_port);
}

ClosedPort::~ClosedPort()
{
    ::close(m_fd);
}

QString ClosedPort::url(const std::string &path) const
{
    return loopbackUrl(m_port, path);
}

} // namespace mivona::test
