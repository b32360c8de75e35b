#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace mivona::test {

// The built mivona-service, run for one test on a free loopback port with
// the generated media and a request log of its own.
class LocalService {
public:
    LocalService();
    ~LocalService(); // stops it
    LocalService(const LocalService &) = delete;
    LocalService &operator=(const LocalService &) = delete;

    // Starts the service on a port that it picks itself (so no other
    // process can take the port in between) and waits up to ten seconds for
    // it to listen. A running service is stopped first. `extraArguments`
    // follow the runner's own on the service's command line.
    bool start(const QString &contentDir = QString::fromUtf8(MIVONA_CONTENT_DIR),
               const QStringList &extraArguments = {});
    // The same with --plain-http: answered as by an ordinary web server that
    // knows nothing of the Windows Media protocols.
    bool startPlainHttp(const QString &contentDir = QString::fromUtf8(MIVONA_CONTENT_DIR));
    // Stops it, with SIGTERM and, after five seconds, SIGKILL; false when it
    // had to be killed.
    bool stop();

    QString address() const;  // "http://127.0.0.1:PORT"
    QString hostPort() const; // "127.0.0.1:PORT"
    quint16 port() const;

    // The request log's lines so far, one per request received: method,
    // path and query as they came. Each byte is one character (Latin-1), so
    // toLatin1() gives the bytes back exactly, also those of a code page.
    QStringList requestLog() const;
    // Where that log is ("" without one).
    QString requestLogPath() const;

private:
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<QTemporaryDir> logDir_;
    quint16 port_ = 0;
};

enum class ServiceMode {
    Default,
    PlainHttp
};

// A test suite that shares one running service among its tests.
template <ServiceMode Mode>
class WithServiceIn : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        service = new LocalService;
        ASSERT_TRUE(Mode == ServiceMode::PlainHttp ? service->startPlainHttp() : service->start());
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    static inline LocalService *service = nullptr;
};
using WithLocalService = WithServiceIn<ServiceMode::Default>;
// The same with the service in its plain-HTTP mode.
using WithPlainHttpService = WithServiceIn<ServiceMode::PlainHttp>;

} // namespace mivona::test
