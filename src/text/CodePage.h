#pragma once

#include <QByteArray>
#include <QString>

namespace mivona::text {

// Files and service replies are in a multibyte code page (CP949 unless the
// user chose another). Conversion goes through glibc's iconv.

// True when iconv knows the code page.
bool isKnownCodePage(const QByteArray &codePage);

// Bytes in `codePage` to text. A byte sequence the page does not define
// becomes U+FFFD and decoding goes on with the next byte, so no input is
// ever rejected whole.
QString decode(const QByteArray &bytes, const QByteArray &codePage);

// Text to bytes in `codePage`. A character the page cannot represent is
// written as '?' (it is lost, as the file formats expect).
QByteArray encode(const QString &text, const QByteArray &codePage);

// The same as decode and encode, for texts of thousands of characters (the
// jukebox's lists): CP949 goes by tables taken once from those two, any
// other page through them.
QString decodeFast(const QByteArray &bytes, const QByteArray &codePage);
QByteArray encodeFast(const QString &text, const QByteArray &codePage);

} // namespace mivona::text

namespace mivona::text {

// A value for an URL's query: its bytes in `codePage`, percent-encoded, so
// that "&", "=", blanks and non-ASCII text arrive as they were typed.
QString queryValue(const QString &value, const QByteArray &codePage);
// The same for bytes that are already in the code page.
QString queryValueOfBytes(const QByteArray &bytes);

} // namespace mivona::text
