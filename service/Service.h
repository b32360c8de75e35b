#pragma once

#include "Channels.h"
#include "Members.h"
#include "Options.h"
#include "Pages.h"
#include "RequestLog.h"

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace mivona::service {

// The web server: computed pages by exact path, the media below "/media/",
// every other path a file of the content folder. Requests in the form of the
// Windows Media streaming protocols are refused at once, so that a player
// that tries them moves on to plain HTTP without waiting. With `plainHttp`
// it answers as an ordinary web server or CDN does instead: the channels
// stream to any request, and a connection that sends no whole request head
// gets no reply and is not closed for a minute.
class Service {
public:
    explicit Service(Options options);

    // Opens the log and loads the channel streams and the member list. A
    // stream that cannot be loaded, or a member list that is missing or has
    // bad lines, is a warning, not a failure.
    bool prepare(std::string *error, std::vector<std::string> *warnings);

    // Binds 127.0.0.1 and the port of the options (0: any free port);
    // the port bound, or -1.
    int bind();

    // Serves until stop().
    bool run();

    // Safe from any thread; running streams end within a moment.
    void stop();

private:
    void answer(const httplib::Request &req, httplib::Response &res);

    Options options_;
    RequestLog log_;
    ChannelStreams streams_;
    Members members_;
    std::atomic<bool> stopping_{false};
    Context context_;
    std::unordered_map<std::string, Page> pages_;
    std::unique_ptr<httplib::Server> server_;
};

} // namespace mivona::service
