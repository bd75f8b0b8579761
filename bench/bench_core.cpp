// Writing and reading a notebook of 20 pages of 1 MB each, against a floor measured in the same
// run: the same bytes written or read with a plain QFile and converted with the same codec, with
// no parsing, no temporary file and no sync to disk. The floor converts in pieces of a page's
// size, the cheapest way for the codec (one conversion of the whole 20 MB is markedly slower),
// and keeps what it read as the notebook keeps its pages. Each is measured in a tmpfs folder,
// where a sync costs next to nothing and the ratio shows the cost of our own code, and in the
// build folder, where the ratio also holds the price of getting the file onto the disk; a second
// write floor that syncs its file too shows how much of that price is the disk's.

#include "ansicodec.h"
#include "notebook.h"
#include "notebookfile.h"

#include "aggregatereporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double Goal = 1.3;
constexpr qsizetype PageSize = 1 << 20;

QString pageText(int page)
{
    const QString line =
        u"Sivu %1: hyvää päivää, tässä rivi muistivihkoa ja hinta 5 €.\r\n"_s.arg(page);
    QString text;
    text.reserve(PageSize + line.size());
    while (text.size() < PageSize)
        text += line;
    text.truncate(PageSize);
    return text;
}

const Notebook &bigNotebook()
{
    static const Notebook notebook = [] {
        Notebook made(u"untitled"_s);
        for (int page = 1; page <= Notebook::PageCount; ++page)
            made.SetPageText(page, pageText(page));
        return made;
    }();
    return notebook;
}

// The whole file as one text, the floor's starting point.
const QString &fileText()
{
    static const QString text = DecodeAnsi(NotebookFileBytes(bigNotebook()).bytes);
    return text;
}

struct Place
{
    std::string name;
    std::unique_ptr<QTemporaryDir> folder;
    QString file() const { return folder->filePath(u"vihko.vhk"_s); }
};

std::vector<Place> &places()
{
    static std::vector<Place> found;
    return found;
}

void findPlaces()
{
    if (QStorageInfo(u"/dev/shm"_s).fileSystemType() == "tmpfs")
        places().push_back(
            {"tmpfs", std::make_unique<QTemporaryDir>(u"/dev/shm/vihkura-XXXXXX"_s)});
    const QString build = QCoreApplication::applicationDirPath();
    const std::string type = QStorageInfo(build).fileSystemType().toStdString();
    places().push_back({"build folder (" + type + ")",
                        std::make_unique<QTemporaryDir>(build + u"/bench-XXXXXX"_s)});
}

// The floor converts a page at a time into one reused buffer and writes it out, as the notebook
// writer does, into a new file each time as a save makes one; it parses nothing. A save also
// waits until the file is on disk: the second floor does that too, so the two ratios tell the
// cost of our code from the cost of the disk.
template<bool SyncToDisk> void writeFloor(benchmark::State &state, const Place *place)
{
    const QStringView text = fileText();
    QByteArray buffer;
    buffer.reserve(PageSize);
    for (auto _ : state) {
        QFile::remove(place->file());
        QFile file(place->file());
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("could not write the floor's file");
            return;
        }
        for (qsizetype at = 0; at < text.size(); at += PageSize) {
            buffer.clear();
            AppendAnsi(buffer, text.sliced(at, std::min(PageSize, text.size() - at)));
            file.write(buffer);
        }
        if constexpr (SyncToDisk) {
            file.flush();
            ::fsync(file.handle());
        }
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * fileText().size());
}

void writeNotebook(benchmark::State &state, const Place *place)
{
    for (auto _ : state) {
        if (!WriteNotebookFile(place->file(), bigNotebook()).ok) {
            state.SkipWithError("WriteNotebookFile failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * fileText().size());
}

void readFloor(benchmark::State &state, const Place *place)
{
    WriteNotebookFile(place->file(), bigNotebook());
    // The text read is kept, as any reader keeps what it read, until the next read replaces it.
    QList<QString> pieces;
    for (auto _ : state) {
        QFile file(place->file());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("could not read the floor's file");
            return;
        }
        const QByteArray bytes = file.readAll();
        const QByteArrayView all(bytes);
        pieces.resize((all.size() + PageSize - 1) / PageSize);
        for (qsizetype at = 0; at < all.size(); at += PageSize)
            pieces[at / PageSize] = DecodeAnsi(all.sliced(at, std::min(PageSize, all.size() - at)));
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetBytesProcessed(state.iterations() * fileText().size());
}

void readNotebook(benchmark::State &state, const Place *place)
{
    WriteNotebookFile(place->file(), bigNotebook());
    Notebook notebook(u"untitled"_s);
    for (auto _ : state) {
        if (ReadNotebookFile(place->file(), notebook).status !=
            NotebookReadResult::Status::Complete) {
            state.SkipWithError("ReadNotebookFile did not read 20 pages");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * fileText().size());
}

// The ratios compare the best of the repetitions: a machine busy with other work only ever adds
// time, so the best run is the steadiest measure of the work itself.
double best(const std::vector<double> &times)
{
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // The floor and our code take turns, so that a machine busy with something else for a while
    // slows both alike.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    findPlaces();
    fileText();

    const struct
    {
        const char *name;
        void (*floor)(benchmark::State &, const Place *);
        void (*ours)(benchmark::State &, const Place *);
    } operations[] = {{"write", writeFloor<false>, writeNotebook},
                      {"write, both synced to disk,", writeFloor<true>, writeNotebook},
                      {"read", readFloor, readNotebook}};

    for (const Place &place : places()) {
        for (const auto &operation : operations) {
            const std::string prefix = std::string(operation.name) + " in " + place.name;
            for (const auto &[kind, body] :
                 {std::pair{"floor", operation.floor}, std::pair{"notebook", operation.ours}}) {
                benchmark::RegisterBenchmark((prefix + ": " + kind).c_str(), body, &place)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.2)
                    ->Repetitions(9)
                    ->ComputeStatistics("best", best)
                    ->ReportAggregatesOnly(true)
                    ->UseRealTime();
            }
        }
    }

    AggregateReporter reporter("best");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const Place &place : places()) {
        for (const auto &operation : operations) {
            const std::string prefix = std::string(operation.name) + " in " + place.name;
            const double floor = reporter.values[prefix + ": floor"];
            const double ours = reporter.values[prefix + ": notebook"];
            if (floor > 0 && ours > 0)
                std::printf("%s ratio %.2f (goal %.1f)\n", prefix.c_str(), ours / floor, Goal);
        }
    }
    return 0;
}
