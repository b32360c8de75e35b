// One drag step of the main window with every window it carries on the
// screen: the Windows Media window playing a live channel, the programme
// browser, the compact bar, the web overlay and the remote panel. The real
// components against the local service, under openbox (started here) on
// the X display that bench/run.sh provides.
//
//   BM_DragStep/0  the step's handler alone: the move of the main window
//                  and the placing of the windows it carries
//   BM_DragStep/1  the whole step as the program lives it: the handler,
//                  a round trip to the X server, and the events that follow
//                  (the windows' configure notifications, repaints, mpv)
#include "BenchSupport.h"
#include "RealProgram.h"
#include "WindowManager.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "components/MediaPlayerControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"
#include "remote/frmRemocon.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <xcb/xcb.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace mivona;

namespace {

test::LocalService *service = nullptr;

template <typename Done>
bool spin(Done done, int ms = 20000)
{
    return bench::pollUntil(done, ms, 20);
}

// Waits until the X server has carried out every request sent so far.
void xRoundTrip()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void send(QWidget *target, QEvent::Type type, QPointF global)
{
    const QPointF local = global - QPointF(target->mapToGlobal(QPoint(0, 0)));
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void BM_DragStep(benchmark::State &state)
{
    const bool wholeStep = state.range(0) == 1;
    test::RealWindows program(service->address(), service->hostPort());
    Forms &forms = *program.forms;
    frmMain1 *main = forms.frmMain1();
    main->show();
    // Radio keeps the overlay after buffering, so that it stays for the run.
    main->PlayCH({service->address() + QStringLiteral("/tv"), PlayerKind::Media, ContentMark::Radio});
    MediaPlayerControl *player = forms.frmWM()->MediaPlayer1;
    if (!spin([&] { return player->PlayState() == MediaPlayerControl::Playing; })) {
        state.SkipWithError("the channel does not play");
        return;
    }
    frmWeb::showOverVideo(forms);
    forms.frmDown()->show();
    forms.frmDown2()->show();
    forms.frmRemocon()->show();
    const QList<QWidget *> carried = {forms.frmWM(), forms.frmDown(), forms.frmDown2(), forms.frmWeb(),
                                      forms.frmRemocon()};
    // The banner loads and the video runs a while before the first step.
    spin([] { return false; }, 2000);
    for (QWidget *w : carried) {
        if (!w->isVisible()) {
            state.SkipWithError("a carried window is not on the screen");
            return;
        }
    }

    ImageControl *skin = main->imgMain();
    const QPointF start = QPointF(skin->mapToGlobal(QPoint(150, 120)));
    send(skin, QEvent::MouseButtonPress, start);
    if (!main->Drag_flag) {
        state.SkipWithError("the press did not start a drag");
        return;
    }
    const double left = main->Left();
    qint64 steps = 0;
    for (auto _ : state) {
        // One pixel right, then back: the windows stay where they were.
        send(skin, QEvent::MouseMove, start + QPointF((steps++ & 1) ? 0 : 1, 0));
        if (wholeStep) {
            xRoundTrip();
            QCoreApplication::processEvents();
        } else {
            state.PauseTiming();
            xRoundTrip();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    send(skin, QEvent::MouseButtonRelease, start + QPointF((steps & 1) ? 1 : 0, 0));
    if (steps > 0 && std::abs(main->Left() - left) > 15.0 + 1e-9)
        state.SkipWithError("the drag did not move the window back and forth");
    // The player window rode along over the video area.
    if (forms.frmWM()->Left() - main->Left() != 210 || forms.frmWM()->Top() - main->Top() != 280)
        state.SkipWithError("the player window did not follow the drag");
    for (QWidget *w : carried) {
        if (!w->isVisible())
            state.SkipWithError("a carried window left the screen during the drag");
    }
    state.counters["playing"] = player->PlayState() == MediaPlayerControl::Playing ? 1 : 0;
}

BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(20000);

} // namespace

int main(int argc, char **argv) { return bench::runProgramBenchmarks(argc, argv, service, {.windowManager = true}); }
