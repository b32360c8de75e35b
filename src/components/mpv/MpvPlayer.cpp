#include "components/mpv/MpvPlayer.h"

#include "components/Playlist.h"
#include "components/curl/CurlGlobal.h"
#include "platform/Diagnostics.h"
#include "platform/Platform.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QThreadPool>
#include <QUrl>

#include <cmath>
#include <QtConcurrent/QtConcurrentRun>

namespace mivona {
namespace {

bool hasScheme(const QString &address, QLatin1StringView scheme)
{
    return address.size() > scheme.size() + 3 && address.startsWith(scheme, Qt::CaseInsensitive)
        && QStringView(address).sliced(scheme.size()).startsWith(u"://");
}

bool isHttp(const QString &address)
{
    return hasScheme(address, QLatin1StringView("http")) || hasScheme(address, QLatin1StringView("https"));
}

bool isMmst(const QString &address) { return hasScheme(address, QLatin1StringView("mmst")); }

QString localPath(const QString &address)
{
    if (address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return QUrl(address).toLocalFile();
    return address;
}

// Looks at sources off the UI thread. Network looks may wait on a silent
// peer for their time-out, so they get a pool of their own rather than the
// few threads of the global one.
QThreadPool &lookupPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}

template <typename Result, typename Job, typename Done>
void runLookup(QObject *owner, Job job, Done done)
{
    auto *watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, owner, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&lookupPool(), std::move(job)));
}

} // namespace

void MpvPlayer::Lookup::stop()
{
    pending = false;
    if (cancel) {
        cancel->store(true);
        cancel.reset();
    }
}

MpvPlayer::MpvPlayer(QWidget *window, const MpvOptions &options, SoundDevice *sound)
    : QObject(window), m_options(options), m_schemes(options.schemes)
{
    if (!m_schemes)
        m_schemes = std::make_shared<SchemeMemory>();
    // The sniffer fetches with libcurl on worker threads. Done by the
    // program's main already; this covers a player made without it (tests,
    // benchmarks), before its first fetch.
    initialiseNetworking();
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

    m_core = new MpvCore(
        options.api, m_video,
        MpvCoreOptions{options.vo, options.ao, options.networkTimeoutSeconds, options.extraMpvOptions, options.hwdec},
        this);
    m_core->setKeepAspect(false);
    connect(m_core, &MpvCore::fileLoaded, this, &MpvPlayer::onFileLoaded);
    connect(m_core, &MpvCore::playbackRestarted, this, &MpvPlayer::onPlaybackRestarted);
    connect(m_core, &MpvCore::ended, this, &MpvPlayer::onEnded);
    connect(m_core, &MpvCore::pauseChanged, this, &MpvPlayer::onPauseChanged);
    connect(m_core, &MpvCore::pausedForCacheChanged, this, &MpvPlayer::onPausedForCacheChanged);
    // A live stream that came to an end stands on its last frame meanwhile.
    connect(m_core, &MpvCore::endHeld, this, [this] {
        if (m_live && m_restarted && !m_reconnecting) {
            m_attemptLoaded = false;
            startReconnect();
        }
    });

    m_attemptTimer.setSingleShot(true);
    connect(&m_attemptTimer, &QTimer::timeout, this, &MpvPlayer::onAttemptTimeout);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        qCInfo(diagnostics::lc).noquote() << "play" << m_reconnectAddress
                                          << QStringLiteral("dropped: opening it again (%1 of %2)")
                                                 .arg(m_reconnectTries)
                                                 .arg(m_options.reconnectPausesMs.size());
        if (!loadIntoMpv(m_reconnectAddress))
            reconnectLater();
    });

    if (sound) {
        applyVolume(sound->volume());
        connect(sound, &SoundDevice::volumeChanged, this, &MpvPlayer::applyVolume);
    }
}

MpvPlayer::~MpvPlayer()
{
    m_sniff.stop();
    m_probe.stop();
}

