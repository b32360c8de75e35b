#pragma once

#include "Pages.h"
#include "TsLoop.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mivona::service {

// A live channel: a path of the service and the media file looped behind it.
struct Channel {
    const char *path;
    const char *stream;
};

// The built-in live channels, and the two streams that the playlists of the
// terrestrial channels point at.
const std::vector<Channel> &channels();

// The looped transport streams behind the channels, loaded once at start.
class ChannelStreams {
public:
    // Loads every stream that `channels()` names from `mediaDir`; a stream
    // that cannot be loaded is described in `problems` and answered with 503.
    void load(const std::filesystem::path &mediaDir, std::vector<std::string> *problems);

    // Answers with the endless stream of `file`: one chunked reply that
    // repeats it until the client goes away or the service stops, paced to
    // real time after a first second sent at once (so a player's cache does
    // not fill at loopback speed).
    void serve(const Context &context, const std::string &file, httplib::Response &res) const;

private:
    std::map<std::string, std::shared_ptr<const TsLoop>> loops_;
};

} // namespace mivona::service
