#include "Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace mivona::test::sockets {

QString loopbackUrl(int port, const std::string &path, const std::string &host)
{
    return QStringLiteral("http://%1:%2").arg(QString::fromStdString(host)).arg(port) + QString::fromStdString(path);
}

void fail(const char *what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

int boundLoopbackSocket(int &port, const std::string &host)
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

int listeningLoopbackSocket(int &port, int backlog, const std::string &host)
{
    const int fd = boundLoopbackSocket(port, host);
    if (::listen(fd, backlog) != 0) {
        ::close(fd);
        fail("listen");
    }
    return fd;
}

bool waitReadable(int fd, const std::atomic<bool> &stopping, Clock::time_point deadline)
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

std::optional<std::string> readHead(int fd, const std::atomic<bool> &stopping, Clock::time_point deadline, size_t cap)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() >= cap || !waitReadable(fd, stopping, deadline))
            return std::nullopt;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return std::nullopt;
        head.append(buffer, static_cast<size_t>(n));
    }
    return head;
}

bool sendAll(int fd, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace mivona::test::sockets
