// The built program on a session bus of its own (the test runs under
// dbus-run-session), driven as the desktop's media keys and panels drive
// it: a client on the bus calls it and listens to what it tells.
#include "ProgramOnBus.h"
#include "Printers.h"
#include "Wait.h"
#include "playback/Hotkeys.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

using namespace mivona;
using mivona::test::waitFor;

namespace {

// Collects the program's PropertiesChanged signals.
class Listener : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;
    // The last value told for a property, if any.
    QVariant last(const QString &name) const
    {
        for (auto it = changes.crbegin(); it != changes.crend(); ++it)
            if (it->contains(name))
                return it->value(name);
        return {};
    }

public slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface == test::ProgramOnBus::Player)
            changes.append(changed);
    }
    void seeked(qlonglong positionUs) { seeks.append(positionUs); }
};

class MprisBus : public test::ProgramOnBus {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.connect(Service, Path, Properties, QStringLiteral("PropertiesChanged"), &listener,
                                SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        startProgram({QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"), QStringLiteral("null")});
    }

    QVariantMap metadata() { return qdbus_cast<QVariantMap>(property(Player, QStringLiteral("Metadata"))); }

    Listener listener;
};

} // namespace

// The root interface: who it is, and that it ends as the power button
// ends it.
TEST_F(MprisBus, IdentityAndQuit)
{
    EXPECT_EQ(property(Root, QStringLiteral("Identity")).toString(), QStringLiteral("Mivona"));
    EXPECT_EQ(property(Root, QStringLiteral("DesktopEntry")).toString(), QStringLiteral("org.mivona.Mivona"));
    EXPECT_TRUE(property(Root, QStringLiteral("CanQuit")).toBool());
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    EXPECT_EQ(metadata(), QVariantMap());

    EXPECT_EQ(call(Root, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(call(Root, QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(bus.interface()->isServiceRegistered(Service).value());
}

// Next zaps to the first built-in channel and it plays; play-pause and
// stop act as the pad; each change is told by a signal, not found by
// asking.
TEST_F(MprisBus, ZapPlayPauseAndStop)
{
    call(Player, QStringLiteral("Next"));
    ASSERT_TRUE(
        waitFor([&] { return listener.last(QStringLiteral("PlaybackStatus")) == QStringLiteral("Playing"); }, 15000));
    const QString host = QUrl(service->address()).authority();
    const QVariantMap first = qdbus_cast<QVariantMap>(listener.last(QStringLiteral("Metadata")));
    EXPECT_EQ(first.value(QStringLiteral("xesam:url")).toString(),
              hotkeys::channelAddress(hotkeys::channelTable().constFirst(), host));
    EXPECT_TRUE(first.contains(QStringLiteral("mpris:trackid")));
    EXPECT_TRUE(property(Player, QStringLiteral("CanPause")).toBool());
    // A live channel is named after the table and has no length; nothing
    // about it changes while it plays, so nothing is told again.
    ASSERT_TRUE(waitFor(
        [&] {
            return metadata().value(QStringLiteral("xesam:title")).toString()
                == hotkeys::channelTable().constFirst().name;
        },
        15000))
        << metadata().value(QStringLiteral("xesam:title")).toString().toStdString();
    QTest::qWait(500);
    auto metadataTold = [&] {
        return std::count_if(listener.changes.cbegin(), listener.changes.cend(),
                             [](const QVariantMap &m) { return m.contains(QStringLiteral("Metadata")); });
    };
    const auto toldBefore = metadataTold();
    QTest::qWait(2500);
    EXPECT_EQ(metadataTold(), toldBefore);
    EXPECT_FALSE(metadata().contains(QStringLiteral("mpris:length")));

    call(Player, QStringLiteral("PlayPause"));
    EXPECT_TRUE(
        waitFor([&] { return listener.last(QStringLiteral("PlaybackStatus")) == QStringLiteral("Stopped"); }, 15000));
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    call(Player, QStringLiteral("PlayPause"));
    EXPECT_TRUE(
        waitFor([&] { return listener.last(QStringLiteral("PlaybackStatus")) == QStringLiteral("Playing"); }, 15000));
    call(Player, QStringLiteral("Stop"));
    EXPECT_TRUE(
        waitFor([&] { return listener.last(QStringLiteral("PlaybackStatus")) == QStringLiteral("Stopped"); }, 15000));

    // Previous from the first channel goes round to the last one.
    call(Player, QStringLiteral("Next"));
    call(Player, QStringLiteral("Previous"));
    call(Player, QStringLiteral("Previous"));
    const QString lastChannel = hotkeys::channelAddress(hotkeys::channelTable().constLast(), host);
    EXPECT_TRUE(waitFor(
        [&] {
            return metadata().value(QStringLiteral("xesam:url")).toString() == lastChannel
                && status() == QStringLiteral("Playing");
        },
        15000))
        << metadata().value(QStringLiteral("xesam:url")).toString().toStdString();
    const QVariantMap last = metadata();
    EXPECT_NE(last.value(QStringLiteral("mpris:trackid")), first.value(QStringLiteral("mpris:trackid")));
}

// The volume is the program's sound device: set on the bus, it is told
// back; the panel's slider follows (checked with the windows).
TEST_F(MprisBus, Volume)
{
    EXPECT_DOUBLE_EQ(property(Player, QStringLiteral("Volume")).toDouble(), 1.0);
    const QDBusMessage reply = call(Properties, QStringLiteral("Set"),
                                    {Player, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.25))});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_TRUE(waitFor([&] { return listener.last(QStringLiteral("Volume")).isValid(); }, 5000));
    EXPECT_NEAR(listener.last(QStringLiteral("Volume")).toDouble(), 0.25, 1e-4);
    EXPECT_NEAR(property(Player, QStringLiteral("Volume")).toDouble(), 0.25, 1e-4);
}

// A local file opened from the desktop plays, and its metadata carries
// the clip's own title and length; seeking in it is told.
TEST_F(MprisBus, OpenAFileAndItsTitle)
{
    const QString clip = QDir(QStringLiteral(MIVONA_MEDIA_DIR)).filePath(QStringLiteral("titled.wmv"));
    ASSERT_TRUE(QFile::exists(clip));
    call(Player, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(clip).toString()});
    ASSERT_TRUE(waitFor(
        [&] {
            return metadata().value(QStringLiteral("xesam:title")).toString() == QStringLiteral("Mivona 시험 영상");
        },
        15000))
        << metadata().value(QStringLiteral("xesam:title")).toString().toStdString();
    const QVariantMap m = metadata();
    EXPECT_NEAR(m.value(QStringLiteral("mpris:length")).toLongLong(), 5'000'000, 200'000);
    EXPECT_TRUE(property(Player, QStringLiteral("CanSeek")).toBool());

    ASSERT_TRUE(bus.connect(Service, Path, Player, QStringLiteral("Seeked"), &listener, SLOT(seeked(qlonglong))));
    const QDBusObjectPath track = qdbus_cast<QDBusObjectPath>(m.value(QStringLiteral("mpris:trackid")));
    EXPECT_EQ(call(Player, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong(2'000'000)}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitFor([&] { return !listener.seeks.isEmpty(); }, 5000));
    EXPECT_EQ(listener.seeks, QList<qlonglong>{2'000'000});
    EXPECT_TRUE(waitFor([&] { return property(Player, QStringLiteral("Position")).toLongLong() >= 1'900'000; }, 5000));
    // A stale track id is ignored.
    call(Player, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mivona/track/0"))), qlonglong(0)});
    EXPECT_EQ(listener.seeks.size(), 1);

    // What the program cannot play is not opened.
    call(Player, QStringLiteral("OpenUri"), {QStringLiteral("https://example.com/clip.wmv")});
    call(Player, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(data.filePath(QStringLiteral("login"))).toString()});
    EXPECT_EQ(QUrl(metadata().value(QStringLiteral("xesam:url")).toString()).toLocalFile(), clip);

    // Today's containers open as the older video files do.
    const QString mp4 = data.filePath(QStringLiteral("today.mp4"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIVONA_MEDIA_DIR "/clip.ts"), mp4));
    call(Player, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(mp4).toString()});
    EXPECT_TRUE(waitFor(
        [&] { return QUrl(metadata().value(QStringLiteral("xesam:url")).toString()).toLocalFile() == mp4; }, 15000))
        << metadata().value(QStringLiteral("xesam:url")).toString().toStdString();
    EXPECT_EQ(metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("today.mp4"));
}

#include "MprisBusTest.moc"
