// Text that comes from outside (the service, a stream, a tag, a folder's
// name) shows as it is written, whichever way it reaches a window: never
// read as markup, which would draw a local picture or read a file.
#include "Fakes.h"
#include "FormHelpers.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "remote/frmRemocon.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace mivona;
using mivona::test::PlainText;
using mivona::test::wmPlayer;

// Through every way a title reaches the browser windows: a programme
// clicked in the tree, a channel page tuned, a stream's own title, an entry
// clicked in the jukebox, an MP3 file's tag.
TEST_F(PlainText, TitlesShowAsWrittenOnEveryPath)
{
    QTemporaryDir music;
    int n = 0;
    for (const QString &title : titles()) {
        if (HasFailure())
            return;
        SCOPED_TRACE(title.left(40).toStdString());
        ++n;

        panel->imgCN_Click(2);
        TreeView *tree = forms.frmDown()->TreeView1;
        tree->add(QString(), QStringLiteral("분류"), QStringLiteral("분류"), 1, 2);
        TreeNode *node = tree->add(QStringLiteral("분류"), QStringLiteral("key%1M티").arg(n), title, 3, 4);
        ASSERT_TRUE(node);
        forms.frmDown()->TreeView1_NodeClick(node);
        expectBothTitles(title);

        panel->imgCN_Click(0);
        auto *view = static_cast<test::FakeWebBrowser *>(forms.frmDown()->WebBrowser1);
        view->Navigate(env.context.settings.service + QStringLiteral("/mivona/brod/ch.asp"));
        view->completeNavigation(QString(47, u'x') + QStringLiteral("!!") + title + QString(22, u'z'));
        expectBothTitles(title);

        test::play(main, "M");
        wmPlayer(forms)->clipTitle = title;
        emit wmPlayer(forms)->NewStream();
        expectBothTitles(title);

        frmJuke *juke = forms.frmJuke();
        juke->addEntry(QStringLiteral("mms://h/%1.wma").arg(n), title);
        juke->TreeView1_NodeClick(juke->TreeView1->roots().last());
        expectBothTitles(title);
        expectShownAsWritten(juke->Label1, juke->Label1->text());
    }

    // A tag holds 30 bytes: the titles that fit.
    for (const QString &title : titles()) {
        const QByteArray field = text::encode(title, "CP949");
        if (HasFailure())
            return;
        if (field.size() > 30)
            continue;
        SCOPED_TRACE(title.toStdString());
        QDir(music.path()).removeRecursively();
        QDir().mkpath(music.path());
        QFile mp3(music.filePath(QStringLiteral("song.mp3")));
        ASSERT_TRUE(mp3.open(QIODevice::WriteOnly));
        mp3.write(QByteArray(300, '\x11') + "TAG" + field.leftJustified(30, ' ') + QByteArray(95, '\0'));
        mp3.close();
        forms.remotePanel()->Ch_Num = 9;
        forms.unload(Form::frmJuke);
        frmJuke *juke = forms.frmJuke();
        env.folderPicker.answer = music.path();
        juke->Toolbar1_Click(4);
        ASSERT_FALSE(juke->TreeView1->roots().isEmpty());
        TreeNode *entry = juke->TreeView1->roots().last();
        const QString shown = juke->TreeView1->text(entry); // the tag's field, its padding kept
        EXPECT_EQ(shown.trimmed(), title);
        juke->TreeView1_NodeClick(entry);
        expectBothTitles(shown);
    }
}
