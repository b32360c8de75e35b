// What the desktop's media controls see of the program and ask of it, over
// the windows with fake players.
#include "Fakes.h"
#include "FormHelpers.h"
#include "Printers.h"
#include "browse/frmDown2.h"
#include "desktop/MediaSession.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/Hotkeys.h"
#include "playback/Volume.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

using namespace mivona;
using mivona::test::play;
using mivona::test::raPlayer;
using mivona::test::wmPlayer;
using Status = MediaSession::Status;

namespace {

class Session : public ::testing::Test {
protected:
    Session() { env.context.settings.channelHost = QStringLiteral("tv.example:8417"); }

    void logIn()
    {
        main = forms.frmMain1();
        main->show();
    }
    // Changes are told on the next turn of the event loop.
    void turn() { QCoreApplication::processEvents(); }
    QString channel(int i) const
    {
        return hotkeys::channelAddress(hotkeys::channelTable().at(i), env.context.settings.channelHost);
    }
    QStringList loadedForms() const
    {
        QStringList names;
        for (int f = 0; f < FormCount; ++f)
            if (forms.isLoaded(static_cast<Form>(f)))
                names.append(formName(static_cast<Form>(f)));
        return names;
    }

    test::FakeEnvironment env;
    Forms forms{env.context};
    MediaSession session{forms, [this] { ++quits; }};
    frmMain1 *main = nullptr;
    int quits = 0;
};

} // namespace

// Before the login nothing plays and nothing may be asked; asking and
// commanding make no window.
TEST_F(Session, BeforeTheLoginAsksAndMakesNothing)
{
    const MediaSession::Snapshot s = session.snapshot();
    EXPECT_EQ(s.status, Status::Stopped);
    EXPECT_FALSE(s.loggedIn);
    EXPECT_TRUE(s.title.isEmpty());
    EXPECT_EQ(s.volume, 1.0);
    EXPECT_FALSE(session.positionUs());
    session.play();
    session.next();
    session.previous();
    session.playPause();
    EXPECT_FALSE(session.seekToUs(1000));
    EXPECT_EQ(loadedForms(), QStringList());
}

// What plays and how, from either player; the title from the clip, else
// from the browser windows; the length only where the clip has one.
TEST_F(Session, StatusTitleAndLengthFromThePlayers)
{
    logIn();
    QSignalSpy changed(&session, &MediaSession::changed);
    play(main, "M", "티");
    test::FakeMediaPlayer *wm = wmPlayer(forms);
    wm->playState = MediaPlayerControl::Waiting;
    emit wm->PlayStateChange(wm->playState);
    wm->playState = MediaPlayerControl::Playing;
    emit wm->PlayStateChange(wm->playState);
    turn();
    EXPECT_EQ(changed.count(), 1) << "several changes in one turn are told once";
    EXPECT_EQ(session.snapshot().status, Status::Playing);
    EXPECT_EQ(session.snapshot().source, QStringLiteral("src"));
    EXPECT_FALSE(session.snapshot().lengthUs);
    EXPECT_FALSE(session.snapshot().seekable);

    // The main window's programme string is no title of what plays.
    main->Ch_String = QStringLiteral("mms://tv.example:8417/imbclivetv");
    EXPECT_EQ(session.snapshot().title, QString());
    forms.frmDown2()->Text1->setText(QStringLiteral("bar title"));
    EXPECT_EQ(session.snapshot().title, QStringLiteral("bar title"));
    wm->clipTitle = QStringLiteral("clip title");
    wm->duration = 12.5;
    wm->position = 3.25;
    EXPECT_EQ(session.snapshot().title, QStringLiteral("clip title"));
    EXPECT_EQ(session.snapshot().lengthUs, 12'500'000);
    EXPECT_TRUE(session.snapshot().seekable);
    EXPECT_EQ(session.positionUs(), 3'250'000);
    EXPECT_TRUE(session.seekToUs(-5));
    EXPECT_EQ(wm->calls.last(), QStringLiteral("CurrentPosition=0"));

    wm->playState = MediaPlayerControl::Paused;
    EXPECT_EQ(session.snapshot().status, Status::Paused);
    wm->playState = MediaPlayerControl::Stopped;
    EXPECT_EQ(session.snapshot().status, Status::Stopped);
    EXPECT_FALSE(session.snapshot().lengthUs) << "a stopped clip has no length to show";

    // The RealAudio player: contacting and buffering count as playing.
    play(main, "R", "라");
    for (int state : {RealAudioControl::Contacting, RealAudioControl::BufferingState, RealAudioControl::Playing}) {
        raPlayer(forms)->playState = state;
        EXPECT_EQ(session.snapshot().status, Status::Playing) << state;
    }
    changed.clear();
    emit raPlayer(forms)->OnPlayStateChange(RealAudioControl::Playing);
    turn();
    EXPECT_EQ(changed.count(), 1);
}

