#include "Service.h"

#include "Files.h"
#include "LinkPages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mivona::service {
namespace {

constexpr std::size_t workerThreads = 64; // each stream holds one for as long as it plays

bool startsWith(const std::string &s, const std::string &prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool containsNoCase(std::string haystack, std::string needle)
{
    auto lower = [](std::string &s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    };
    lower(haystack);
    lower(needle);
    return haystack.find(needle) != std::string::npos;
}

// MMS over HTTP announces itself with the player's client id and agent.
bool isMmsOverHttp(const httplib::Request &req)
{
    for (std::size_t i = 0; i < req.get_header_value_count("Pragma"); ++i)
        if (containsNoCase(req.get_header_value("Pragma", i), "xClientGUID"))
            return true;
    const std::string agent = req.get_header_value("User-Agent");
    return startsWith(agent, "NSPlayer") || startsWith(agent, "NSServer");
}

bool isChannelPath(const std::string &path)
{
    return std::any_of(channels().begin(), channels().end(),
                       [&](const Channel &channel) { return path == channel.path; });
}

using Clock = std::chrono::steady_clock;

// How long the plain mode waits in silence for a request head: as long as
// common web servers do.
constexpr auto headPatience = std::chrono::seconds(60);
// How often a wait looks whether the service is stopping.
constexpr auto stopCheck = std::chrono::milliseconds(50);
// A head that grows past this is handed on for httplib to refuse.
constexpr std::size_t headLimit = 64 * 1024;

// poll() of one socket, EINTR retried; > 0 when ready.
int waitFor(int sock, short events, Clock::duration timeout)
{
    pollfd p{sock, events, 0};
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    int ready;
    do
        ready = ::poll(&p, 1, static_cast<int>(ms));
    while (ready < 0 && errno == EINTR);
    return ready;
}

void socketAddress(int sock, bool peer, std::string &ip, int &port)
{
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    auto *a = reinterpret_cast<sockaddr *>(&addr);
    if ((peer ? ::getpeername(sock, a, &length) : ::getsockname(sock, a, &length)) != 0)
        return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(a, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// One connection of the plain mode. Each request head is gathered here
// before httplib reads it: httplib would answer a stray line end (which the
// binary MMS greeting may hold) with 400, and drop a client that is slow to
// send at its read time-out.
class Connection : public httplib::Stream {
public:
    Connection(int sock, Clock::duration readTimeout, Clock::duration writeTimeout)
        : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout)
    {
    }

    // True once a whole head has arrived (or one too long to be taken);
    // false when the client leaves, `stopped` holds, nothing comes within
    // `idle` or the head is not whole within the patience.
    bool awaitHead(Clock::duration idle, const std::function<bool()> &stopped)
    {
        const Clock::time_point start = Clock::now();
        for (;;) {
            const std::string_view unread = std::string_view(buffer_).substr(readPos_);
            // httplib ends a head only at a blank line with CR LF.
            if (unread.find("\n\r\n") != std::string_view::npos || unread.size() >= headLimit)
                return true;
            if (stopped())
                return false;
            const Clock::duration left = (unread.empty() ? idle : headPatience) - (Clock::now() - start);
            if (left <= Clock::duration::zero())
                return false;
            const int ready = waitFor(sock_, POLLIN, std::min<Clock::duration>(left, stopCheck));
            if (ready < 0 || (ready > 0 && receive() <= 0))
                return false;
        }
    }

    bool is_readable() const override { return readPos_ < buffer_.size() || waitFor(sock_, POLLIN, readTimeout_) > 0; }

    bool is_writable() const override
    {
        if (waitFor(sock_, POLLOUT, writeTimeout_) <= 0)
            return false;
        // Still there, unless it has closed its side.
        if (waitFor(sock_, POLLIN, Clock::duration::zero()) == 0)
            return true;
        char c;
        return ::recv(sock_, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

    ssize_t read(char *ptr, size_t size) override
    {
        if (readPos_ == buffer_.size()) {
            if (!is_readable())
                return -1;
            if (const ssize_t got = receive(); got <= 0)
                return got;
        }
        const std::size_t n = std::min(size, buffer_.size() - readPos_);
        std::memcpy(ptr, buffer_.data() + readPos_, n);
        readPos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t sent;
        do
            sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { socketAddress(sock_, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { socketAddress(sock_, false, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    // Appends what has arrived, up to a chunk; recv()'s result.
    ssize_t receive()
    {
        if (readPos_ == buffer_.size()) {
            buffer_.clear();
            readPos_ = 0;
        }
        char chunk[4096];
        ssize_t got;
        do
            got = ::recv(sock_, chunk, sizeof chunk, 0);
        while (got < 0 && errno == EINTR);
        if (got > 0)
            buffer_.append(chunk, static_cast<std::size_t>(got));
        return got;
    }

    int sock_;
    Clock::duration readTimeout_;
    Clock::duration writeTimeout_;
    std::string buffer_; // received; read by httplib from readPos_ on
    std::size_t readPos_ = 0;
};

// The server of the plain mode: httplib's request handling over connections
// of the kind above, each ending as soon as the service stops.
class PlainHttpServer : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override
    {
        using std::chrono::microseconds;
        using std::chrono::seconds;
        bool ok = false;
        {
            Connection connection(sock, seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                                  seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
            const std::function<bool()> stopped = [this] { return svr_sock_ == INVALID_SOCKET; };
            // The first head may take all the patience; a later one must
            // start within the keep-alive time.
            Clock::duration idle = headPatience;
            for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
                if (!connection.awaitHead(idle, stopped))
                    break;
                bool closed = false;
                ok = process_request(connection, left == 1, closed, nullptr);
                if (!ok || closed)
                    break;
                idle = seconds(keep_alive_timeout_sec_);
            }
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }
};

} // namespace

Service::Service(Options options)
    : options_(std::move(options)), context_{options_, streams_, members_, stopping_},
      server_(options_.plainHttp ? std::make_unique<PlainHttpServer>() : std::make_unique<httplib::Server>())
{
    for (Route &route : routes())
        pages_.emplace(std::move(route.path), std::move(route.page));

    server_->new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    server_->set_write_timeout(15);
    // A request comes whole over loopback. The binary MMS protocol sends no
    // line end, so the sooner httplib gives up on the request line, the
    // sooner a player that tries it moves on. (The plain mode waits for
    // heads itself; there this only bounds the reads of a body.)
    server_->set_read_timeout(0, 500000);
    // Idle keep-alive connections hold a worker each and delay a stop.
    server_->set_keep_alive_timeout(1);
    // Every request is answered here, before httplib's own routing, which
    // is left empty.
    server_->set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        log_.write(req.method, req.target);
        answer(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    server_->set_exception_handler(
        [](const httplib::Request &, httplib::Response &res, std::exception_ptr) { replyError(res, 500); });
}

bool Service::prepare(std::string *error, std::vector<std::string> *warnings)
{
    if (!log_.open(options_.logFile)) {
        *error = "cannot write the request log " + options_.logFile.string();
        return false;
    }
    std::vector<std::string> streamProblems;
    streams_.load(options_.mediaDir, &streamProblems);
    for (const std::string &problem : streamProblems)
        warnings->push_back(problem + "; its channels answer 503");
    members_.load(options_.contentDir / privateFolder / "users.txt", warnings);
    return true;
}

int Service::bind()
{
    if (options_.port == 0)
        return server_->bind_to_any_port("127.0.0.1");
    return server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
}

bool Service::run() { return server_->listen_after_bind(); }

void Service::stop()
{
    stopping_ = true;
    server_->stop();
}

void Service::answer(const httplib::Request &req, httplib::Response &res)
{
    if (req.method != "GET" && req.method != "HEAD") {
        replyError(res, 405);
        res.set_header("Allow", "GET, HEAD");
        return;
    }
    // A web server that knows nothing of MMS streams the channels and the
    // music to it.
    if (isMmsOverHttp(req) && !(options_.plainHttp && (isChannelPath(req.path) || isMusicPath(req.path)))) {
        replyError(res, 400);
        return;
    }
    if (const auto page = pages_.find(req.path); page != pages_.end()) {
        page->second(context_, req, res);
        return;
    }
    if (startsWith(req.path, "/media/")) {
        serveMedia(context_, req, res);
        return;
    }
    serveContent(context_, req, res);
}

} // namespace mivona::service
