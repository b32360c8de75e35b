#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text whose encoding is not declared: UTF-16 or UTF-8 told by a byte-order
// mark or by being valid UTF-8, else the code page.
namespace mivona::text {

enum class ByteOrderMark {
    None,
    Utf8,
    Utf16Le,
    Utf16Be
};

// The byte-order mark `bytes` start with, if any.
ByteOrderMark byteOrderMark(QByteArrayView bytes);
// How many bytes the mark takes (0 for None).
qsizetype markSize(ByteOrderMark mark);

// UTF-16 code units, two bytes each (a last odd byte is dropped). A
// surrogate without its partner becomes U+FFFD.
QString fromUtf16(QByteArrayView bytes, bool littleEndian);

// UTF-16 with its byte-order mark, else UTF-8 when the bytes are valid
// UTF-8 (a UTF-8 mark is skipped), else `codePage` (CP949 when empty).
// `cut` says that the bytes were cut off, so a sequence broken at the end
// does not count against UTF-8 (it is dropped).
QString decodeUndeclared(QByteArrayView bytes, const QByteArray &codePage, bool cut);

} // namespace mivona::text
