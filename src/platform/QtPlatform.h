#pragma once

#include "platform/Platform.h"
#include "platform/Twips.h"

#include <memory>

class QFileDialog;

namespace mivona {

class DesktopShell final : public ShellService {
public:
    bool open(const QString &address) override;
};

// On this desktop the sound device is the program's own output: the value is
// kept here and every player component follows `volumeChanged`.
class ProgramSoundDevice final : public SoundDevice {
    Q_OBJECT
public:
    using SoundDevice::SoundDevice;
    void setVolume(quint32 volume) override;
    quint32 volume() const override { return m_volume; }

private:
    quint32 m_volume = 0xFFFFFFFFu;
};

class QtMessageBox final : public MessageBox {
public:
    explicit QtMessageBox(QString title) : m_title(std::move(title)) {}
    Async<> show(QWidget *parent, const QString &text) override;

private:
    QString m_title;
};

class QtFileDialog final : public FileDialog {
public:
    Async<QString> getOpenFileName(QWidget *parent, const QString &caption, const QStringList &nameFilters,
                                   const QString &selectedFilter) override;
    // Sets the dialog up as getOpenFileName shows it.
    static void prepare(QFileDialog &dialog, const QStringList &nameFilters, const QString &selectedFilter);
};

class QtFolderPicker final : public FolderPicker {
public:
    Async<QString> pickFolder(QWidget *parent, const QString &caption, const QString &startFolder) override;
};

// An advisory lock (flock) on a file in the data folder. The kernel drops it
// when the process ends, also when it crashes, so a dead instance never
// blocks the next start.
class FileInstanceLock final : public InstanceLock {
public:
    explicit FileInstanceLock(QString path) : m_path(std::move(path)) {}
    ~FileInstanceLock() override;
    bool tryAcquire() override;

private:
    QString m_path;
    int m_fd = -1;
};

// The desktop's screens, 15 twips to the pixel.
class QtScreenInfo final : public ScreenInfo {
public:
    QSize sizeTwips() const override;
    QList<QRectF> screensTwips() const override;
    double twipsPerPixelX() const override { return TwipsPerPixel; }
    double twipsPerPixelY() const override { return TwipsPerPixel; }
};

// Qt's own dialogs (file and folder choosers, the message boxes' buttons)
// speak Korean, as the rest of the program does, whatever the desktop's
// language. False when Qt's Korean catalogue is not installed; they speak
// English then.
bool installQtKorean();

// The real platform services, owned together.
class QtPlatform {
public:
    QtPlatform(const QString &programTitle, const QString &lockPath);
    ~QtPlatform();
    Platform platform();

private:
    DesktopShell m_shell;
    ProgramSoundDevice m_sound;
    QtMessageBox m_messageBox;
    QtFileDialog m_fileDialog;
    QtFolderPicker m_folderPicker;
    FileInstanceLock m_lock;
    QtScreenInfo m_screen;
};

} // namespace mivona
