#pragma once

#include "Options.h"

#include <QString>

#include <httplib.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace mivona::service {

class ChannelStreams;
class Members;

// What every page may use while it answers one request.
struct Context {
    const Options &options;
    const ChannelStreams &streams;
    const Members &members;
    const std::atomic<bool> &stopping; // set when the service is shutting down
};

using Page = std::function<void(const Context &, const httplib::Request &, httplib::Response &)>;

// A page computed per request, found by its exact path (decoded, without the
// query). Everything else is a file of the content folder.
struct Route {
    std::string path;
    Page page;
};

// Every computed page of the service.
std::vector<Route> routes();

// Replies in the code page. HTML and ASP replies carry no charset parameter,
// as the service's own server sends them: the client falls back to its code
// page and the browser reads the page's meta declaration.
void replyText(const Context &context, httplib::Response &res, const QString &text, const std::string &contentType);

// A short error page with `status`.
void replyError(httplib::Response &res, int status);

// A query value, its bytes read in the code page ("" when absent).
QString queryValue(const Context &context, const httplib::Request &req, const std::string &name);

// The host and port the client addressed, for addresses that point back at
// this service: the Host header when it is a plain host name or address with
// an optional port, else this service's own loopback address.
std::string requestHost(const httplib::Request &req);

} // namespace mivona::service
