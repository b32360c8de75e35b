// A reply's Content-Type and body: the charset named is read from any
// header value, a charset written plainly or quoted comes back as written,
// the body decodes in whatever page the server names, and in the Korean
// page no body decodes to nothing and ASCII stays as it is. Any crash, hang,
// sanitizer report or abort is a finding.
//
// Input: the header value up to the first 0x01 byte, then the body.

#include "Fuzz.h"

#include "text/Charset.h"
#include "text/CodePage.h"

using namespace mivona;
using namespace mivona::text;
using mivona::fuzz::check;

namespace {

QByteArray quoted(const QByteArray &value)
{
    QByteArray out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

bool plain(const QByteArray &label)
{
    return !label.isEmpty() && label == label.trimmed() && !label.contains(';') && !label.contains('"')
        && !label.contains('\t');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype cut = input.indexOf('\x01');
    const QByteArray header = cut < 0 ? input : input.left(cut);
    const QByteArray body = cut < 0 ? QByteArray() : input.mid(cut + 1);

    const QByteArray charset = charsetFromContentType(header);
    check(charset.size() <= header.size(), "a charset longer than the header");
    check(charset == charset.trimmed(), "a charset with blanks around it");

    // The header's own text as a label, written as a server would.
    const QByteArray label = header.trimmed();
    if (plain(label))
        check(charsetFromContentType("text/html; charset=" + label) == label, "a plain charset not read");
    if (!label.isEmpty() && label == label.trimmed())
        check(charsetFromContentType("text/html; Charset=" + quoted(label) + "; x=y") == label,
              "a quoted charset not read");

    // The reply's text in the named page, as the transfer decodes it.
    QByteArray codec = iconvNameForCharset(charset);
    if (codec.isEmpty() || !isKnownCodePage(codec))
        codec = "CP949";
    decode(body, codec);
    // In the Korean page every byte is text: ASCII as it is, the rest as
    // characters or U+FFFD, never nothing.
    const QString korean = decode(body, "CP949");
    check(body.isEmpty() == korean.isEmpty(), "a body decoded to nothing");
    bool ascii = true;
    for (const char c : body)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        check(korean == QString::fromLatin1(body), "ASCII changed in the Korean page");
    return 0;
}
