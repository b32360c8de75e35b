#include "jukebox/CodeShift.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace mivona::jukebox {
namespace {

using Table = std::array<std::uint8_t, 256>;

struct Range {
    int first, last;
};

// A set of byte values walked as a ring in ascending order: next of the
// largest is the smallest.
struct Ring {
    Table next{};
    Table prev{};
};

// The byte structure of a page and the rings that the shift moves along.
// Every layout here has its lead bytes among its trail bytes, so the byte
// after a lead byte that has no trail byte is never a lead byte itself.
struct Layout {
    std::array<bool, 256> lead{};
    std::array<bool, 256> trail{};
    Ring singles; // bytes that are not lead bytes
    Ring loose;   // bytes that are neither lead nor trail bytes
    Ring leads;
    Ring trails;
};

template <typename In>
Ring makeRing(In inSet)
{
    Ring ring;
    for (int b = 0; b < 256; ++b) {
        ring.next[b] = static_cast<std::uint8_t>(b);
        ring.prev[b] = static_cast<std::uint8_t>(b);
    }
    int first = -1, last = -1;
    for (int b = 0; b < 256; ++b) {
        if (!inSet(b))
            continue;
        if (first < 0)
            first = b;
        else {
            ring.next[last] = static_cast<std::uint8_t>(b);
            ring.prev[b] = static_cast<std::uint8_t>(last);
        }
        last = b;
    }
    if (first >= 0) {
        ring.next[last] = static_cast<std::uint8_t>(first);
        ring.prev[first] = static_cast<std::uint8_t>(last);
    }
    return ring;
}

Layout makeLayout(std::initializer_list<Range> leadRanges, std::initializer_list<Range> trailRanges)
{
    Layout l;
    for (const Range &r : leadRanges) {
        for (int b = r.first; b <= r.last; ++b)
            l.lead[b] = true;
    }
    for (const Range &r : trailRanges) {
        for (int b = r.first; b <= r.last; ++b)
            l.trail[b] = true;
    }
    l.singles = makeRing([&](int b) { return !l.lead[b]; });
    l.loose = makeRing([&](int b) { return !l.lead[b] && !l.trail[b]; });
    l.leads = makeRing([&](int b) { return l.lead[b]; });
    l.trails = makeRing([&](int b) { return l.trail[b]; });
    return l;
}

QByteArray normalized(const QByteArray &codePage)
{
    QByteArray n;
    for (char c : codePage) {
        if (c != '-' && c != '_' && c != ' ')
            n.append(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return n;
}

const Layout &layoutOf(const QByteArray &codePage)
{
    static const Layout korean = makeLayout({{0x81, 0xFE}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}});
    static const Layout japanese = makeLayout({{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}});
    static const Layout chinese = makeLayout({{0x81, 0xFE}}, {{0x40, 0x7E}, {0x80, 0xFE}});
    static const Layout singleByte = makeLayout({}, {});
    static const std::pair<const char *, const Layout *> names[] = {
        {"CP949", &korean},    {"UHC", &korean},          {"MS949", &korean},
        {"WINDOWS949", &korean}, {"EUCKR", &korean},      {"CSEUCKR", &korean},
        {"CP932", &japanese},  {"MS932", &japanese},      {"WINDOWS31J", &japanese},
        {"SHIFTJIS", &japanese}, {"SJIS", &japanese},
        {"CP936", &chinese},   {"MS936", &chinese},       {"WINDOWS936", &chinese},
        {"GBK", &chinese},
    };
    if (codePage == "CP949")
        return korean;
    const QByteArray n = normalized(codePage);
    for (const auto &[name, layout] : names) {
        if (n == name)
            return *layout;
    }
    return singleByte;
}

// Moves every character one code along (step +1) or back (step -1). The
// input is split into characters the same way before and after the move,
// which is what makes the two directions inverse.
QByteArray move(const QByteArray &in, const QByteArray &codePage, int step)
{
    const Layout &l = layoutOf(codePage);
    const Table &single = step > 0 ? l.singles.next : l.singles.prev;
    const Table &loose = step > 0 ? l.loose.next : l.loose.prev;
    const Table &leadStep = step > 0 ? l.leads.next : l.leads.prev;
    const Table &trailStep = step > 0 ? l.trails.next : l.trails.prev;

    QByteArray out(in.size(), Qt::Uninitialized);
    const auto *src = reinterpret_cast<const std::uint8_t *>(in.constData());
    auto *dst = reinterpret_cast<std::uint8_t *>(out.data());
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const std::uint8_t b = src[i];
        if (!l.lead[b]) {
            dst[i] = single[b];
            ++i;
        } else if (i + 1 < n && l.trail[src[i + 1]]) {
            const std::uint8_t t = src[i + 1];
            const std::uint8_t t2 = trailStep[t];
            // The trail byte wrapped round its ring: carry into the lead byte.
            const bool carry = step > 0 ? t2 <= t : t2 >= t;
            dst[i] = carry ? leadStep[b] : b;
            dst[i + 1] = t2;
            i += 2;
        } else {
            dst[i] = b;
            ++i;
            if (i < n) {
                dst[i] = loose[src[i]];
                ++i;
            }
        }
    }
    return out;
}

} // namespace

QByteArray shift(const QByteArray &plainBytes, const QByteArray &codePage)
{
    return move(plainBytes, codePage, +1);
}

QByteArray unshift(const QByteArray &shiftedBytes, const QByteArray &codePage)
{
    return move(shiftedBytes, codePage, -1);
}

} // namespace mivona::jukebox
