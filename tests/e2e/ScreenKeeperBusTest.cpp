// The built program keeps the screen on while a picture plays in sight: it
// asks the desktop's services on the session bus, here stand-ins of both
// (the freedesktop screen saver that KDE, Xfce and others answer, and
// GNOME's session manager) that keep a record of every call.
#include "ProgramOnBus.h"
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QTest>

using namespace mivona;
using mivona::test::waitFor;

namespace {

// Every call, in order, as "service call argument": "fd Inhibit Mivona",
// "gnome Uninhibit 2". Cookies count up from 1 for each service.
QStringList calls;

class FreedesktopScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls.append(QStringLiteral("fd Inhibit %1").arg(application));
        EXPECT_FALSE(reason.isEmpty());
        return ++m_cookie;
    }
    void UnInhibit(uint cookie) { calls.append(QStringLiteral("fd UnInhibit %1").arg(cookie)); }

private:
    uint m_cookie = 0;
};

class GnomeSessionManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
public slots:
    uint Inhibit(const QString &application, uint toplevel, const QString &reason, uint flags)
    {
        calls.append(QStringLiteral("gnome Inhibit %1 flags %2").arg(application).arg(flags));
        EXPECT_NE(toplevel, 0u);
        EXPECT_FALSE(reason.isEmpty());
        return ++m_cookie;
    }
    void Uninhibit(uint cookie) { calls.append(QStringLiteral("gnome Uninhibit %1").arg(cookie)); }

private:
    uint m_cookie = 0;
};

class ScreenKeeperBus : public test::ProgramOnBus {
protected:
    void SetUp() override
    {
        // Minimise and restore as on a desktop: the window manager's.
        ASSERT_TRUE(wm.isRunning()) << wm.problem().toStdString();
        calls.clear();
        ASSERT_TRUE(services.isConnected());
        ASSERT_TRUE(services.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &freedesktop,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        ASSERT_TRUE(services.registerObject(QStringLiteral("/org/gnome/SessionManager"), &gnome,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services.registerService(QStringLiteral("org.gnome.SessionManager")));
        startProgram({QStringLiteral("--ao"), QStringLiteral("null")});
    }
    void TearDown() override
    {
        ProgramOnBus::TearDown();
        services.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        services.unregisterService(QStringLiteral("org.gnome.SessionManager"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-ins"));
    }

    test::WindowManager wm;
    QDBusConnection services = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-ins"));
    FreedesktopScreenSaver freedesktop;
    GnomeSessionManager gnome;
};

const QStringList Hold = {QStringLiteral("fd Inhibit Mivona"),
                          QStringLiteral("gnome Inhibit org.mivona.Mivona flags 8")};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Nothing is asked at the start; a channel that plays asks both; stop lets
// go of both; play again asks again; a minimised main window lets go and
// its restore asks again; the end lets go before the program is gone.
TEST_F(ScreenKeeperBus, HeldWhileAPicturePlaysInSight)
{
    QTest::qWait(500);
    EXPECT_EQ(calls, QStringList());

    call(Player, QStringLiteral("Next"));
    ASSERT_TRUE(waitFor([&] { return status() == QStringLiteral("Playing"); }, 15000));
    ASSERT_TRUE(waitFor([&] { return calls.size() >= 2; }, 15000));
    EXPECT_EQ(sorted(calls), sorted(Hold));

    qsizetype from = calls.size();
    call(Player, QStringLiteral("Stop"));
    ASSERT_TRUE(waitFor([&] { return calls.size() >= from + 2; }, 15000)) << "a stopped channel still holds the screen";
    EXPECT_EQ(sorted(calls.mid(from)), sorted({QStringLiteral("fd UnInhibit 1"), QStringLiteral("gnome Uninhibit 1")}));

    from = calls.size();
    call(Player, QStringLiteral("Play"));
    ASSERT_TRUE(waitFor([&] { return calls.size() >= from + 2; }, 15000));
    EXPECT_EQ(sorted(calls.mid(from)), sorted(Hold));

    // The main window's own minimise button, clicked through the X server.
    QString main;
    waitFor(
        [&] {
            for (const test::WindowManager::WindowFacts &w : test::WindowManager::managedWindows())
                if (w.mapped && w.role == QStringLiteral("frmMain1"))
                    main = QString::number(w.id);
            return !main.isEmpty();
        },
        5000);
    ASSERT_FALSE(main.isEmpty()) << "no main window on the screen";
    from = calls.size();
    ASSERT_TRUE(test::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), main, QStringLiteral("260"),
                               QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return calls.size() >= from + 2; }, 15000))
        << "the minimised picture still holds the screen";
    EXPECT_EQ(sorted(calls.mid(from)), sorted({QStringLiteral("fd UnInhibit 2"), QStringLiteral("gnome Uninhibit 2")}));

    // Brought back, as a panel's raise does.
    from = calls.size();
    call(Root, QStringLiteral("Raise"));
    ASSERT_TRUE(waitFor([&] { return calls.size() >= from + 2; }, 15000))
        << "the restored picture does not hold the screen";
    EXPECT_EQ(sorted(calls.mid(from)), sorted(Hold));

    from = calls.size();
    call(Root, QStringLiteral("Quit"));
    ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 15000));
    QTest::qWait(200);
    EXPECT_EQ(sorted(calls.mid(from)), sorted({QStringLiteral("fd UnInhibit 3"), QStringLiteral("gnome Uninhibit 3")}));
}

#include "ScreenKeeperBusTest.moc"
