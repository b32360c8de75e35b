#include "RequestLog.h"

#include <cctype>

#include <fcntl.h>
#include <unistd.h>

namespace mivona::service {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// A query name as the server reads it: %XX and "+" decoded, in lower case
// (the service's pages take names in any case).
std::string decodedName(const std::string &name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size() && hexValue(name[i + 1]) >= 0 && hexValue(name[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(name[i + 1]) * 16 + hexValue(name[i + 2]));
            i += 2;
        } else {
            out += name[i] == '+' ? ' ' : name[i];
        }
    }
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string withoutPassword(std::string target)
{
    std::size_t at = target.find('?');
    while (at != std::string::npos) {
        ++at;
        const std::size_t equals = target.find('=', at);
        const std::size_t next = target.find('&', at);
        if (equals != std::string::npos && (next == std::string::npos || equals < next)
            && decodedName(target.substr(at, equals - at)) == "password") {
            target.replace(equals + 1, std::string::npos, "***");
            break;
        }
        at = next;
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
    // Only its owner may read it: the IDs members logged in with are in it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    file_ = ::fdopen(fd, "ab");
    if (!file_)
        ::close(fd);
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
