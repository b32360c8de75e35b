// Every way a source reaches the players tells them where it came from:
// only the member's own choices may name local files.
#include "Fakes.h"
#include "FormHelpers.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QWindow>
#include <QTemporaryDir>

using namespace mivona;
using mivona::test::flushDeletes;
using mivona::test::wmPlayer;

namespace {

class SourceOrigins : public ::testing::Test {
protected:
    SourceOrigins()
    {
        main = forms.frmMain1();
        main->show();
        panel = forms.frmRemocon();
    }
    // What the player was last asked to open, and from where.
    std::pair<QString, SourceOrigin> opened() { return {wmPlayer(forms)->source, wmPlayer(forms)->origin}; }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    frmRemocon *panel = nullptr;
};

} // namespace

TEST_F(SourceOrigins, EachWayToPlayTellsWhereItsSourceCameFrom)
{
    // A programme of the service's tree, with a key that names a local file.
    panel->imgCN_Click(2);
    frmDown *down = forms.frmDown();
    down->TreeView1->add(QString(), QStringLiteral("분류"), QStringLiteral("분류"), 1, 2);
    down->TreeView1_NodeClick(
        down->TreeView1->add(QStringLiteral("분류"), QStringLiteral("/etc/passwdM티"), QStringLiteral("t"), 3, 4));
    down->TreeView1_DblClick();
    EXPECT_EQ(opened(), std::make_pair(QStringLiteral("/etc/passwd"), SourceOrigin::Service));

    // A video command's reply.
    panel->imgCN_Click(5);
    env.components.transfer.replies.insert(env.context.settings.service + QLatin1String(service_paths::OneVideo)
                                               + QStringLiteral("?list=1&sel=s"),
                                           FetchResult{true, QStringLiteral("file:///etc/passwd"), {}, 200});
    auto *view = static_cast<test::FakeWebBrowser *>(down->WebBrowser1);
    view->Navigate(env.context.settings.service + QLatin1String(service_paths::MusicVideos));
    view->completeNavigation(QString(45, u'x') + QStringLiteral("마시s11") + QString(30, u'z'));
    EXPECT_EQ(opened(), std::make_pair(QStringLiteral("file:///etc/passwd"), SourceOrigin::Service));

    // The jukebox: a service list entry, the service list played whole, and
    // the member's MP3 list.
    const struct {
        int padButton; // 1: live music, 2: MP3
        SourceOrigin single, whole;
    } lists[] = {{1, SourceOrigin::Service, SourceOrigin::ServiceList},
                 {2, SourceOrigin::Member, SourceOrigin::Member}};
    for (const auto &l : lists) {
        panel->imgS_Click(l.padButton);
        flushDeletes();
        frmJuke *juke = forms.frmJuke();
        juke->addEntry(QStringLiteral("/home/member/a.mp3xx"), QStringLiteral("곡"));
        juke->TreeView1_NodeClick(juke->TreeView1->roots().last());
        juke->TreeView1_DblClick();
        EXPECT_EQ(opened().second, l.single) << l.padButton;
        juke->Toolbar1_Click(6); // play the list
        EXPECT_EQ(opened(), std::make_pair(env.context.settings.dataFile(QStringLiteral("\\playplay")), l.whole))
            << l.padButton;
    }

    // A file the member chose with the pad's 동영상 button.
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mpg"));
    QFile(clip).open(QIODevice::WriteOnly);
    env.fileDialog.answer = clip;
    panel->imgS_Click(0);
    EXPECT_EQ(opened(), std::make_pair(clip, SourceOrigin::Member));

    // A channel key: the program's own table, a network address.
    wmPlayer(forms)->origin = SourceOrigin::Member;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(main->windowHandle(), &key);
    EXPECT_EQ(opened().second, SourceOrigin::Service);
}
