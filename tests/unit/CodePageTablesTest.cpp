#include "text/CodePage.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

namespace mivona::text {
namespace {

using namespace Qt::Literals::StringLiterals;

const QByteArray cp949 = QByteArrayLiteral("CP949");

// Every pair of bytes after every lead byte, each pair followed by an LF.
QByteArray everyPair()
{
    QByteArray all;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            if (trail == '\n')
                continue;
            all.append(static_cast<char>(lead)).append(static_cast<char>(trail)).append('\n');
        }
    }
    return all;
}

// Catches a table entry that differs from the conversion it was taken
// from: a character of the page read or written as another, a pair the
// page lacks given a character instead of the replacement, a single byte
// misread, and a character the page lacks written as anything but '?'.
TEST(CodePageTables, GiveWhatTheConversionGives)
{
    // Every character of the page and ASCII, through the tables in both
    // directions.
    QString page;
    for (char16_t c = 0; c < 0x80; ++c)
        page += QChar(c);
    for (const QString &c : decode(everyPair(), cp949).split(u'\n')) {
        if (c.size() == 1 && c != u"\uFFFD"_s)
            page += c;
    }
    ASSERT_GT(page.size(), 16000);
    const QByteArray bytes = encode(page, cp949);
    EXPECT_EQ(encodeFast(page, cp949), bytes);
    EXPECT_EQ(decodeFast(bytes, cp949), page);

    // Text with what the page lacks, and bytes that are no characters of it.
    const QString lone = u"끝"_s + QChar(0xD800); // half of a surrogate pair
    for (const QString &text : {u"가나 ก 다"_s, u"\U0001F600 한"_s, lone, u""_s}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(encodeFast(text, cp949), encode(text, cp949));
    }
    for (const QByteArray &b : {QByteArray("\xB0\xA1\xC9", 3), QByteArray("a\x80z", 3), QByteArray()})
        EXPECT_EQ(decodeFast(b, cp949), decode(b, cp949)) << b.toHex().toStdString();
    // Another page goes through the conversion itself.
    EXPECT_EQ(encodeFast(u"日本"_s, "CP932"), encode(u"日本"_s, "CP932"));
}

} // namespace
} // namespace mivona::text
