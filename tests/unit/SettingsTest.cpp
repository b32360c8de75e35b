#include "platform/Settings.h"
#include "Printers.h"

#include <gtest/gtest.h>

#include <QDir>

using mivona::parseSettings;

namespace {
QStringList args(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *a : list)
        out.append(QString::fromUtf8(a));
    return out;
}
const QMap<QString, QString> home{{QStringLiteral("HOME"), QStringLiteral("/home/member")}};
} // namespace

TEST(Settings, DefaultsFollowTheLocalService)
{
    const auto r = parseSettings({}, home);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.settings.service, QStringLiteral("http://127.0.0.1:8417"));
    EXPECT_EQ(r.settings.channelHost, QStringLiteral("127.0.0.1:8417"));
    EXPECT_EQ(r.settings.dataDir, QStringLiteral("/home/member/.local/share/mivona"));
    EXPECT_EQ(r.settings.codePage, QByteArray("CP949"));
    EXPECT_EQ(r.settings.dataFile(QStringLiteral("\\login")), QStringLiteral("/home/member/.local/share/mivona/login"));
}

// The option wins over the environment, the environment over the default;
// the channel host follows the service unless given.
TEST(Settings, OptionBeatsEnvironment)
{
    QMap<QString, QString> env = home;
    env.insert(QStringLiteral("MIVONA_SERVICE"), QStringLiteral("http://tv.example:81/"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/data"));
    env.insert(QStringLiteral("MIVONA_FETCH_TIMEOUT"), QStringLiteral("9"));
    env.insert(QStringLiteral("MIVONA_PROTOCOL_TIMEOUT"), QStringLiteral("4"));

    auto r = parseSettings({}, env);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.settings.service, QStringLiteral("http://tv.example:81"));
    EXPECT_EQ(r.settings.channelHost, QStringLiteral("tv.example:81"));
    EXPECT_EQ(r.settings.musicHost, QStringLiteral("tv.example:81"));
    EXPECT_EQ(r.settings.dataDir, QStringLiteral("/data/mivona"));
    EXPECT_EQ(r.settings.fetchTimeoutSeconds, 9);
    EXPECT_EQ(r.settings.protocolTimeoutSeconds, 4);
    EXPECT_EQ(parseSettings({}, home).settings.protocolTimeoutSeconds, 2);
    // A tree category's list of 200 000 programmes (16 MB) fits by default;
    // every other reply keeps the smaller cap.
    EXPECT_GE(parseSettings({}, home).settings.maxListReplyBytes, 16 * 1000 * 1000 * 2);
    EXPECT_EQ(parseSettings({}, home).settings.maxReplyBytes, 8 * 1024 * 1024);
    env.insert(QStringLiteral("MIVONA_MAX_LIST_SIZE"), QStringLiteral("1048576"));
    EXPECT_EQ(parseSettings({}, env).settings.maxListReplyBytes, 1048576);
    EXPECT_EQ(parseSettings(args({"--max-list-size", "2097152"}), env).settings.maxListReplyBytes, 2097152);

    r = parseSettings(args({"--service", "https://other.example", "--fetch-timeout=3", "--channel-host", "live.example",
                            "--protocol-timeout", "1", "--music-host", "music.example:8080"}),
                      env);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.settings.service, QStringLiteral("https://other.example"));
    EXPECT_EQ(r.settings.channelHost, QStringLiteral("live.example"));
    EXPECT_EQ(r.settings.musicHost, QStringLiteral("music.example:8080"));
    EXPECT_EQ(r.settings.fetchTimeoutSeconds, 3);
    EXPECT_EQ(r.settings.protocolTimeoutSeconds, 1);
}

