#include "text/CodePage.h"
#include "text/Str.h"
#include "text/Unicode.h"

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

struct MidCase {
    const char *s;
    qsizetype start;
    qsizetype length;
    const char *expected;
};

void PrintTo(const MidCase &c, std::ostream *os)
{
    *os << "Mid(\"" << c.s << "\", " << c.start << ", " << c.length << ")";
}

class StrMid : public ::testing::TestWithParam<MidCase> {};

// Off-by-one at either end, or a crash on an out-of-range start.
TEST_P(StrMid, CutsByOneBasedCharacterPosition)
{
    const MidCase &c = GetParam();
    EXPECT_EQ(Mid(QString::fromUtf8(c.s), c.start, c.length), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Edges, StrMid,
                         ::testing::Values(MidCase{"abcde", 1, 2, "ab"}, // first character is 1
                                           MidCase{"abcde", 0, 2, "ab"}, // start 0 clips to 1
                                           MidCase{"abcde", -3, 2, "ab"},
                                           MidCase{"abcde", 4, 10, "de"}, // length past the end clips
                                           MidCase{"abcde", 5, 1, "e"},   // last character
                                           MidCase{"abcde", 6, 1, ""},    // start just past the end
                                           MidCase{"abcde", 99, 1, ""}, MidCase{"abcde", 2, 0, ""}, // zero length
                                           MidCase{"abcde", 2, -1, "bcde"}, // negative length: the rest
                                           MidCase{"", 1, 1, ""},
                                           MidCase{"안녕하세요", 2, 2, "녕하"})); // characters, not bytes

TEST(Str, MidWithoutLengthTakesTheRest) { EXPECT_EQ(Mid(QStringLiteral("abcde"), 3), QStringLiteral("cde")); }

TEST(Str, LeftAndRightClipToTheString)
{
    const QString s = QStringLiteral("abcde");
    EXPECT_EQ(Left(s, 2), QStringLiteral("ab"));
    EXPECT_EQ(Right(s, 2), QStringLiteral("de"));
    EXPECT_EQ(Left(s, 9), s);
    EXPECT_EQ(Right(s, 9), s);
    for (qsizetype n : {0, -1}) {
        EXPECT_EQ(Left(s, n), QString()) << n;
        EXPECT_EQ(Right(s, n), QString()) << n;
    }
}

struct InStrCase {
    qsizetype start;
    const char *s;
    const char *needle;
    qsizetype expected;
};

void PrintTo(const InStrCase &c, std::ostream *os)
{
    *os << "InStr(" << c.start << ", \"" << c.s << "\", \"" << c.needle << "\")";
}

class StrInStr : public ::testing::TestWithParam<InStrCase> {};

TEST_P(StrInStr, GivesOneBasedPositionOrZero)
{
    const InStrCase &c = GetParam();
    EXPECT_EQ(InStr(c.start, QString::fromUtf8(c.s), QString::fromUtf8(c.needle)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, StrInStr,
                         ::testing::Values(InStrCase{1, "abcabc", "x", 0},   // not found
                                           InStrCase{1, "abcabc", "abc", 1}, // at the start is 1, not 0
                                           InStrCase{2, "abcabc", "abc", 4}, // the search begins at start
                                           InStrCase{4, "abcabc", "abc", 4}, // a match at start itself counts
                                           InStrCase{5, "abcabc", "abc", 0},
                                           InStrCase{0, "abcabc", "b", 2},  // start 0 clips to 1
                                           InStrCase{99, "abcabc", "a", 0}, // start past the end
                                           InStrCase{1, "", "a", 0}, InStrCase{1, "안녕|하세요", "|", 3}));

// Catches a sequence cut by the size limit sending UTF-8 text to the code
// page, an uncut text whose end only looks like UTF-8 read as UTF-8, a cut
// tail that no completion makes valid (the start of a surrogate) taken as
// UTF-8, and a lone UTF-16 surrogate kept.
TEST(UndeclaredText, UnicodeByMarkOrValidityElseTheCodePage)
{
    const QByteArray cutHangul = QByteArray("ok") + QByteArray::fromHex("eab0");    // "가" without its last byte
    const QByteArray cutSurrogate = QByteArray("ok") + QByteArray::fromHex("eda0"); // U+D800 begun
    EXPECT_EQ(decodeUndeclared(cutHangul, cp949, true), QStringLiteral("ok"));
    EXPECT_EQ(decodeUndeclared(cutHangul, cp949, false), decode(cutHangul, cp949));
    EXPECT_EQ(decodeUndeclared(cutSurrogate, cp949, true), decode(cutSurrogate, cp949));
    EXPECT_EQ(decodeUndeclared(QByteArray::fromHex("efbbbf") + "a" + QByteArray::fromHex("ff"), cp949, false),
              QString::fromUtf8("a\xEF\xBF\xBD"));
    EXPECT_EQ(decodeUndeclared(QByteArray::fromHex("fffe410000d84200"), cp949, false),
              QString::fromUtf8("A\xEF\xBF\xBD"
                                "B"));
    EXPECT_EQ(decodeUndeclared(QByteArray::fromHex("feff0041d83ddc00"), cp949, false),
              QString::fromUtf8("A\xF0\x9F\x90\x80"));
}

} // namespace
} // namespace mivona::text
