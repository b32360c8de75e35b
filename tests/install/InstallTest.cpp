// The program as `cmake --install` leaves it in a prefix of its own: the
// desktop's files are valid and agree with each other, and the installed
// program runs from the prefix alone.
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "playback/OpenFile.h"
#include "protocol/ServicePaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QMap>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <optional>

using namespace mivona;
using mivona::test::waitFor;

namespace {

const QString BuildDir = QStringLiteral(MIVONA_BUILD_DIR);
const QString SourceDir = QStringLiteral(MIVONA_SOURCE_DIR);
const QString AppId = QStringLiteral("org.mivona.Mivona");

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Outcome run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    Outcome r;
    r.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!r.finished)
        process.kill();
    process.waitForFinished();
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

QString text(const Outcome &r) { return QString::fromUtf8(r.out + r.err); }

// The build's install manifest is what a member uninstalls with; an install
// into a scratch prefix must not replace it.
class KeptFile {
public:
    explicit KeptFile(const QString &path) : m_path(path)
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            m_content = f.readAll();
    }
    ~KeptFile()
    {
        QFile::remove(m_path);
        if (m_content) {
            QFile f(m_path);
            if (f.open(QIODevice::WriteOnly))
                f.write(*m_content);
        }
    }

private:
    QString m_path;
    std::optional<QByteArray> m_content;
};

class Installed : public test::WithLocalService {
protected:
    static void SetUpTestSuite()
    {
        test::WithLocalService::SetUpTestSuite();
        prefix = new QTemporaryDir;
        ASSERT_TRUE(prefix->isValid());
        KeptFile manifest(BuildDir + QStringLiteral("/install_manifest.txt"));
        const Outcome install =
            run(QStringLiteral(MIVONA_CMAKE),
                {QStringLiteral("--install"), BuildDir, QStringLiteral("--prefix"), prefix->path()});
        ASSERT_TRUE(install.finished && install.exitCode == 0) << text(install).toStdString();
    }
    static void TearDownTestSuite()
    {
        delete prefix;
        prefix = nullptr;
        test::WithLocalService::TearDownTestSuite();
    }

    static QString path(const char *relative) { return prefix->filePath(QString::fromUtf8(relative)); }
    static QString program() { return path(MIVONA_INSTALL_BINDIR "/mivona"); }
    static QString plugin() { return path(MIVONA_INSTALL_PRIVATE_LIBDIR "/mivona-webengine.so"); }
    static QString desktopFile() { return path(MIVONA_INSTALL_DATADIR "/applications/org.mivona.Mivona.desktop"); }
    static QString metainfoFile() { return path(MIVONA_INSTALL_DATADIR "/metainfo/org.mivona.Mivona.metainfo.xml"); }

    // The installed program, started as the desktop starts it: nothing from
    // the build's environment, a data folder of its own.
    struct Program {
        QTemporaryDir data;
        QProcess process;
        ~Program()
        {
            process.kill();
            process.waitForFinished();
        }
    };
    static void start(Program &p)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
        environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
        p.process.setProcessEnvironment(environment);
        p.process.setProcessChannelMode(QProcess::ForwardedChannels);
        p.process.setWorkingDirectory(p.data.path());
        p.process.start(program(),
                        {QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), p.data.path(),
                         QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"),
                         QStringLiteral("null")});
    }

    static inline QTemporaryDir *prefix = nullptr;
};

// The keys of a desktop entry's main group, as written (QSettings would take
// a ';' for the start of a comment).
QMap<QString, QString> desktopEntry(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QString> keys;
    QString group;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            group = line;
        else if (group == QLatin1String("[Desktop Entry]") && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

// The program's window of `role`, when the process `pid` shows one.
std::optional<test::WindowManager::WindowFacts> windowOf(qint64 pid, const QString &role)
{
    const QList<QByteArray> ids =
        test::runXTool(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), QStringLiteral(".*")})
            .split('\n');
    for (const test::WindowManager::WindowFacts &w : test::WindowManager::topLevelWindows()) {
        if (w.role == role && ids.contains(QByteArray::number(w.id)))
            return w;
    }
    return std::nullopt;
}

