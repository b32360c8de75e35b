#include "WindowManager.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

namespace mivona::test {
namespace {

// The window ids in an xprop line "NAME: window id # 0x1, 0x2".
QList<quint64> windowIds(const QByteArray &line)
{
    QList<quint64> ids;
    const int hash = line.indexOf('#');
    if (hash < 0)
        return ids;
    for (const QByteArray &part : line.mid(hash + 1).split(',')) {
        bool ok = false;
        const quint64 id = part.trimmed().toULongLong(&ok, 16);
        if (ok)
            ids.append(id);
    }
    return ids;
}

QString hex(quint64 window)
{
    return QStringLiteral("0x") + QString::number(window, 16);
}

} // namespace

QByteArray runXTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess tool;
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    return tool.readAllStandardOutput();
}

QString WindowManager::managerName()
{
    // A window manager keeps a window of its own named on the root window,
    // which names itself again; a stale root property points at nothing.
    const QList<quint64> check =
        windowIds(runXTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}));
    if (check.size() != 1)
        return {};
    const QByteArray own = runXTool(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(check[0]), QStringLiteral("-notype"),
                                                              QStringLiteral("_NET_SUPPORTING_WM_CHECK"), QStringLiteral("_NET_WM_NAME")});
    const QList<QByteArray> lines = own.split('\n');
    if (lines.isEmpty() || windowIds(lines[0]) != check)
        return {};
    static const QRegularExpression name(QStringLiteral("_NET_WM_NAME = \"(.*)\""));
    const QRegularExpressionMatch m = name.match(QString::fromUtf8(own));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(unnamed)");
}

WindowManager::WindowManager(int timeoutMs)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        problem_ = QStringLiteral("no X display (DISPLAY is not set)");
        return;
    }
    if (isRunning())
        return; // the display's own window manager serves
    process_ = std::make_unique<QProcess>();
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    // No session manager: openbox would otherwise wait for one.
    process_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!process_->waitForStarted(5000)) {
        problem_ = QStringLiteral("openbox did not start: ") + process_->errorString();
        process_.reset();
        return;
    }
    QElapsedTimer t;
    t.start();
    while (!isRunning()) {
        if (process_->state() != QProcess::Running || t.elapsed() > timeoutMs) {
            problem_ = QStringLiteral("openbox does not manage the display: ")
                + QString::fromLocal8Bit(process_->readAllStandardError());
            return;
        }
        QThread::msleep(20);
    }
}

WindowManager::~WindowManager()
{
    if (!process_)
        return;
    // openbox takes its properties off the root window on the way out.
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

QStringList WindowManager::netWmState(quint64 window)
{
    const QByteArray out = runXTool(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(window), QStringLiteral("-notype"), QStringLiteral("_NET_WM_STATE")});
    const int eq = out.indexOf('=');
    if (eq < 0)
        return {};
    QStringList atoms;
    for (const QByteArray &a : out.mid(eq + 1).split(',')) {
        const QByteArray atom = a.trimmed();
        if (!atom.isEmpty())
            atoms.append(QString::fromLatin1(atom));
    }
    return atoms;
}

QList<quint64> WindowManager::stacking()
{
    return windowIds(runXTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

WindowManager::State WindowManager::wmState(quint64 window)
{
    const QByteArray out = runXTool(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(window), QStringLiteral("-notype"), QStringLiteral("WM_STATE")});
    if (out.contains("window state: Normal"))
        return Normal;
    if (out.contains("window state: Iconic"))
        return Iconic;
    return Withdrawn;
}

QString WindowManager::role(quint64 window)
{
    const QByteArray out = runXTool(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(window), QStringLiteral("-notype"),
                                                              QStringLiteral("WM_WINDOW_ROLE"), QStringLiteral("WM_NAME")});
    static const QRegularExpression value(QStringLiteral("^(WM_WINDOW_ROLE|WM_NAME) = \"(.*)\"$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = value.match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(2) : hex(window);
}

QRect WindowManager::onScreen(quint64 window)
{
    const QString out = QString::fromUtf8(runXTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hex(window)}));
    auto field = [&](const char *name) {
        static const QRegularExpression number(QStringLiteral(":\\s*(-?\\d+)"));
        const qsizetype at = out.indexOf(QLatin1String(name));
        if (at < 0)
            return -1;
        const QRegularExpressionMatch m = number.match(out, at);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const int w = field("Width"), h = field("Height");
    if (w < 0 || h < 0)
        return {};
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), w, h);
}

} // namespace mivona::test
