// The service's command pages in the programme browser's real web view,
// with the real components and the local service: a link on an index page
// tunes a channel, plays a track or fills the jukebox; a page of another
// origin carrying a marker does nothing.
#include "Printers.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "components/MediaPlayerControl.h"
#include "components/WebBrowserControl.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace mivona;
using namespace mivona::test;

namespace {

class LinkPages : public test::WindowsUnderWm {
protected:
    // Opens a category's index page in the browser and waits until it is
    // there with its links.
    bool openIndex(qint16 category, const char *page)
    {
        forms->frmRemocon()->imgCN_Click(category);
        return waitFor([&] { return location().endsWith(QLatin1String(page)); }, 15000) && pageHas(".asp?");
    }
    // Whether the document shown holds `text` (asked until it does).
    bool pageHas(const char *text)
    {
        // Answers may come after this returns: the flag outlives it.
        auto has = std::make_shared<bool>(false);
        return waitFor(
            [&] {
                if (!*has) {
                    forms->frmDown()->WebBrowser1->documentText([has, text](const QString &doc) {
                        if (doc.contains(QLatin1String(text)))
                            *has = true;
                    });
                }
                return *has;
            },
            15000);
    }
    QString location()
    {
        return forms->isLoaded(Form::frmDown) ? forms->frmDown()->WebBrowser1->LocationURL() : QString();
    }
    // A click on the first link of the page whose address starts with
    // `href`, as the member's click on it.
    bool clickLink(const char *href)
    {
        auto *view = qobject_cast<QWebEngineView *>(forms->frmDown()->WebBrowser1->widget());
        if (!view)
            return false;
        view->page()->runJavaScript(QStringLiteral("(function(){var a=document.querySelector('a[href^=\"%1\"]');"
                                                   "if(a){a.click();}})()")
                                        .arg(QLatin1String(href)));
        return true;
    }
    qsizetype requests(const QString &part) const { return service->requestLog().filter(part).size(); }
};

} // namespace

// A channel link on the terrestrial index: the channel plays with a picture,
// both title labels show it, and the index is shown again.
TEST_F(LinkPages, ChannelLinkTunesTheChannel)
{
    ASSERT_TRUE(openIndex(0, service_paths::BroadcastTv)) << location().toStdString();
    settle(700);
    test::screenshot("browser-tv-index");
    const qsizetype tunes = requests(QStringLiteral("new_tvdo.asp"));
    ASSERT_TRUE(clickLink("channel.asp"));
    ASSERT_TRUE(waitFor([&] { return requests(QStringLiteral("new_tvdo.asp")) > tunes; }, 15000));
    MediaPlayerControl *player = mediaPlayerPlaying();
    ASSERT_TRUE(player);
    EXPECT_FALSE(forms->frmDown()->Text1->text().isEmpty());
    EXPECT_EQ(forms->frmDown2()->Text1->text(), forms->frmDown()->Text1->text());
    EXPECT_TRUE(waitFor([&] { return location().endsWith(QLatin1String(service_paths::BroadcastTv)); }, 15000))
        << location().toStdString();
    EXPECT_TRUE(waitFor(
        [&] {
            const QRect r = WindowManager::onScreen(xid(player->widget()));
            return !r.isEmpty() && test::isPicture(WindowManager::grabScreen(r));
        },
        10000))
        << "no picture";
    test::screenshot("browser-channel-tuned");

    // The other index pages, as the member finds them.
    ASSERT_TRUE(openIndex(1, service_paths::CableTv));
    settle(700);
    test::screenshot("browser-cable-index");
    ASSERT_TRUE(openIndex(5, service_paths::MusicVideos));
    settle(700);
    test::screenshot("browser-music-video-index");
}

// A track of the music page plays through the mms:// rollover.
TEST_F(LinkPages, MusicTrackPlays)
{
    ASSERT_TRUE(openIndex(6, service_paths::LiveMusic)) << location().toStdString();
    settle(700);
    test::screenshot("browser-music-index");
    ASSERT_TRUE(clickLink("play.asp"));
    MediaPlayerControl *player = mediaPlayerPlaying(20000);
    ASSERT_TRUE(player) << service->requestLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(requests(QStringLiteral("/music/")), 0);
    const double from = player->CurrentPosition().value_or(0);
    EXPECT_TRUE(waitFor([&] { return player->CurrentPosition().value_or(0) > from + 0.5; }, 5000));
}

// A list link fills the jukebox with the live music, writes its list file
// and the working playlist; the same list again adds nothing.
TEST_F(LinkPages, ListLinkFillsTheJukeboxOnce)
{
    ASSERT_TRUE(openIndex(6, service_paths::LiveMusic)) << location().toStdString();
    qsizetype filled = 0;
    for (int round = 0; round < 2; ++round) {
        const qsizetype lists = requests(QStringLiteral("jukelist.asp"));
        ASSERT_TRUE(clickLink("juke.asp"));
        ASSERT_TRUE(waitFor(
            [&] { return requests(QStringLiteral("jukelist.asp")) > lists && forms->isShown(Form::frmJuke); }, 15000));
        frmJuke *juke = forms->frmJuke();
        ASSERT_TRUE(waitFor([&] { return !juke->entries().isEmpty(); }, 5000));
        settle(500);
        if (round == 0)
            filled = juke->entries().size();
        else
            EXPECT_EQ(juke->entries().size(), filled) << "the same list added its tracks twice";
        EXPECT_EQ(forms->frmRemocon()->Ch_Num, 6);
        ASSERT_TRUE(openIndex(6, service_paths::LiveMusic));
    }
    EXPECT_TRUE(QFile::exists(real.context.settings.dataFile(QStringLiteral("\\music"))));
    EXPECT_TRUE(QFile::exists(real.context.settings.dataFile(QStringLiteral("\\playplay"))));
    test::screenshot("jukebox-filled-by-a-list");
}

// A page of another origin with a channel marker where the service puts it
// fetches nothing and plays nothing.
TEST_F(LinkPages, PageOfAnotherOriginDoesNothing)
{
    ASSERT_TRUE(openIndex(0, service_paths::BroadcastTv));
    test::TestHttpServer other;
    // As serialized: "<html><head></head><body>" is 25 characters.
    const std::string body = "<html><head></head><body>xxxxxxxxxxxxxxxxxxxxxx!!KBS 1</body></html>zzzzzzzzzzzzzzzz";
    other.reply("/page", 200, body, "text/html");
    other.start();
    const qsizetype before = service->requestLog().size();
    forms->frmDown()->WebBrowser1->Navigate(other.url("/page"));
    ASSERT_TRUE(waitFor([&] { return location().startsWith(other.url("/page")); }, 15000)) << location().toStdString();
    settle(1500);
    EXPECT_EQ(service->requestLog().mid(before).filter(QStringLiteral("new_tvdo")).size(), 0);
    EXPECT_FALSE(forms->isLoaded(Form::frmWM)
                 && forms->frmWM()->MediaPlayer1->PlayState() == MediaPlayerControl::Playing);
}
