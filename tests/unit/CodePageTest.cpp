#include "text/CodePage.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivona::text {
namespace {

const QByteArray cp949 = QByteArrayLiteral("CP949");

struct RoundTripCase {
    const char *utf8;
    QByteArray bytes;
};

void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.utf8; }

class CodePageRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Catches a wrong code page (EUC-KR lacks 똠) or bytes lost between the
// two directions.
TEST_P(CodePageRoundTrip, EncodesToTheCodePageBytesAndDecodesBack)
{
    const QString text = QString::fromUtf8(GetParam().utf8);
    EXPECT_EQ(encode(text, cp949), GetParam().bytes);
    EXPECT_EQ(decode(GetParam().bytes, cp949), text);
}

INSTANTIATE_TEST_SUITE_P(
    Korean, CodePageRoundTrip,
    ::testing::Values(RoundTripCase{"안녕하세요", QByteArray::fromHex("bec8b3e7c7cfbcbcbfe4")},
                      RoundTripCase{"똠", QByteArray::fromHex("8c63")},
                      RoundTripCase{"a가 b|ß", QByteArray::fromHex("61b0a12062") + "|" + QByteArray::fromHex("a9ac")},
                      RoundTripCase{"", QByteArray()}));

struct DecodeCase {
    const char *name;
    QByteArray bytes;
    const char *expected; // UTF-8
};

void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

class CodePageBadInput : public ::testing::TestWithParam<DecodeCase> {};

// A broken sequence must cost one replacement character, not the rest of
// the reply, and must not swallow the valid character after it.
TEST_P(CodePageBadInput, BecomesReplacementCharacterAndDecodingGoesOn)
{
    EXPECT_EQ(decode(GetParam().bytes, cp949), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cp949, CodePageBadInput,
    ::testing::Values(
        DecodeCase{"UndefinedByte",
                   QByteArray("A\x80"
                              "B"),
                   "A\xEF\xBF\xBD"
                   "B"},
        DecodeCase{"UndefinedByteBetweenSyllables", QByteArray::fromHex("b0a1ffb0a1"), "가\xEF\xBF\xBD가"},
        DecodeCase{"LeadByteWithAsciiTrail", QByteArray::fromHex("b02041"), "\xEF\xBF\xBD A"},
        DecodeCase{"TruncatedLeadByteAtEnd", QByteArray::fromHex("b0a1b0"), "가\xEF\xBF\xBD"},
        DecodeCase{"OnlyALeadByte", QByteArray::fromHex("b0"), "\xEF\xBF\xBD"},
        // A well-formed pair the page leaves unassigned: iconv steps over it
        // as it reports it, and the byte after it is the next character.
        DecodeCase{"UnassignedPairBeforeCrLf", QByteArray::fromHex("a2e80d0a"), "\xEF\xBF\xBD\r\n"},
        DecodeCase{"UnassignedPairBeforeAscii", QByteArray::fromHex("b0a1a2e841"),
                   "가\xEF\xBF\xBD"
                   "A"},
        DecodeCase{"TwoUnassignedPairs", QByteArray::fromHex("a2e8a2e8"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        DecodeCase{"UnassignedPairThenBrokenLead", QByteArray::fromHex("a2e8b02041"), "\xEF\xBF\xBD\xEF\xBF\xBD A"}),
    [](const auto &info) { return std::string(info.param.name); });

// One '?' per character the page lacks, whatever its UTF-8 length; the
// characters around it survive.
TEST(CodePage, CharacterTheCodePageLacksEncodesAsQuestionMark)
{
    EXPECT_EQ(encode(QString::fromUtf8("aéb"), cp949), QByteArray("a?b"));
    EXPECT_EQ(encode(QString::fromUtf8("가😀나"), cp949), QByteArray::fromHex("b0a13fb3aa"));
}

// Long text goes through the converter in slices: a character cut by a
// slice's end is converted whole, at every offset, in both directions, and
// a broken sequence at the very end still costs one replacement.
TEST(CodePage, LongTextKeepsEveryCharacterAcrossSlices)
{
    for (int lead = 0; lead < 4; ++lead) {
        const QString text = QString(lead, u'a') + QString::fromUtf8("가😀é똠").repeated(300);
        const QByteArray bytes = encode(text, cp949);
        EXPECT_EQ(bytes, QByteArray(lead, 'a') + QByteArray::fromHex("b0a13f3f8c63").repeated(300)) << lead;
        const QString korean = QString(lead, u'a') + QString::fromUtf8("가나똠").repeated(300);
        EXPECT_EQ(decode(encode(korean, cp949), cp949), korean) << lead;
        EXPECT_EQ(decode(encode(korean, cp949) + QByteArray::fromHex("b0"), cp949), korean + QChar(0xFFFD)) << lead;
    }
}

TEST(CodePage, KnowsCodePagesByIconvName)
{
    EXPECT_TRUE(isKnownCodePage(cp949));
    EXPECT_TRUE(isKnownCodePage("euc-kr"));
    EXPECT_FALSE(isKnownCodePage("x-no-such-charset"));
}

} // namespace
} // namespace mivona::text
