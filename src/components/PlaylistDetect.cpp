#include "components/PlaylistDetect.h"

#include "components/PlaylistText.h"
#include "text/Unicode.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <utility> // std::as_const

namespace mivona::playlist {
namespace detail {
namespace {

// Characters that no text file holds: NUL and the other C0 controls except
// the blanks and the DOS end-of-file mark, and DEL.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    if (u == 0x7F)
        return true;
    if (u >= 0x20)
        return false;
    return !(u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0x1A);
}

bool hasPrefix(QByteArrayView bytes, QByteArrayView prefix, qsizetype at = 0)
{
    return bytes.size() >= at + prefix.size() && bytes.sliced(at, prefix.size()) == prefix;
}

// Container and stream signatures at the very start of a media file.
bool hasMediaSignature(QByteArrayView h)
{
    static const QByteArrayView signatures[] = {
        QByteArrayView("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8), // ASF header object
        QByteArrayView("\x00\x00\x01\xBA", 4),                 // MPEG program stream
        QByteArrayView("\x00\x00\x01\xB3", 4),                 // MPEG video sequence
        QByteArrayView("ID3", 3),
        QByteArrayView("RIFF", 4),    // AVI, WAV
        QByteArrayView(".RMF", 4),    // RealMedia
        QByteArrayView(".ra\xFD", 4), // RealAudio 1.0 to 4.0
        QByteArrayView("OggS", 4),
        QByteArrayView("fLaC", 4),
        QByteArrayView("FLV\x01", 4),
        QByteArrayView("\x1A\x45\xDF\xA3", 4), // Matroska, WebM
    };
    for (const QByteArrayView &s : signatures) {
        if (hasPrefix(h, s))
            return true;
    }
    if (hasPrefix(h, "ftyp", 4)) // MP4, 3GP, M4A
        return true;
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(h[i]); };
    // MPEG transport stream: sync bytes one packet apart.
    if (h.size() > 188 && byte(0) == 0x47 && byte(188) == 0x47)
        return true;
    // MPEG audio frame header: eleven set sync bits.
    if (h.size() >= 2 && byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0)
        return true;
    return false;
}

QStringView skipBlanks(QStringView v)
{
    qsizetype i = 0;
    while (i < v.size() && (isBlank(v[i]) || v[i] == QChar::ByteOrderMark))
        ++i;
    return v.sliced(i);
}

// Skips an XML declaration, comments and a document type before the root.
QStringView skipProlog(QStringView v)
{
    for (;;) {
        v = skipBlanks(v);
        qsizetype end = -1;
        if (v.startsWith(u"<!--"))
            end = v.indexOf(u"-->", 4) + 3;
        else if (v.startsWith(u"<?") || v.startsWith(u"<!"))
            end = v.indexOf(u'>', 2) + 1;
        else
            return v;
        if (end <= 0)
            return v;
        v = v.sliced(end);
    }
}

QStringView firstLine(QStringView v)
{
    qsizetype i = 0;
    while (i < v.size() && v[i] != u'\r' && v[i] != u'\n')
        ++i;
    return v.first(i);
}

bool isAsxStart(QStringView v)
{
    if (v.size() < 4 || !equalsNoCase(v.first(4), u"<asx"))
        return false;
    return v.size() == 4 || isBlank(v[4]) || v[4] == u'>' || v[4] == u'/';
}

// A stream address or an absolute path to a media file: what the lines of
// a RealAudio list hold, and what prose or a web page does not start with.
bool looksLikeAddress(QStringView t)
{
    static const QStringView schemes[] = {u"rtsp://", u"pnm://",  u"http://", u"https://", u"file://",
                                          u"mms://",  u"mmsh://", u"mmst://", u"rtmp://",  u"ftp://"};
    for (const QStringView s : schemes) {
        if (t.size() > s.size() && t.startsWith(s, Qt::CaseInsensitive))
            return !isBlank(t[s.size()]);
    }
    const bool absolute = (t.startsWith(u'/') && !t.startsWith(u"//"))
        || (isWindowsDrivePath(t) && t.size() > 2 && (t[2] == u'\\' || t[2] == u'/')) || t.startsWith(u"\\\\");
    if (!absolute)
        return false;
    // ... ending in a file extension.
    qsizetype i = t.size();
    while (i > 0 && isAsciiAlnum(t[i - 1]) && t.size() - i < 5)
        --i;
    return i < t.size() && i > 1 && t[i - 1] == u'.' && t[i - 2] != u'/' && t[i - 2] != u'\\';
}

// The first line that is not blank or a comment must be an address.
bool looksLikeRam(QStringView text)
{
    bool found = false;
    forEachLine(text, [&](QStringView line, bool) {
        const QStringView t = trimmed(line);
        if (t.isEmpty() || t.startsWith(u'#'))
            return true;
        found = looksLikeAddress(t);
        return false;
    });
    return found;
}

} // namespace

Kind classify(QByteArrayView bytes, bool *binary)
{
    *binary = false;
    const QByteArrayView head = bytes.first(std::min(bytes.size(), DecisionBytes));
    const text::ByteOrderMark mark = text::byteOrderMark(head);
    const bool wide = mark == text::ByteOrderMark::Utf16Le || mark == text::ByteOrderMark::Utf16Be;
    if (!wide && hasMediaSignature(head)) {
        *binary = true;
        return Kind::Media;
    }
    // Only ASCII marks decide, so any single- or multibyte page reads alike
    // as Latin-1 here.
    const QByteArrayView body = head.sliced(text::markSize(mark));
    const QString text = wide ? text::fromUtf16(body, mark == text::ByteOrderMark::Utf16Le) : QString::fromLatin1(body);
    const QStringView lead = skipBlanks(text);
    if (isAsxStart(skipProlog(lead)))
        return Kind::Asx;
    if (equalsNoCase(trimmed(firstLine(lead)), u"[reference]"))
        return Kind::Reference;
    for (const QChar c : std::as_const(text)) {
        if (isControl(c)) {
            *binary = true;
            return Kind::Media;
        }
    }
    return looksLikeRam(text) ? Kind::Ram : Kind::Media;
}

} // namespace detail

Kind detect(const QByteArray &head)
{
    bool binary = false;
    return detail::classify(head, &binary);
}

} // namespace mivona::playlist
