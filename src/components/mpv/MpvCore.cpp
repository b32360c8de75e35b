#include "components/mpv/MpvCore.h"

#include "components/mpv/MpvApi.h"
#include "components/mpv/MpvLog.h"
#include "components/mpv/VideoSurface.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace mivona {
namespace {

enum ObservedProperty : uint64_t {
    PropPause = 1,
    PropPausedForCache,
    PropDuration,
    PropTitle,
    PropEofReached,
};

// How long the picture of a replaced stream may stand still while the next
// one opens; after it the window shows black until the new picture comes.
constexpr int OutgoingLimitMs = 1000;
// A player that has gone from one stream to another keeps an instance at
// hand for the next, made this long after the new stream shows, so that
// the making does not hold up its start.
constexpr int SpareDelayMs = 100;

// Loads are told from other command replies by this bit of their userdata,
// the title asked for when a file has opened by this one.
constexpr uint64_t LoadReply = uint64_t(1) << 63;
constexpr uint64_t TitleReply = uint64_t(1) << 62;

// libmpv's teardown waits for its threads, which may sit in a network read
// for a while: it runs on a thread of its own. Until it is over mpv may
// still draw, so its window is kept (out of sight) and goes on the UI
// thread once mpv is done.
class Teardowns : public QObject {
public:
    static Teardowns &instance()
    {
        static Teardowns *teardowns = new Teardowns; // UI thread; lives as long as the program
        return *teardowns;
    }

    void retire(const MpvApi *api, mpv_handle *handle, std::unique_ptr<VideoSurface> surface)
    {
        if (surface)
            surface->detach();
        VideoSurface *kept = surface.release();
        {
            std::lock_guard lock(m_mutex);
            ++m_running;
        }
        std::thread([this, api, handle, kept] {
            api->terminate_destroy(handle);
            {
                std::lock_guard lock(m_mutex);
                --m_running;
            }
            m_done.notify_all();
            QMetaObject::invokeMethod(
                this, [kept] { delete kept; }, Qt::QueuedConnection);
        }).detach();
    }

