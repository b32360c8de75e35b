// The MP3 list of 10,000 entries (Korean titles, local file keys) written
// with writeList and read back with openList, next to the same bytes
// written and read with plain QFile calls in the same pattern: the list
// file and "\playplay" written, the list file read, "\playplay" written
// again. The difference is the text, the code page, the shift, the line
// cuts and the safe replacement of each file (a file written beside the old
// one, synced and renamed over it).
//
// Counters (per pass):
//   program_ms  writeList + openList
//   raw_ms      the same bytes through QFile
//   ratio       program_ms / raw_ms
//   safe_ms     the same bytes through QSaveFile (written beside, synced,
//               renamed), as the program replaces its files
//   safe_ratio  program_ms / safe_ms: the text, code page and shift alone
//   file_KB     size of the list file
#include "jukebox/ListFile.h"
#include "text/CodePage.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace mivona;
using namespace mivona::jukebox;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int entryCount = 10000;

QList<Entry> mp3List()
{
    static const QString singers[] = {u"아이유"_s, u"방탄소년단"_s, u"김광석"_s, u"이선희"_s, u"빅뱅"_s};
    static const QString words[] = {u"좋은 날"_s, u"봄날"_s,   u"서른 즈음에"_s,       u"아름다운 강산"_s,
                                    u"거짓말"_s,  u"밤편지"_s, u"바람이 불어오는 곳"_s};
    QList<Entry> list;
    for (int i = 0; i < entryCount; ++i) {
        const QString title = singers[i % 5] + u" - "_s + words[i % 7] + u" ("_s + QString::number(i) + u")"_s;
        list.append({u"/home/member/음악/"_s + singers[i % 5] + u"/"_s + title + u".mp3p3"_s, title});
    }
    return list;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void writeSafely(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        f.commit();
    }
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void BM_ListFileWriteRead(benchmark::State &state)
{
    QTemporaryDir programDir, rawDir;
    Settings settings;
    settings.dataDir = programDir.path();
    const QList<Entry> entries = mp3List();
    const QByteArray listBytes = listFileBytes(entries, 9, settings.codePage);
    const QByteArray playplayBytes = text::encode(asxText(entries, 9), settings.codePage) + "\r\n";
    const QString rawList = rawDir.path() + u"/playlist"_s, rawPlayplay = rawDir.path() + u"/playplay"_s;

    double programMs = 0, rawMs = 0, safeMs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        writeList(settings, entries, 9);
        const QList<Entry> back = openList(settings, u"\\playlist"_s, 9);
        programMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(back.data());
        if (back.size() != entryCount)
            state.SkipWithError("the list did not read back");

        timer.start();
        write(rawPlayplay, playplayBytes);
        write(rawList, listBytes);
        const QByteArray raw = read(rawList);
        write(rawPlayplay, playplayBytes);
        rawMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(raw.data());

        timer.start();
        writeSafely(rawPlayplay, playplayBytes);
        writeSafely(rawList, listBytes);
        const QByteArray safe = read(rawList);
        writeSafely(rawPlayplay, playplayBytes);
        safeMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(safe.data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["program_ms"] = programMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = programMs / rawMs;
    state.counters["safe_ms"] = safeMs / n;
    state.counters["safe_ratio"] = programMs / safeMs;
    state.counters["file_KB"] = static_cast<double>(listBytes.size()) / 1024;
}
BENCHMARK(BM_ListFileWriteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

// Text the code page lacks (titles in other scripts): one '?' each. The
// time grows with the length, not its square.
void BM_EncodeTextTheCodePageLacks(benchmark::State &state)
{
    const QString text(static_cast<qsizetype>(state.range(0)), QChar(0x0E01)); // Thai
    for (auto _ : state)
        benchmark::DoNotOptimize(text::encode(text, "CP949"));
    state.counters["per_char"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EncodeTextTheCodePageLacks)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
