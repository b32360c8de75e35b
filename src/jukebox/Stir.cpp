#include "jukebox/Stir.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace mivona::jukebox {

namespace {

// The number at the start of `text` (sign, digits, a point, digits); 0 when
// it starts with none.
double leadingNumber(std::string_view text)
{
    size_t i = 0;
    double sign = 1;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        sign = text[i] == '-' ? -1 : 1;
        ++i;
    }
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    return sign * value;
}

} // namespace

int drawnPosition(float scaled)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, scaled);
    if (error != std::errc())
        return 0;
    const std::string_view written(text, static_cast<size_t>(end - text));
    const std::string_view third = written.size() > 2 ? written.substr(2, 2) : std::string_view();
    // The default rounding takes halves to the even neighbour.
    return static_cast<int>(std::nearbyint(leadingNumber(third)));
}

QList<Entry> stirred(QList<Entry> entries, const std::function<float()> &uniform)
{
    const qsizetype n = entries.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int r = drawnPosition(uniform() * 1000.0f);
        if (r >= 1 && r <= entries.size())
            entries.append(entries.takeAt(r - 1));
    }
    return entries;
}

} // namespace mivona::jukebox