    bool wait(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_done.wait_for(lock, limit, [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_running = 0;
};

// The outputs that worked for this process's last picture and sound, tried
// first by every later instance: the desktop does not change between two
// zaps, and trying the others again each time costs the zap the time of
// their failures (and, with the diagnostics on, their lines). The rest of
// each list stays behind it, should the remembered one fail.
QByteArray workedVo;
QByteArray workedAo;

QByteArray triedFirst(const QByteArray &worked, const QByteArray &list)
{
    if (worked.isEmpty())
        return list;
    QList<QByteArray> outputs = list.split(',');
    outputs.removeAll(worked);
    outputs.prepend(worked);
    return outputs.join(',');
}

QByteArray currentOutput(const MpvApi &api, mpv_handle *handle, const char *property)
{
    char *name = nullptr;
    if (api.get_property(handle, property, MPV_FORMAT_STRING, &name) < 0 || !name)
        return {};
    QByteArray result(name);
    api.free(name);
    return result;
}

} // namespace

const char *const MpvCore::EmbeddingVideoOutputs = "gpu,xv,x11";

MpvCore::MpvCore(ApiSource api, QWidget *video, const MpvCoreOptions &options, QObject *parent)
    : QObject(parent), m_apiSource(api), m_video(video), m_options(options)
{
    m_outgoingLimit.setSingleShot(true);
    m_outgoingLimit.setInterval(OutgoingLimitMs);
    connect(&m_outgoingLimit, &QTimer::timeout, this, &MpvCore::retireOutgoing);
    m_spareDelay.setSingleShot(true);
    m_spareDelay.setInterval(SpareDelayMs);
    connect(&m_spareDelay, &QTimer::timeout, this, &MpvCore::makeSpare);
}

MpvCore::~MpvCore()
{
    retireOutgoing();
    if (m_spare)
        Teardowns::instance().retire(m_api, std::exchange(m_spare, nullptr), std::move(m_spareSurface));
    if (!m_handle)
        return;
    // No event of this handle may reach us from here on.
    m_api->set_wakeup_callback(m_handle, nullptr, nullptr);
    Teardowns::instance().retire(m_api, m_handle, std::move(m_surface));
    m_handle = nullptr;
}

bool MpvCore::waitForTeardowns(int milliseconds)
{
    const bool done = Teardowns::instance().wait(std::chrono::milliseconds(milliseconds));
    // Their windows go now, while the display is still there.
    QCoreApplication::sendPostedEvents(&Teardowns::instance());
    return done;
}

mpv_handle *MpvCore::makeHandle(std::unique_ptr<VideoSurface> &surface, VideoSurface::Stacking stacking, bool spare)
{
    mpv_handle *h = m_api->create();
    if (!h)
        return nullptr;
    auto option = [&](const char *name, const QByteArray &value) {
        m_api->set_option_string(h, name, value.constData());
    };
    surface = std::make_unique<VideoSurface>(m_video, stacking);
    option("wid", QByteArray::number(static_cast<qint64>(surface->id())));
    if (m_options.vo.isEmpty()) {
        option("vo", triedFirst(workedVo, EmbeddingVideoOutputs));
        // OpenGL contexts only: the Vulkan display context that mpv would
        // probe after them draws outside any window, and in the mpv of
        // Debian 12 closes file descriptor 0 of the process when it fails.
        option("gpu-api", "opengl");
    } else {
        option("vo", m_options.vo.toUtf8());
    }
    if (!m_options.ao.isEmpty())
        option("ao", m_options.ao.toUtf8());
    else if (!workedAo.isEmpty())
        option("ao", workedAo + ','); // the trailing comma: then mpv's own choice
    // The sound server lists the program's streams by its own name.
    option("audio-client-name", "Mivona");
    option("title", "Mivona");
    option("idle", "yes");
    option("config", "no");
    option("terminal", "no");
    option("load-scripts", "no");
    option("load-stats-overlay", "no");
    option("load-osd-console", "no");
    option("ytdl", "no");
    option("osc", "no");
    option("osd-level", "0");
    option("input-default-bindings", "no");
    option("input-vo-keyboard", "no");
    // Pointer events go to our widget, so that a double-click can leave full screen.
    option("input-cursor", "no");
    option("cursor-autohide", "no");
    option("hwdec", m_options.hwdec.toUtf8());
    // Playlists that mpv reads itself may not lead it to files or devices.
    option("load-unsafe-playlists", "no");
    option("network-timeout", QByteArray::number(m_options.networkTimeoutSeconds));
    // What has played is not kept for seeking back: a channel has no past
    // to go to, and mpv would otherwise hold up to 50 MiB of it for as long
    // as it plays. A clip that is sought back reads from its source again.
    option("demuxer-max-back-bytes", "0");
    option("keepaspect", m_keepAspect ? "yes" : "no");
    option("mute", m_mute ? "yes" : "no");
    option("volume", QByteArray::number(m_volume, 'f', 3));
    for (const auto &[name, value] : m_options.extraOptions)
        option(name.constData(), value);
    requestMpvLog(*m_api, h);
    // A spare makes its video output now, not when it is given a stream.
    if (spare)
        option("force-window", "yes");
    if (m_api->initialize(h) < 0) {
        m_api->terminate_destroy(h);
        surface.reset();
        if (!spare)
            m_api = nullptr; // this libmpv will not start; do not try again
        return nullptr;
    }
    m_api->observe_property(h, PropPause, "pause", MPV_FORMAT_FLAG);
    m_api->observe_property(h, PropPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    m_api->observe_property(h, PropDuration, "duration", MPV_FORMAT_DOUBLE);
    m_api->observe_property(h, PropTitle, "metadata/by-key/title", MPV_FORMAT_STRING);
    m_api->observe_property(h, PropEofReached, "eof-reached", MPV_FORMAT_FLAG);
    return h;
}

void MpvCore::makeSpare()
{
    if (m_spare || !m_api || !m_video)
        return;
    m_spare = makeHandle(m_spareSurface, VideoSurface::Stacking::Bottom, true);
}

bool MpvCore::ensureCreated()
{
    if (m_handle)
        return true;
    if (!m_apiTried) {
        m_apiTried = true;
        m_api = m_apiSource ? m_apiSource() : nullptr;
    }
    if (!m_api || !m_video)
        return false;
    mpv_handle *h = nullptr;
    const bool spare = m_spare != nullptr;
    if (spare) {
        h = std::exchange(m_spare, nullptr);
        m_surface = std::move(m_spareSurface);
    } else {
        // Under the picture of the instance it replaces, if that is still there.
        h = makeHandle(m_surface, m_outgoing ? VideoSurface::Stacking::Bottom : VideoSurface::Stacking::Top, false);
    }
    if (!h)
        return false;
    m_handle = h;
    if (spare) {
        // What was set since it was made.
        setMute(m_mute);
        setVolume(m_volume);
        setKeepAspect(m_keepAspect);
    }
    m_api->set_wakeup_callback(
        h,
        [](void *self) {
            // libmpv's thread: only post a call to the UI thread.
            auto *core = static_cast<MpvCore *>(self);
            if (!core->m_wakeupPending.exchange(true))
                QMetaObject::invokeMethod(core, &MpvCore::drainEvents, Qt::QueuedConnection);
        },
        this);
    return true;
}

void MpvCore::replaceHandle()
{
    // No event of it may reach us from here on.
    m_api->set_wakeup_callback(m_handle, nullptr, nullptr);
    if (m_shown) {
        // An earlier one still standing gives way to this newer picture.
        retireOutgoing();
        setPropertyFlag("pause", true);
        setPropertyFlag("mute", true);
        m_outgoing = std::exchange(m_handle, nullptr);
        m_outgoingSurface = std::move(m_surface);
        if (!m_keepReplacedPicture)
            m_outgoingLimit.start();
    } else {
        // Nothing of it on screen: the picture before it, if any, stays.
        Teardowns::instance().retire(m_api, std::exchange(m_handle, nullptr), std::move(m_surface));
    }
    m_busy = false;
    m_shown = false;
    m_replaced = true;
    // The new instance reports every observed value when it starts.
    m_duration.reset();
    m_title.clear();
}

void MpvCore::holdLastFrame(bool on)
{
    m_holdingLastFrame = on;
    if (m_handle)
        setPropertyString("keep-open", on ? "yes" : "no");
}

void MpvCore::keepReplacedPicture(bool on)
{
    m_keepReplacedPicture = on;
    if (!on && m_outgoing && !m_outgoingLimit.isActive())
        m_outgoingLimit.start();
}

void MpvCore::retireOutgoing()
{
    m_outgoingLimit.stop();
    if (m_outgoing)
        Teardowns::instance().retire(m_api, std::exchange(m_outgoing, nullptr), std::move(m_outgoingSurface));
}

bool MpvCore::load(const QString &address)
{
    forgetLoad();
    if (m_handle && m_busy)
        replaceHandle();
    if (!ensureCreated())
        return false;
    m_busy = true;
    const QByteArray target = address.toUtf8();
    m_awaitingReply = true;
    // The observed values are kept: mpv reports a value only when it
    // changes, and the next file may well have the same duration or title.
    // They count only while a file is loaded.
    // A new source starts playing, also after a pause.
    setPause(false);
    command({"loadfile", target.constData(), "replace"}, LoadReply | m_loadSerial);
    return true;
}

void MpvCore::forgetLoad()
{
    // Events of what played before are not ours any more.
    ++m_loadSerial;
    m_awaitingReply = false;
    m_entry = -1;
    m_held.clear();
    m_loaded = false;
    m_titlePending = false;
    m_afterLoaded.clear();
}

void MpvCore::stop()
{
    forgetLoad();
    retireOutgoing();
    if (m_handle)
        command({"stop"});
}

void MpvCore::standBy()
{
    forgetLoad();
    if (m_handle && m_busy)
        replaceHandle();
}

void MpvCore::setPause(bool on)
{
    if (m_handle)
        setPropertyFlag("pause", on);
}

void MpvCore::setMute(bool on)
{
    m_mute = on;
    if (m_handle)
        setPropertyFlag("mute", on);
}

void MpvCore::setVolume(double percent)
{
    m_volume = percent;
    if (m_handle)
        setPropertyDouble("volume", percent);
}

void MpvCore::setKeepAspect(bool on)
{
    m_keepAspect = on;
    if (m_handle)
        setPropertyString("keepaspect", on ? "yes" : "no");
}

bool MpvCore::seek(double seconds)
{
    if (!m_handle || !m_loaded)
        return false;
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    command({"seek", target.constData(), "absolute"});
    return true;
}

void MpvCore::rememberOutputs()
{
    if (m_options.vo.isEmpty()) {
        const QByteArray vo = currentOutput(*m_api, m_handle, "current-vo");
        if (!vo.isEmpty() && QByteArray(EmbeddingVideoOutputs).split(',').contains(vo))
            workedVo = vo;
    }
    if (m_options.ao.isEmpty()) {
        const QByteArray ao = currentOutput(*m_api, m_handle, "current-ao");
        if (!ao.isEmpty() && ao != "null")
            workedAo = ao;
    }
}

bool MpvCore::hasVideo() const
{
    qint64 id = 0;
    return m_handle && m_loaded && m_api->get_property(m_handle, "current-tracks/video/id", MPV_FORMAT_INT64, &id) >= 0;
}

std::optional<qint64> MpvCore::fileSize() const
{
    qint64 bytes = 0;
    if (!m_handle || !m_loaded || m_api->get_property(m_handle, "file-size", MPV_FORMAT_INT64, &bytes) < 0)
        return std::nullopt;
    return bytes;
}

std::optional<double> MpvCore::timePos() const
{
    // Asked for when it is read (the seek knob reads it five times a
    // second), not observed: mpv tells an observed position at every
    // frame, and each telling wakes the UI thread.
    double seconds = 0;
    if (!m_handle || !m_loaded || m_api->get_property(m_handle, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
        return std::nullopt;
    return seconds;
}

std::optional<double> MpvCore::duration() const { return m_loaded ? m_duration : std::nullopt; }

QString MpvCore::title() const { return m_loaded ? m_title : QString(); }

bool MpvCore::mpvMute() const
{
    int flag = 0;
    if (m_handle)
        m_api->get_property(m_handle, "mute", MPV_FORMAT_FLAG, &flag);
    return flag != 0;
}

double MpvCore::mpvVolume() const
{
    double volume = -1;
    if (m_handle)
        m_api->get_property(m_handle, "volume", MPV_FORMAT_DOUBLE, &volume);
    return volume;
}

void MpvCore::setPropertyFlag(const char *name, bool on)
{
    int flag = on ? 1 : 0;
    m_api->set_property_async(m_handle, 0, name, MPV_FORMAT_FLAG, &flag);
}

void MpvCore::setPropertyDouble(const char *name, double value)
{
    m_api->set_property_async(m_handle, 0, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvCore::setPropertyString(const char *name, const QByteArray &value)
{
    const char *text = value.constData();
    m_api->set_property_async(m_handle, 0, name, MPV_FORMAT_STRING, &text);
}

void MpvCore::command(std::initializer_list<const char *> args, uint64_t userdata)
{
    const char *argv[8] = {};
    size_t n = 0;
    for (const char *a : args) {
        if (n + 1 < std::size(argv))
            argv[n++] = a;
    }
    if (m_api->command_async(m_handle, userdata, argv) < 0 && (userdata & LoadReply)) {
        // Not even queued: the load fails as a load does.
        m_awaitingReply = false;
        m_pending.append(Signal::EndError);
        QMetaObject::invokeMethod(this, &MpvCore::emitPending, Qt::QueuedConnection);
    }
}

void MpvCore::drainEvents()
{
    m_wakeupPending = false;
    while (m_handle) {
        const mpv_event *event = m_api->wait_event(m_handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    emitPending();
}

void MpvCore::emitPending()
{
    const QList<Signal> pending = std::exchange(m_pending, {});
    QPointer<MpvCore> alive(this);
    for (const Signal s : pending) {
        switch (s) {
        case Signal::FileLoaded:
            emit fileLoaded();
            break;
        case Signal::PlaybackRestarted:
            emit playbackRestarted();
            break;
        case Signal::EndEof:
            emit ended(End::Eof);
            break;
        case Signal::EndError:
            emit ended(End::Error);
            break;
        case Signal::EndStopped:
            emit ended(End::Stopped);
            break;
        case Signal::EndHeld:
            emit endHeld();
            break;
        case Signal::Pause:
            emit pauseChanged(true);
            break;
        case Signal::Unpause:
            emit pauseChanged(false);
            break;
        case Signal::CacheWait:
            emit pausedForCacheChanged(true);
            break;
        case Signal::CacheDone:
            emit pausedForCacheChanged(false);
            break;
        }
        if (!alive)
            return;
    }
}

void MpvCore::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY: {
        if (!(event.reply_userdata & LoadReply) || event.reply_userdata != (LoadReply | m_loadSerial)
            || !m_awaitingReply)
            break; // a reply of a load replaced meanwhile
        m_awaitingReply = false;
        if (event.error < 0) {
            m_held.clear();
            m_pending.append(Signal::EndError);
            break;
        }
        const auto *reply = static_cast<const mpv_event_command *>(event.data);
        if (reply && reply->result.format == MPV_FORMAT_NODE_MAP) {
            const mpv_node_list *map = reply->result.u.list;
            for (int i = 0; i < map->num; ++i) {
                if (std::strcmp(map->keys[i], "playlist_entry_id") == 0 && map->values[i].format == MPV_FORMAT_INT64)
                    m_entry = map->values[i].u.int64;
            }
        }
        // What came before the reply is looked at now that the entry is known.
        const QList<FileEvent> held = std::exchange(m_held, {});
        for (const FileEvent &e : held)
            handleFileEvent(e);
        break;
    }
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        if (event.reply_userdata != (TitleReply | m_loadSerial) || !m_titlePending)
            break; // asked for a file replaced meanwhile
        const auto *prop = static_cast<const mpv_event_property *>(event.data);
        m_title = event.error >= 0 && prop && prop->format == MPV_FORMAT_STRING && prop->data
            ? QString::fromUtf8(*static_cast<char *const *>(prop->data))
            : QString();
        announceLoaded();
        break;
    }
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        handleFileEvent(FileEvent{MPV_EVENT_START_FILE, start->playlist_entry_id, 0, 0});
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        handleFileEvent(FileEvent{MPV_EVENT_FILE_LOADED, m_startedEntry, 0, 0});
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        handleFileEvent(FileEvent{MPV_EVENT_PLAYBACK_RESTART, m_startedEntry, 0, 0});
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        handleFileEvent(FileEvent{MPV_EVENT_END_FILE, end->playlist_entry_id, end->reason, end->playlist_insert_id});
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event);
        break;
    case MPV_EVENT_LOG_MESSAGE:
        noteMpvLog(event);
        break;
    case MPV_EVENT_SHUTDOWN:
        onShutdown();
        break;
    default:
        break;
    }
}

void MpvCore::handleFileEvent(const FileEvent &e)
{
    if (e.id == MPV_EVENT_START_FILE)
        m_startedEntry = e.entry;
    if (m_awaitingReply) {
        m_held.append(e);
        return;
    }
    if (m_entry < 0 || e.entry != m_entry)
        return; // an address replaced or stopped meanwhile
    switch (e.id) {
    case MPV_EVENT_START_FILE:
        m_loaded = false;
        break;
    case MPV_EVENT_FILE_LOADED:
        m_loaded = true;
        // The file is announced once its title is known: the observed one
        // may come a batch of events later, and whoever hears of the new
        // stream reads its title at once. mpv answers this after the load.
        m_titlePending = true;
        m_api->get_property_async(m_handle, TitleReply | m_loadSerial, "metadata/by-key/title", MPV_FORMAT_STRING);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_loaded) {
            if (!m_shown) {
                m_shown = true;
                rememberOutputs();
                retireOutgoing(); // the new picture is there
                if (m_replaced && !m_spare)
                    m_spareDelay.start();
            }
            notify(Signal::PlaybackRestarted);
        }
        break;
    case MPV_EVENT_END_FILE:
        if (m_titlePending)
            announceLoaded(); // opened, then ended before its title came
        if (e.reason == MPV_END_FILE_REASON_REDIRECT && e.insertId > 0) {
            // mpv read a playlist of its own kind: its first entry goes on
            // as this load.
            m_entry = e.insertId;
            break;
        }
        m_loaded = false;
        m_entry = -1;
        // mpv has closed it: the next file may open in this instance.
        if (e.reason == MPV_END_FILE_REASON_EOF || e.reason == MPV_END_FILE_REASON_ERROR)
            m_busy = false;
        if (e.reason == MPV_END_FILE_REASON_EOF)
            notify(Signal::EndEof);
        else if (e.reason == MPV_END_FILE_REASON_ERROR || e.reason == MPV_END_FILE_REASON_REDIRECT
                 || e.reason == MPV_END_FILE_REASON_QUIT)
            notify(Signal::EndError); // mpv quits only by itself: the program never asks it to
        else
            notify(Signal::EndStopped);
        break;
    default:
        break;
    }
}

void MpvCore::onShutdown()
{
    // mpv has ended this instance by itself: its handle answers nothing
    // more and only waits to be destroyed. What it was given fails, as a
    // stream that breaks off does, and the next load makes a new instance.
    qCInfo(diagnostics::lc).noquote() << "mpv: the player's instance has shut down";
    if (m_titlePending)
        announceLoaded();
    if (m_awaitingReply || m_entry >= 0) {
        m_awaitingReply = false;
        m_held.clear();
        m_loaded = false;
        m_entry = -1;
        notify(Signal::EndError);
    }
    m_api->set_wakeup_callback(m_handle, nullptr, nullptr);
    Teardowns::instance().retire(m_api, std::exchange(m_handle, nullptr), std::move(m_surface));
    m_busy = false;
    m_shown = false;
    m_duration.reset();
    m_title.clear();
    if (std::exchange(m_pausedForCache, false))
        notify(Signal::CacheDone);
}

void MpvCore::notify(Signal s) { (m_titlePending ? m_afterLoaded : m_pending).append(s); }

void MpvCore::announceLoaded()
{
    m_titlePending = false;
    m_pending.append(Signal::FileLoaded);
    m_pending.append(std::exchange(m_afterLoaded, {}));
}

void MpvCore::handleProperty(const mpv_event &event)
{
    const auto *prop = static_cast<const mpv_event_property *>(event.data);
    const bool available = prop->format != MPV_FORMAT_NONE && prop->data;
    switch (event.reply_userdata) {
    case PropDuration:
        m_duration = available && prop->format == MPV_FORMAT_DOUBLE
            ? std::optional(*static_cast<const double *>(prop->data))
            : std::nullopt;
        break;
    case PropTitle:
        m_title = available && prop->format == MPV_FORMAT_STRING
            ? QString::fromUtf8(*static_cast<char *const *>(prop->data))
            : QString();
        break;
    case PropPause: {
        const bool on = available && prop->format == MPV_FORMAT_FLAG && *static_cast<const int *>(prop->data) != 0;
        if (on != m_paused) {
            m_paused = on;
            notify(on ? Signal::Pause : Signal::Unpause);
        }
        break;
    }
    case PropEofReached: {
        // Only where the last frame is held (keep-open): the file stays
        // loaded, paused on it, and no end of file comes.
        const bool on = available && prop->format == MPV_FORMAT_FLAG && *static_cast<const int *>(prop->data) != 0;
        if (on && m_loaded && m_holdingLastFrame)
            notify(Signal::EndHeld);
        break;
    }
    case PropPausedForCache: {
        const bool on = available && prop->format == MPV_FORMAT_FLAG && *static_cast<const int *>(prop->data) != 0;
        if (on != m_pausedForCache) {
            m_pausedForCache = on;
            notify(on ? Signal::CacheWait : Signal::CacheDone);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace mivona