// The files a process has mapped (/proc/PID/maps): its program, libraries
// and plugins.
QStringList mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf(" /");
        if (slash >= 0 && !files.contains(QString::fromLocal8Bit(line.mid(slash + 1))))
            files.append(QString::fromLocal8Bit(line.mid(slash + 1)));
    }
    return files;
}

// The strings in `binary` that name `folder`, as bytes or as a
// QStringLiteral's UTF-16. The name of a source file (an assertion's
// __FILE__ in a debug build) is no search path and is left out.
QStringList pathsIn(const QByteArray &binary, const QString &folder)
{
    QStringList found;
    const QByteArray bytes = folder.toUtf8();
    for (qsizetype at = binary.indexOf(bytes); at >= 0; at = binary.indexOf(bytes, at + 1)) {
        const QString name = QString::fromUtf8(binary.mid(at, binary.indexOf('\0', at) - at));
        if (!name.endsWith(QLatin1String(".cpp")) && !name.endsWith(QLatin1String(".h")))
            found.append(name);
    }
    if (binary.contains(QByteArray(reinterpret_cast<const char *>(folder.utf16()), folder.size() * 2)))
        found.append(folder + QStringLiteral(" (UTF-16)"));
    return found;
}

} // namespace

// Both checkers accept the installed desktop entry and metainfo, and the
// metainfo's launchable is that desktop entry, found in the prefix.
TEST_F(Installed, DesktopEntryAndMetainfoPassTheirCheckers)
{
    const Outcome desktop = run(QStringLiteral("desktop-file-validate"), {desktopFile()});
    EXPECT_TRUE(desktop.finished && desktop.exitCode == 0) << text(desktop).toStdString();
    // Its hints too: what it prints is a complaint.
    EXPECT_EQ(text(desktop), QString());

    const Outcome metainfo =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfoFile()});
    EXPECT_TRUE(metainfo.finished && metainfo.exitCode == 0) << text(metainfo).toStdString();
    // The same with what the prefix holds: the desktop entry it launches.
    const Outcome tree = run(QStringLiteral("appstreamcli"),
                             {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix->path()});
    EXPECT_TRUE(tree.finished && tree.exitCode == 0) << text(tree).toStdString();
    EXPECT_TRUE(text(tree).contains(AppId + QStringLiteral(".metainfo.xml"))) << text(tree).toStdString();
}

// What the entry and the metainfo say matches the program: its version,
// its icon in the theme, its windows' class.
TEST_F(Installed, EntryAndMetainfoDescribeThisProgram)
{
    const QMap<QString, QString> entry = desktopEntry(desktopFile());
    // It takes the files the desktop opens with it, of the types it plays.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("mivona %F"));
    QStringList types = entry.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    QStringList plays = openfile::mimeTypes();
    types.sort();
    plays.sort();
    EXPECT_EQ(types, plays);
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Mivona"));
    EXPECT_EQ(entry.value(QStringLiteral("Name[ko]")), QString::fromUtf8("미보나"));
    for (const char *category : {"AudioVideo", "Player", "TV"})
        EXPECT_TRUE(entry.value(QStringLiteral("Categories")).split(u';').contains(QLatin1String(category)))
            << category;

    // The theme's scalable icon of that name, a picture Qt can draw.
    const QString icon = prefix->filePath(QStringLiteral(MIVONA_INSTALL_DATADIR "/icons/hicolor/scalable/apps/")
                                          + entry.value(QStringLiteral("Icon")) + QStringLiteral(".svg"));
    EXPECT_TRUE(QSvgRenderer(icon).isValid()) << icon.toStdString();

    QFile metainfo(metainfoFile());
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(metainfo.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<release version=\"" MIVONA_VERSION "\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<launchable type=\"desktop-id\">org.mivona.Mivona.desktop</launchable>")));

    const Outcome version = run(program(), {QStringLiteral("--version")}, 10000);
    EXPECT_TRUE(version.finished && version.exitCode == 0);
    EXPECT_EQ(version.out, QByteArray("mivona " MIVONA_VERSION "\n"));
    const Outcome help = run(program(), {QStringLiteral("--help")}, 10000);
    EXPECT_TRUE(help.finished && help.exitCode == 0);
    EXPECT_TRUE(help.out.contains("--service")) << help.out.toStdString();

    // Started, the program comes up with its login window, whose class is
    // the one the entry names for the desktop to match it by.
    Program p;
    start(p);
    ASSERT_TRUE(p.process.waitForStarted());
    // Once found, kept: a search can fail while another test's window goes
    // away, and waitFor asks once more at its end.
    std::optional<test::WindowManager::WindowFacts> login;
    EXPECT_TRUE(waitFor(
        [&] {
            if (!login)
                login = windowOf(p.process.processId(), QStringLiteral("frmLogin"));
            return login || p.process.state() != QProcess::Running;
        },
        30000));
    ASSERT_TRUE(login) << "no login window; the program "
                       << (p.process.state() == QProcess::Running ? "runs" : "ended with ") << p.process.exitCode();
    EXPECT_EQ(login->wmClass.split(u' ').value(1), entry.value(QStringLiteral("StartupWMClass")))
        << login->wmClass.toStdString();
}

