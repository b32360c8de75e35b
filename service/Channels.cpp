#include "Channels.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace mivona::service {
namespace {

constexpr double burstSeconds = 1.0;
constexpr std::size_t chunkBytes = 64 * TsLoop::packetSize;
constexpr auto pollInterval = std::chrono::milliseconds(50);

// Where one client's stream stands.
struct Playhead {
    std::shared_ptr<const TsLoop> loop;
    std::uint64_t passIndex = 0;
    std::string pass;
    std::size_t posInPass = 0;
    double sent = 0;
    std::chrono::steady_clock::time_point start;
    bool started = false;
};

} // namespace

const std::vector<Channel> &channels()
{
    // Neighbouring channels of the hotkey table alternate between the two
    // pictures, so that every switch shows.
    static const std::vector<Channel> table = {
        {"/imbclivetv", "clip.ts"}, {"/park", "clip2.ts"},      {"/tv", "clip.ts"},
        {"/live/h1tv", "clip2.ts"}, {"/live/h2tv", "clip.ts"},  {"/ebssat1_300k", "clip2.ts"},
        {"/psbraktv", "clip.ts"},   {"/tbctv", "clip2.ts"},     {"/sbs_soccer", "clip.ts"},
        {"/golf", "clip2.ts"},      {"/sbs_sports", "clip.ts"}, {"/catv", "clip2.ts"},
        {"/kmtv", "clip.ts"},       {"/mbnlive", "clip2.ts"},   {"/mbnslive", "clip.ts"},
        {"/YTNLIVE1", "clip2.ts"},
    };
    return table;
}

void ChannelStreams::load(const std::filesystem::path &mediaDir, std::vector<std::string> *problems)
{
    for (const Channel &channel : channels()) {
        if (loops_.count(channel.stream))
            continue;
        std::string error;
        if (auto loop = TsLoop::load(mediaDir / channel.stream, &error))
            loops_.emplace(channel.stream, std::make_shared<const TsLoop>(std::move(*loop)));
        else
            problems->push_back(error);
    }
}

void ChannelStreams::serve(const Context &context, const std::string &file, httplib::Response &res) const
{
    const auto found = loops_.find(file);
    if (found == loops_.end()) {
        replyError(res, 503);
        return;
    }
    auto head = std::make_shared<Playhead>();
    head->loop = found->second;
    head->pass = head->loop->pass(0);
    const std::atomic<bool> *stopping = &context.stopping;

    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    res.set_header("Accept-Ranges", "none"); // live: there is nowhere to seek to
    res.set_chunked_content_provider("video/mp2t", [head, stopping](std::size_t, httplib::DataSink &sink) {
        using clock = std::chrono::steady_clock;
        if (!head->started) {
            head->start = clock::now();
            head->started = true;
        }
        const double rate = head->loop->byteRate();
        // Wait until real time allows the next chunk; give up as soon as the
        // service stops or the client is gone.
        for (;;) {
            if (stopping->load())
                return false;
            const double elapsed = std::chrono::duration<double>(clock::now() - head->start).count();
            const double allowed = rate * (elapsed + burstSeconds);
            if (head->sent + static_cast<double>(chunkBytes) <= allowed)
                break;
            if (!sink.is_writable())
                return false;
            const double wait = (head->sent + static_cast<double>(chunkBytes) - allowed) / rate;
            std::this_thread::sleep_for(std::min<clock::duration>(
                pollInterval, std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(wait))));
        }
        const std::size_t n = std::min(chunkBytes, head->pass.size() - head->posInPass);
        if (!sink.write(head->pass.data() + head->posInPass, n))
            return false;
        head->posInPass += n;
        head->sent += static_cast<double>(n);
        if (head->posInPass == head->pass.size()) {
            head->pass = head->loop->pass(++head->passIndex);
            head->posInPass = 0;
        }
        return true;
    });
}

} // namespace mivona::service
