#include "text/CodePage.h"
#include "text/Unicode.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivona::text {
namespace {

const QByteArray cp949 = QByteArrayLiteral("CP949");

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