double MpvPlayer::volumePercent(quint32 deviceVolume)
{
    const double left = deviceVolume & 0xFFFFu;
    const double right = deviceVolume >> 16;
    return 100.0 * std::cbrt((left + right) / 2.0 / 65535.0);
}

void MpvPlayer::applyVolume(quint32 volume) { m_core->setVolume(volumePercent(volume)); }

bool MpvPlayer::seek(double seconds)
{
    double target = std::max(0.0, seconds);
    if (const std::optional<double> length = m_core->duration(); length && *length > 0)
        target = std::min(target, *length);
    return m_core->seek(target);
}

// ------------------------------------------------------------ the commands

void MpvPlayer::open(const QString &source, SourceOrigin origin)
{
    cancelReconnect();
    m_core->holdLastFrame(false);
    // Its listeners hear of the new source once mpv has it: one that takes
    // its time (the buffering banner) then does not hold up the opening.
    m_holdNotices = true;
    endAttempt();
    m_queue.open(source, origin);
    beginItem();
    QPointer<MpvPlayer> alive(this);
    proceed();
    if (alive) // a handler of a failure may have deleted us
        releaseNotices();
}

void MpvPlayer::play()
{
    if (m_state == State::Paused) {
        m_core->setPause(false);
        return;
    }
    if (m_state == State::Stopped && !m_queue.isEmpty()) {
        m_queue.replay();
        beginItem();
        proceed();
    }
}

void MpvPlayer::stop()
{
    cancelReconnect();
    endAttempt();
    cancelProbe();
    m_core->stop();
    setBuffering(false);
    setState(State::Stopped);
}

void MpvPlayer::setMute(bool on)
{
    m_mute = on;
    m_core->setMute(on);
}

void MpvPlayer::setPlayCount(int count) { m_queue.setPlayCount(count); }

void MpvPlayer::setStretch(bool stretch) { m_core->setKeepAspect(!stretch); }

void MpvPlayer::setFullScreen(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    emit fullScreenRequested(on);
}

