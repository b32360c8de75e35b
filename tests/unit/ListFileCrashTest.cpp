// A writer of the jukebox's list files killed at random moments: whatever
// the moment, the list file and "\playplay" are each a whole old or new
// list, never a cut or an empty one.
#include "jukebox/ListFile.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <algorithm>
#include <csignal>
#include <limits>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace mivona::jukebox {
namespace {

using namespace Qt::Literals::StringLiterals;

QList<Entry> mp3List(int count, const QString &tag)
{
    QList<Entry> list;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        list.append({u"/home/m/음악/"_s + tag + u" 노래 "_s + n + u".mp3p3"_s, tag + u" 가수 - 제목 "_s + n});
    }
    return list;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArrayLiteral("(missing)");
}

// Catches a write that truncates or deletes the old file before the new one
// is whole: a kill in between would leave a cut or missing list.
TEST(ListFileCrash, KilledWriterLeavesTheOldListOrTheNew)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Settings settings;
    settings.dataDir = dir.path();
    const QList<Entry> lists[2] = {mp3List(3000, u"첫"_s), mp3List(1200, u"둘"_s)};
    const QString listPath = settings.dataFile(u"\\playlist"_s);
    const QString playplayPath = settings.dataFile(u"\\playplay"_s);
    QByteArray listBytes[2], playplayBytes[2];
    QList<Entry> readBack[2];
    for (int i = 0; i < 2; ++i) {
        listBytes[i] = listFileBytes(lists[i], 9, settings.codePage);
        playplayBytes[i] = text::encode(asxText(lists[i], 9), settings.codePage) + "\r\n";
        for (const Entry &e : lists[i])
            readBack[i].append({e.key.chopped(2) + u"\" "_s, e.text});
    }

    // Kills spread over a few write cycles of the child. A cycle is timed
    // at its quickest of a few, so that one slow flush of a busy disk does
    // not stretch every round; the span is capped for the same reason.
    qint64 quickest = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        writeList(settings, lists[0], 9);
        quickest = std::min(quickest, timer.nsecsElapsed() / 1000);
    }
    const int spanMicroseconds = static_cast<int>(std::min<qint64>(quickest * 6 + 2000, 100000));

    std::mt19937 rng(20261224);
    int seen[2] = {0, 0};
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (int i = 1; i < 100000; ++i)
                writeList(settings, lists[i % 2], 9);
            _exit(0);
        }
        usleep(static_cast<useconds_t>(rng() % spanMicroseconds));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        SCOPED_TRACE(testing::Message() << "round " << round);
        const QByteArray list = contentOf(listPath);
        ASSERT_TRUE(list == listBytes[0] || list == listBytes[1]) << list.size() << " bytes";
        const QByteArray playplay = contentOf(playplayPath);
        ASSERT_TRUE(playplay == playplayBytes[0] || playplay == playplayBytes[1]) << playplay.size() << " bytes";
        const int which = list == listBytes[0] ? 0 : 1;
        ++seen[which];
        ASSERT_EQ(openList(settings, u"\\playlist"_s, 9), readBack[which]);
    }
    const QStringList leftOver = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter(u"."_s);
    std::printf("%d kills within %d us: old list %d, new list %d; %lld temporary files left\n", rounds,
                spanMicroseconds, seen[0], seen[1], static_cast<long long>(leftOver.size()));
}

} // namespace
} // namespace mivona::jukebox
