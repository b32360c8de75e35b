// The category pages of the local service: the menu and list pages of the
// tree categories, read with the client's own scanners, name programmes
// whose keys point back at the host asked and whose media play from it; the
// web categories' pages come in the code page; an unknown category gets an
// empty reply; and the large lists made for measuring the client.
#include "LocalService.h"
#include "Printers.h"
#include "browse/CategoryPages.h"
#include "protocol/ServicePaths.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>

#include <httplib.h>

namespace mivona {
namespace {

using categories::ProgrammeRecord;

const QByteArray cp949 = QByteArrayLiteral("CP949");

struct Reply {
    int status = 0;
    std::string contentType;
    QByteArray body;
};

// A whole GET of `target`, with `host` as the Host header when given.
Reply get(quint16 port, const QString &target, const std::string &host = {})
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20);
    httplib::Headers headers;
    if (!host.empty())
        headers.emplace("Host", host);
    Reply reply;
    if (const auto res = client.Get(target.toStdString(), headers)) {
        reply.status = res->status;
        reply.contentType = res->get_header_value("Content-Type");
        reply.body = QByteArray(res->body.data(), static_cast<qsizetype>(res->body.size()));
    }
    return reply;
}

// The status of a GET of `address` without reading its body: a live
// channel's never ends.
int statusOf(const QString &address)
{
    const QUrl url(address);
    httplib::Client client(url.host().toStdString(), url.port(80));
    client.set_read_timeout(10);
    int status = 0;
    client.Get(
        url.path(QUrl::FullyEncoded).toStdString(),
        [&status](const httplib::Response &res) {
            status = res.status;
            return false;
        },
        [](const char *, size_t) { return false; });
    return status;
}

struct TreePages {
    QStringList names;
    QList<ProgrammeRecord> records;
};

// What the client builds a tree category from, decoded as it decodes them.
TreePages treePages(quint16 port, int index, const std::string &host = {})
{
    const Reply menu = get(port, categories::menuPath(index), host);
    const Reply list = get(port, categories::listPath(index), host);
    EXPECT_EQ(menu.status, 200);
    EXPECT_EQ(list.status, 200);
    // No charset: the client falls back to its code page.
    EXPECT_EQ(menu.contentType, "text/html");
    EXPECT_EQ(list.contentType, "text/html");
    return {categories::menuNames(text::decode(menu.body, cp949)),
            categories::listRecords(text::decode(list.body, cp949))};
}

struct TreeCase {
    int index;
    const char *kindAndMark; // "" for the links, opened as they are
};

const TreeCase treeCases[] = {{2, "M티"}, {3, "R라"}, {4, ""}, {7, "M티"}};

class ServiceCategories : public test::WithLocalService {};

// Catches a page the scanners cannot read (a filler that holds a separator,
// a field cut one character off), a record under a category its menu does
// not name, a key that points elsewhere or lacks its player kind and mark,
// and a programme whose medium the service does not have.
TEST_F(ServiceCategories, TreePagesGiveProgrammesThatPlayFromTheService)
{
    const QString here = QStringLiteral("http://") + service->hostPort() + u'/';
    for (const TreeCase &c : treeCases) {
        SCOPED_TRACE(c.index);
        const TreePages pages = treePages(service->port(), c.index);
        ASSERT_GE(pages.names.size(), 2);
        EXPECT_EQ(QSet<QString>(pages.names.begin(), pages.names.end()).size(), pages.names.size());
        ASSERT_FALSE(pages.records.isEmpty());
        QSet<QString> filled;
        for (const ProgrammeRecord &r : pages.records) {
            SCOPED_TRACE(r.key.toStdString());
            EXPECT_TRUE(pages.names.contains(r.parent)) << r.parent.toStdString();
            EXPECT_FALSE(r.title.trimmed().isEmpty());
            filled.insert(r.parent);
            const QString suffix = QString::fromUtf8(c.kindAndMark);
            ASSERT_TRUE(r.key.endsWith(suffix));
            const QString address = r.key.chopped(suffix.size());
            if (address.startsWith(u"https://"))
                continue; // a link off this machine, for the desktop's browser
            ASSERT_TRUE(address.startsWith(here));
            EXPECT_EQ(statusOf(address), 200);
        }
        EXPECT_EQ(filled.size(), pages.names.size()); // no empty category
    }
    // The links include one secure address off the service.
    const TreePages links = treePages(service->port(), 4);
    EXPECT_TRUE(std::any_of(links.records.begin(), links.records.end(),
                            [](const ProgrammeRecord &r) { return r.key.startsWith(u"https://"); }));
}

