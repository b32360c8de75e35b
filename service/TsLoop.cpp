#include "TsLoop.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace mivona::service {
namespace {

constexpr std::uint64_t timestampMask = (std::uint64_t{1} << 33) - 1;

unsigned char byteAt(const std::string &data, std::int64_t pos)
{
    return static_cast<unsigned char>(data[static_cast<std::size_t>(pos)]);
}

void setByte(std::string &data, std::int64_t pos, std::uint64_t value)
{
    data[static_cast<std::size_t>(pos)] = static_cast<char>(value & 0xFF);
}

// PES time stamp: 4 prefix bits, then 33 bits split 3/15/15 by marker bits.
std::uint64_t readTimestamp(const std::string &data, std::int64_t pos)
{
    return (std::uint64_t{byteAt(data, pos)} >> 1 & 0x07) << 30 | std::uint64_t{byteAt(data, pos + 1)} << 22
        | (std::uint64_t{byteAt(data, pos + 2)} >> 1) << 15 | std::uint64_t{byteAt(data, pos + 3)} << 7
        | std::uint64_t{byteAt(data, pos + 4)} >> 1;
}

void writeTimestamp(std::string &data, std::int64_t pos, std::uint64_t value)
{
    setByte(data, pos, (byteAt(data, pos) & 0xF1) | (value >> 29 & 0x0E));
    setByte(data, pos + 1, value >> 22);
    setByte(data, pos + 2, (value >> 14 & 0xFE) | 1);
    setByte(data, pos + 3, value >> 7);
    setByte(data, pos + 4, (value << 1 & 0xFE) | 1);
}

// Program clock reference: a 33-bit base at 90 kHz, 6 reserved bits and a
// 9-bit extension; only the base moves.
std::uint64_t readPcrBase(const std::string &data, std::int64_t pos)
{
    return std::uint64_t{byteAt(data, pos)} << 25 | std::uint64_t{byteAt(data, pos + 1)} << 17
        | std::uint64_t{byteAt(data, pos + 2)} << 9 | std::uint64_t{byteAt(data, pos + 3)} << 1
        | std::uint64_t{byteAt(data, pos + 4)} >> 7;
}

void writePcrBase(std::string &data, std::int64_t pos, std::uint64_t base)
{
    setByte(data, pos, base >> 25);
    setByte(data, pos + 1, base >> 17);
    setByte(data, pos + 2, base >> 9);
    setByte(data, pos + 3, base >> 1);
    setByte(data, pos + 4, (byteAt(data, pos + 4) & 0x7F) | (base & 1) << 7);
}

// Stream ids whose PES packets have no optional header (and so no time stamps).
bool hasOptionalPesHeader(unsigned char streamId)
{
    switch (streamId) {
    case 0xBC:
    case 0xBE:
    case 0xBF:
    case 0xF0:
    case 0xF1:
    case 0xF2:
    case 0xF8:
    case 0xFF:
        return false;
    default:
        return true;
    }
}

} // namespace

std::optional<TsLoop> TsLoop::load(const std::filesystem::path &file, std::string *error)
{
    auto fail = [&](const std::string &why) -> std::optional<TsLoop> {
        if (error)
            *error = file.string() + ": " + why;
        return std::nullopt;
    };

    std::ifstream in(file, std::ios::binary);
    if (!in)
        return fail("cannot be read");
    TsLoop loop;
    loop.data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string &data = loop.data_;
    if (data.empty() || data.size() % packetSize != 0)
        return fail("not a whole number of transport packets");

    std::map<int, int> pidIndex;
    std::map<int, std::vector<std::uint64_t>> timestamps; // by PID index
    const auto count = static_cast<std::int64_t>(data.size() / packetSize);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t start = i * static_cast<std::int64_t>(packetSize);
        const std::int64_t end = start + static_cast<std::int64_t>(packetSize);
        if (byteAt(data, start) != 0x47)
            return fail("lost transport packet sync");
        const int pid = (byteAt(data, start + 1) & 0x1F) << 8 | byteAt(data, start + 2);
        const bool unitStart = byteAt(data, start + 1) & 0x40;
        const int adaptation = byteAt(data, start + 3) >> 4 & 0x03;
        const bool hasPayload = adaptation & 0x01;

        PacketFields fields;
        if (pid == 0x1FFF) { // null packets carry nothing that counts
            loop.packets_.push_back(fields);
            continue;
        }
        const auto [it, added] = pidIndex.try_emplace(pid, static_cast<int>(loop.payloadPackets_.size()));
        if (added)
            loop.payloadPackets_.push_back(0);
        fields.pidIndex = it->second;
        if (hasPayload) {
            fields.continuity = start + 3;
            ++loop.payloadPackets_[static_cast<std::size_t>(fields.pidIndex)];
        }

        std::int64_t pos = start + 4;
        if (adaptation & 0x02) {
            const int length = byteAt(data, pos);
            if (length >= 7 && pos + 1 + length <= end && (byteAt(data, pos + 1) & 0x10))
                fields.pcr = pos + 2;
            pos += 1 + length;
        }
        if (hasPayload && unitStart && pos + 14 <= end && byteAt(data, pos) == 0 && byteAt(data, pos + 1) == 0
            && byteAt(data, pos + 2) == 1 && hasOptionalPesHeader(byteAt(data, pos + 3))) {
            const int flags = byteAt(data, pos + 7) >> 6;
            if (flags & 0x02) {
                fields.pts = pos + 9;
                timestamps[fields.pidIndex].push_back(readTimestamp(data, fields.pts));
            }
            if (flags == 0x03 && pos + 19 <= end)
                fields.dts = pos + 14;
        }
        loop.packets_.push_back(fields);
    }

    // One pass lasts as long as its longest stream, from that stream's
    // first time stamp to the end of its last frame; a frame lasts as long
    // as the smallest step between the time stamps of its stream. (The
    // streams need not start together, so the earliest start and the latest
    // end of different streams would make the pass too long.)
    std::uint64_t period = 0;
    for (auto &[pid, values] : timestamps) {
        std::sort(values.begin(), values.end());
        std::uint64_t step = 0;
        for (std::size_t k = 1; k < values.size(); ++k) {
            const std::uint64_t d = values[k] - values[k - 1];
            if (d > 0 && (step == 0 || d < step))
                step = d;
        }
        period = std::max(period, values.back() + step - values.front());
    }
    if (period == 0)
        return fail("carries no time stamps");
    loop.period_ = period;
    return loop;
}

std::string TsLoop::pass(std::uint64_t n) const
{
    std::string out = data_;
    if (n == 0)
        return out;
    const std::uint64_t shift = n * period_ & timestampMask;
    for (const PacketFields &f : packets_) {
        if (f.continuity >= 0) {
            const std::uint64_t carried = n * payloadPackets_[static_cast<std::size_t>(f.pidIndex)];
            const unsigned char b = byteAt(out, f.continuity);
            setByte(out, f.continuity, (b & 0xF0) | ((b + carried) & 0x0F));
        }
        if (f.pcr >= 0)
            writePcrBase(out, f.pcr, (readPcrBase(out, f.pcr) + shift) & timestampMask);
        if (f.pts >= 0)
            writeTimestamp(out, f.pts, (readTimestamp(out, f.pts) + shift) & timestampMask);
        if (f.dts >= 0)
            writeTimestamp(out, f.dts, (readTimestamp(out, f.dts) + shift) & timestampMask);
    }
    return out;
}

} // namespace mivona::service
