#pragma once

// The built program, logged in automatically against the local service, on
// the session bus of the test (run under dbus-run-session): what the
// desktop's panels and services see of it, and calls to it that let the
// event loop run meanwhile, as its answers come through it.
#include "LocalService.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace mivona::test {

class ProgramOnBus : public WithLocalService {
public:
    static inline const QString Service = QStringLiteral("org.mpris.MediaPlayer2.mivona");
    static inline const QString Path = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString Root = QStringLiteral("org.mpris.MediaPlayer2");
    static inline const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
    static inline const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

protected:
    // Starts the program and waits until it is logged in.
    void startProgram(const QStringList &more = {})
    {
        ASSERT_TRUE(bus.isConnected()) << "no session bus: run under dbus-run-session";
        QFile login(data.filePath(QStringLiteral("login")));
        ASSERT_TRUE(login.open(QIODevice::WriteOnly));
        login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
        login.close();
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(
            QStringLiteral(MIVONA_PROGRAM_BIN),
            QStringList{QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), data.path()}
                + more);
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return bus.interface()->isServiceRegistered(Service).value(); }, 30000));
        // Logged in automatically: the main window is there.
        ASSERT_TRUE(waitFor([&] { return property(Player, QStringLiteral("CanGoNext")).toBool(); }, 30000));
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, interface, method);
        message.setArguments(arguments);
        QDBusPendingCallWatcher watcher(bus.asyncCall(message, 10000));
        waitFor([&] { return watcher.isFinished(); }, 12000);
        return watcher.reply();
    }
    QVariant property(const QString &interface, const QString &name)
    {
        const QDBusMessage reply = call(Properties, QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }
    QString status() { return property(Player, QStringLiteral("PlaybackStatus")).toString(); }

    QDBusConnection bus = QDBusConnection::sessionBus();
    QTemporaryDir data;
    QProcess program;
};

} // namespace mivona::test
