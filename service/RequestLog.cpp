#include "RequestLog.h"

namespace mivona::service {
namespace {

std::string withoutPassword(std::string target)
{
    static const std::string field = "password=";
    std::size_t at = target.find('?');
    while (at != std::string::npos) {
        ++at;
        if (target.compare(at, field.size(), field) == 0) {
            target.replace(at + field.size(), std::string::npos, "***");
            break;
        }
        at = target.find('&', at);
    }
    return target;
}

} // namespace

RequestLog::~RequestLog()
{
    if (file_)
        std::fclose(file_);
}

bool RequestLog::open(const std::filesystem::path &file)
{
    if (file.empty())
        return true;
    file_ = std::fopen(file.c_str(), "ab");
    return file_ != nullptr;
}

void RequestLog::write(const std::string &method, const std::string &target)
{
    if (!file_)
        return;
    // A line break inside the target cannot come through the request line,
    // but keep the file one request per line whatever arrives.
    std::string line = method + ' ' + withoutPassword(target);
    for (char &c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    line += '\n';
    const std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

} // namespace mivona::service
