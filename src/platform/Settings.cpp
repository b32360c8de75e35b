#include "platform/Settings.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <string_view>

namespace mivona {
namespace {

struct Option {
    const char *option; // without the leading dashes
    const char *environment;
    const char *help;
    std::function<bool(Settings &, const QString &)> apply;
    bool isSwitch = false; // on by its name alone; the variable says 1 or 0
};

bool setSwitch(bool &target, const QString &value)
{
    static const QStringList on = {QStringLiteral("1"), QStringLiteral("yes"), QStringLiteral("true"),
                                   QStringLiteral("on")};
    static const QStringList off = {QStringLiteral("0"), QStringLiteral("no"), QStringLiteral("false"),
                                    QStringLiteral("off")};
    if (on.contains(value, Qt::CaseInsensitive))
        target = true;
    else if (off.contains(value, Qt::CaseInsensitive))
        target = false;
    else
        return false;
    return true;
}

// A switch that may be given twice: "1" from the option's name alone adds
// one to what the command line gave before; the variable says 0, 1 or 2.
bool setVerbosity(Settings &s, const QString &value)
{
    if (value == QLatin1String("2")) {
        s.verbose = 2;
        return true;
    }
    bool on = false;
    if (!setSwitch(on, value))
        return false;
    s.verbose = on ? 1 : 0;
    return true;
}

bool setSeconds(int &target, const QString &value)
{
    bool ok = false;
    const int seconds = value.toInt(&ok);
    if (!ok || seconds < 1 || seconds > 600)
        return false;
    target = seconds;
    return true;
}

bool setBytes(qint64 &target, const QString &value)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok || n < 1024)
        return false;
    target = n;
    return true;
}

bool setService(Settings &s, const QString &value)
{
    QString v = value.trimmed();
    while (v.endsWith(QLatin1Char('/')))
        v.chop(1);
    const QUrl url(v, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) || !url.path().isEmpty())
        return false;
    s.service = v;
    return true;
}

const QList<Option> &options()
{
    static const QList<Option> list = {
        {"service", "MIVONA_SERVICE", "service address, scheme and host (default http://127.0.0.1:8417)", setService},
        {"channel-host", "MIVONA_CHANNEL_HOST", "host[:port] of the built-in channels (default: the service's)",
         [](Settings &s, const QString &v) {
             if (v.isEmpty() || v.contains(QLatin1Char('/')) || v.contains(QLatin1Char(' ')))
                 return false;
             s.channelHost = v;
             return true;
         }},
        {"music-host", "MIVONA_MUSIC_HOST", "host[:port] of the service's music streams (default: the service's)",
         [](Settings &s, const QString &v) {
             if (v.isEmpty() || v.contains(QLatin1Char('/')) || v.contains(QLatin1Char(' ')))
                 return false;
             s.musicHost = v;
             return true;
         }},
        {"data-dir", "MIVONA_DATA_DIR", "the program's folder (default $XDG_DATA_HOME/mivona)",
         [](Settings &s, const QString &v) {
             if (v.isEmpty())
                 return false;
             s.dataDir = QDir::cleanPath(QDir::current().absoluteFilePath(v));
             return true;
         }},
        {"codepage", "MIVONA_CODEPAGE", "code page of files and replies (default CP949)",
         [](Settings &s, const QString &v) {
             if (v.isEmpty())
                 return false;
             s.codePage = v.toLatin1();
             return true;
         }},
        {"connect-timeout", "MIVONA_CONNECT_TIMEOUT", "seconds to wait for a connection (default 5)",
         [](Settings &s, const QString &v) { return setSeconds(s.connectTimeoutSeconds, v); }},
        {"fetch-timeout", "MIVONA_FETCH_TIMEOUT", "seconds a whole page fetch may take (default 15)",
         [](Settings &s, const QString &v) { return setSeconds(s.fetchTimeoutSeconds, v); }},
        {"protocol-timeout", "MIVONA_PROTOCOL_TIMEOUT",
         "seconds each protocol tried for an mms:// address may wait before the next is tried (default 2)",
         [](Settings &s, const QString &v) { return setSeconds(s.protocolTimeoutSeconds, v); }},
        {"max-reply-size", "MIVONA_MAX_REPLY_SIZE", "largest reply accepted, bytes (default 8388608)",
         [](Settings &s, const QString &v) { return setBytes(s.maxReplyBytes, v); }},
        {"max-list-size", "MIVONA_MAX_LIST_SIZE",
         "largest programme list of a tree category accepted, bytes (default 67108864)",
         [](Settings &s, const QString &v) { return setBytes(s.maxListReplyBytes, v); }},
        {"vo", "MIVONA_VO", "mpv video output (default: the first of gpu, xv, x11 that works)",
         [](Settings &s, const QString &v) {
             s.vo = v;
             return true;
         }},
        {"ao", "MIVONA_AO", "mpv audio output (default: mpv's choice)",
         [](Settings &s, const QString &v) {
             s.ao = v;
             return true;
         }},
        {"hwdec", "MIVONA_HWDEC", "mpv hardware decoding (default auto-safe: where it is known to work; no: never)",
         [](Settings &s, const QString &v) {
             if (v.isEmpty() || v.contains(QLatin1Char(' ')))
                 return false;
             s.hwdec = v;
             return true;
         }},
        {"verbose", "MIVONA_VERBOSE",
         "one line on standard error for each step that failed or was skipped (never a password); "
         "given twice (-vv, MIVONA_VERBOSE=2), mpv's own account too",
         setVerbosity, true},
    };
    return list;
}

