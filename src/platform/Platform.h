#pragma once

#include "task/Async.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// The desktop services the windows use, each a small interface so that a
// test fake stays small. The Qt implementations are in QtPlatform.h.
namespace mivona {

// Opens an address (web page, file) with the desktop's own program.
class ShellService {
public:
    virtual ~ShellService() = default;
    virtual bool open(const QString &address) = 0;
};

// The program's sound output. The volume is one 32-bit value: the low word
// the left channel, the high word the right one, 0 to 0xFFFF each.
class SoundDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setVolume(quint32 volume) = 0;
    virtual quint32 volume() const = 0;

signals:
    void volumeChanged(quint32 volume);
};

// The dialogs below are awaited by the handler that shows them: the handler
// goes on once the member has answered, and the rest of the program runs
// meanwhile (a dialog blocks only the window it belongs to). When the Async
// goes first (the handler's window went), the dialog closes unanswered.

// A message box with an OK button and the program's title, over `parent`
// (nullptr: a window of its own); done when it is closed.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual Async<> show(QWidget *parent, const QString &text) = 0;
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // `nameFilters` in Qt's syntax ("Description (*.a *.b)"); "" on cancel.
    virtual Async<QString> getOpenFileName(QWidget *parent, const QString &caption, const QStringList &nameFilters,
                                           const QString &selectedFilter) = 0;
};

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // A folder chosen by the member, the dialog opened on `startFolder`
    // ("": where the dialog opens by itself); "" on cancel.
    virtual Async<QString> pickFolder(QWidget *parent, const QString &caption, const QString &startFolder) = 0;
};

// One running instance per data folder.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when this process now holds the lock (or already held it).
    virtual bool tryAcquire() = 0;
};

class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    // Size of the (primary) screen in twips.
    virtual QSize sizeTwips() const = 0;
    // Every screen of the desktop (each monitor), in twips of the desktop,
    // the primary first.
    virtual QList<QRectF> screensTwips() const = 0;
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;
};

// The set handed to the windows; it owns nothing.
struct Platform {
    ShellService *shell = nullptr;
    SoundDevice *sound = nullptr;
    MessageBox *messageBox = nullptr;
    FileDialog *fileDialog = nullptr;
    FolderPicker *folderPicker = nullptr;
    InstanceLock *instanceLock = nullptr;
    ScreenInfo *screen = nullptr;
};

} // namespace mivona
