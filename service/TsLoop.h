#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivona::service {

// An MPEG transport stream file played as an endless live stream: pass n of
// the file is a copy whose PCR, PTS and DTS values are moved on by n times
// the file's playing time and whose continuity counters carry on from the
// previous pass, so a player sees one continuous stream, not a restart.
class TsLoop {
public:
    static constexpr std::size_t packetSize = 188;

    // Reads and indexes the file; nullopt with `error` set when it is not a
    // usable transport stream.
    static std::optional<TsLoop> load(const std::filesystem::path &file, std::string *error);

    std::size_t size() const { return data_.size(); }

    // Playing time of one pass, from the first presentation time to the end
    // of the last frame.
    double periodSeconds() const { return static_cast<double>(period_) / 90000.0; }

    // Bytes per second at real-time speed.
    double byteRate() const { return static_cast<double>(size()) / periodSeconds(); }

    // The bytes of pass `n` (0 is the file unchanged).
    std::string pass(std::uint64_t n) const;

private:
    // Where in one packet the fields that change from pass to pass lie
    // (byte offsets from the start of the file, -1 when absent).
    struct PacketFields {
        std::int64_t continuity = -1;
        std::int64_t pcr = -1;
        std::int64_t pts = -1;
        std::int64_t dts = -1;
        int pidIndex = 0; // index into payloadPackets_
    };

    std::string data_;
    std::vector<PacketFields> packets_;
    std::vector<std::uint64_t> payloadPackets_; // per PID: packets that carry a payload
    std::uint64_t period_ = 0;                  // 90 kHz ticks
};

} // namespace mivona::service
