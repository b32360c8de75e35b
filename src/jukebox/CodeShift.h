#pragma once

#include <QByteArray>

namespace mivona::jukebox {

// The list files keep their text with every character moved to the next
// code of the code page. The shift works on the page's bytes, one character
// at a time: a single byte is its own code, a lead byte and the byte after
// it are one 16-bit code (lead * 256 + trail). So the less-than sign 0x3C
// becomes 0x3D, 0xB0 0xA1 becomes 0xB0 0xA2, and a code at the end of a
// trail-byte range simply goes one up as well (CP949: 0xC1 0xFE -> 0xC1
// 0xFF, 0x81 0x5A -> 0x81 0x5B), as lists made by hand with this rule hold
// them. Only a trail byte 0xFF carries into the lead byte, and the lead
// bytes, like the single bytes, run round their own ring, so that a
// character keeps its length (CP949: single 0x7F -> 0x80 -> 0xFF -> 0x00).
//
// Earlier versions wrote a code at the end of a trail range as the next
// code the page has (0xC1 0xFE -> 0xC2 0x41, 0x81 0x5A -> 0x81 0x61,
// 0x81 0x7A -> 0x81 0x81). unshift reads those forms as before: a code
// whose trail byte is the first of a range goes back to the end of the
// range before it. So unshift(shift(x)) == x for every byte sequence except
// one holding a lead byte followed by the byte right below a trail range
// (CP949: 0x40, 0x60, 0x80), which is no character of the page and never
// in a text the program writes.
//
// `codePage` selects the byte structure: CP949 (also UHC, EUC-KR), CP932
// and CP936 (GBK) are double-byte pages; any other name is
// taken as a single-byte page, in which every byte is one character.
QByteArray shift(const QByteArray &plainBytes, const QByteArray &codePage);
QByteArray unshift(const QByteArray &shiftedBytes, const QByteArray &codePage);

// Whether unshift(shift(b)) is `plainBytes` again: false only where a lead
// byte is followed by the byte right below a trail range.
bool shiftsBack(const QByteArray &plainBytes, const QByteArray &codePage);
// Whether shift(unshift(b)) is `shiftedBytes` again: false only where a
// lead byte is followed by the first byte of a trail range, the form of
// earlier versions, which is written back in today's.
bool unshiftsBack(const QByteArray &shiftedBytes, const QByteArray &codePage);

} // namespace mivona::jukebox
