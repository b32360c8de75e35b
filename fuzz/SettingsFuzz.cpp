// The command line and the environment: whatever they hold, the settings
// either fail with a message or hold values the program can use (a service
// address of scheme and host only, time-outs and the reply limit in range,
// the channel and music hosts set), and an option given after them wins.
// Any crash, sanitizer report or abort is a finding.
//
// Input: UTF-8 text cut at U+0001 into arguments; "NAME=value" arguments
// after a lone "--env" become the environment.

#include "Fuzz.h"

#include "platform/Settings.h"

#include <QUrl>

using namespace mivona;
using mivona::fuzz::check;

namespace {

void usable(const SettingsResult &r)
{
    check(r.ok != !r.error.isEmpty() || r.helpRequested || r.versionRequested, "neither settings nor a message");
    if (!r.ok || r.helpRequested || r.versionRequested)
        return;
    const Settings &s = r.settings;
    const QUrl service(s.service);
    check(service.isValid() && !service.host().isEmpty() && service.path().isEmpty(), "a service address with a path");
    check(service.scheme() == u"http" || service.scheme() == u"https", "a service of another scheme");
    for (const int seconds : {s.connectTimeoutSeconds, s.fetchTimeoutSeconds, s.protocolTimeoutSeconds})
        check(seconds >= 1 && seconds <= 600, "a time-out out of range");
    check(s.maxReplyBytes >= 1024, "a reply limit under 1 KB");
    check(!s.channelHost.isEmpty() && !s.musicHost.isEmpty(), "no channel or music host");
    check(!s.codePage.isEmpty() && !s.dataDir.isEmpty(), "no code page or data folder");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = fuzz::pieces(data, size);
    const qsizetype split = parts.indexOf(QStringLiteral("--env"));
    const QStringList arguments = split < 0 ? parts : parts.first(split);
    QMap<QString, QString> environment;
    for (const QString &pair : split < 0 ? QStringList() : parts.mid(split + 1)) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq > 0)
            environment.insert(pair.left(eq), pair.mid(eq + 1));
    }

    const SettingsResult r = parseSettings(arguments, environment);
    usable(r);
    if (r.ok && !r.helpRequested && !r.versionRequested) {
        const SettingsResult last =
            parseSettings(arguments + QStringList{QStringLiteral("--codepage=EUC-KR")}, environment);
        usable(last);
        check(last.ok && last.settings.codePage == "EUC-KR", "the last option did not win");
    }
    return 0;
}
