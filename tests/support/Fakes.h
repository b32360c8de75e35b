#pragma once

#include "components/ComponentFactory.h"
#include "components/InternetTransfer.h"
#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Context.h"
#include "platform/Platform.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <memory>

// Hand-written fakes of every interface. Each records what it was asked in
// `calls` (one short text per call) and lets the test raise its events.
namespace mivona::test {

// What the two fake players share: a widget of their own, what plays
// (`picture`, `playState`, `mute`), the last source and its origin, and
// every call in `calls`.
template <typename Face>
class FakePlayer : public Face {
public:
    explicit FakePlayer(QWidget *window) : Face(window), m_widget(new QWidget(window)) {}
    QWidget *widget() const override { return m_widget; }
    bool showsPicture() const override { return picture; }
    void setSourceOrigin(SourceOrigin o) override { origin = o; }

    QStringList calls;
    bool picture = true;                         // what plays has a picture
    SourceOrigin origin = SourceOrigin::Service; // of the next source
    bool mute = false;
    int playState = Face::Stopped;
    QString source;

protected:
    void recordSource(const QString &call, const QString &s)
    {
        source = s;
        calls.append(call + QLatin1Char(' ') + s);
    }
    void recordMute(const QString &call, bool on)
    {
        mute = on;
        calls.append(QStringLiteral("%1=%2").arg(call).arg(on));
    }

private:
    QWidget *m_widget;
};

class FakeMediaPlayer final : public FakePlayer<MediaPlayerControl> {
    Q_OBJECT
public:
    using FakePlayer::FakePlayer;

    void setAutoStart(bool on) override;
    void Open(const QString &s) override { recordSource(QStringLiteral("Open"), s); }
    void Play() override { calls.append(QStringLiteral("Play")); }
    void Stop() override { calls.append(QStringLiteral("Stop")); }
    void setMute(bool on) override { recordMute(QStringLiteral("Mute"), on); }
    bool Mute() const override { return mute; }
    void setPlayCount(int count) override;
    void setDisplaySize(int size) override;
    int PlayState() const override { return playState; }
    std::optional<double> Duration() const override { return duration; }
    std::optional<double> CurrentPosition() const override { return position; }
    bool setCurrentPosition(double seconds) override;
    QString ClipTitle() const override { return clipTitle; }

    bool autoStart = false;
    int playCount = 1;
    int displaySize = 0;
    std::optional<double> duration;
    std::optional<double> position;
    QString clipTitle;
};

class FakeRealAudio final : public FakePlayer<RealAudioControl> {
    Q_OBJECT
public:
    using FakePlayer::FakePlayer;

    void SetSource(const QString &s) override { recordSource(QStringLiteral("SetSource"), s); }
    void DoPlay() override { calls.append(QStringLiteral("DoPlay")); }
    void DoStop() override { calls.append(QStringLiteral("DoStop")); }
    void SetMute(bool on) override { recordMute(QStringLiteral("SetMute"), on); }
    bool GetMute() const override { return mute; }
    int GetPlayState() const override { return playState; }
    void SetFullScreen() override { calls.append(QStringLiteral("SetFullScreen")); }
};

class FakeWebBrowser final : public WebBrowserControl {
    Q_OBJECT
public:
    explicit FakeWebBrowser(QWidget *window);
    QWidget *widget() const override { return m_widget; }

    void Navigate(const QString &url, const QString &flags = {}, const QString &targetFrameName = {}) override;
    void documentText(std::function<void(const QString &)> done) override;
    QString LocationURL() const override { return location; }
    QString NavigationInitiator() const override { return initiator; }

    // Completes the last navigation: sets the document and raises NavigateComplete2.
    void completeNavigation(const QString &document);

    QStringList calls;
    QString location;
    QString document;
    QString initiator; // of the navigation completed next

private:
    QWidget *m_widget;
};

// Replies by URL; an URL without a reply fails like a refused connection.
// The reply is there at once, unless the URL is held: then it waits until
// the test releases it (or the handler that awaits it goes).
class FakeTransfer final : public InternetTransfer {
public:
    Async<FetchResult> OpenURL(const QString &url) override;

    // Completes the oldest waiting fetch of `url` with its reply; false when
    // none waits (never asked, released or cancelled already).
    bool release(const QString &url);
    // Fetches still waiting for their reply.
    QStringList waiting() const;

