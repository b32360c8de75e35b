#include "desktop/MediaSession.h"

#include "browse/BrowserWindow.h"
#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/FormWindow.h"
#include "mainwindow/Forms.h"
#include "mainwindow/MainWindowHost.h"
#include "playback/Hotkeys.h"
#include "playback/OpenFile.h"
#include "platform/Diagnostics.h"
#include "playback/PlayerWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace mivona {

namespace {

using Status = MediaSession::Status;

Status statusOf(const MediaPlayerControl *player)
{
    if (!player)
        return Status::Stopped;
    switch (player->PlayState()) {
    case MediaPlayerControl::Playing:
    case MediaPlayerControl::Waiting:
        return Status::Playing;
    case MediaPlayerControl::Paused:
        return Status::Paused;
    default:
        return Status::Stopped;
    }
}

Status statusOf(const RealAudioControl *player)
{
    if (!player)
        return Status::Stopped;
    switch (player->GetPlayState()) {
    case RealAudioControl::Contacting:
    case RealAudioControl::BufferingState:
    case RealAudioControl::Playing:
        return Status::Playing;
    case RealAudioControl::Paused:
        return Status::Paused;
    default:
        return Status::Stopped;
    }
}

QString browserTitle(const Forms &forms, Form form)
{
    const auto *browser = forms.ifLoaded<BrowserWindow>(form);
    return browser ? browser->Text1->text() : QString();
}

} // namespace

MediaSession::MediaSession(Forms &forms, std::function<void()> quit)
    : QObject(&forms), m_forms(forms), m_quit(std::move(quit))
{
    connect(&forms, &Forms::loaded, this, [this](Form form) {
        watch(static_cast<int>(form));
        tellChanged();
    });
    connect(&forms, &Forms::unloaded, this, &MediaSession::tellChanged);
    if (SoundDevice *sound = forms.context().platform.sound)
        connect(sound, &SoundDevice::volumeChanged, this, &MediaSession::tellChanged);
    for (int form = 0; form < FormCount; ++form)
        watch(form);
}

void MediaSession::watch(int form)
{
    switch (static_cast<Form>(form)) {
    case Form::frmWM:
        if (MediaPlayerControl *player = players::loadedMediaPlayer(m_forms)) {
            connect(player, &MediaPlayerControl::PlayStateChange, this, &MediaSession::tellChanged);
            connect(player, &MediaPlayerControl::NewStream, this, &MediaSession::tellChanged);
            connect(player, &ControlBase::playedToTheEnd, this, &MediaSession::onPlayedToTheEnd);
        }
        return;
    case Form::frmRP:
        if (RealAudioControl *player = players::loadedRealAudio(m_forms)) {
            connect(player, &RealAudioControl::OnPlayStateChange, this, &MediaSession::tellChanged);
            connect(player, &ControlBase::playedToTheEnd, this, &MediaSession::onPlayedToTheEnd);
        }
        return;
    default:
        return;
    }
}

void MediaSession::onPlayedToTheEnd()
{
    // Only the file of the row that was playing leads to the next one; a
    // channel or anything else played since has ended the row.
    if (m_fileOpened.isEmpty())
        return;
    if (snapshot().source != m_fileOpened) {
        m_filesToCome.clear();
        m_fileOpened.clear();
        return;
    }
    // After the player has finished its own steps.
    QTimer::singleShot(0, this, &MediaSession::playNextFile);
}

void MediaSession::tellChanged()
{
    if (m_toldPending)
        return;
    m_toldPending = true;
    QTimer::singleShot(0, this, [this] {
        m_toldPending = false;
        emit changed();
    });
}

