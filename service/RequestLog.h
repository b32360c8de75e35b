#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace mivona::service {

// One line per request received, written and flushed at once so that a
// reader sees each request as soon as the service has it. Passwords are not
// written: the value of a query's "password" parameter, its name read as the
// server reads it (%-decoded, in any case), and everything after it (an
// unencoded password may hold "&"), is logged as "***". The file is 0600.
class RequestLog {
public:
    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog &) = delete;
    RequestLog &operator=(const RequestLog &) = delete;

    // Opens `file` for appending; an empty path logs nothing.
    bool open(const std::filesystem::path &file);

    // `target` is the request's path and query as they came.
    void write(const std::string &method, const std::string &target);

private:
    std::mutex mutex_;
    std::FILE *file_ = nullptr;
};

} // namespace mivona::service