// Nothing installed names the build or the source tree: no library search
// path, no plugin folder (debugging information aside: it names where each file was
// compiled, and is no search path).
TEST_F(Installed, InstalledFilesNameNoBuildFolder)
{
    QTemporaryDir scratch;
    for (const QString &file : {program(), plugin(), path(MIVONA_INSTALL_PRIVATE_LIBDIR "/libmivona_controls.so")}) {
        SCOPED_TRACE(file.toStdString());
        const QString stripped = scratch.filePath(QStringLiteral("stripped"));
        const Outcome strip =
            run(QStringLiteral("strip"), {QStringLiteral("--strip-debug"), QStringLiteral("-o"), stripped, file});
        ASSERT_TRUE(strip.finished && strip.exitCode == 0) << text(strip).toStdString();
        QFile f(stripped);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        EXPECT_EQ(pathsIn(content, BuildDir), QStringList());
        EXPECT_EQ(pathsIn(content, SourceDir), QStringList());
    }
}

// From a saved login the installed program logs in and shows the panel's
// banner through its web view plugin: the prefix's plugin and library, and
// nothing of the build tree or the sources mapped.
TEST_F(Installed, ProgramRunsFromThePrefixAlone)
{
    Program p;
    QFile login(p.data.filePath(QStringLiteral("login")));
    ASSERT_TRUE(login.open(QIODevice::WriteOnly));
    login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
    login.close();
    const qsizetype before = service->requestLog().size();
    start(p);
    ASSERT_TRUE(p.process.waitForStarted());
    const qint64 pid = p.process.processId();
    const auto pluginMapped = [&] {
        for (const QString &file : mappedFiles(pid))
            if (file.endsWith(QLatin1String("/mivona-webengine.so")))
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(
        [&] {
            return (pluginMapped()
                    && service->requestLog().mid(before).contains(QStringLiteral("GET ")
                                                                  + QLatin1String(service_paths::PanelBanner)))
                || p.process.state() != QProcess::Running;
        },
        30000));
    ASSERT_EQ(p.process.state(), QProcess::Running);

    const QStringList files = mappedFiles(pid);
    EXPECT_TRUE(files.contains(QFileInfo(plugin()).canonicalFilePath())) << files.join(u'\n').toStdString();
    EXPECT_TRUE(
        files.contains(QFileInfo(path(MIVONA_INSTALL_PRIVATE_LIBDIR "/libmivona_controls.so")).canonicalFilePath()));
    for (const QString &file : files) {
        EXPECT_FALSE(file.startsWith(SourceDir + QLatin1Char('/'))) << file.toStdString();
        EXPECT_FALSE(file.startsWith(BuildDir + QLatin1Char('/'))) << file.toStdString();
    }
}
