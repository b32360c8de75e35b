#include "browse/CategoryPages.h"
#include "protocol/ServicePaths.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivona::categories {

void PrintTo(const ProgrammeRecord &r, std::ostream *os)
{
    *os << '{';
    ::PrintTo(r.parent, os);
    *os << ", ";
    ::PrintTo(r.title, os);
    *os << ", ";
    ::PrintTo(r.key, os);
    *os << '}';
}

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// One menu entry as the service writes it: the name, two characters that
// are dropped, ";" and two that are skipped.
QString entry(const char *name) { return u8(name) + u8("  ;\r\n"); }

// One list record: category, "#", six characters, title, ";", six
// characters, key, "$", six characters.
QString record(const char *parent, const char *title, const char *key)
{
    const QString fill = u8("<br>\r\n");
    return u8(parent) + u'#' + fill + u8(title) + u';' + fill + u8(key) + u'$' + fill;
}

const char *const clipKey = "http://127.0.0.1:8417/media/clip.mpgM티";

struct MenuCase {
    const char *name;
    QString reply;
    QStringList names;
};

void PrintTo(const MenuCase &c, std::ostream *os) { *os << c.name; }

class MenuPage : public ::testing::TestWithParam<MenuCase> {};

// Catches an off-by-one in the dropped or skipped characters, a name made
// from text that no ";" ends, a separator read inside the skipped pair, and
// a pending text too short to lose two characters turned into a name.
TEST_P(MenuPage, GivesTheNamesInPageOrder) { EXPECT_EQ(menuNames(GetParam().reply), GetParam().names); }

INSTANTIATE_TEST_SUITE_P(
    CategoryPages, MenuPage,
    ::testing::Values(
        MenuCase{"worked example", entry("뉴스") + entry("교양"), {u8("뉴스"), u8("교양")}},
        MenuCase{"any two characters are dropped", u8("뉴스\r\n;\r\n교양xy;ab"), {u8("뉴스"), u8("교양")}},
        MenuCase{"text after the last separator", entry("뉴스") + u8("교양  "), {u8("뉴스")}},
        MenuCase{"pending text of one character", u8("a;\r\n") + entry("뉴스"), {u8("뉴스")}},
        MenuCase{"pending text of exactly two", u8("ab;\r\n") + entry("뉴스"), {QString(), u8("뉴스")}},
        MenuCase{"separators inside the skipped pair", u8("뉴스  ;;;교양  ;;;"), {u8("뉴스"), u8("교양")}},
        MenuCase{"only separators", u8(";;;;;;;"), {}},
        MenuCase{"ends right after the separator", u8("뉴스  ;"), {u8("뉴스")}},
        MenuCase{"ends inside the skipped pair", u8("뉴스  ;\r"), {u8("뉴스")}},
        MenuCase{"repeated name kept", entry("뉴스") + entry("뉴스"), {u8("뉴스"), u8("뉴스")}},
        MenuCase{"no separator", u8("뉴스 교양 영화"), {}}, MenuCase{"empty reply", QString(), {}},
        // Characters are UTF-16 units: one outside the basic plane is two.
        MenuCase{"a surrogate pair is the two dropped characters", u8("한국 영화😀;\r\n"), {u8("한국 영화")}}));

struct ListCase {
    const char *name;
    QString reply;
    QList<ProgrammeRecord> records;
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class ListPage : public ::testing::TestWithParam<ListCase> {};

// Catches fields cut at the wrong place, a separator taken in the wrong
// state, a record kept that its "$" never closed, and a skip running past
// the end of the reply.
TEST_P(ListPage, GivesTheCompleteRecordsInPageOrder) { EXPECT_EQ(listRecords(GetParam().reply), GetParam().records); }

INSTANTIATE_TEST_SUITE_P(
    CategoryPages, ListPage,
    ::testing::Values(
        ListCase{"worked example", record("뉴스", "저녁 뉴스", clipKey), {{u8("뉴스"), u8("저녁 뉴스"), u8(clipKey)}}},
        ListCase{"records in page order",
                 record("교양", "다큐 세상", "b") + record("뉴스", "아침 뉴스", "a"),
                 {{u8("교양"), u8("다큐 세상"), u8("b")}, {u8("뉴스"), u8("아침 뉴스"), u8("a")}}},
        // The tree drops it; the scanner does not know the names.
        ListCase{
            "category of no menu name", record("없는 분류", "제목", "k"), {{u8("없는 분류"), u8("제목"), u8("k")}}},
        ListCase{"incomplete last record",
                 record("뉴스", "하나", "a") + u8("뉴스#<br>\r\n둘;<br>\r\nhttp://127.0.0.1/x"),
                 {{u8("뉴스"), u8("하나"), u8("a")}}},
        ListCase{"ends right after the key's separator",
                 u8("뉴스#123456제목;123456키$"),
                 {{u8("뉴스"), u8("제목"), u8("키")}}},
        ListCase{"ends right after the category's separator",
                 record("뉴스", "하나", "a") + u8("교양#"),
                 {{u8("뉴스"), u8("하나"), u8("a")}}},
        ListCase{"ends right after the title's separator", u8("뉴스#123456제목;"), {}},
        ListCase{"ends inside the skipped six", u8("뉴스#12"), {}},
        // Each state looks only for its own separator.
        ListCase{"other states' separators are text",
                 u8("a;b$c#123456d#e$f;123456g#h;i$123456"),
                 {{u8("a;b$c"), u8("d#e$f"), u8("g#h;i")}}},
        ListCase{"separators inside the skipped six",
                 u8("뉴스#######제목;;;;;;;키$$$$$$$"),
                 {{u8("뉴스"), u8("제목"), u8("키")}}},
        ListCase{"empty title and key", u8("뉴스#123456;123456$123456"), {{u8("뉴스"), QString(), QString()}}},
        // It would be a root among the categories, and one that plays.
        ListCase{"empty category name",
                 record("뉴스", "하나", "a") + record("", "떠돌이", "http://h/x.mpgM티") + u8("#123456;123456$123456")
                     + record("뉴스", "둘", "b"),
                 {{u8("뉴스"), u8("하나"), u8("a")}, {u8("뉴스"), u8("둘"), u8("b")}}},
        ListCase{"a title that is another record's key",
                 record("뉴스", "하나", "둘") + record("뉴스", "둘", "셋"),
                 {{u8("뉴스"), u8("하나"), u8("둘")}, {u8("뉴스"), u8("둘"), u8("셋")}}},
        ListCase{"no record separator", u8("뉴스#<br>\r\n제목;<br>\r\n키"), {}},
        ListCase{"a menu page", entry("뉴스") + entry("교양"), {}}, ListCase{"empty reply", QString(), {}},
        ListCase{"surrogate pairs in the skipped six",
                 u8("외국방송#😀😀😀해외 뉴스;😀😀😀키$😀😀😀"),
                 {{u8("외국방송"), u8("해외 뉴스"), u8("키")}}}));

// The service tells the categories apart by the query value alone.
TEST(CategoryPaths, CarryTheIndexAsAPlainNumber)
{
    for (const int index : {2, 3, 4, 7}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(menuPath(index),
                  QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=") + QString::number(index));
        EXPECT_EQ(listPath(index),
                  QLatin1String(service_paths::CategoryList) + QStringLiteral("?list=") + QString::number(index));
        EXPECT_TRUE(listPath(index).startsWith(listPathPrefix()));
    }
}

} // namespace
} // namespace mivona::categories
