#include "text/Charset.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivona::text {
namespace {

struct ContentTypeCase {
    const char *header;
    const char *charset;
};

void PrintTo(const ContentTypeCase &c, std::ostream *os) { *os << c.header; }

class CharsetFromContentType : public ::testing::TestWithParam<ContentTypeCase> {};

TEST_P(CharsetFromContentType, PicksTheCharsetParameter)
{
    EXPECT_EQ(charsetFromContentType(GetParam().header), QByteArray(GetParam().charset));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, CharsetFromContentType,
    ::testing::Values(ContentTypeCase{"text/html; charset=EUC-KR", "EUC-KR"},
                      ContentTypeCase{"text/html;charset=utf-8", "utf-8"},
                      ContentTypeCase{"text/html; CHARSET=\"euc-kr\"", "euc-kr"},
                      ContentTypeCase{"text/html; charset = utf-8 ", "utf-8"},
                      ContentTypeCase{"text/plain; format=flowed; charset=ks_c_5601-1987", "ks_c_5601-1987"},
                      ContentTypeCase{"text/plain; charset=\"utf-8\"; format=flowed", "utf-8"},
                      // a quoted value of another parameter may hold ';' and "charset="
                      ContentTypeCase{"text/plain; title=\"a;charset=x\"; charset=cp949", "cp949"},
                      ContentTypeCase{"text/plain; xcharset=latin1", ""}, ContentTypeCase{"text/plain; charset=", ""},
                      ContentTypeCase{"text/plain; charset", ""}, ContentTypeCase{"text/plain", ""},
                      ContentTypeCase{"charset=utf-8", ""}, // no media type: no parameters
                      ContentTypeCase{"", ""}));

TEST(IconvNameForCharset, KoreanLabelsDecodeAsCp949)
{
    for (const char *label : {"euc-kr", "EUC-KR", "ks_c_5601-1987", "KS_C_5601-1987", "windows-949"})
        EXPECT_EQ(iconvNameForCharset(label), QByteArray("CP949")) << label;
    EXPECT_EQ(iconvNameForCharset("utf-8"), QByteArray("utf-8"));
}

} // namespace
} // namespace mivona::text
