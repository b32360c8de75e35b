#include "TestHttpServer.h"
#include "Sockets.h"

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

using namespace sockets;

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

// Reads up to the blank line that ends the request head; false when the
// peer left or the server is stopping before that.
bool readRequestHead(int fd, const std::atomic<bool> &stopping) { return readHead(fd, stopping).has_value(); }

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

TestHttpServer::~TestHttpServer() { stop(); }

TestHttpServer &TestHttpServer::route(const std::string &path, Handler handler)
{
    m_server.Get(regexEscape(path), std::move(handler));
    return *this;
}

TestHttpServer &TestHttpServer::reply(const std::string &path, int status, std::string body, std::string contentType)
{
    return route(path,
                 [status, body = std::move(body), contentType = std::move(contentType)](const httplib::Request &,
                                                                                        httplib::Response &res) {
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

void TestHttpServer::chunkedThenEnd(httplib::Response &res, const std::string &contentType, std::string bytes)
{
    auto sent = std::make_shared<bool>(false);
    res.set_chunked_content_provider(contentType, [bytes = std::move(bytes), sent](size_t, httplib::DataSink &sink) {
        if (!*sent) {
            *sent = true;
            sink.write(bytes.data(), bytes.size());
            return true;
        }
        sink.done();
        return true;
    });
}

TestHttpServer &TestHttpServer::endlessBody(const std::string &path, std::string contentType, std::string chunk)
{
    if (chunk.empty())
        chunk.assign(16 * 1024, 'x');
    return route(path, [this, contentType, chunk](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_chunked_content_provider(contentType, [this, chunk](size_t, httplib::DataSink &sink) {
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

QString TestHttpServer::url(const std::string &path) const { return loopbackUrl(m_port, path, m_host); }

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

bool TestHttpServer::hold()
{
    std::unique_lock lock(m_mutex);
    ++m_held;
    m_stopped.wait(lock, [this] { return m_released || m_stopping; });
    --m_held;
    return m_released;
}

void TestHttpServer::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_stopped.notify_all();
}

int TestHttpServer::held() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

// --- RawTcpServer -----------------------------------------------------------

RawTcpServer::RawTcpServer(Session session, const std::string &host) : m_session(std::move(session)), m_host(host)
{
    m_listener = listeningLoopbackSocket(m_port, 8, host);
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

QString RawTcpServer::url(const std::string &path) const { return loopbackUrl(m_port, path, m_host); }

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

ClosedPort::ClosedPort() { m_fd = boundLoopbackSocket(m_port); }

ClosedPort::~ClosedPort() { ::close(m_fd); }

QString ClosedPort::url(const std::string &path) const { return loopbackUrl(m_port, path); }

} // namespace mivona::test
