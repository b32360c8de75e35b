#include "FormHelpers.h"

#include "Fakes.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace mivona::test {

FakeMediaPlayer *wmPlayer(Forms &forms) { return static_cast<FakeMediaPlayer *>(forms.frmWM()->MediaPlayer1); }

FakeRealAudio *raPlayer(Forms &forms) { return static_cast<FakeRealAudio *>(forms.frmRP()->RealAudio1); }

void play(frmMain1 *main, const char *kind, const char *mark)
{
    const std::optional<PlayerKind> k = playerKindOf(QString::fromLatin1(kind));
    if (!k) {
        ADD_FAILURE() << "no player is named " << kind;
        return;
    }
    main->PlayCH({QStringLiteral("src"), *k, contentMarkOf(QString::fromUtf8(mark))});
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPointF global)
{
    const QPointF local = global - QPointF(target->mapToGlobal(QPoint(0, 0)));
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace mivona::test
