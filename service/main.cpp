// mivona-service: the Mivona service's web server on this machine, for local
// use and for the end-to-end tests.

#include "Options.h"
#include "Service.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main(int argc, char *argv[])
{
    // SIGINT and SIGTERM are taken by one thread with sigwait, so that
    // stopping the server never runs inside a signal handler; every thread
    // started later inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a client that leaves mid-reply is an error return, not death

    QCoreApplication app(argc, argv);
    int exitCode = 0;
    const auto options = mivona::service::parseOptions(QCoreApplication::arguments(), &exitCode);
    if (!options)
        return exitCode;

    mivona::service::Service service(*options);
    std::string error;
    std::vector<std::string> warnings;
    if (!service.prepare(&error, &warnings)) {
        std::fprintf(stderr, "mivona-service: %s\n", error.c_str());
        return 1;
    }
    for (const std::string &warning : warnings)
        std::fprintf(stderr, "mivona-service: warning: %s\n", warning.c_str());

    const int port = service.bind();
    if (port < 0) {
        std::fprintf(stderr, "mivona-service: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }

    std::atomic<bool> signalled{false};
    std::atomic<bool> finished{false};
    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (finished)
            return;
        signalled = true;
        // Repeated, since a stop that comes before the server loop has
        // started is not seen by it.
        while (!finished) {
            service.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    const bool served = service.run();
    finished = true;

    // If the server ended by itself, wake the waiter with a signal it takes.
    if (!signalled)
        pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return served || signalled ? 0 : 1;
}
