#include "desktop/ScreenKeeper.h"

#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "desktop/MediaSession.h"
#include "mainwindow/FormWindow.h"
#include "mainwindow/Forms.h"
#include "mainwindow/MainWindowHost.h"
#include "playback/PlayerWindow.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace mivona {

namespace {

const QString FreedesktopService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString FreedesktopPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString GnomeService = QStringLiteral("org.gnome.SessionManager");
const QString GnomePath = QStringLiteral("/org/gnome/SessionManager");
// GNOME's flag for "the session is not idle".
constexpr uint GnomeInhibitIdle = 8;
const QString Reason = QStringLiteral("영상을 보는 중");

bool playing(const MediaPlayerControl *player)
{
    return player
        && (player->PlayState() == MediaPlayerControl::Playing || player->PlayState() == MediaPlayerControl::Waiting);
}

bool playing(const RealAudioControl *player)
{
    if (!player)
        return false;
    const int state = player->GetPlayState();
    return state == RealAudioControl::Playing || state == RealAudioControl::BufferingState;
}

bool inSight(const QWidget *window) { return window && window->isVisible() && !window->isMinimized(); }

} // namespace

ScreenKeeper::ScreenKeeper(Forms &forms, MediaSession &session, QDBusConnection bus)
    : QObject(&forms), m_forms(forms), m_bus(std::move(bus))
{
    connect(&session, &MediaSession::changed, this, &ScreenKeeper::reviewSoon);
    connect(&forms, &Forms::loaded, this, [this](Form form) {
        watch(static_cast<int>(form));
        reviewSoon();
    });
    connect(&forms, &Forms::unloaded, this, &ScreenKeeper::reviewSoon);
    for (int form = 0; form < FormCount; ++form)
        watch(form);
}

ScreenKeeper::~ScreenKeeper() { letGo(true); }

void ScreenKeeper::watch(int form)
{
    switch (static_cast<Form>(form)) {
    case Form::frmMain1:
    case Form::frmWM:
    case Form::frmRP:
        if (FormWindow *window = m_forms.ifLoaded(static_cast<Form>(form)))
            window->installEventFilter(this);
        return;
    default:
        return;
    }
}

bool ScreenKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        reviewSoon();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool ScreenKeeper::pictureInSight() const
{
    if (m_forms.hasEnded() || !m_forms.isLoaded(Form::frmMain1))
        return false;
    MainWindowHost *main = m_forms.mainWindow();
    if (!inSight(m_forms.ifLoaded(Form::frmMain1)) || main->isCompactView())
        return false;
    // Radio is sound only, whichever player carries it.
    if (main->str라티 == ContentMark::Radio)
        return false;
    // A player whose source is sound alone shows none.
    const MediaPlayerControl *media = players::loadedMediaPlayer(m_forms);
    const RealAudioControl *real = players::loadedRealAudio(m_forms);
    return (inSight(m_forms.ifLoaded(Form::frmWM)) && playing(media) && media->showsPicture())
        || (inSight(m_forms.ifLoaded(Form::frmRP)) && playing(real) && real->showsPicture());
}

void ScreenKeeper::reviewSoon()
{
    if (m_reviewPending)
        return;
    m_reviewPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reviewPending = false;
        review();
    });
}

void ScreenKeeper::review()
{
    const bool wanted = pictureInSight();
    if (wanted == m_holding)
        return;
    if (wanted)
        hold();
    else
        letGo(false);
}

void ScreenKeeper::hold()
{
    m_holding = true;
    const int hold = ++m_hold;
    suspendXScreenSaver(true);
    if (!m_bus.isConnected())
        return;

    // The answer brings a cookie to give back; where the hold has been let
    // go meanwhile, it goes back at once. A desktop without the service
    // answers with an error, which leaves nothing to give back.
    auto ask = [this, hold](QDBusMessage message, std::optional<uint> ScreenKeeper::*cookie, QString service,
                            QString path, QString release) {
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, hold, cookie, service, path, release](QDBusPendingCallWatcher *w) {
                    w->deleteLater();
                    const QDBusPendingReply<uint> reply = *w;
                    if (reply.isError())
                        return;
                    if (m_holding && hold == m_hold) {
                        this->*cookie = reply.value();
                        return;
                    }
                    QDBusMessage back = QDBusMessage::createMethodCall(service, path, service, release);
                    back << reply.value();
                    m_bus.send(back);
                });
    };

    QDBusMessage freedesktop = QDBusMessage::createMethodCall(FreedesktopService, FreedesktopPath, FreedesktopService,
                                                              QStringLiteral("Inhibit"));
    freedesktop << QStringLiteral("Mivona") << Reason;
    ask(freedesktop, &ScreenKeeper::m_freedesktopCookie, FreedesktopService, FreedesktopPath,
        QStringLiteral("UnInhibit"));

    uint toplevel = 0;
    if (FormWindow *main = m_forms.ifLoaded(Form::frmMain1); main && main->windowHandle())
        toplevel = static_cast<uint>(main->windowHandle()->winId());
    QDBusMessage gnome =
        QDBusMessage::createMethodCall(GnomeService, GnomePath, GnomeService, QStringLiteral("Inhibit"));
    gnome << QGuiApplication::desktopFileName() << toplevel << Reason << GnomeInhibitIdle;
    ask(gnome, &ScreenKeeper::m_gnomeCookie, GnomeService, GnomePath, QStringLiteral("Uninhibit"));
}

void ScreenKeeper::letGo(bool waitForAnswers)
{
    if (!m_holding)
        return;
    m_holding = false;
    suspendXScreenSaver(false);
    auto giveBack = [this, waitForAnswers](std::optional<uint> &cookie, const QString &service, const QString &path,
                                           const QString &release) {
        if (!cookie)
            return;
        QDBusMessage back = QDBusMessage::createMethodCall(service, path, service, release);
        back << *cookie;
        cookie.reset();
        // As the program ends the connection may go before a sent message
        // has left: the answer is waited for, briefly.
        if (waitForAnswers)
            m_bus.call(back, QDBus::Block, 500);
        else
            m_bus.send(back);
    };
    giveBack(m_freedesktopCookie, FreedesktopService, FreedesktopPath, QStringLiteral("UnInhibit"));
    giveBack(m_gnomeCookie, GnomeService, GnomePath, QStringLiteral("Uninhibit"));
}

void ScreenKeeper::suspendXScreenSaver(bool on)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // The server lifts a client's suspension when the client goes.
    xcb_screensaver_suspend(c, on ? 1 : 0);
    xcb_flush(c);
}

} // namespace mivona
