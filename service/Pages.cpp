#include "Pages.h"

#include "text/CodePage.h"

namespace mivona::service {
namespace {

const char *reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

void replyText(const Context &context, httplib::Response &res, const QString &text, const std::string &contentType)
{
    const QByteArray bytes = text::encode(text, context.options.codePage);
    res.set_content(bytes.constData(), static_cast<std::size_t>(bytes.size()), contentType);
}

void replyError(httplib::Response &res, int status)
{
    res.status = status;
    const std::string reason = reasonPhrase(status);
    res.set_content("<html><head><title>" + std::to_string(status) + "</title></head><body><p>" + std::to_string(status)
                        + ' ' + reason + "</p></body></html>\n",
                    "text/html");
}

QString queryValue(const Context &context, const httplib::Request &req, const std::string &name)
{
    if (!req.has_param(name))
        return {};
    const std::string value = req.get_param_value(name);
    return text::decode(QByteArray(value.data(), static_cast<qsizetype>(value.size())), context.options.codePage);
}

std::string requestHost(const httplib::Request &req)
{
    const std::string host = req.get_header_value("Host");
    bool plain = !host.empty() && host.size() <= 255;
    for (const char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == ':' || c == '[' || c == ']';
        plain = plain && allowed;
    }
    if (plain)
        return host;
    return "127.0.0.1:" + std::to_string(req.local_port);
}

} // namespace mivona::service
