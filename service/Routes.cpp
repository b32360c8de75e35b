// The service's computed pages. A new page is a function here and a row in
// routes(); files of the content folder need neither.

#include "Channels.h"
#include "Pages.h"

namespace mivona::service {
namespace {

// A Windows Media playlist of one live stream of this service, addressed by
// the host the client used, so that it works on any port.
Page playlist(const char *title, const char *streamPath)
{
    return [title, streamPath](const Context &context, const httplib::Request &req, httplib::Response &res) {
        const QString host = QString::fromStdString(requestHost(req));
        const QString asx = QStringLiteral(
            "<ASX version=\"3.0\">\r\n"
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

} // namespace

std::vector<Route> routes()
{
    std::vector<Route> table = {
        {"/onair/H_1TV.asx", playlist("KBS 1TV", "/live/h1tv")},
        {"/onair/H_2TV.asx", playlist("KBS 2TV", "/live/h2tv")},
    };
    for (const Channel &channel : channels())
        table.push_back({channel.path, liveStream(channel.stream)});
    return table;
}

} // namespace mivona::service
