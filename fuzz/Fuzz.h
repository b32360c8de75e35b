#pragma once

// What the fuzz targets share: the stop on a broken invariant, the input
// read as text in the two ways a reply can arrive, and the input cut into
// pieces.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mivona::fuzz {

inline void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

// The bytes as UTF-8 (what a decoder gives: no separator appears that the
// bytes do not hold) and as raw UTF-16 units, lone surrogates included.
inline QString asUtf8(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

inline QString asUtf16Units(const uint8_t *data, size_t size)
{
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[static_cast<qsizetype>(i / 2)] = QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

// The bytes as UTF-8, cut at each U+0001: the way a target takes several
// values from one input. There is always a first piece.
inline QStringList pieces(const uint8_t *data, size_t size) { return asUtf8(data, size).split(QChar(1)); }

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace mivona::fuzz
