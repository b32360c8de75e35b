#pragma once

#include <QByteArray>

namespace mivona::jukebox {

// The list files keep their text with every character moved to the next
// code of the code page. The shift works on the page's bytes, one character
// at a time: a single byte is its own code, a lead byte followed by a trail
// byte is one 16-bit code (lead * 256 + trail). So the less-than sign 0x3C
// becomes 0x3D, and 0xB0 0xA1 becomes 0xB0 0xA2.
//
// Where code + 1 would leave the page's byte structure, the character moves
// to the next code that the structure has, so that shift and unshift stay
// exact inverses for every byte sequence and no byte is ever lost:
//   - a double-byte code whose trail byte ends a trail range moves to the
//     first trail of the next range (CP949: 0x5A -> 0x61, 0x7A -> 0x81), the
//     last trail of a lead to the first trail of the next lead
//     (0xB0 0xFE -> 0xB1 0x41), the page's last code to its first
//     (0xFE 0xFE -> 0x81 0x41);
//   - single bytes run through the bytes that are not lead bytes
//     (CP949: 0x7F -> 0x80 -> 0xFF -> 0x00);
//   - a lead byte without its trail byte is no character: it is kept as it
//     is, and the byte after it (never a trail byte) moves to the next byte
//     that is neither a lead nor a trail byte, so that the pair is still
//     read the same way after the shift.
// Text that the program writes never holds the last two cases; they matter
// only for files changed by hand or damaged.
//
// `codePage` selects the byte structure: CP949 (also UHC, EUC-KR), CP932,
// CP936 (GBK) and CP950 (Big5) are double-byte pages; any other name is
// taken as a single-byte page, in which every byte is one character.
QByteArray shift(const QByteArray &plainBytes, const QByteArray &codePage);
QByteArray unshift(const QByteArray &shiftedBytes, const QByteArray &codePage);

} // namespace mivona::jukebox
