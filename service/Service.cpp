#include "Service.h"

#include "Files.h"

#include <algorithm>
#include <cctype>

namespace mivona::service {
namespace {

constexpr std::size_t workerThreads = 64; // each stream holds one for as long as it plays

bool startsWith(const std::string &s, const std::string &prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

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

} // namespace

Service::Service(Options options)
    : options_(std::move(options)), context_{options_, streams_, members_, stopping_}
{
    for (Route &route : routes())
        pages_.emplace(std::move(route.path), std::move(route.page));

    server_.new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    server_.set_write_timeout(15);
    // A request comes whole over loopback. The binary MMS protocol sends no
    // line end, so the sooner httplib gives up on the request line, the
    // sooner a player that tries it moves on.
    server_.set_read_timeout(0, 500000);
    // Idle keep-alive connections hold a worker each and delay a stop.
    server_.set_keep_alive_timeout(1);
    // Every request is answered here, before httplib's own routing, which
    // is left empty.
    server_.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        log_.write(req.method, req.target);
        answer(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    server_.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        replyError(res, 500);
    });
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
        return server_.bind_to_any_port("127.0.0.1");
    return server_.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
}

bool Service::run()
{
    return server_.listen_after_bind();
}

void Service::stop()
{
    stopping_ = true;
    server_.stop();
}

void Service::answer(const httplib::Request &req, httplib::Response &res)
{
    if (req.method != "GET" && req.method != "HEAD") {
        replyError(res, 405);
        res.set_header("Allow", "GET, HEAD");
        return;
    }
    if (isMmsOverHttp(req)) {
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
