#include "text/Str.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivona::text {
namespace {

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

} // namespace
} // namespace mivona::text
