// The service's computed pages. A new page is a function here (a family of
// pages may have a file of its own, as the category pages do) and a row in
// routes(); files of the content folder need neither.

#include "Categories.h"
#include "Channels.h"
#include "LinkPages.h"
#include "Members.h"
#include "Pages.h"
#include "protocol/ServicePaths.h"

namespace mivona::service {
namespace {

// A Windows Media playlist of one live stream of this service, addressed by
// the host the client used, so that it works on any port.
Page playlist(const char *title, const char *streamPath)
{
    return [title, streamPath](const Context &context, const httplib::Request &req, httplib::Response &res) {
        const QString host = QString::fromStdString(requestHost(req));
        const QString asx = QStringLiteral("<ASX version=\"3.0\">\r\n"
                                           "  <Title>%1</Title>\r\n"
                                           "  <Entry>\r\n"
                                           "    <Title>%1</Title>\r\n"
                                           "    <Ref href=\"http://%2%3\"/>\r\n"
                                           "  </Entry>\r\n"
                                           "</ASX>\r\n")
                                .arg(QString::fromUtf8(title), host, QString::fromUtf8(streamPath));
        replyText(context, res, asx, "video/x-ms-asf");
    };
}

Page liveStream(const char *file)
{
    return [file](const Context &context, const httplib::Request &, httplib::Response &res) {
        context.streams.serve(context, file, res);
    };
}

// The login check. The answer code is characters 3 and 4 of the reply, after
// the line break that the service's own pages start with: "\r\nok\r\n",
// "\r\npa\r\n" (wrong password) or "\r\nno\r\n" (unknown ID). A request
// without an id or a password parameter is answered as an unknown ID; an
// empty password for a known ID is a wrong password.
void login(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    const char *code = "no";
    if (req.has_param("id") && req.has_param("password")) {
        switch (context.members.check(queryValue(context, req, "id"), queryValue(context, req, "password"))) {
        case Members::Verdict::Accepted:
            code = "ok";
            break;
        case Members::Verdict::WrongPassword:
            code = "pa";
            break;
        case Members::Verdict::UnknownId:
            code = "no";
            break;
        }
    }
    replyText(context, res, QStringLiteral("\r\n%1\r\n").arg(QLatin1String(code)), "text/html");
}

// The visit log: the request log already holds the request; the reply is
// not read.
void visitLog(const Context &context, const httplib::Request &, httplib::Response &res)
{
    replyText(context, res, QStringLiteral("ok"), "text/html");
}

} // namespace

std::vector<Route> routes()
{
    std::vector<Route> table = {
        {"/onair/H_1TV.asx", playlist("KBS 1TV", "/live/h1tv")},
        {"/onair/H_2TV.asx", playlist("KBS 2TV", "/live/h2tv")},
        {service_paths::Login, login},
        {service_paths::VisitLog, visitLog},
    };
    for (const Channel &channel : channels())
        table.push_back({channel.path, liveStream(channel.stream)});
    for (Route &route : categoryRoutes())
        table.push_back(std::move(route));
    for (Route &route : linkRoutes())
        table.push_back(std::move(route));
    return table;
}

} // namespace mivona::service
