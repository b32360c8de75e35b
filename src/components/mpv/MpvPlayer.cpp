#include "components/mpv/MpvPlayer.h"

#include "platform/Platform.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "components/mpv/MpvApi.h"

#include <cstring>

namespace mivona {
namespace {

// Properties observed, by id.
enum ObservedProperty : uint64_t {
    PropPause = 1,
    PropPausedForCache,
};

// Nested playlists are followed this deep, no further.
constexpr int MaxPlaylistDepth = 4;

// For each host, the scheme that carried its "mms://" addresses last
// time: the next zap to that host tries it first and skips the attempts
// that failed before. Shared by every player of the program.
QHash<QString, QString> &workingSchemes()
{
    static QHash<QString, QString> schemes;
    return schemes;
}

QStringList rolloverCandidates(const QString &source)
{
    QStringList list = playlist::candidates(source);
    if (list.size() < 2)
        return list;
    const QString scheme = workingSchemes().value(QUrl(list.first()).authority());
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (!scheme.isEmpty() && list.at(i).startsWith(scheme + QLatin1String("://"))) {
            list.move(i, 0);
            break;
        }
    }
    return list;
}

bool isLocalPath(const QString &address)
{
    return !address.contains(QLatin1String("://")) || address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

bool isHttp(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString localPath(const QString &address)
{
    if (address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return QUrl(address).toLocalFile();
    return address;
}

void setOption(const MpvApi *api, mpv_handle *h, const char *name, const QByteArray &value)
{
    api->set_option_string(h, name, value.constData());
}

} // namespace

void MpvPlayer::HandleDeleter::operator()(mpv_handle *h) const
{
    const MpvApi *api = MpvApi::get();
    api->set_wakeup_callback(h, nullptr, nullptr);
    api->terminate_destroy(h);
}

MpvPlayer::MpvPlayer(QWidget *window, const MpvOptions &options, SoundDevice *sound)
    : QObject(window), m_api(MpvApi::get()), m_window(window), m_options(options)
{
    m_video = new QWidget(window);
    m_video->setAttribute(Qt::WA_NativeWindow);
    m_video->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_video->setAttribute(Qt::WA_OpaquePaintEvent);
    m_video->setAutoFillBackground(true);
    QPalette palette = m_video->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_video->setPalette(palette);
    m_video->setFocusPolicy(Qt::StrongFocus);
    m_video->installEventFilter(this);
    m_video->setVisible(true); // also when the window is already on screen
    window->installEventFilter(this);

    if (!m_api)
        return; // no libmpv: a player that plays nothing and reports failure
    mpv_handle *h = m_api->create();
    if (!h)
        return; // stays a player that plays nothing and reports failure
    m_handle.reset(h);

    setOption(m_api, h, "wid", QByteArray::number(static_cast<qint64>(m_video->winId())));
    if (!options.vo.isEmpty())
        setOption(m_api, h, "vo", options.vo.toUtf8());
    if (!options.ao.isEmpty())
        setOption(m_api, h, "ao", options.ao.toUtf8());
    setOption(m_api, h, "idle", "yes");
    setOption(m_api, h, "config", "no");
    setOption(m_api, h, "terminal", "no");
    setOption(m_api, h, "load-scripts", "no");
    setOption(m_api, h, "load-stats-overlay", "no");
    setOption(m_api, h, "load-osd-console", "no");
    setOption(m_api, h, "ytdl", "no");
    setOption(m_api, h, "osc", "no");
    setOption(m_api, h, "osd-level", "0");
    setOption(m_api, h, "input-default-bindings", "no");
    setOption(m_api, h, "input-vo-keyboard", "no");
    // Pointer events go to our widget, so that a double-click can leave full screen.
    setOption(m_api, h, "input-cursor", "no");
    setOption(m_api, h, "cursor-autohide", "no");
    setOption(m_api, h, "keepaspect", "no");
    setOption(m_api, h, "hwdec", "no");
    setOption(m_api, h, "network-timeout", QByteArray::number(options.networkTimeoutSeconds));
    if (m_api->initialize(h) < 0) {
        m_handle.reset();
        return;
    }
    m_api->observe_property(h, PropPause, "pause", MPV_FORMAT_FLAG);
    m_api->observe_property(h, PropPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    m_api->set_wakeup_callback(
        h,
        [](void *self) {
            auto *player = static_cast<MpvPlayer *>(self);
            if (!player->m_wakeupPending.exchange(true))
                QMetaObject::invokeMethod(player, &MpvPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);

    if (sound) {
        applyVolume(sound->volume());
        connect(sound, &SoundDevice::volumeChanged, this, &MpvPlayer::applyVolume);
    }
}

MpvPlayer::~MpvPlayer()
{
    cancelSniff();
    // The handle goes first (its deleter clears the wakeup callback), while
    // the video widget it draws into still exists.
    m_handle.reset();
}

void MpvPlayer::applyVolume(quint32 volume)
{
    if (!m_handle)
        return;
    const double left = volume & 0xFFFFu;
    const double right = volume >> 16;
    double percent = (left + right) / 2.0 / 65535.0 * 100.0;
    m_api->set_property(m_handle.get(), "volume", MPV_FORMAT_DOUBLE, &percent);
}

void MpvPlayer::drainEvents()
{
    m_wakeupPending = false;
    while (m_handle) {
        mpv_event *event = m_api->wait_event(m_handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        m_startedEntry = start->playlist_entry_id;
        if (m_startedEntry == m_expectedEntry) {
            m_fileLoaded = false;
            m_restarted = false;
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        if (m_startedEntry != m_expectedEntry)
            break;
        m_fileLoaded = true;
        m_anyPlayed = true;
        if (m_index < m_items.size() && m_items.at(m_index).candidates.size() > 1) {
            const QUrl url(m_currentAddress);
            workingSchemes().insert(url.authority(), url.scheme());
        }
        emit streamStarted();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_startedEntry != m_expectedEntry || !m_fileLoaded)
            break;
        if (!m_restarted) {
            m_restarted = true;
            emit firstFrame();
        }
        setBuffering(false);
        setState(State::Playing);
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->playlist_entry_id != m_expectedEntry)
            break; // a file we have already replaced
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            if (!m_fileLoaded && m_sniffPending)
                m_failedWhileSniffing = true; // the look at the content decides
            else if (!m_fileLoaded)
                candidateFailed();
            else
                itemEnded();
        } else if (end->reason == MPV_END_FILE_REASON_EOF) {
            itemEnded();
        }
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *prop = static_cast<const mpv_event_property *>(event.data);
        if (prop->format != MPV_FORMAT_FLAG || !m_fileLoaded)
            break;
        const bool on = *static_cast<const int *>(prop->data) != 0;
        if (event.reply_userdata == PropPausedForCache) {
            setBuffering(on);
            if (m_state == State::Playing || m_state == State::Buffering)
                setState(on ? State::Buffering : State::Playing);
        } else if (event.reply_userdata == PropPause) {
            if (on && m_state != State::Stopped)
                setState(State::Paused);
            else if (!on && m_state == State::Paused)
                setState(m_restarted ? State::Playing : State::Loading);
        }
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::open(const QString &source)
{
    cancelSniff();
    m_items = {Item{rolloverCandidates(source), QString(), 0}};
    m_index = 0;
    m_passesLeft = m_playCount;
    m_anyPlayed = false;
    startCurrentItem();
}

void MpvPlayer::play()
{
    if (!m_handle)
        return;
    if (m_state == State::Paused) {
        int no = 0;
        m_api->set_property(m_handle.get(), "pause", MPV_FORMAT_FLAG, &no);
        return;
    }
    if (m_state == State::Stopped && !m_items.isEmpty()) {
        if (m_index >= m_items.size())
            m_index = 0;
        m_passesLeft = m_playCount;
        m_anyPlayed = false;
        startCurrentItem();
    }
}

void MpvPlayer::stop()
{
    cancelSniff();
    if (m_handle) {
        const char *cmd[] = {"stop", nullptr};
        m_api->command(m_handle.get(), cmd);
    }
    m_fileLoaded = false;
    setBuffering(false);
    setState(State::Stopped);
}

void MpvPlayer::setMute(bool on)
{
    m_mute = on;
    if (!m_handle)
        return;
    int flag = on ? 1 : 0;
    m_api->set_property(m_handle.get(), "mute", MPV_FORMAT_FLAG, &flag);
}

bool MpvPlayer::mpvMute() const
{
    int flag = 0;
    if (m_handle)
        m_api->get_property(m_handle.get(), "mute", MPV_FORMAT_FLAG, &flag);
    return flag != 0;
}

double MpvPlayer::mpvVolume() const
{
    double volume = -1;
    if (m_handle)
        m_api->get_property(m_handle.get(), "volume", MPV_FORMAT_DOUBLE, &volume);
    return volume;
}

void MpvPlayer::setPlayCount(int count)
{
    m_playCount = std::max(1, count);
    m_passesLeft = m_playCount;
}

void MpvPlayer::setStretch(bool stretch)
{
    if (m_handle)
        m_api->set_property_string(m_handle.get(), "keepaspect", stretch ? "no" : "yes");
}

void MpvPlayer::setFullScreen(bool on)
{
    QWidget *window = m_window.data();
    if (!window || on == m_fullScreen)
        return;
    m_fullScreen = on;
    if (on) {
        // The player's own window takes the whole screen and the video fills
        // it; the member leaves with Esc or a double-click.
        m_normalGeometry = window->geometry();
        m_normalVideoGeometry = m_video->geometry();
        window->setProperty("mivonaFullScreen", true);
        // The screen's geometry first: without a window manager the
        // full-screen state alone moves nothing, and set afterwards it
        // would cancel the state a manager acts on.
        if (QScreen *screen = window->screen())
            window->setGeometry(screen->geometry());
        window->showFullScreen();
        m_video->setGeometry(window->rect());
        window->raise();
        window->activateWindow();
        m_video->setFocus();
    } else {
        window->setProperty("mivonaFullScreen", false);
        window->showNormal();
        window->setGeometry(m_normalGeometry);
        m_video->setGeometry(m_normalVideoGeometry);
    }
}

bool MpvPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (m_fullScreen) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            setFullScreen(false);
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            setFullScreen(false);
            return true;
        }
        if (watched == m_window && event->type() == QEvent::Resize)
            m_video->setGeometry(m_window->rect());
    }
    return QObject::eventFilter(watched, event);
}

std::optional<double> MpvPlayer::duration() const
{
    double value = 0;
    if (!m_handle || !m_fileLoaded
        || m_api->get_property(m_handle.get(), "duration", MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value;
}

std::optional<double> MpvPlayer::position() const
{
    double value = 0;
    if (!m_handle || !m_fileLoaded
        || m_api->get_property(m_handle.get(), "time-pos", MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value;
}

bool MpvPlayer::seek(double seconds)
{
    if (!m_handle || !m_fileLoaded)
        return false;
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    const char *cmd[] = {"seek", target.constData(), "absolute", nullptr};
    return m_api->command(m_handle.get(), cmd) >= 0;
}

QString MpvPlayer::title() const
{
    if (m_index < m_items.size() && !m_items.at(m_index).title.isEmpty())
        return m_items.at(m_index).title;
    if (!m_handle || !m_fileLoaded)
        return {};
    char *value = m_api->get_property_string(m_handle.get(), "metadata/by-key/title");
    if (!value)
        return {};
    const QString title = QString::fromUtf8(value);
    m_api->free(value);
    return title;
}

void MpvPlayer::startCurrentItem()
{
    m_candidate = 0;
    setBuffering(true);
    setState(State::Loading);
    tryCandidate();
}

void MpvPlayer::tryCandidate()
{
    if (m_index >= m_items.size()) {
        giveUp();
        return;
    }
    const Item &item = m_items.at(m_index);
    if (m_candidate >= item.candidates.size()) {
        candidateFailed();
        return;
    }
    const QString address = item.candidates.at(m_candidate);

    if (isLocalPath(address)) {
        QFile file(localPath(address));
        if (!file.open(QIODevice::ReadOnly)) {
            candidateFailed();
            return;
        }
        const QByteArray head = file.read(playlist::MaxPlaylistBytes + 1);
        if (playlist::detect(head.left(4096)) != playlist::Kind::Media && item.depth < MaxPlaylistDepth)
            expandPlaylist(QFileInfo(file).absoluteFilePath(), head);
        else
            loadIntoMpv(localPath(address));
        return;
    }
    if (!isHttp(address) || item.depth >= MaxPlaylistDepth) {
        loadIntoMpv(address);
        return;
    }

    // mpv opens the address at once while the start of the resource is
    // looked at off the UI thread: media loses no time, and a playlist
    // (which mpv cannot play) replaces the attempt with its entries.
    if (!loadIntoMpv(address))
        return;
    cancelSniff();
    m_sniffPending = true;
    m_failedWhileSniffing = false;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_sniffCancel = cancel;
    const quint64 generation = ++m_generation;
    const SniffOptions options{m_options.connectTimeoutSeconds, m_options.networkTimeoutSeconds};
    auto *watcher = new QFutureWatcher<SniffResult>(this);
    connect(watcher, &QFutureWatcher<SniffResult>::finished, this, [this, watcher, generation, address] {
        watcher->deleteLater();
        onSniffed(generation, address, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([address, options, cancel] { return sniffUrl(address, options, cancel); }));
}

void MpvPlayer::onSniffed(quint64 generation, const QString &address, const SniffResult &result)
{
    if (generation != m_generation)
        return;
    m_sniffCancel.reset();
    m_sniffPending = false;
    if (result.ok && playlist::detect(result.head.left(4096)) != playlist::Kind::Media)
        expandPlaylist(address, result.head);
    else if (m_failedWhileSniffing)
        candidateFailed();
    // Otherwise mpv goes on with the address it already has.
}

void MpvPlayer::expandPlaylist(const QString &address, const QByteArray &bytes)
{
    const playlist::Result parsed = playlist::parse(bytes, address, m_options.codePage);
    const int depth = m_items.at(m_index).depth + 1;
    QList<Item> entries;
    for (const playlist::Entry &entry : parsed.entries) {
        if (!entry.href.isEmpty())
            entries.append(Item{rolloverCandidates(entry.href), entry.title, depth});
    }
    if (entries.isEmpty()) {
        candidateFailed();
        return;
    }
    m_items.removeAt(m_index);
    for (qsizetype i = 0; i < entries.size(); ++i)
        m_items.insert(m_index + i, entries.at(i));
    m_candidate = 0;
    tryCandidate();
}

bool MpvPlayer::loadIntoMpv(const QString &address)
{
    if (!m_handle) {
        giveUp();
        return false;
    }
    m_currentAddress = address;
    const QByteArray target = address.toUtf8();
    const char *cmd[] = {"loadfile", target.constData(), "replace", nullptr};
    mpv_node reply;
    if (m_api->command_ret(m_handle.get(), cmd, &reply) < 0) {
        candidateFailed();
        return false;
    }
    // Events are matched to this load by the entry id mpv gives it; those
    // of files replaced meanwhile (which may never even start) are ignored.
    m_expectedEntry = -1;
    if (reply.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < reply.u.list->num; ++i) {
            if (std::strcmp(reply.u.list->keys[i], "playlist_entry_id") == 0
                && reply.u.list->values[i].format == MPV_FORMAT_INT64)
                m_expectedEntry = reply.u.list->values[i].u.int64;
        }
    }
    m_api->free_node_contents(&reply);
    m_fileLoaded = false;
    int no = 0;
    m_api->set_property(m_handle.get(), "pause", MPV_FORMAT_FLAG, &no);
    return true;
}

void MpvPlayer::candidateFailed()
{
    if (m_index >= m_items.size()) {
        giveUp();
        return;
    }
    if (++m_candidate < m_items.at(m_index).candidates.size()) {
        tryCandidate();
        return;
    }
    itemEnded();
}

void MpvPlayer::itemEnded()
{
    m_fileLoaded = false;
    if (++m_index < m_items.size()) {
        startCurrentItem();
        return;
    }
    if (m_anyPlayed && --m_passesLeft > 0) {
        m_index = 0;
        startCurrentItem();
        return;
    }
    if (!m_anyPlayed) {
        giveUp();
        return;
    }
    m_index = 0;
    m_passesLeft = m_playCount;
    setBuffering(false);
    setState(State::Stopped);
}

void MpvPlayer::giveUp()
{
    m_index = 0;
    m_fileLoaded = false;
    setBuffering(false);
    setState(State::Stopped);
    emit failed();
}

void MpvPlayer::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void MpvPlayer::setBuffering(bool on)
{
    if (on == m_buffering)
        return;
    m_buffering = on;
    emit bufferingChanged(on);
}

void MpvPlayer::cancelSniff()
{
    ++m_generation;
    m_sniffPending = false;
    if (m_sniffCancel) {
        m_sniffCancel->store(true);
        m_sniffCancel.reset();
    }
}

} // namespace mivona