MediaSession::Snapshot MediaSession::snapshot() const
{
    Snapshot s;
    const MediaPlayerControl *media = players::loadedMediaPlayer(m_forms);
    const RealAudioControl *real = players::loadedRealAudio(m_forms);
    const Status mediaStatus = statusOf(media);
    const Status realStatus = statusOf(real);
    if (mediaStatus == Status::Playing || realStatus == Status::Playing)
        s.status = Status::Playing;
    else if (mediaStatus == Status::Paused || realStatus == Status::Paused)
        s.status = Status::Paused;

    s.loggedIn = m_forms.isLoaded(Form::frmMain1) && !m_forms.hasEnded();
    MainWindowHost *main = s.loggedIn ? m_forms.mainWindow() : nullptr;
    if (main)
        s.source = main->lastSource;

    // What plays now: the clip's own title, else the channel's name, else
    // the file's name. The browser windows' title labels keep the last title
    // shown whatever plays since, so they name only what is none of these.
    const int channel = channelOf(s.source);
    if (media && mediaStatus != Status::Stopped) {
        s.title = media->ClipTitle();
        // A live channel has no length, however much of it has come.
        const std::optional<double> length = channel < 0 ? media->Duration() : std::nullopt;
        if (length && std::isfinite(*length) && *length > 0)
            s.lengthUs = static_cast<qint64>(std::llround(*length * 1e6));
    }
    if (s.title.isEmpty() && channel >= 0)
        s.title = hotkeys::channelTable().at(channel).name;
    if (s.title.isEmpty()) {
        const QUrl url(s.source);
        if (url.isLocalFile())
            s.title = QFileInfo(url.toLocalFile()).fileName();
        else if (QDir::isAbsolutePath(s.source))
            s.title = QFileInfo(s.source).fileName();
    }
    if (s.title.isEmpty())
        s.title = browserTitle(m_forms, Form::frmDown2);
    if (s.title.isEmpty())
        s.title = browserTitle(m_forms, Form::frmDown);
    s.seekable = s.lengthUs.has_value();

    if (const SoundDevice *sound = m_forms.context().platform.sound)
        s.volume = (sound->volume() & 0xFFFFu) / 65535.0;
    return s;
}

std::optional<qint64> MediaSession::positionUs() const
{
    const MediaPlayerControl *media = players::loadedMediaPlayer(m_forms);
    if (!media || statusOf(media) == Status::Stopped)
        return std::nullopt;
    const std::optional<double> position = media->CurrentPosition();
    if (!position || !std::isfinite(*position))
        return std::nullopt;
    return static_cast<qint64>(std::llround(std::max(0.0, *position) * 1e6));
}

void MediaSession::raise()
{
    FormWindow *window = nullptr;
    for (Form form : {Form::frmMain1, Form::frmLogin, Form::frmLoding, Form::frmspl}) {
        if ((window = m_forms.ifLoaded(form)))
            break;
    }
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void MediaSession::quit()
{
    // After the caller has had its answer.
    QTimer::singleShot(0, this, [this] { m_quit(); });
}

void MediaSession::play()
{
    if (snapshot().loggedIn)
        players::play(m_forms);
}

void MediaSession::stop()
{
    if (snapshot().loggedIn)
        players::stop(m_forms);
}

void MediaSession::playPause()
{
    if (snapshot().status == Status::Playing)
        stop();
    else
        play();
}

int MediaSession::currentChannel() const { return channelOf(snapshot().source); }

int MediaSession::channelOf(const QString &source) const
{
    if (source.isEmpty())
        return -1;
    const QList<hotkeys::Channel> &table = hotkeys::channelTable();
    const QString host = m_forms.context().settings.channelHost;
    for (int i = 0; i < table.size(); ++i) {
        if (hotkeys::channelAddress(table.at(i), host) == source)
            return i;
    }
    return -1;
}

void MediaSession::zap(int channel)
{
    if (snapshot().loggedIn)
        players::playChannel(m_forms, channel);
}

void MediaSession::next()
{
    const int count = static_cast<int>(hotkeys::channelTable().size());
    zap((currentChannel() + 1) % count);
}

void MediaSession::previous()
{
    const int count = static_cast<int>(hotkeys::channelTable().size());
    const int current = currentChannel();
    zap(current < 0 ? count - 1 : (current + count - 1) % count);
}

void MediaSession::setVolume(double volume)
{
    SoundDevice *sound = m_forms.context().platform.sound;
    if (!sound || !std::isfinite(volume))
        return;
    const auto channel = static_cast<quint32>(std::lround(std::clamp(volume, 0.0, 1.0) * 0xFFFF));
    sound->setVolume(channel | (channel << 16));
}

bool MediaSession::seekToUs(qint64 positionUs)
{
    MediaPlayerControl *media = players::loadedMediaPlayer(m_forms);
    if (!media || !snapshot().seekable)
        return false;
    return media->setCurrentPosition(std::max<qint64>(0, positionUs) / 1e6);
}

void MediaSession::openFiles(const QStringList &paths)
{
    m_filesToCome = paths;
    playNextFile();
}

void MediaSession::playNextFile()
{
    while (!m_filesToCome.isEmpty()) {
        const QString path = m_filesToCome.takeFirst();
        if (openFile(path)) {
            m_fileOpened = path;
            return;
        }
        qCInfo(diagnostics::lc).noquote() << "file" << path << "not opened: not a file of a type that plays";
    }
    m_fileOpened.clear();
}

bool MediaSession::openFile(const QString &path)
{
    const std::optional<PlayRequest> request = openfile::requestFor(path);
    if (!snapshot().loggedIn || !request || !QFileInfo(path).isFile())
        return false;
    m_forms.mainWindow()->PlayCH(*request);
    return true;
}

} // namespace mivona
