#include "LocalService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

namespace mivona::test {
namespace {

const char logName[] = "requests.log";

} // namespace

LocalService::LocalService() = default;

LocalService::~LocalService() { stop(); }

bool LocalService::start(const QString &contentDir, const QStringList &extraArguments)
{
    stop();
    logDir_ = std::make_unique<QTemporaryDir>();
    if (!logDir_->isValid())
        return false;

    process_ = std::make_unique<QProcess>();
    process_->setProgram(QString::fromUtf8(MIVONA_SERVICE_BIN));
    process_->setArguments(QStringList{
                               QStringLiteral("--port"),
                               QStringLiteral("0"),
                               QStringLiteral("--content"),
                               contentDir,
                               QStringLiteral("--media"),
                               QString::fromUtf8(MIVONA_MEDIA_DIR),
                               QStringLiteral("--log"),
                               logDir_->filePath(QString::fromLatin1(logName)),
                           }
                           + extraArguments);
    // The service's complaints belong in the test's output.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes or is killed by its time limit takes the service
    // with it instead of leaving it running.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->start();
    if (!process_->waitForStarted(10000)) {
        stop();
        return false;
    }

    static const QRegularExpression listening(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\\s*$"));
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        while (process_->canReadLine()) {
            const QString line = QString::fromUtf8(process_->readLine());
            const QRegularExpressionMatch match = listening.match(line);
            if (match.hasMatch()) {
                port_ = match.captured(1).toUShort();
                return port_ != 0;
            }
        }
        if (process_->state() != QProcess::Running)
            break;
        process_->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    stop();
    return false;
}

bool LocalService::startPlainHttp(const QString &contentDir)
{
    return start(contentDir, {QStringLiteral("--plain-http")});
}

bool LocalService::stop()
{
    bool ended = true;
    if (process_) {
        if (process_->state() != QProcess::NotRunning) {
            process_->terminate();
            if (!process_->waitForFinished(5000)) {
                ended = false;
                process_->kill();
                process_->waitForFinished(5000);
            }
        }
        process_.reset();
    }
    port_ = 0;
    return ended;
}

QString LocalService::address() const { return QStringLiteral("http://") + hostPort(); }

QString LocalService::hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

quint16 LocalService::port() const { return port_; }

QString LocalService::requestLogPath() const
{
    return logDir_ ? logDir_->filePath(QString::fromLatin1(logName)) : QString();
}

QStringList LocalService::requestLog() const
{
    if (!logDir_)
        return {};
    QFile file(logDir_->filePath(QString::fromLatin1(logName)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines.append(QString::fromLatin1(line));
    return lines;
}

} // namespace mivona::test
