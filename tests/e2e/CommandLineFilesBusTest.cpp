// Media files named on the built program's command line, as the desktop's
// "Open with" gives them: once logged in, the first one plays, as the
// pad's dialog would play it. Watched through the program's media panel
// interface on the test's own session bus.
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
    // A copy of a demo clip under a name of today's kind.
    QString clip(const QString &name)
    {
        const QString path = files.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(MIVONA_MEDIA_DIR "/clip.ts"), path));
        return path;
    }
    QVariantMap metadata() { return qdbus_cast<QVariantMap>(property(Player, QStringLiteral("Metadata"))); }

    QTemporaryDir files;
};

} // namespace

TEST_F(CommandLineFiles, TheFirstFilePlaysOnceLoggedIn)
{
    const QString first = clip(QStringLiteral("오늘 뉴스.mp4"));
    const QString second = clip(QStringLiteral("second.mkv"));
    ASSERT_NO_FATAL_FAILURE(startProgram({QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"), QStringLiteral("null"),
                                          QUrl::fromLocalFile(first).toString(QUrl::FullyEncoded), second}));
    ASSERT_TRUE(waitFor([&] { return status() == QStringLiteral("Playing"); }, 15000)) << status().toStdString();
    const QVariantMap m = metadata();
    EXPECT_EQ(m.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("오늘 뉴스.mp4"));
    EXPECT_EQ(QUrl(m.value(QStringLiteral("xesam:url")).toString()).toLocalFile(), first)
        << m.value(QStringLiteral("xesam:url")).toString().toStdString();
}
