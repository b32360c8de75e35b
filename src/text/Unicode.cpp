#include "text/Unicode.h"

#include "text/CodePage.h"

#include <QStringDecoder>

namespace mivona::text {

ByteOrderMark byteOrderMark(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF", 3)))
        return ByteOrderMark::Utf8;
    if (bytes.startsWith(QByteArrayView("\xFF\xFE", 2)))
        return ByteOrderMark::Utf16Le;
    if (bytes.startsWith(QByteArrayView("\xFE\xFF", 2)))
        return ByteOrderMark::Utf16Be;
    return ByteOrderMark::None;
}

qsizetype markSize(ByteOrderMark mark)
{
    switch (mark) {
    case ByteOrderMark::None:
        return 0;
    case ByteOrderMark::Utf8:
        return 3;
    case ByteOrderMark::Utf16Le:
    case ByteOrderMark::Utf16Be:
        return 2;
    }
    return 0;
}

QString fromUtf16(QByteArrayView bytes, bool littleEndian)
{
    // ConvertInitialBom: the caller has taken the mark off already, and a
    // second U+FEFF is a character of the text.
    QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::ConvertInitialBom);
    QString s = decoder(bytes);
    // Qt's decoder passes a lone surrogate through; it is not a character.
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            s[i] = QChar::ReplacementCharacter;
    }
    return s;
}

namespace {

struct Utf8Check {
    bool valid = true;      // every sequence is well formed, except perhaps the last
    bool cutTail = false;   // the bytes end inside a sequence that was well formed so far
    qsizetype complete = 0; // bytes up to the end of the last complete sequence
};

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF),
// by hand rather than with QStringDecoder: the decoder takes any lead byte
// and continuation bytes at the end as an unfinished sequence ("\xED\xA0",
// the start of a surrogate, included), where this check says that no
// completion could make them valid, and it tells where the last complete
// sequence ends.
Utf8Check checkUtf8(QByteArrayView v)
{
    Utf8Check r;
    const qsizetype n = v.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(v[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0; // no overlong forms
            else if (b == 0xED)
                hi = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            r.valid = false;
            r.complete = i;
            return r;
        }
        for (int k = 1; k < len; ++k) {
            if (i + k >= n) {
                r.cutTail = true;
                r.complete = i;
                return r;
            }
            const auto c = static_cast<unsigned char>(v[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) {
                r.valid = false;
                r.complete = i;
                return r;
            }
        }
        i += len;
    }
    r.complete = n;
    return r;
}

} // namespace

QString decodeUndeclared(QByteArrayView bytes, const QByteArray &codePage, bool cut)
{
    const ByteOrderMark mark = byteOrderMark(bytes);
    if (mark == ByteOrderMark::Utf16Le || mark == ByteOrderMark::Utf16Be)
        return fromUtf16(bytes.sliced(markSize(mark)), mark == ByteOrderMark::Utf16Le);
    const bool utf8Mark = mark == ByteOrderMark::Utf8;
    if (utf8Mark)
        bytes = bytes.sliced(markSize(mark));
    // Qt's check gives the same answer as checkUtf8 for whole text; only
    // cut text needs to know where its last complete sequence ends.
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    if (cut) {
        const Utf8Check utf8 = checkUtf8(bytes);
        if (utf8.valid)
            return QString::fromUtf8(bytes.first(utf8.complete));
    }
    if (utf8Mark)
        return QString::fromUtf8(bytes);
    return decode(bytes.toByteArray(), codePage.isEmpty() ? QByteArrayLiteral("CP949") : codePage);
}

} // namespace mivona::text