bool MpvPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (m_fullScreen && watched == m_video) {
        const bool leave = event->type() == QEvent::MouseButtonDblClick
            || (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape);
        if (leave) {
            setFullScreen(false);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString MpvPlayer::title() const
{
    if (m_queue.atItem() && !m_queue.item().title.isEmpty())
        return m_queue.item().title;
    return m_core->title();
}

// ------------------------------------------------------------ the play list

// The current item starts: its addresses to try, the buffering banner for
// network sources, and the probe of an "mms://" host not seen before.
void MpvPlayer::beginItem()
{
    ++m_itemSerial;
    cancelProbe();
    m_restarted = false;
    if (!m_queue.atItem())
        return;
    const PlayQueue::Item &item = m_queue.item();
    const QStringList candidates = m_schemes->candidates(item.source);
    m_queue.setCandidates(candidates);
    // A local file plays at once; only the network makes anyone wait.
    setBuffering(playlist::classifyAddress(candidates.value(0)) == playlist::AddressKind::Network);
    setState(State::Loading);
    if (candidates.size() > 1 && !m_schemes->knows(item.source)) {
        const QString http = candidates.last();
        if (isHttp(http))
            startProbe(http);
    }
}

// Tries the current address and moves on past every one that fails at
// once, until one is under way or the list is over. A loop, so that a
// list of any length that fails entry by entry costs no stack.
void MpvPlayer::proceed()
{
    for (;;) {
        if (!m_queue.atItem() || m_queue.candidate().isEmpty()) {
            if (!nextItem())
                return;
            continue;
        }
        switch (tryAddress(m_queue.candidate())) {
        case Attempt::Underway:
            return;
        case Attempt::Replaced:
            beginItem();
            continue;
        case Attempt::Failed:
            if (!candidateFailed())
                return;
            continue;
        }
    }
}

MpvPlayer::Attempt MpvPlayer::tryAddress(const QString &address)
{
    ++m_attempt;
    m_attemptLoaded = false;
    m_failedWhileSniffing = false;
    m_probeIsSniff = false;
    m_lookFirst = false;
    const PlayQueue::Item &item = m_queue.item();
    if (!playlist::mayPlay(address, item.fromLocalList)) {
        qCInfo(diagnostics::lc).noquote()
            << "play" << address << "refused: not a media address, or a local file named by a list from the network";
        return Attempt::Failed;
    }
    if (m_queue.candidates().size() > 1)
        qCInfo(diagnostics::lc).noquote()
            << "play" << item.source << "rolls over: trying" << address
            << QStringLiteral("(%1 of %2)").arg(m_queue.candidateIndex() + 1).arg(m_queue.candidates().size());
    if (playlist::classifyAddress(address) == playlist::AddressKind::Local) {
        startLocalRead(address);
        return Attempt::Underway;
    }

    const bool look = isHttp(address) && item.depth < PlayQueue::MaxDepth;
    // A probe that had no answer within its short time-out has not seen
    // what the address holds: the attempt then has a look of its own.
    const bool probed = look && m_probe.address == address && !(m_probe.done && !m_probe.result.answered());
    if (probed && m_probe.done) {
        // The probe has already seen what the address holds.
        if (m_probe.result.ok && playlist::startsPlaylist(m_probe.result.head))
            return expand(address, m_probe.result.head, false) ? Attempt::Replaced : Attempt::Failed;
    }
    if (look && !probed && m_playlistAddresses.contains(address)) {
        // It held a playlist when last looked at: mpv, which cannot play
        // one, gets it only if the look finds something else this time.
        m_lookFirst = true;
        m_core->standBy();
        startSniff(address);
        startAttemptTimer();
        return Attempt::Underway;
    }
    if (!loadIntoMpv(address))
        return Attempt::Failed;
    startAttemptTimer();
    if (probed && m_probe.pending)
        m_probeIsSniff = true;
    else if (look && !probed)
        startSniff(address);
    return Attempt::Underway;
}

void MpvPlayer::startAttemptTimer()
{
    if (m_queue.candidates().size() < 2)
        return;
    // The short time-out only makes room for the next protocol. The last
    // one left has nothing to make room for, and the one that carried this
    // host's stream before is worth the wait: a slow server gets the time
    // any fetch gets.
    const bool last = m_queue.candidateIndex() + 1 >= m_queue.candidates().size();
    m_attemptSeconds = std::max(1,
                                last || m_schemes->isWorking(m_queue.candidate()) ? m_options.networkTimeoutSeconds
                                                                                  : m_options.protocolTimeoutSeconds);
    m_attemptTimer.start(m_attemptSeconds * 1000);
}

bool MpvPlayer::loadIntoMpv(const QString &address)
{
    m_currentAddress = address;
    return m_core->load(address);
}

// The entries of a playlist take the place of the current item. False when
// it holds none, which is a failure of the address it came from.
bool MpvPlayer::expand(const QString &base, const QByteArray &bytes, bool local)
{
    const playlist::Result parsed = playlist::parse(bytes, base, m_options.codePage);
    const int depth = m_queue.item().depth + 1;
    // Only a local list of the member's may name local files.
    const bool mayBeLocal = local && m_queue.item().entriesMayBeLocal;
    QList<PlayQueue::Item> entries;
    entries.reserve(parsed.entries.size());
    for (const playlist::Entry &entry : parsed.entries) {
        if (!entry.href.isEmpty())
            entries.append(PlayQueue::Item{entry.href, entry.title, depth, mayBeLocal, mayBeLocal});
    }
    if (entries.isEmpty())
        return false;
    endAttempt();
    m_queue.expand(entries);
    return true;
}

// The current address has failed. True when the caller's loop goes on
// with the next one; false when something is under way or all is over.
bool MpvPlayer::candidateFailed()
{
    endAttempt();
    // MMS over TCP is tried only once it is known that no web server sits
    // on its port, where it would just wait.
    if (m_probe.pending && m_queue.candidateIndex() + 1 < m_queue.candidates().size()
        && isMmst(m_queue.candidates().at(m_queue.candidateIndex() + 1))) {
        m_waitingForProbe = true;
        return false;
    }
    return moveOn();
}

bool MpvPlayer::moveOn()
{
    applyProbe();
    if (m_queue.nextCandidate())
        return true;
    return nextItem();
}

// The current item is over. True when the next item is current.
bool MpvPlayer::nextItem()
{
    endAttempt();
    switch (m_queue.advance()) {
    case PlayQueue::Next::Item:
        beginItem();
        return true;
    case PlayQueue::Next::Finished:
        finish(false);
        return false;
    case PlayQueue::Next::Failed:
        finish(true);
        return false;
    }
    return false;
}

void MpvPlayer::applyProbe()
{
    if (!m_probe.done || !m_probe.result.answered() || m_probe.result.isMmsStream())
        return;
    // A web server that is no MMS server answers where MMS over HTTP went:
    // the host serves plain HTTP, and the next attempt is that.
    m_schemes->rememberWebServer(m_probe.address);
    m_queue.dropLaterCandidates(isMmst);
}

void MpvPlayer::finish(bool failedAll)
{
    cancelReconnect();
    endAttempt();
    cancelProbe();
    m_core->stop();
    setBuffering(false);
    setState(State::Stopped);
    if (failedAll) {
        qCInfo(diagnostics::lc).noquote() << "play: nothing of the source could be played";
        if (releaseNotices())
            emit failed(); // last: a handler may delete us
    } else if (releaseNotices()) {
        emit playedToTheEnd(); // last: a handler may open the next
    }
}

// ------------------------------------------------------------ looks at sources

void MpvPlayer::startLocalRead(const QString &address)
{
    const quint64 attempt = m_attempt;
    const QString path = localPath(address);
    runLookup<LocalReadResult>(
        this, [path, codePage = m_options.codePage] { return readLocalHead(path, codePage); },
        [this, attempt](const LocalReadResult &r) { onLocalRead(attempt, r); });
}

void MpvPlayer::onLocalRead(quint64 attempt, const LocalReadResult &result)
{
    if (attempt != m_attempt || !m_queue.atItem())
        return;
    bool underway = false;
    if (!result.ok)
        qCInfo(diagnostics::lc).noquote() << "play" << result.path << "not readable:" << result.error;
    if (result.ok) {
        if (playlist::startsPlaylist(result.head) && m_queue.item().depth < PlayQueue::MaxDepth) {
            if (expand(result.path, result.head, true)) {
                beginItem();
                proceed();
                return;
            }
        } else if (!m_queue.item().entriesMayBeLocal && m_queue.item().depth == 0) {
            // The program's own list file of a list the service sent: only
            // as a list, never as a clip of its own.
            qCInfo(diagnostics::lc).noquote() << "play" << result.path << "refused: not a playlist";
        } else {
            // mpv opens a path as UTF-8; a name in the code page goes as
            // a file address of its own bytes.
            underway = loadIntoMpv(result.native == result.path.toUtf8()
                                       ? result.path
                                       : QString::fromLatin1("file://" + result.native.toPercentEncoding("/")));
        }
    }
    if (!underway && candidateFailed())
        proceed();
}

void MpvPlayer::startSniff(const QString &address)
{
    m_sniff.stop();
    m_sniff.pending = true;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_sniff.cancel = cancel;
    const quint64 attempt = m_attempt;
    const SniffOptions options{m_options.connectTimeoutSeconds, m_options.networkTimeoutSeconds, 0};
    runLookup<SniffResult>(
        this, [address, options, cancel] { return sniffUrl(address, options, cancel); },
        [this, attempt, address](const SniffResult &r) { onSniffed(attempt, address, r); });
}

void MpvPlayer::onSniffed(quint64 attempt, const QString &address, const SniffResult &result)
{
    if (attempt != m_attempt)
        return; // the attempt it was for has ended
    m_sniff.pending = false;
    m_sniff.cancel.reset();
    m_probeIsSniff = false;
    const bool inMpv = !std::exchange(m_lookFirst, false);
    if (result.ok && playlist::startsPlaylist(result.head)) {
        rememberPlaylist(address);
        // mpv cannot play the list it was given: its entries play instead.
        if (inMpv)
            m_core->stop();
        if (expand(address, result.head, false)) {
            beginItem();
            proceed();
        } else if (candidateFailed()) {
            proceed();
        }
        return;
    }
    m_playlistAddresses.remove(address);
    if (!inMpv) {
        // No playlist this time: mpv plays the address after all.
        if (!loadIntoMpv(address) && candidateFailed())
            proceed();
        return;
    }
    if (m_failedWhileSniffing && candidateFailed())
        proceed();
    // Otherwise mpv goes on with the address it already has.
}

void MpvPlayer::rememberPlaylist(const QString &address)
{
    // The channels' lists, a handful; a player fed many lists forgets them.
    constexpr qsizetype kept = 64;
    if (m_playlistAddresses.size() >= kept)
        m_playlistAddresses.clear();
    m_playlistAddresses.insert(address);
}

void MpvPlayer::startProbe(const QString &address)
{
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_probe.pending = true;
    m_probe.cancel = cancel;
    m_probe.address = address;
    const int timeout = std::max(1, m_options.protocolTimeoutSeconds);
    const SniffOptions options{timeout, m_options.networkTimeoutSeconds, timeout};
    const quint64 item = m_itemSerial;
    runLookup<SniffResult>(
        this, [address, options, cancel] { return sniffUrl(address, options, cancel); },
        [this, item](const SniffResult &r) { onProbed(item, r); });
}

void MpvPlayer::onProbed(quint64 item, const SniffResult &result)
{
    if (item != m_itemSerial || !m_probe.pending)
        return;
    m_probe.pending = false;
    m_probe.cancel.reset();
    m_probe.done = true;
    m_probe.result = result;
    if (m_waitingForProbe) {
        m_waitingForProbe = false;
        if (moveOn())
            proceed();
        return;
    }
    if (!m_probeIsSniff)
        return;
    if (!result.answered()) {
        // Cut at the probe's short time-out: the look this attempt waits
        // for gets the whole time a fetch may take.
        m_probeIsSniff = false;
        startSniff(m_probe.address);
        return;
    }
    onSniffed(m_attempt, m_probe.address, result);
}

// An attempt of a rollover that has not opened within its time-out gives
// way to the next.
void MpvPlayer::onAttemptTimeout()
{
    if (m_attemptLoaded)
        return;
    qCInfo(diagnostics::lc).noquote() << "play" << m_currentAddress << "opened nothing within" << m_attemptSeconds
                                      << "s";
    if (candidateFailed())
        proceed();
}

void MpvPlayer::endAttempt()
{
    m_attemptTimer.stop();
    m_sniff.stop();
    m_probeIsSniff = false;
    m_lookFirst = false;
    m_failedWhileSniffing = false;
    m_waitingForProbe = false;
    ++m_attempt;
}

void MpvPlayer::cancelProbe()
{
    m_probe.stop();
    m_probe.done = false;
    m_probe.address.clear();
    m_probe.result = SniffResult();
    m_waitingForProbe = false;
}

// ------------------------------------------------------------ mpv's events

void MpvPlayer::onFileLoaded()
{
    m_attemptTimer.stop();
    m_attemptLoaded = true;
    m_queue.markPlayed();
    if (m_queue.candidates().size() > 1)
        m_schemes->rememberWorking(m_currentAddress);
    emit streamStarted();
}

void MpvPlayer::onPlaybackRestarted()
{
    if (!m_attemptLoaded)
        return;
    if (!m_restarted) {
        m_restarted = true;
        // A network stream whose size nobody knows is live: it has no end.
        // An entry of a list is not: when it ends, the list goes on.
        m_live = m_queue.size() == 1 && playlist::classifyAddress(m_currentAddress) == playlist::AddressKind::Network
            && !m_core->fileSize();
        emit firstFrame();
    }
    // Should it drop, its last frame stays in the window.
    if (m_live)
        m_core->holdLastFrame(true);
    if (m_reconnecting) {
        qCInfo(diagnostics::lc).noquote() << "play" << m_reconnectAddress << "is back";
        cancelReconnect();
    }
    setBuffering(false);
    setState(State::Playing);
}

void MpvPlayer::onEnded(MpvCore::End end)
{
    if (end != MpvCore::End::Stopped && m_reconnecting) {
        // The stream that dropped is not there yet, or dropped again.
        m_attemptLoaded = false;
        reconnectLater();
        return;
    }
    if (end != MpvCore::End::Stopped && m_attemptLoaded && m_restarted && m_live) {
        m_attemptLoaded = false;
        startReconnect();
        return;
    }
    switch (end) {
    case MpvCore::End::Stopped:
        return;
    case MpvCore::End::Eof:
        m_attemptLoaded = false;
        if (nextItem())
            proceed();
        return;
    case MpvCore::End::Error:
        qCInfo(diagnostics::lc).noquote()
            << "play" << m_currentAddress << (m_attemptLoaded ? "broke off" : "failed to open");
        if (m_attemptLoaded) {
            // It played, then broke off: the item is over.
            m_attemptLoaded = false;
            if (nextItem())
                proceed();
        } else if (m_sniff.pending || m_probeIsSniff) {
            m_failedWhileSniffing = true; // the look at the content decides
        } else if (candidateFailed()) {
            proceed();
        }
        return;
    }
}

void MpvPlayer::startReconnect()
{
    m_reconnecting = true;
    m_reconnectTries = 0;
    m_reconnectAddress = m_currentAddress;
    // Waiting, as for the network; the banner does not come back over
    // the picture for it, and the last frame stays until the next.
    m_core->keepReplacedPicture(true);
    setState(State::Buffering);
    reconnectLater();
}

void MpvPlayer::reconnectLater()
{
    if (m_reconnectTries >= m_options.reconnectPausesMs.size()) {
        qCInfo(diagnostics::lc).noquote() << "play" << m_reconnectAddress << "did not come back";
        m_reconnecting = false;
        finish(true);
        return;
    }
    m_reconnectTimer.start(m_options.reconnectPausesMs.at(m_reconnectTries++));
}

void MpvPlayer::cancelReconnect()
{
    m_core->keepReplacedPicture(false);
    m_reconnectTimer.stop();
    m_reconnecting = false;
    m_reconnectTries = 0;
}

void MpvPlayer::onPauseChanged(bool on)
{
    if (on && m_state != State::Stopped)
        setState(State::Paused);
    else if (!on && m_state == State::Paused)
        setState(m_restarted ? State::Playing : State::Loading);
}

void MpvPlayer::onPausedForCacheChanged(bool on)
{
    if (!m_attemptLoaded)
        return;
    setBuffering(on);
    if (m_state == State::Playing || m_state == State::Buffering)
        setState(on ? State::Buffering : State::Playing);
}

void MpvPlayer::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    tell([this, state] { emit stateChanged(state); });
}

void MpvPlayer::setBuffering(bool on)
{
    if (on == m_buffering)
        return;
    m_buffering = on;
    tell([this, on] { emit bufferingChanged(on); });
}

void MpvPlayer::tell(std::function<void()> notice)
{
    if (m_holdNotices)
        m_heldNotices.append(std::move(notice));
    else
        notice();
}

bool MpvPlayer::releaseNotices()
{
    m_holdNotices = false;
    const QList<std::function<void()>> held = std::exchange(m_heldNotices, {});
    QPointer<MpvPlayer> alive(this);
    for (const auto &notice : held) {
        notice();
        if (!alive)
            return false;
    }
    return true;
}

} // namespace mivona
