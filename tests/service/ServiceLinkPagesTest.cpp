// The service's command pages, reached through the links of the channel and
// music index pages and loaded in the real web view: each page's marker and
// fields stand at the character positions where the client reads them in
// the serialized document, and the replies that the client then fetches
// parse as it parses them and name media that the service answers.
#include "Fakes.h"
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"
#include "components/webengine/WebEngineBrowser.h"
#include "protocol/ServicePaths.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <httplib.h>

namespace mivona {
namespace {

using test::waitFor;

const QByteArray cp949 = QByteArrayLiteral("CP949");

// 1-based, as the client cuts the document text.
QString mid(const QString &s, qsizetype from, qsizetype n) { return s.mid(from - 1, n); }
QChar at(const QString &s, qsizetype pos) { return pos >= 1 && pos <= s.size() ? s[pos - 1] : QChar(); }

struct Reply {
    int status = 0;
    std::string contentType;
    QString text; // decoded from the code page
};

Reply get(const QString &address)
{
    const QUrl url(address);
    httplib::Client client(url.host().toStdString(), url.port(80));
    client.set_read_timeout(20);
    Reply reply;
    if (const auto res = client.Get(url.path(QUrl::FullyEncoded).toStdString()
                                    + (url.hasQuery() ? '?' + url.query(QUrl::FullyEncoded).toStdString() : ""))) {
        reply.status = res->status;
        reply.contentType = res->get_header_value("Content-Type");
        reply.text = text::decode(QByteArray(res->body.data(), static_cast<qsizetype>(res->body.size())), cp949);
    }
    return reply;
}

// The status and type of a GET without reading its body: a live channel's
// never ends.
std::pair<int, std::string> headOf(const QString &address)
{
    const QUrl url(address);
    httplib::Client client(url.host().toStdString(), url.port(80));
    client.set_read_timeout(10);
    std::pair<int, std::string> head;
    client.Get(
        url.path(QUrl::FullyEncoded).toStdString(),
        [&head](const httplib::Response &res) {
            head = {res.status, res.get_header_value("Content-Type")};
            return false;
        },
        [](const char *, size_t) { return false; });
    return head;
}

// What the client plays for an "mms://" address once MMS has been refused:
// the same host and path over HTTP.
QString overHttp(const QString &mms)
{
    EXPECT_TRUE(mms.startsWith(QLatin1String("mms://"))) << mms.toStdString();
    return QStringLiteral("http://") + mms.mid(6);
}

struct Record {
    QString title;
    QString address;
};

// A list reply read as the client reads it: ";" ends a title, "$" an
// address and two characters after it are skipped.
QList<Record> records(const QString &reply)
{
    QList<Record> out;
    QString title;
    QString acc;
    for (qsizetype i = 0; i < reply.size(); ++i) {
        const QChar c = reply[i];
        if (c == u';') {
            title = acc;
            acc.clear();
        } else if (c == u'$') {
            out.append({title, acc});
            acc.clear();
            i += 2;
        } else {
            acc += c;
        }
    }
    EXPECT_TRUE(acc.isEmpty()) << "text after the last record: " << acc.toStdString();
    return out;
}

class ServiceLinkPages : public test::WithLocalService {
protected:
    ServiceLinkPages() : browser(new WebEngineBrowser(&window, &shell))
    {
        window.resize(283, 213);
        browser->setWidth(283);
        browser->setHeight(213);
        window.show();
        QObject::connect(browser, &WebBrowserControl::NavigateComplete2, &window,
                         [this](const QString &url) { completed.append(url); });
    }

    // Loads `url` and gives the document text once the load has completed.
    QString load(const QString &url)
    {
        const qsizetype before = completed.size();
        browser->Navigate(url);
        EXPECT_TRUE(waitFor([&] { return completed.size() > before; }, 20000)) << url.toStdString();
        return documentText();
    }

