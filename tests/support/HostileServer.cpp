#include "HostileServer.h"
#include "Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mivona::test {

using namespace sockets;

namespace {

std::string reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

std::string replyHead(int status, const std::string &headers, qint64 length)
{
    return "HTTP/1.1 " + std::to_string(status) + ' ' + reasonOf(status) + "\r\n" + headers
        + "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

// The request line's target: "GET /a?b HTTP/1.1" gives "/a?b"; "" when the
// bytes are no HTTP request.
std::string targetOf(const std::string &head)
{
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    if (first == std::string::npos || last == first || line.compare(last + 1, 5, "HTTP/") != 0)
        return {};
    return line.substr(first + 1, last - first - 1);
}

// The head with its Connection header replaced by "Connection: close", so
// that the upstream ends the connection after its reply.
std::string closingHead(const std::string &head)
{
    std::string out;
    size_t at = 0;
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        end = end == std::string::npos ? head.size() : end + 2;
        const std::string line = head.substr(at, end - at);
        at = end;
        if (line == "\r\n")
            break;
        if (strncasecmp(line.c_str(), "connection:", 11) == 0 || strncasecmp(line.c_str(), "keep-alive:", 11) == 0)
            continue;
        out += line;
    }
    return out + "Connection: close\r\n\r\n";
}

int connectToLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether `bytes` may be the start of an HTTP request: a method in capitals
// and a space, so far.
bool mayStartRequest(const std::string &bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == ' ')
            return i > 0;
        if (bytes[i] < 'A' || bytes[i] > 'Z' || i > 16)
            return false;
    }
    return true;
}

// Whether the peer has gone (an orderly close or an error), without waiting.
bool peerLeft(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

} // namespace

HostileServer::HostileServer(int upstreamPort, int sessionSeconds)
    : m_upstreamPort(upstreamPort), m_sessionSeconds(sessionSeconds)
{
    m_listener = listeningLoopbackSocket(m_port, 64);
    m_thread = std::thread([this] { run(); });
}

HostileServer::~HostileServer()
{
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
}

HostileServer &HostileServer::on(const std::string &targetPrefix, Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.emplace_back(targetPrefix, std::move(fault));
    return *this;
}

HostileServer &HostileServer::otherwise(Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_otherwise = std::move(fault);
    return *this;
}

void HostileServer::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    m_otherwise = Fault::relay();
}

QString HostileServer::hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

QString HostileServer::url(const std::string &path) const { return loopbackUrl(m_port, path); }

QStringList HostileServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int HostileServer::requestsTo(const std::string &targetPrefix) const
{
    const QString prefix = QString::fromStdString(targetPrefix);
    const QStringList all = requests();
    return static_cast<int>(
        std::count_if(all.cbegin(), all.cend(), [&](const QString &r) { return r.startsWith(prefix); }));
}

Fault HostileServer::faultFor(const std::string &target) const
{
    std::lock_guard lock(m_mutex);
    const std::pair<std::string, Fault> *best = nullptr;
    for (const auto &rule : m_faults) {
        if (!target.empty() && target.compare(0, rule.first.size(), rule.first) == 0
            && (!best || rule.first.size() > best->first.size()))
            best = &rule;
    }
    return best ? best->second : m_otherwise;
}

void HostileServer::reap(bool all)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (all || it->done) {
            it->thread.join();
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
}

void HostileServer::run()
{
    while (!m_stopping) {
        reap(false);
        if (!waitReadable(m_listener, m_stopping, Clock::now() + std::chrono::milliseconds(200)))
            continue;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (m_sessions.size() >= MaxSessions) {
            ::close(fd);
            continue;
        }
        Session &session = m_sessions.emplace_back();
        session.thread = std::thread([this, fd, &session] {
            serve(fd);
            ::close(fd);
            session.done = true;
        });
    }
    reap(true);
}

