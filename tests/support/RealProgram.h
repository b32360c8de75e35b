#pragma once

#include "Fakes.h"
#include "components/RealComponents.h"
#include "mainwindow/Context.h"
#include "mainwindow/Forms.h"
#include "platform/QtPlatform.h"

#include <QTemporaryDir>

#include <memory>

class QImage;
class QWidget;

namespace mivona::test {

// Whether the screen shows a picture where `w` stands: the generated clips
// are colourful, an empty video area is one flat colour.
bool pictureIn(const QWidget *w);

// Before the QApplication: the browser engine's sandbox refuses to run as
// root, and a virtual display has no GPU.
void prepareWebEngineEnvironment();

// Saves a picture of the screen as NAME.png when MIVONA_SCREENSHOTS names a
// folder; otherwise nothing.
void screenshot(const char *name);
// The same for a picture taken already.
void screenshot(const QImage &shot, const char *name);

// The program's windows with the real components and desktop services,
// against a service, in a data folder of their own. Only what would wait
// for a person (message boxes, dialogs) and the desktop's browser are fakes.
struct RealWindows {
    RealWindows(const QString &service, const QString &channelHost);

    // After a change of `context.settings`.
    void remakeComponents();

    QTemporaryDir dataDir;
    FakeShell shell;
    FakeMessageBox messageBox;
    FakeFileDialog fileDialog;
    FakeFolderPicker folderPicker;
    ProgramSoundDevice sound;
    FileInstanceLock lock;
    QtScreenInfo screen;
    Context context;
    std::unique_ptr<RealComponents> components;
    std::unique_ptr<Forms> forms;
};

} // namespace mivona::test
