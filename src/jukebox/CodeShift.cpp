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
struct Layout {
    std::array<bool, 256> lead{};
    std::array<bool, 256> trail{};
    Ring singles; // bytes that are not lead bytes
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
        {"CP949", &korean},        {"UHC", &korean},         {"MS949", &korean},   {"WINDOWS949", &korean},
        {"EUCKR", &korean},        {"CSEUCKR", &korean},     {"CP932", &japanese}, {"MS932", &japanese},
        {"WINDOWS31J", &japanese}, {"SHIFTJIS", &japanese},  {"SJIS", &japanese},  {"CP936", &chinese},
        {"MS936", &chinese},       {"WINDOWS936", &chinese}, {"GBK", &chinese},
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

// Moves every character one code up. A lead byte and the byte after it are
// one 16-bit code, lead * 256 + trail, whatever that byte is; the code goes
// up by one, so a trail byte at the end of its range goes to the byte after
// it (0xB0 0xFE -> 0xB0 0xFF) and only 0xFF carries into the lead byte.
// Single bytes go along the ring of the bytes that are not lead bytes, so
// that a character stays one byte or two.
QByteArray up(const QByteArray &in, const Layout &l)
{
    QByteArray out(in.size(), Qt::Uninitialized);
    const auto *src = reinterpret_cast<const std::uint8_t *>(in.constData());
    auto *dst = reinterpret_cast<std::uint8_t *>(out.data());
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const std::uint8_t b = src[i];
        if (!l.lead[b]) {
            dst[i] = l.singles.next[b];
            ++i;
        } else if (i + 1 < n) {
            const std::uint8_t t = src[i + 1];
            dst[i] = t == 0xFF ? l.leads.next[b] : b;
            dst[i + 1] = static_cast<std::uint8_t>(t + 1);
            i += 2;
        } else {
            dst[i] = b; // a lead byte at the very end is no character
            ++i;
        }
    }
    return out;
}

// The inverse of up(). A code whose trail byte is the first of a trail range
// comes from the files of earlier versions, which moved a code at the end
// of a range on to the next code the page has (0xB0 0xFE -> 0xB1 0x41,
// 0x81 0x5A -> 0x81 0x61): it goes back the same way, so those files read
// as they always did. up() never writes such a code for a character.
QByteArray down(const QByteArray &in, const Layout &l)
{
    QByteArray out(in.size(), Qt::Uninitialized);
    const auto *src = reinterpret_cast<const std::uint8_t *>(in.constData());
    auto *dst = reinterpret_cast<std::uint8_t *>(out.data());
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const std::uint8_t b = src[i];
        if (!l.lead[b]) {
            dst[i] = l.singles.prev[b];
            ++i;
        } else if (i + 1 < n) {
            const std::uint8_t t = src[i + 1];
            if (l.trail[t] && !l.trail[static_cast<std::uint8_t>(t - 1)]) {
                const std::uint8_t t2 = l.trails.prev[t];
                dst[i] = t2 >= t ? l.leads.prev[b] : b;
                dst[i + 1] = t2;
            } else {
                dst[i] = t == 0x00 ? l.leads.prev[b] : b;
                dst[i + 1] = static_cast<std::uint8_t>(t - 1);
            }
            i += 2;
        } else {
            dst[i] = b;
            ++i;
        }
    }
    return out;
}

// Whether a lead byte in `in` is followed by a byte that `odd` picks out.
template <typename Odd>
bool anyPairWith(const QByteArray &in, const Layout &l, Odd odd)
{
    const auto *src = reinterpret_cast<const std::uint8_t *>(in.constData());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!l.lead[src[i]])
            continue;
        if (i + 1 < n && odd(src[i + 1]))
            return true;
        ++i;
    }
    return false;
}

} // namespace

bool shiftsBack(const QByteArray &plainBytes, const QByteArray &codePage)
{
    const Layout &l = layoutOf(codePage);
    return !anyPairWith(plainBytes, l, [&l](std::uint8_t t) { return t < 0xFF && !l.trail[t] && l.trail[t + 1]; });
}

bool unshiftsBack(const QByteArray &shiftedBytes, const QByteArray &codePage)
{
    const Layout &l = layoutOf(codePage);
    return !anyPairWith(shiftedBytes, l,
                        [&l](std::uint8_t t) { return l.trail[t] && !l.trail[static_cast<std::uint8_t>(t - 1)]; });
}

QByteArray shift(const QByteArray &plainBytes, const QByteArray &codePage)
{
    return up(plainBytes, layoutOf(codePage));
}

QByteArray unshift(const QByteArray &shiftedBytes, const QByteArray &codePage)
{
    return down(shiftedBytes, layoutOf(codePage));
}

} // namespace mivona::jukebox
