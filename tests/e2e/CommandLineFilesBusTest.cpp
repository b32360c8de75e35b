// Media files named on the built program's command line, as the desktop's
// "Open with" gives them: once logged in, the first one plays, as the
// pad's dialog would play it, and the next when it has played to its end.
// Watched through the program's media panel interface on the test's own
// session bus.
#include "ProgramOnBus.h"
#include "Printers.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace mivona;
using mivona::test::waitFor;

namespace {

class CommandLineFiles : public test::ProgramOnBus {
protected:
    // The first two seconds of a demo clip under a name of today's kind.
    QString clip(const QString &name)
    {
        QFile ts(QStringLiteral(MIVONA_MEDIA_DIR "/clip.ts"));
        EXPECT_TRUE(ts.open(QIODevice::ReadOnly));
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ts.read(ts.size() / 10));
        return path;
    }
    QVariantMap metadata() { return qdbus_cast<QVariantMap>(property(Player, QStringLiteral("Metadata"))); }

    QTemporaryDir files;
};

} // namespace

TEST_F(CommandLineFiles, TheFilesPlayOneAfterTheOther)
{
    const QString first = clip(QStringLiteral("오늘 뉴스.mp4"));
    const QString second = clip(QStringLiteral("second.mkv"));
    ASSERT_NO_FATAL_FAILURE(
        startProgram({QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"), QStringLiteral("null"),
                      QUrl::fromLocalFile(first).toString(QUrl::FullyEncoded), second}));
    ASSERT_TRUE(waitFor([&] { return status() == QStringLiteral("Playing"); }, 15000)) << status().toStdString();
    const QVariantMap m = metadata();
    EXPECT_EQ(m.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("오늘 뉴스.mp4"));
    EXPECT_EQ(QUrl(m.value(QStringLiteral("xesam:url")).toString()).toLocalFile(), first)
        << m.value(QStringLiteral("xesam:url")).toString().toStdString();
    // The next once the first has played to its end.
    EXPECT_TRUE(waitFor(
        [&] { return metadata().value(QStringLiteral("xesam:title")).toString() == QStringLiteral("second.mkv"); },
        15000))
        << metadata().value(QStringLiteral("xesam:title")).toString().toStdString();
    EXPECT_TRUE(waitFor([&] { return status() == QStringLiteral("Playing"); }, 5000));
}