TEST(Settings, BadInputIsRefusedWithAReason)
{
    const char *bad[][2] = {
        {"--service", "ftp://x"},      {"--service", "http://host/path"}, {"--fetch-timeout", "0"},
        {"--connect-timeout", "many"}, {"--channel-host", "a/b"},         {"--max-reply-size", "10"},
        {"--no-such-option", "1"},     {"--protocol-timeout", "0"},       {"--music-host", "a/b"},
        {"--max-list-size", "10"},     {"--max-list-size", "big"},
    };
    for (const auto &pair : bad) {
        const auto r = parseSettings(args({pair[0], pair[1]}), home);
        EXPECT_FALSE(r.ok) << pair[0] << " " << pair[1];
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_FALSE(parseSettings(args({"--vo"}), home).ok);
    EXPECT_FALSE(parseSettings(args({"http://elsewhere/clip.mp4"}), home).ok);
    EXPECT_FALSE(parseSettings(args({"-x"}), home).ok);

    QMap<QString, QString> env = home;
    env.insert(QStringLiteral("MIVONA_CONNECT_TIMEOUT"), QStringLiteral("-1"));
    EXPECT_FALSE(parseSettings({}, env).ok);
}

// Hardware decoding is mpv's safe automatic choice unless told otherwise.
TEST(Settings, HardwareDecoding)
{
    EXPECT_EQ(parseSettings({}, home).settings.hwdec, QStringLiteral("auto-safe"));
    EXPECT_EQ(parseSettings(args({"--hwdec", "no"}), home).settings.hwdec, QStringLiteral("no"));
    QMap<QString, QString> env = home;
    env.insert(QStringLiteral("MIVONA_HWDEC"), QStringLiteral("vaapi"));
    EXPECT_EQ(parseSettings({}, env).settings.hwdec, QStringLiteral("vaapi"));
    EXPECT_EQ(parseSettings(args({"--hwdec=no"}), env).settings.hwdec, QStringLiteral("no"));
    EXPECT_FALSE(parseSettings(args({"--hwdec="}), home).ok);
}

// Arguments that are no options are media files to open: paths, made
// absolute against the current folder, and "file:" addresses, in order;
// options may stand among them.
TEST(Settings, MediaFilesOnTheCommandLine)
{
    const QString here = QDir::currentPath();
    const auto r = parseSettings(
        args({"clip.mp4", "--ao", "null", "/media/a b.mkv", "file:///media/%ED%95%9C.webm", "../up.ts"}), home);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.settings.files,
              (QStringList{here + QStringLiteral("/clip.mp4"), QStringLiteral("/media/a b.mkv"),
                           QStringLiteral("/media/한.webm"), QDir::cleanPath(here + QStringLiteral("/../up.ts"))}));
    EXPECT_EQ(r.settings.ao, QStringLiteral("null"));
    EXPECT_TRUE(parseSettings({}, home).settings.files.isEmpty());
}

// The diagnostics switch takes no value on the command line (so that the
// option after it stays an option), says 0, 1 or 2 in the environment, says
// more when given twice, and the option wins as for the others.
TEST(Settings, VerboseIsASwitchThatMayBeGivenTwice)
{
    struct Case {
        std::initializer_list<const char *> arguments;
        const char *environment; // MIVONA_VERBOSE, nullptr for none
        bool ok;
        int verbose;
    } cases[] = {
        {{}, nullptr, true, 0},
        {{}, "1", true, 1},
        {{}, "0", true, 0},
        {{}, "2", true, 2},
        {{"--verbose"}, nullptr, true, 1},
        {{"--verbose", "--ao", "null"}, nullptr, true, 1},
        {{"--verbose"}, "0", true, 1},
        {{"--verbose"}, "2", true, 1},
        {{"--verbose=no"}, "1", true, 0},
        {{"--verbose", "--verbose"}, nullptr, true, 2},
        {{"-v"}, nullptr, true, 1},
        {{"-vv"}, nullptr, true, 2},
        {{"-v", "--verbose", "-vv"}, nullptr, true, 2},
        {{}, "sometimes", false, 0},
        {{}, "3", false, 0},
        {{"--verbose=sometimes"}, nullptr, false, 0},
    };
    for (const Case &c : cases) {
        QMap<QString, QString> env = home;
        if (c.environment)
            env.insert(QStringLiteral("MIVONA_VERBOSE"), QString::fromLatin1(c.environment));
        const auto r = parseSettings(args(c.arguments), env);
        SCOPED_TRACE(args(c.arguments).join(u' ').toStdString()
                     + " MIVONA_VERBOSE=" + (c.environment ? c.environment : "-"));
        EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
        if (r.ok) {
            EXPECT_EQ(r.settings.verbose, c.verbose);
        }
    }
    EXPECT_EQ(parseSettings(args({"--verbose", "--ao", "null"}), home).settings.ao, QStringLiteral("null"));
    EXPECT_TRUE(mivona::settingsHelp().contains(QStringLiteral("--verbose  (MIVONA_VERBOSE=1)")));
}
