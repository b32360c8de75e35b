#include "Fakes.h"

#include <QTemporaryDir>

#include <algorithm>

namespace mivona::test {

void FakeMediaPlayer::setAutoStart(bool on)
{
    autoStart = on;
    calls.append(QStringLiteral("AutoStart=%1").arg(on));
}

void FakeMediaPlayer::setPlayCount(int count)
{
    playCount = count;
    calls.append(QStringLiteral("PlayCount=%1").arg(count));
}

void FakeMediaPlayer::setDisplaySize(int size)
{
    displaySize = size;
    calls.append(QStringLiteral("DisplaySize=%1").arg(size));
}

bool FakeMediaPlayer::setCurrentPosition(double seconds)
{
    calls.append(QStringLiteral("CurrentPosition=%1").arg(seconds));
    if (!duration)
        return false;
    position = seconds;
    return true;
}

FakeWebBrowser::FakeWebBrowser(QWidget *window) : WebBrowserControl(window), m_widget(new QWidget(window)) {}

void FakeWebBrowser::Navigate(const QString &url, const QString &flags, const QString &targetFrameName)
{
    QString call = QStringLiteral("Navigate ") + url;
    if (!flags.isEmpty() || !targetFrameName.isEmpty())
        call += QLatin1Char(' ') + flags + QLatin1Char(' ') + targetFrameName;
    calls.append(call);
    if (flags.isEmpty() && targetFrameName.isEmpty())
        location = url;
}

void FakeWebBrowser::documentText(std::function<void(const QString &)> done) { done(document); }

void FakeWebBrowser::completeNavigation(const QString &doc)
{
    document = doc;
    emit NavigateComplete2(location);
}

FetchResult FakeTransfer::replyTo(const QString &url) const
{
    if (replies.contains(url))
        return replies.value(url);
    FetchResult refused;
    refused.error = QStringLiteral("connection refused");
    return refused;
}

Async<FetchResult> FakeTransfer::OpenURL(const QString &url)
{
    requested.append(url);
    if (!held.contains(url))
        return Async<FetchResult>::ready(replyTo(url));
    auto [async, done] = Async<FetchResult>::make();
    m_waiting->append({url, done});
    // The list outlives this fake's callers only as long as the fake does.
    std::weak_ptr<QList<Waiting>> list = m_waiting;
    async.onCancel([this, list, url] {
        if (list.lock())
            cancelled.append(url);
    });
    return std::move(async);
}

bool FakeTransfer::release(const QString &url)
{
    for (qsizetype i = 0; i < m_waiting->size(); ++i) {
        if (m_waiting->at(i).url != url || !m_waiting->at(i).done.isWanted())
            continue;
        const Async<FetchResult>::Completer done = m_waiting->takeAt(i).done;
        done(replyTo(url));
        return true;
    }
    return false;
}

QStringList FakeTransfer::waiting() const
{
    QStringList urls;
    for (const Waiting &w : std::as_const(*m_waiting)) {
        if (w.done.isWanted())
            urls.append(w.url);
    }
    return urls;
}

Async<> FakeMessageBox::show(QWidget *parent, const QString &text)
{
    shown.append(text);
    parents.append(parent);
    if (!holdOpen)
        return Async<>::ready();
    auto [async, done] = Async<>::make();
    m_open.append(done);
    return std::move(async);
}

bool FakeMessageBox::close()
{
    while (!m_open.isEmpty()) {
        const Async<>::Completer done = m_open.takeFirst();
        if (done.isWanted()) {
            done();
            return true;
        }
    }
    return false;
}

int FakeMessageBox::open() const
{
    return static_cast<int>(
        std::count_if(m_open.cbegin(), m_open.cend(), [](const Async<>::Completer &d) { return d.isWanted(); }));
}

namespace {
// Each transfer made by the factory forwards to the shared one, so the test
// sees every request in one list.
class ForwardingTransfer final : public InternetTransfer {
public:
    explicit ForwardingTransfer(FakeTransfer &target) : m_target(target) {}
    Async<FetchResult> OpenURL(const QString &url) override { return m_target.OpenURL(url); }

private:
    FakeTransfer &m_target;
};
} // namespace

MediaPlayerControl *FakeComponents::createMediaPlayer(QWidget *window)
{
    auto *p = new FakeMediaPlayer(window);
    mediaPlayers.append(p);
    return p;
}

RealAudioControl *FakeComponents::createRealAudio(QWidget *window)
{
    auto *p = new FakeRealAudio(window);
    realAudios.append(p);
    return p;
}

WebBrowserControl *FakeComponents::createWebBrowser(QWidget *window)
{
    auto *b = new FakeWebBrowser(window);
    webBrowsers.append(b);
    return b;
}

std::unique_ptr<InternetTransfer> FakeComponents::createInternetTransfer()
{
    return std::make_unique<ForwardingTransfer>(transfer);
}

struct FakeEnvironment::TempDir {
    QTemporaryDir dir;
};

FakeEnvironment::FakeEnvironment() : m_dataDir(std::make_unique<TempDir>())
{
    context.settings.dataDir = m_dataDir->dir.path();
    context.settings.channelHost = QStringLiteral("127.0.0.1:8417");
    context.settings.musicHost = QStringLiteral("127.0.0.1:8417");
    context.platform = Platform{&shell, &sound, &messageBox, &fileDialog, &folderPicker, &instanceLock, &screen};
    context.components = &components;
}

FakeEnvironment::~FakeEnvironment() = default;

} // namespace mivona::test
