#include "FormHelpers.h"

#include "Fakes.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace mivona::test {

FakeMediaPlayer *wmPlayer(Forms &forms) { return static_cast<FakeMediaPlayer *>(forms.frmWM()->MediaPlayer1); }

FakeRealAudio *raPlayer(Forms &forms) { return static_cast<FakeRealAudio *>(forms.frmRP()->RealAudio1); }

void play(frmMain1 *main, const char *kind, const char *mark)
{
    QString source = QStringLiteral("src"), k = QString::fromLatin1(kind), m = QString::fromUtf8(mark);
    main->PlayCH(source, k, m);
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
