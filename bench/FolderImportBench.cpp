// The folder import of the MP3 list: a folder of 5,000 MP3 files, half of
// them with a tag, from the folder chosen to the entries built (the files
// listed, each title read from its tag or its name). The folder is made
// once; its files stay in the page cache, as after a first look at it.
//
// Benchmarks:
//   FolderImport  the whole import: list, types, titles, keys
//   FolderListing the listing alone, for the share of the directory scan
// Counter: files_per_s, files of the folder handled per second.
#include "jukebox/MusicLibrary.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace mivona::jukebox;

namespace {

constexpr int fileCount = 5000;

// Each file a few kilobytes of "audio"; the even ones end in a tag.
const QTemporaryDir &musicFolder()
{
    static QTemporaryDir dir = [] {
        QTemporaryDir d;
        const QByteArray audio(4096, '\x55');
        for (int i = 0; i < fileCount; ++i) {
            QFile f(d.filePath(QStringLiteral("track %1.mp3").arg(i, 4, 10, QLatin1Char('0'))));
            if (!f.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
                std::exit(1);
            }
            f.write(audio);
            if (i % 2 == 0)
                f.write("TAG" + QByteArray("Title %1").replace("%1", QByteArray::number(i)).leftJustified(30, '\0')
                        + QByteArray(95, ' '));
        }
        return d;
    }();
    return dir;
}

void FolderImport(benchmark::State &state)
{
    const QString folder = musicFolder().path();
    qsizetype built = 0;
    for (auto _ : state) {
        const QList<Entry> entries = folderEntries(folder, QByteArrayLiteral("CP949"));
        built = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    if (built != fileCount)
        state.SkipWithError("not every file became an entry");
    state.counters["files_per_s"] =
        benchmark::Counter(static_cast<double>(fileCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FolderImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void FolderListing(benchmark::State &state)
{
    const QString folder = musicFolder().path();
    for (auto _ : state) {
        const QStringList names = folderFiles(folder);
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["files_per_s"] =
        benchmark::Counter(static_cast<double>(fileCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FolderListing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
