// What a closed window costs when it is only touched: the status timer
// touches the Windows Media window every 200 ms, a play request asks
// whether the RealAudio window shows, and both make the window if it is
// closed. The window and its control are made and loaded; nothing plays.
// The web views are the other heavy part: the home-page and terms views
// only hand an address to the desktop and make no browser engine.
//
//   BM_TouchClosed/frmWM     touch, load, unload of the Windows Media window
//   BM_TouchClosed/frmRP     the same for the RealAudio window
//   BM_NewWindowPage         a new-window page through a web view that was
//                            never shown in place (the logo's click)
#include "BenchSupport.h"
#include "RealProgram.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <clocale>

using namespace mivona;

namespace {

test::LocalService *service = nullptr;

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void BM_TouchClosed(benchmark::State &state, Form form)
{
    test::RealWindows program(service->address(), service->hostPort());
    Forms &forms = *program.forms;
    forms.frmMain1()->show();
    for (auto _ : state) {
        benchmark::DoNotOptimize(forms.window(form));
        forms.unload(form);
        flushDeletes();
    }
    if (forms.isLoaded(form))
        state.SkipWithError("the window stayed loaded");
}

void BM_NewWindowPage(benchmark::State &state)
{
    test::RealWindows program(service->address(), service->hostPort());
    frmMain1 *main = program.forms->frmMain1();
    for (auto _ : state)
        main->imgRealOff_Click();
    state.counters["opened"] = static_cast<double>(program.shell.opened.size());
    if (program.shell.opened.size() != static_cast<qsizetype>(state.iterations()))
        state.SkipWithError("not every page went to the desktop's browser");
}

BENCHMARK_CAPTURE(BM_TouchClosed, frmWM, Form::frmWM)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TouchClosed, frmRP, Form::frmRP)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewWindowPage)->Unit(benchmark::kMicrosecond)->Iterations(100000);

} // namespace

int main(int argc, char **argv) { return bench::runProgramBenchmarks(argc, argv, service); }
