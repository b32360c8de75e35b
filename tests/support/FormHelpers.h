#pragma once

// Helpers of the window tests: the fakes behind the player windows, the
// deferred deletes a closed window leaves, pointer events as the platform
// gives them.
#include <QEvent>
#include <QPointF>

class QWidget;

namespace mivona {
class Forms;
class frmMain1;
} // namespace mivona

namespace mivona::test {

class FakeMediaPlayer;
class FakeRealAudio;

// The player controls of frmWM and frmRP (touching the window makes it), as
// the fakes that FakeEnvironment gives them.
FakeMediaPlayer *wmPlayer(Forms &forms);
FakeRealAudio *raPlayer(Forms &forms);

// Plays a stand-in source ("src") of `kind` ("M" or "R") through the main
// window's play dispatcher, marked `mark` (UTF-8: "티" or "라").
void play(frmMain1 *main, const char *kind, const char *mark = "티");

// Deletes now what deleteLater() left for the event loop (a window unloaded
// by the registry, a component replaced).
void flushDeletes();

// A pointer event at a screen position, as the platform delivers it: moves
// carry no button of their own, a release leaves no button down.
void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPointF global);

} // namespace mivona::test