// The title and the length name what plays now, whatever the browser
// windows' labels still show from before: a channel by the table's name
// (unless its stream has a title of its own) and without a length, however
// much of it has come; a file by its name; anything else by the labels.
TEST_F(Session, TheTitleIsOfWhatPlaysNow)
{
    logIn();
    forms.frmDown2()->Text1->setText(QStringLiteral("KBS 2TV"));
    struct Case {
        QString source;
        QString clipTitle;
        QString title;
        bool length;
    } cases[] = {
        {channel(5), {}, QStringLiteral("EBS 위성 1"), false},
        {channel(1), {}, QStringLiteral("채널 I"), false},
        {channel(0), QStringLiteral("MBC 뉴스"), QStringLiteral("MBC 뉴스"), false},
        {QStringLiteral("/media/films/clip.mp4"), {}, QStringLiteral("clip.mp4"), true},
        {QStringLiteral("file:///media/films/a%20b.mkv"), {}, QStringLiteral("a b.mkv"), true},
        {QStringLiteral("http://vod.example/m/123.asf"), {}, QStringLiteral("KBS 2TV"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        main->PlayCH({c.source, PlayerKind::Media, ContentMark::Tv, SourceOrigin::Member});
        test::FakeMediaPlayer *wm = wmPlayer(forms);
        ASSERT_NE(wm, nullptr);
        wm->playState = MediaPlayerControl::Playing;
        wm->clipTitle = c.clipTitle;
        wm->duration = 40.0;
        const MediaSession::Snapshot s = session.snapshot();
        EXPECT_EQ(s.source, c.source);
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.lengthUs.has_value(), c.length);
        EXPECT_EQ(s.seekable, c.length);
    }
}

// Next and previous go through the sixteen channels in the table's order,
// round the ends; from what is not a channel, to the first or the last.
TEST_F(Session, NextAndPreviousZapInTheTablesOrder)
{
    logIn();
    const int count = static_cast<int>(hotkeys::channelTable().size());
    ASSERT_EQ(count, 16);
    struct Case {
        int from;
        bool next;
        int to;
    } cases[] = {
        {-1, true, 0}, {-1, false, 15}, {0, true, 1}, {7, true, 8}, {15, true, 0}, {0, false, 15}, {9, false, 8},
    };
    for (const Case &c : cases) {
        if (c.from < 0)
            play(main, "M", "동");
        else
            main->lastSource = channel(c.from);
        c.next ? session.next() : session.previous();
        EXPECT_EQ(main->lastSource, channel(c.to)) << c.from << (c.next ? " next" : " previous");
        EXPECT_EQ(wmPlayer(forms)->source, channel(c.to));
        EXPECT_EQ(main->str라티, ContentMark::Tv);
    }
}

// The pad's play and stop reach both players; play-pause stops what plays.
TEST_F(Session, PlayPauseAndStopAsThePad)
{
    logIn();
    session.playPause();
    EXPECT_EQ(wmPlayer(forms)->calls.last(), QStringLiteral("Play"));
    EXPECT_EQ(raPlayer(forms)->calls.last(), QStringLiteral("DoPlay"));
    wmPlayer(forms)->playState = MediaPlayerControl::Playing;
    session.playPause();
    EXPECT_EQ(wmPlayer(forms)->calls.last(), QStringLiteral("Stop"));
    EXPECT_EQ(raPlayer(forms)->calls.last(), QStringLiteral("DoStop"));
}

// The volume is the sound device's, in both directions: set from the
// desktop, the panel's knob follows; dragged, the desktop is told.
TEST_F(Session, VolumeAndThePanelsSlider)
{
    logIn();
    frmRemocon *panel = forms.frmRemocon();
    QSignalSpy changed(&session, &MediaSession::changed);

    session.setVolume(0.5);
    EXPECT_EQ(env.sound.volume(), 0x80008000u);
    EXPECT_DOUBLE_EQ(panel->imgVol->Left(), volume::knobForDeviceVolume(0x80008000u));
    turn();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NEAR(session.snapshot().volume, 0.5, 1e-4);

    struct Case {
        double asked;
        quint32 device;
    } cases[] = {{1.5, 0xFFFFFFFFu}, {-1, 0}, {0.0, 0}, {1.0, 0xFFFFFFFFu}};
    for (const Case &c : cases) {
        session.setVolume(c.asked);
        EXPECT_EQ(env.sound.volume(), c.device) << c.asked;
    }
    const int set = static_cast<int>(env.sound.history.size());
    session.setVolume(std::nan(""));
    EXPECT_EQ(env.sound.history.size(), set) << "not a number changes nothing";

    // A drag: the knob stays where the pointer put it, the volume follows.
    panel->imgVol->setLeft(110);
    panel->imgVol_MouseDown(Qt::LeftButton, {}, 30, 0);
    panel->imgVol_MouseMove(Qt::LeftButton, {}, 30 + 7.5 * 15, 0);
    EXPECT_DOUBLE_EQ(panel->imgVol->Left(), 117.5);
    EXPECT_EQ(env.sound.volume(), volume::deviceVolumeForKnob(117.5));
    EXPECT_NEAR(session.snapshot().volume, (volume::deviceVolumeForKnob(117.5) & 0xFFFF) / 65535.0, 1e-9);
}

// Raise brings up the main window, restored from minimised; before the
// login, the login window. Quit ends the program after the caller's answer.
TEST_F(Session, RaiseAndQuit)
{
    logIn();
    main->showMinimized();
    session.raise();
    EXPECT_FALSE(main->isMinimized());
    session.quit();
    EXPECT_EQ(quits, 0);
    turn();
    EXPECT_EQ(quits, 1);
}

// A local file plays as the pad's open button plays it; what the program
// cannot play, or what is not there, does nothing.
TEST_F(Session, OpenFileAsThePad)
{
    logIn();
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.wmv"));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString &path : {clip, text}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(session.openFile(clip));
    EXPECT_EQ(main->lastSource, clip);
    EXPECT_EQ(main->str라티, ContentMark::Film);
    EXPECT_FALSE(session.openFile(text));
    EXPECT_FALSE(session.openFile(dir.filePath(QStringLiteral("gone.wmv"))));
    EXPECT_FALSE(session.openFile(dir.path() + QStringLiteral("/")));
    EXPECT_EQ(main->lastSource, clip);
}