QString defaultDataDir(const QMap<QString, QString> &env)
{
    QString base = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = env.value(QStringLiteral("HOME"), QDir::homePath()) + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/mivona"));
}

QString hostAndPort(const QString &service)
{
    const QUrl url(service);
    const int port = url.port();
    return port < 0 ? url.host() : url.host() + QLatin1Char(':') + QString::number(port);
}

} // namespace

QString Settings::dataFile(const QString &name) const
{
    QString n = name;
    while (n.startsWith(QLatin1Char('\\')) || n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return dataDir + QLatin1Char('/') + n;
}

SettingsResult parseSettings(const QStringList &arguments, const QMap<QString, QString> &environment)
{
    SettingsResult result;
    Settings &s = result.settings;
    s.dataDir = defaultDataDir(environment);

    // Environment first, so that options given on the command line win.
    for (const Option &o : options()) {
        const QString name = QString::fromLatin1(o.environment);
        if (!environment.contains(name) || environment.value(name).isEmpty())
            continue;
        if (!o.apply(s, environment.value(name))) {
            result.error = QStringLiteral("invalid value for %1: %2").arg(name, environment.value(name));
            return result;
        }
    }

    qsizetype timesVerbose = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.helpRequested = true;
            result.ok = true;
            return result;
        }
        if (arg == QLatin1String("--version")) {
            result.versionRequested = true;
            result.ok = true;
            return result;
        }
        if (arg == QLatin1String("-v") || arg == QLatin1String("-vv")) {
            timesVerbose += arg.size() - 1;
            continue;
        }
        if (!arg.startsWith(QLatin1Char('-'))) {
            // A media file to open, as a path or a "file:" URL.
            const QUrl url(arg);
            if (url.scheme() == QLatin1String("file") && url.isLocalFile()) {
                s.files.append(QDir::cleanPath(url.toLocalFile()));
            } else if (url.scheme().size() > 1) {
                result.error = QStringLiteral("unexpected argument: %1").arg(arg);
                return result;
            } else {
                s.files.append(QDir::cleanPath(QDir::current().absoluteFilePath(arg)));
            }
            continue;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            result.error = QStringLiteral("unexpected argument: %1").arg(arg);
            return result;
        }
        QString value;
        bool hasValue = false;
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasValue = true;
        }
        const QString name = arg.mid(2);
        const auto it = std::find_if(options().begin(), options().end(),
                                     [&](const Option &o) { return name == QLatin1String(o.option); });
        if (it == options().end()) {
            result.error = QStringLiteral("unknown option: %1").arg(arg);
            return result;
        }
        if (!hasValue && it->option == std::string_view("verbose")) {
            ++timesVerbose; // given twice, it says more
            continue;
        }
        if (hasValue && it->option == std::string_view("verbose"))
            timesVerbose = 0;
        if (!hasValue && it->isSwitch) {
            value = QStringLiteral("1");
        } else if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                result.error = QStringLiteral("option %1 needs a value").arg(arg);
                return result;
            }
            value = arguments.at(++i);
        }
        if (!it->apply(s, value)) {
            result.error = QStringLiteral("invalid value for %1: %2").arg(arg, value);
            return result;
        }
    }

    if (timesVerbose > 0)
        s.verbose = static_cast<int>(std::min<qsizetype>(timesVerbose, 2));
    if (s.channelHost.isEmpty())
        s.channelHost = hostAndPort(s.service);
    if (s.musicHost.isEmpty())
        s.musicHost = hostAndPort(s.service);
    result.ok = true;
    return result;
}

QString settingsHelp()
{
    QString text = QStringLiteral(
        "Usage: mivona [options] [media files]\n\nEach option may also be given as an environment variable.\n"
        "Media files (paths or file: addresses) open once the main window is up.\n\n");
    for (const Option &o : options())
        text += QStringLiteral("  --%1%2  (%3%4)\n      %5\n")
                    .arg(QString::fromLatin1(o.option), o.isSwitch ? QString() : QStringLiteral(" VALUE"),
                         QString::fromLatin1(o.environment), o.isSwitch ? QStringLiteral("=1") : QString(),
                         QString::fromLatin1(o.help));
    text += QStringLiteral("  --version\n      the program's version\n  --help\n      this text\n");
    return text;
}

} // namespace mivona