    QMap<QString, FetchResult> replies;
    QStringList held;      // URLs whose replies wait for release()
    QStringList requested; // shared by every transfer a FakeComponents makes
    QStringList cancelled; // fetches whose handler went before the reply

private:
    FetchResult replyTo(const QString &url) const;
    struct Waiting {
        QString url;
        Async<FetchResult>::Completer done;
    };
    std::shared_ptr<QList<Waiting>> m_waiting = std::make_shared<QList<Waiting>>();
};

class FakeComponents final : public ComponentFactory {
public:
    MediaPlayerControl *createMediaPlayer(QWidget *window) override;
    RealAudioControl *createRealAudio(QWidget *window) override;
    WebBrowserControl *createWebBrowser(QWidget *window) override;
    std::unique_ptr<InternetTransfer> createInternetTransfer() override;

    // Every component made, newest last (pointers die with their windows).
    QList<QPointer<FakeMediaPlayer>> mediaPlayers;
    QList<QPointer<FakeRealAudio>> realAudios;
    QList<QPointer<FakeWebBrowser>> webBrowsers;
    // Replies of every transfer made; requests recorded in `transfer.requested`.
    FakeTransfer transfer;
};

class FakeShell final : public ShellService {
public:
    bool open(const QString &address) override
    {
        opened.append(address);
        return true;
    }
    QStringList opened;
};

class FakeSoundDevice final : public SoundDevice {
    Q_OBJECT
public:
    void setVolume(quint32 v) override
    {
        history.append(v);
        m_volume = v;
        emit volumeChanged(v);
    }
    quint32 volume() const override { return m_volume; }
    QList<quint32> history;

private:
    quint32 m_volume = 0xFFFFFFFFu;
};

// Closed at once, unless `holdOpen`: then it stays up until close().
class FakeMessageBox final : public MessageBox {
public:
    Async<> show(QWidget *parent, const QString &text) override;
    // Closes the oldest box still up; false when none is.
    bool close();
    int open() const;

    QStringList shown;
    QList<QWidget *> parents;
    bool holdOpen = false;

private:
    QList<Async<>::Completer> m_open;
};

class FakeFileDialog final : public FileDialog {
public:
    Async<QString> getOpenFileName(QWidget *, const QString &caption, const QStringList &nameFilters,
                                   const QString &selectedFilter) override
    {
        lastCaption = caption;
        lastFilters = nameFilters;
        lastSelectedFilter = selectedFilter;
        return Async<QString>::ready(answer);
    }
    QString answer; // "" = cancelled
    QString lastCaption;
    QStringList lastFilters;
    QString lastSelectedFilter;
};

class FakeFolderPicker final : public FolderPicker {
public:
    Async<QString> pickFolder(QWidget *parent, const QString &caption, const QString &startFolder) override
    {
        ++calls;
        lastParent = parent;
        lastCaption = caption;
        lastStartFolder = startFolder;
        return Async<QString>::ready(answer);
    }
    QString answer; // "" = cancelled
    int calls = 0;
    QWidget *lastParent = nullptr;
    QString lastCaption;
    QString lastStartFolder;
};

class FakeInstanceLock final : public InstanceLock {
public:
    bool tryAcquire() override { return free; }
    bool free = true;
};

class FakeScreen final : public ScreenInfo {
public:
    QSize sizeTwips() const override { return size; }
    QList<QRectF> screensTwips() const override
    {
        return monitors.isEmpty() ? QList<QRectF>{QRectF(QPointF(0, 0), QSizeF(size))} : monitors;
    }
    double twipsPerPixelX() const override { return 15; }
    double twipsPerPixelY() const override { return 15; }
    QSize size{1024 * 15, 768 * 15};
    QList<QRectF> monitors; // none: one screen of `size`
};

// A whole context of fakes, with a temporary data folder.
class FakeEnvironment {
public:
    FakeEnvironment();
    ~FakeEnvironment();

    Context context;
    FakeComponents components;
    FakeShell shell;
    FakeSoundDevice sound;
    FakeMessageBox messageBox;
    FakeFileDialog fileDialog;
    FakeFolderPicker folderPicker;
    FakeInstanceLock instanceLock;
    FakeScreen screen;

private:
    struct TempDir;
    std::unique_ptr<TempDir> m_dataDir;
};

} // namespace mivona::test