void HostileServer::serve(int fd)
{
    const auto end = Clock::now() + std::chrono::seconds(m_sessionSeconds);
    // A short wait for each send, so that a client that stops reading does
    // not hold the session past the server's stop.
    timeval sendWait{0, 100 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);

    // The request head. A browser may open a connection well before it
    // sends a request on it; a client of another protocol sends bytes that
    // cannot start one.
    std::string received;
    char buffer[16 * 1024];
    while (received.find("\r\n\r\n") == std::string::npos && received.size() < 64 * 1024 && mayStartRequest(received)) {
        if (!waitReadable(fd, m_stopping, end))
            return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        received.append(buffer, static_cast<size_t>(n));
    }
    const size_t headEnd = received.find("\r\n\r\n");
    const std::string head = headEnd == std::string::npos ? std::string() : received.substr(0, headEnd + 4);
    const std::string target = head.empty() ? std::string() : targetOf(head);
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(QString::fromLatin1(target.data(), static_cast<qsizetype>(target.size())));
    }
    const Fault fault = faultFor(target);

    // Sends `bytes` as long as the client reads them and the session may run.
    const auto send = [&](const std::string &bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            if (m_stopping || Clock::now() > end)
                return false;
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    };
    // Until the client leaves, the server stops or the session's time is up.
    const auto holdUntilTheClientLeaves = [&] {
        while (waitReadable(fd, m_stopping, end)) {
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    };

    switch (fault.kind) {
    case Fault::Relay:
        if (head.empty() || target.empty())
            holdUntilTheClientLeaves();
        else
            relay(fd, head, received.substr(headEnd + 4));
        return;
    case Fault::Hang:
        holdUntilTheClientLeaves();
        return;
    case Fault::Reset: {
        // A zero linger time turns the close that follows into a reset.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        return;
    }
    case Fault::Drip: {
        const std::string body(64, 'x');
        const std::string reply = replyHead(200, "Content-Type: text/html\r\n", qint64(body.size())) + body;
        for (char c : reply) {
            if (!send(std::string(1, c)))
                return;
            const auto next = std::min(end, Clock::now() + std::chrono::seconds(1));
            while (Clock::now() < next) {
                if (m_stopping || peerLeft(fd))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return;
    }
    case Fault::Garbage: {
        std::string bytes(4096, '\0');
        unsigned state = 0x2545F491u;
        for (char &c : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            c = static_cast<char>(state & 0xFF);
        }
        bytes[0] = '\x01'; // never "HTTP/" by chance
        send(bytes);
        ::shutdown(fd, SHUT_WR);
        return;
    }
    case Fault::Huge: {
        // No length announced: the client finds out how much is coming only
        // by reading it, up to the close that ends the body.
        if (!send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n"))
            return;
        const std::string block(64 * 1024, 'a');
        for (qint64 sent = 0; sent < HugeBytes; sent += qint64(block.size())) {
            if (!send(block))
                return;
            m_hugeBytes += qint64(block.size());
        }
        return;
    }
    case Fault::Redirect: {
        std::string location = fault.location;
        if (const size_t star = location.find('*'); star != std::string::npos)
            location.replace(star, 1, target);
        send(replyHead(fault.status, "Location: " + location + "\r\n", 0));
        return;
    }
    case Fault::Status:
        send(replyHead(fault.status, fault.body.empty() ? std::string() : "Content-Type: text/html; charset=UTF-8\r\n",
                       qint64(fault.body.size()))
             + fault.body);
        return;
    }
}

void HostileServer::relay(int fd, const std::string &head, const std::string &rest)
{
    const int upstream = m_upstreamPort > 0 ? connectToLoopback(m_upstreamPort) : -1;
    if (upstream < 0) {
        sendAll(fd, replyHead(404, {}, 0));
        return;
    }
    const auto end = Clock::now() + std::chrono::seconds(m_sessionSeconds);
    if (sendAll(upstream, closingHead(head) + rest)) {
        char buffer[64 * 1024];
        // Both ways until either side closes: the upstream's reply to the
        // client, and whatever else the client sends to the upstream.
        while (!m_stopping && Clock::now() < end) {
            pollfd p[2] = {{upstream, POLLIN, 0}, {fd, POLLIN, 0}};
            const int rc = ::poll(p, 2, 100);
            if (rc < 0 && errno != EINTR)
                break;
            if (rc <= 0)
                continue;
            bool over = false;
            for (int i = 0; i < 2 && !over; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
                over = n <= 0 || !sendAll(p[1 - i].fd, std::string(buffer, static_cast<size_t>(n)));
            }
            if (over)
                break;
        }
    }
    ::close(upstream);
}

} // namespace mivona::test
