#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace mivona {

// Deployment settings. Each is a command-line option and an environment
// variable of the same meaning; the option wins over the variable, the
// variable over the compiled-in default.
struct Settings {
    QString service = QStringLiteral("http://127.0.0.1:8417"); // scheme and host, no trailing slash
    QString channelHost;                                       // host[:port] of the built-in channels
    QString musicHost; // host[:port] of the music streams the service's pages name
    QString dataDir;   // "the program's folder"
    QByteArray codePage = "CP949";
    int connectTimeoutSeconds = 5;
    int fetchTimeoutSeconds = 15;
    int protocolTimeoutSeconds = 2; // each attempt of an mms:// rollover but the last and the host's working one
    qint64 maxReplyBytes = 8 * 1024 * 1024;
    // The tree categories' list pages: a whole catalogue in one reply
    // (200 000 programmes are about 16 MB).
    qint64 maxListReplyBytes = 64 * 1024 * 1024;
    QString vo; // mpv video output, "" = mpv's own choice
    QString ao; // mpv audio output, "" = mpv's own choice
    // mpv's hardware decoding: its safe automatic choice (software where no
    // decoder of the machine's is known to work), "no" for software only.
    QString hwdec = QStringLiteral("auto-safe");
    // 0: silent; 1: one line on standard error per failed or ignored step,
    // mpv's warnings and errors among them; 2: mpv's own account as well.
    int verbose = 0;
    // Media files named on the command line, to open once logged in.
    QStringList files;

    // Absolute path of a file in the data folder; `name` carries its own
    // leading separator as the program's file names do ("\login", "/login").
    QString dataFile(const QString &name) const;
};

struct SettingsResult {
    bool ok = false;
    Settings settings;
    QString error; // for the user, when !ok
    bool helpRequested = false;
    bool versionRequested = false;
};

// `arguments` without the program name; `environment` as name → value.
SettingsResult parseSettings(const QStringList &arguments, const QMap<QString, QString> &environment);

// The text printed for --help.
QString settingsHelp();

} // namespace mivona