    QString documentText()
    {
        QString result;
        bool done = false;
        browser->documentText([&](const QString &t) {
            result = t;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return result;
    }

    // The addresses that the index page at `path` links to.
    QStringList linksOf(const QString &path)
    {
        load(service->address() + path);
        QString result;
        bool done = false;
        browser->view()->page()->runJavaScript(QStringLiteral("[...document.links].map(a => a.href).join('\\n')"),
                                               [&](const QVariant &r) {
                                                   result = r.toString();
                                                   done = true;
                                               });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return result.split(u'\n', Qt::SkipEmptyParts);
    }

    QString base() const { return service->address(); }
    QString host() const { return service->hostPort(); }

    QWidget window;
    test::FakeShell shell;
    WebEngineBrowser *browser;
    QStringList completed;
};

QString param(const QString &url, const QString &name)
{
    return QUrlQuery(QUrl(url)).queryItemValue(name, QUrl::FullyDecoded);
}

// The single plays of both music pages: "정인" or "마시" at 46, the selection
// at 48, the id's length at 49 and the id from 50, as the link named them;
// the reply is a track name that plays from the service's music folder, or
// the address of one of its videos.
TEST_F(ServiceLinkPages, SinglePlayPagesCarryTheirFieldsAtTheirPositions)
{
    struct Case {
        const char *index;
        const char *command;
        const char *marker;
        const char *reply;
    };
    const Case cases[] = {
        {service_paths::LiveMusic, "/play.asp", "정인", service_paths::OneTrack},
        {service_paths::MusicVideos, "/mvplay.asp", "마시", service_paths::OneVideo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        QStringList commands;
        for (const QString &link : linksOf(QString::fromUtf8(c.index)))
            if (QUrl(link).path().endsWith(QLatin1String(c.command)))
                commands.append(link);
        ASSERT_GE(commands.size(), 5);
        QStringList picked;
        QStringList tracks;
        for (const QString &link : commands) {
            SCOPED_TRACE(link.toStdString());
            const QString t = load(link);
            EXPECT_EQ(mid(t, 46, 2), QString::fromUtf8(c.marker)) << t.left(80).toStdString();
            const QString sel = QString(at(t, 48));
            ASSERT_TRUE(at(t, 49).isDigit());
            const QString list = mid(t, 50, at(t, 49).digitValue());
            EXPECT_EQ(list, param(link, QStringLiteral("list")));
            EXPECT_EQ(sel, param(link, QStringLiteral("sel")));
            // Neither channel marker matches by chance.
            EXPECT_NE(mid(t, 48, 2), QStringLiteral("!!"));
            EXPECT_NE(mid(t, 48, 2), QStringLiteral("@@"));

            const Reply r = get(base() + QString::fromUtf8(c.reply) + QStringLiteral("?list=") + list
                                + QStringLiteral("&sel=") + sel);
            ASSERT_EQ(r.status, 200);
            ASSERT_FALSE(r.text.isEmpty());
            picked.append(list + sel);
            if (QLatin1String(c.marker) == QLatin1String("정인")) {
                EXPECT_FALSE(r.text.contains(u'/')) << r.text.toStdString();
                tracks.append(r.text);
                const auto head = headOf(overHttp(QStringLiteral("mms://") + host() + QStringLiteral("/music/") + r.text
                                                  + QStringLiteral(".wma")));
                EXPECT_EQ(head.first, 200);
                EXPECT_EQ(head.second, "audio/mpeg");
            } else {
                EXPECT_TRUE(r.text.startsWith(QStringLiteral("http://") + host() + QStringLiteral("/media/")))
                    << r.text.toStdString();
                EXPECT_EQ(headOf(r.text).first, 200);
            }
        }
        // Each link plays an entry of its own (and a track of its own: the
        // videos share the demo clips).
        picked.removeDuplicates();
        EXPECT_EQ(picked.size(), commands.size());
        const qsizetype named = tracks.size();
        tracks.removeDuplicates();
        EXPECT_EQ(tracks.size(), named);
    }
}

// The list loads: "숫자" or "넘버" at 46, the selection at 48, from 49 the
// ids each ended by "-" up to the first "<", as the link named them; each
// list reply parses into records whose addresses the service answers, and
// all the lists offered hold different tracks.
TEST_F(ServiceLinkPages, ListLoadPagesCarryTheirIdsUpToTheFirstTag)
{
    struct Case {
        const char *index;
        const char *command;
        const char *marker;
        const char *reply;
        bool liveMusic;
    };
    const Case cases[] = {
        {service_paths::LiveMusic, "/juke.asp", "숫자", service_paths::TrackList, true},
        {service_paths::MusicVideos, "/mvjuke.asp", "넘버", service_paths::VideoList, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        QStringList commands;
        for (const QString &link : linksOf(QString::fromUtf8(c.index)))
            if (QUrl(link).path().endsWith(QLatin1String(c.command)))
                commands.append(link);
        ASSERT_GE(commands.size(), 2);
        int largest = 0;
        for (const QString &link : commands) {
            SCOPED_TRACE(link.toStdString());
            const QString t = load(link);
            EXPECT_EQ(mid(t, 46, 2), QString::fromUtf8(c.marker)) << t.left(80).toStdString();
            const QString sel = QString(at(t, 48));
            EXPECT_EQ(sel, param(link, QStringLiteral("sel")));
            QStringList ids;
            QString current;
            qsizetype pos = 49;
            for (; pos <= t.size() && at(t, pos) != u'<'; ++pos) {
                if (at(t, pos) == u'-') {
                    ids.append(current);
                    current.clear();
                } else {
                    current += at(t, pos);
                }
            }
            ASSERT_LE(pos, t.size()) << "no \"<\" ends the ids";
            EXPECT_TRUE(current.isEmpty()) << "an id without its \"-\": " << current.toStdString();
            EXPECT_EQ(ids.join(u'-') + u'-', param(link, QStringLiteral("lists")));
            ASSERT_GE(ids.size(), 1);
            ASSERT_LE(ids.size(), 3);
            largest = std::max(largest, static_cast<int>(ids.size()));

            for (const QString &id : ids) {
                SCOPED_TRACE(id.toStdString());
                const Reply r = get(base() + QString::fromUtf8(c.reply) + QStringLiteral("?list=") + id
                                    + QStringLiteral("&sel=") + sel);
                ASSERT_EQ(r.status, 200);
                const QList<Record> list = records(r.text);
                ASSERT_GE(list.size(), 2) << r.text.toStdString();
                for (const Record &record : list) {
                    EXPECT_FALSE(record.title.isEmpty());
                    EXPECT_TRUE(std::any_of(record.title.begin(), record.title.end(), [](QChar ch) {
                        return ch.unicode() >= 0xAC00 && ch.unicode() <= 0xD7A3;
                    })) << record.title.toStdString();
                    const QString address = c.liveMusic
                        ? overHttp(QStringLiteral("mms://") + host() + QStringLiteral("/music/") + record.address
                                   + QStringLiteral(".wma"))
                        : record.address;
                    EXPECT_EQ(headOf(address).first, 200) << address.toStdString();
                }
            }
        }
        EXPECT_GE(largest, 2) << "no link loads more than one list";
    }
}

// The channel pages: "!!" (TV) or "@@" (cable) at 48, the value from 50 up
// to the 23rd-last character, the same as the channel's name the client
// shows; the channel reply, sent the value in the code page, is a source
// and an 11-character tail with the kind "M" and the mark "티", and the
// source streams from the service. Every channel of a page is another.
TEST_F(ServiceLinkPages, ChannelPagesCarryTheValueBeforeTheLast22Characters)
{
    struct Case {
        const char *index;
        const char *marker;
        const char *db;
    };
    const Case cases[] = {
        {service_paths::BroadcastTv, "!!", "tv"},
        {service_paths::CableTv, "@@", "ca"},
    };
    QStringList sources;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const QStringList links = linksOf(QString::fromUtf8(c.index));
        ASSERT_EQ(links.size(), 5);
        for (const QString &link : links) {
            SCOPED_TRACE(link.toStdString());
            const QString t = load(link);
            EXPECT_EQ(mid(t, 48, 2), QString::fromUtf8(c.marker)) << t.toStdString();
            ASSERT_GT(t.size(), 71);
            const QString value = mid(t, 50, t.size() - 71);
            EXPECT_FALSE(value.isEmpty());
            // Sent back in a query as it stands.
            for (const QChar ch : value)
                EXPECT_FALSE(ch.isSpace() || QStringLiteral("&#+%?<>").contains(ch)) << value.toStdString();

            const Reply r = get(base() + QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=")
                                + QLatin1String(c.db) + QStringLiteral("&List=") + text::queryValue(value, cp949));
            ASSERT_EQ(r.status, 200);
            const qsizetype n = r.text.size();
            ASSERT_GT(n, 11) << r.text.toStdString();
            EXPECT_EQ(at(r.text, n - 7), u'M');
            EXPECT_EQ(at(r.text, n - 3), u'티');
            const QString source = r.text.left(n - 11);
            EXPECT_TRUE(source.startsWith(QStringLiteral("mms://") + host() + u'/')) << source.toStdString();
            const auto head = headOf(overHttp(source));
            EXPECT_EQ(head.first, 200);
            EXPECT_EQ(head.second, "video/mp2t");
            sources.append(source);
        }
    }
    sources.removeDuplicates();
    EXPECT_EQ(sources.size(), 10);
}

// A command page for values that name nothing is missing, rather than a
// page that would send the client after them.
TEST_F(ServiceLinkPages, CommandPagesForUnknownValuesAreMissing)
{
    const std::pair<const char *, const char *> pages[] = {
        {service_paths::PlayTrackPage, "?list=zz&sel=1"},
        {service_paths::PlayTrackPage, "?list=k1&sel=9"},
        {service_paths::PlayVideoPage, "?list=v1&sel=0"},
        {service_paths::TrackJukeboxPage, "?lists=k1&sel=1"},
        {service_paths::TrackJukeboxPage, "?lists=k1-k2-k3-k4-&sel=1"},
        {service_paths::VideoJukeboxPage, "?lists=v1-zz-&sel=1"},
        {service_paths::ChannelPage, "?ch=nope"},
    };
    for (const auto &[path, query] : pages)
        EXPECT_EQ(get(base() + QLatin1String(path) + QLatin1String(query)).status, 404) << path << query;
}

// Values that name nothing get an empty reply, so that the client plays
// and adds nothing; a value in the code page is read as such (a channel
// name in Korean answers only when its bytes are decoded in it).
TEST_F(ServiceLinkPages, RepliesForUnknownValuesAreEmpty)
{
    const QString unknown[] = {
        QLatin1String(service_paths::OneTrack) + QStringLiteral("?list=zz&sel=1"),
        QLatin1String(service_paths::OneTrack) + QStringLiteral("?list=k1&sel=9"),
        QLatin1String(service_paths::OneTrack) + QStringLiteral("?list=k1"),
        QLatin1String(service_paths::OneVideo) + QStringLiteral("?list=v1&sel=x"),
        QLatin1String(service_paths::TrackList) + QStringLiteral("?list=&sel=1"),
        QLatin1String(service_paths::VideoList) + QStringLiteral("?list=v9&sel=1"),
        QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=tv&List=YTN")
            + text::queryValue(QStringLiteral("뉴스"), cp949),
        QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=ca&List=KBS1TV"),
        QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=ca&List=YTN")
            + text::queryValue(QStringLiteral("뉴스"), "UTF-8"),
    };
    for (const QString &path : unknown) {
        const Reply r = get(base() + path);
        EXPECT_EQ(r.status, 200) << path.toStdString();
        EXPECT_EQ(r.text, QString()) << path.toStdString();
    }
    const Reply known = get(base() + QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=ca&List=YTN")
                            + text::queryValue(QStringLiteral("뉴스"), cp949));
    EXPECT_TRUE(known.text.startsWith(QStringLiteral("mms://"))) << known.text.toStdString();
    // A track's name outside the lists has no file.
    EXPECT_EQ(headOf(base() + QStringLiteral("/music/nothing.wma")).first, 404);
}

// The status and type that a Windows Media player's MMS over HTTP request
// of `path` gets.
std::pair<int, std::string> mmsOverHttp(quint16 port, const std::string &path)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10);
    const httplib::Headers headers = {{"User-Agent", "NSPlayer/4.1.0.3856"},
                                      {"Pragma", "xClientGUID={c77e7400-738a-11d2-a7af-00a0c911b7b3}"}};
    std::pair<int, std::string> head;
    client.Get(
        path, headers,
        [&head](const httplib::Response &res) {
            head = {res.status, res.get_header_value("Content-Type")};
            return false;
        },
        [](const char *, size_t) { return false; });
    return head;
}

// A track's "mms://" address rolls over in the client: the default mode
// turns MMS over HTTP away at once (so the player moves on to plain HTTP),
// the plain mode, as an ordinary web server, sends the track to it.
TEST_F(ServiceLinkPages, TracksRefuseMmsOverHttpUnlessPlainHttp)
{
    EXPECT_EQ(mmsOverHttp(service->port(), "/music/k1t1.wma").first, 400);
    test::LocalService plain;
    ASSERT_TRUE(plain.startPlainHttp());
    EXPECT_EQ(mmsOverHttp(plain.port(), "/music/k1t1.wma"), std::make_pair(200, std::string("audio/mpeg")));
    EXPECT_EQ(headOf(plain.address() + QStringLiteral("/music/k1t1.wma")).first, 200);
}

} // namespace
} // namespace mivona
