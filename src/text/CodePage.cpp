#include "text/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace mivona::text {
namespace {

struct IconvCloser {
    void operator()(void *cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openIconv(const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    return IconvHandle(cd);
}

// Length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
int utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Whether iconv, from its initial state, converts the `size` bytes at `in`
// without a fault; it is left in its initial state.
bool convertsWhole(iconv_t cd, char *in, size_t size)
{
    char buffer[1024];
    bool whole = true;
    while (size > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &size, &outPtr, &outLeft) == static_cast<size_t>(-1) && errno != E2BIG) {
            whole = false;
            break;
        }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return whole;
}

// Runs iconv over `in`; on an invalid or unconvertible sequence it appends
// `replacement` and skips `skip(first byte)` input bytes, unless iconv has
// stepped over the sequence itself.
template <typename Skip>
QByteArray convert(iconv_t cd, const QByteArray &in, const QByteArray &replacement, Skip skip)
{
    QByteArray out;
    out.reserve(in.size() * 2 + 16);
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char buffer[4096];
    // The input goes to iconv a slice at a time: at a sequence it cannot
    // convert, glibc's iconv converts its whole input again up to there to
    // find the place, so that text with many such characters took time
    // growing with the square of its length.
    constexpr size_t Slice = 256;
    while (inLeft > 0) {
        char *const callStart = inPtr;
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t sliceBytes = std::min(inLeft, Slice);
        size_t sliceLeft = sliceBytes;
        const size_t rc = iconv(cd, &inPtr, &sliceLeft, &outPtr, &outLeft);
        inLeft -= sliceBytes - sliceLeft;
        out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // A sequence cut by the end of the slice, not of the input: the
        // next slice holds it whole.
        if (errno == EINVAL && sliceLeft < inLeft)
            continue;
        // EILSEQ or EINVAL (a truncated sequence at the end): replace and resync.
        out.append(replacement);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Mostly iconv stands at the sequence it reports. For a well-formed
        // pair that the page leaves unassigned, glibc steps over it as it
        // reports it: then what it passed does not convert again, and there
        // is nothing to skip, or the character after it would be lost.
        const bool steppedOver =
            inPtr > callStart && !convertsWhole(cd, callStart, static_cast<size_t>(inPtr - callStart));
        if (!steppedOver) {
            const size_t n = std::min(inLeft, static_cast<size_t>(skip(static_cast<unsigned char>(*inPtr))));
            inPtr += n;
            inLeft -= n;
        }
    }
    char *outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
    return out;
}

} // namespace

bool isKnownCodePage(const QByteArray &codePage) { return static_cast<bool>(openIconv("UTF-8", codePage.constData())); }

QString decode(const QByteArray &bytes, const QByteArray &codePage)
{
    if (bytes.isEmpty())
        return {};
    IconvHandle cd = openIconv("UTF-8", codePage.constData());
    if (!cd)
        return QString::fromLatin1(bytes);
    const QByteArray utf8 = convert(static_cast<iconv_t>(cd.get()), bytes, QByteArrayLiteral("\xEF\xBF\xBD"),
                                    [](unsigned char) { return 1; });
    return QString::fromUtf8(utf8);
}

QByteArray encode(const QString &text, const QByteArray &codePage)
{
    if (text.isEmpty())
        return {};
    IconvHandle cd = openIconv(codePage.constData(), "UTF-8");
    if (!cd)
        return text.toLatin1();
    return convert(static_cast<iconv_t>(cd.get()), text.toUtf8(), QByteArrayLiteral("?"), utf8Length);
}

} // namespace mivona::text

namespace mivona::text {

QString queryValue(const QString &value, const QByteArray &codePage)
{
    return queryValueOfBytes(encode(value, codePage));
}

QString queryValueOfBytes(const QByteArray &bytes) { return QString::fromLatin1(bytes.toPercentEncoding()); }

} // namespace mivona::text