// The category names reach the client in the code page: "한국 영화" as its
// CP949 bytes, written out so the expectation does not rest on the converter.
TEST_F(ServiceCategories, MenuComesInTheCodePage)
{
    const Reply menu = get(service->port(), categories::menuPath(2));
    EXPECT_TRUE(menu.body.startsWith(QByteArray::fromHex("c7d1b1b920bfb5c8ad"))) << menu.body.toHex().constData();
}

// Keys are written for the host the client used: the service may be
// reached under any name and port.
TEST_F(ServiceCategories, KeysPointAtTheHostAsked)
{
    const TreePages pages = treePages(service->port(), 2, "tv.mivona.test:8417");
    ASSERT_FALSE(pages.records.isEmpty());
    for (const ProgrammeRecord &r : pages.records)
        EXPECT_TRUE(r.key.startsWith(u"http://tv.mivona.test:8417/media/")) << r.key.toStdString();
}

// Only the four tree categories have menus and lists; anything else gets an
// empty reply, which the client shows as an empty tree.
TEST_F(ServiceCategories, UnknownIndexGivesAnEmptyReply)
{
    using service_paths::CategoryList, service_paths::CategoryMenu;
    const std::pair<const char *, const char *> targets[] = {
        {CategoryMenu, "?sub=0"}, {CategoryList, "?list=1"},  {CategoryMenu, "?sub=5"},  {CategoryList, "?list=6"},
        {CategoryMenu, "?sub=8"}, {CategoryList, "?list=-1"}, {CategoryMenu, "?sub=02"}, {CategoryList, "?list=%202"},
        {CategoryMenu, ""},       {CategoryList, "?sub=2"},   {CategoryMenu, "?list=2"},
    };
    for (const auto &[path, query] : targets) {
        const QString target = QLatin1String(path) + QLatin1String(query);
        SCOPED_TRACE(target.toStdString());
        const Reply r = get(service->port(), target);
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.body.isEmpty()) << r.body.constData();
    }
}

// The web categories' pages are stored in UTF-8 and sent in the code page,
// declared for the browser by their meta element.
TEST_F(ServiceCategories, WebCategoryPagesComeInTheCodePage)
{
    const char *const pages[] = {service_paths::BroadcastTv, service_paths::CableTv, service_paths::MusicVideos,
                                 service_paths::LiveMusic};
    for (const char *page : pages) {
        SCOPED_TRACE(page);
        QFile file(QStringLiteral(MIVONA_CONTENT_DIR) + QString::fromLatin1(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString stored = QString::fromUtf8(file.readAll());
        const Reply r = get(service->port(), QString::fromLatin1(page));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "text/html");
        EXPECT_EQ(r.body, text::encode(stored, cp949));
        EXPECT_EQ(text::decode(r.body, cp949), stored); // nothing the code page lacks
        EXPECT_TRUE(r.body.contains("<meta charset=\"euc-kr\">"));
    }
}

// The large lists: a hundred categories, the records spread evenly over
// them and all under a named one, each list made once yet written for the
// host of each request.
TEST(ServiceLargeLists, HundredCategoriesWithTheRecordsSpreadEvenly)
{
    test::LocalService service;
    ASSERT_TRUE(service.start(QString::fromUtf8(MIVONA_CONTENT_DIR),
                              {QStringLiteral("--list-records"), QStringLiteral("1000")}));
    const std::string hosts[] = {"tv.mivona.test:8417", service.hostPort().toStdString()};
    for (const TreeCase &c : treeCases) {
        for (const std::string &host : hosts) {
            SCOPED_TRACE(std::to_string(c.index) + " via " + host);
            const TreePages pages = treePages(service.port(), c.index, host);
            ASSERT_EQ(pages.names.size(), 100);
            EXPECT_EQ(QSet<QString>(pages.names.begin(), pages.names.end()).size(), 100);
            ASSERT_EQ(pages.records.size(), 1000);
            QHash<QString, int> perCategory;
            QSet<QString> titles;
            for (const ProgrammeRecord &r : pages.records) {
                ++perCategory[r.parent];
                titles.insert(r.title);
                EXPECT_TRUE(r.key.endsWith(QString::fromUtf8(c.kindAndMark)));
                if (!r.key.startsWith(u"https://")) {
                    EXPECT_TRUE(r.key.startsWith(QStringLiteral("http://") + QString::fromStdString(host) + u'/'))
                        << r.key.toStdString();
                }
            }
            EXPECT_EQ(titles.size(), 1000);
            EXPECT_EQ(perCategory.size(), 100);
            for (const QString &name : pages.names)
                EXPECT_EQ(perCategory.value(name), 10) << name.toStdString();
        }
    }
    // A key of the large list plays from the service as well.
    const TreePages films = treePages(service.port(), 2);
    ASSERT_FALSE(films.records.isEmpty());
    EXPECT_EQ(statusOf(films.records.last().key.chopped(2)), 200);
}

} // namespace
} // namespace mivona
