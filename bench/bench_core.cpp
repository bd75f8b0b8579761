// Saving and reading a notebook of 20 pages of 1 MB each, against floors measured in the same
// run that do the least the same job can do. The save floor writes the file's bytes from memory
// with a plain QFile into a new file, syncs it and its folder to disk and renames it over the old
// one: what a save that survives a crash cannot leave out. For the notebook as opened the bytes
// are the file's, already encoded; for the notebook as typed, whose pages are held as text, the
// floor encodes each page's text with QString::toLatin1, the cheapest encoding there is, into the
// bytes it writes. The read floor reads the file with a plain QFile, keeps its bytes and turns
// each page's worth of them into text with QString::fromLatin1, the cheapest conversion there is.
// Each is measured in a tmpfs folder, where a sync costs next to nothing and the ratio shows the
// cost of our own code, and in the build folder, where the disk's own pace is part of both.
//
// Finding a word whose only hit is at the end of page 20 of the notebook opened from its file,
// from the start of page 1, with and without matching case, against a floor of one
// QString::indexOf (matching case) over the notebook's whole text, already decoded.
//
// Replaying a recovery copy's journal of 10,000 changes over a page of 10 MB, a hundred near one
// another at each of a hundred places scattered over the page, against the same changes made with
// QString::replace on the page in the editor's terms. Ours also decodes and checks the journal's
// entries; its gap buffer is what keeps it well under the plain replace, which moves the rest of
// the page at every change.

#include "encoding/ansicodec.h"
#include "encoding/editorlines.h"
#include "formats/notebookfile.h"
#include "notebook/notebook.h"
#include "notebook/notebooksearch.h"
#include "recovery/recoveryjournal.h"

#include "aggregatereporter.h"
#include "pagetext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double Goal = 1.3;
constexpr double FindGoal = 2.0;
constexpr double ReplayGoal = 0.5;
constexpr qsizetype PageSize = 1 << 20;

// Every page typed (or pasted) into the editor: each is held as text and encoded when saved.
const Notebook &typedNotebook()
{
    static const Notebook notebook = [] {
        Notebook made(u"untitled"_s);
        for (int page = 1; page <= Notebook::PageCount; ++page)
            made.SetPageText(page, pageText(page, PageSize));
        return made;
    }();
    return notebook;
}

// The bytes of the notebook's file, the floors' starting point.
const QByteArray &fileBytes()
{
    static const QByteArray bytes = [] {
        QByteArray file;
        const PieceSource source = NotebookFilePieces(typedNotebook())();
        while (const std::optional<QByteArrayView> piece = source())
            file += *piece;
        return file;
    }();
    return bytes;
}

// The same notebook as Open leaves it, with nothing typed since.
const Notebook &openedNotebook()
{
    static const Notebook notebook = [] {
        Notebook read(u"untitled"_s);
        ReadNotebookBytes(fileBytes(), read);
        return read;
    }();
    return notebook;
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

bool syncFolder(const QString &path)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
}

// Writes a new file with `write`, syncs it and its folder to disk and renames it over the old one.
template<typename Write> bool replaceSynced(const Place &place, Write write)
{
    const QString temporary = place.file() + u".new"_s;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !write(file) || !file.flush() ||
        ::fsync(file.handle()) != 0)
        return false;
    file.close();
    return std::rename(QFile::encodeName(temporary).constData(),
                       QFile::encodeName(place.file()).constData()) == 0 &&
           syncFolder(place.folder->path());
}

void saveFloor(benchmark::State &state, const Place *place)
{
    const QByteArray &bytes = fileBytes();
    for (auto _ : state) {
        if (!replaceSynced(*place,
                           [&](QFile &file) { return file.write(bytes) == bytes.size(); })) {
            state.SkipWithError("could not write the floor's file and put it in place");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Each page's text encoded as it is written, followed by the end of its record.
void saveEncodingFloor(benchmark::State &state, const Place *place)
{
    const QByteArray recordEnd = QByteArray("\r\n") + PageMarker + "\r\n";
    const std::array<QString, Notebook::PageCount> pages = typedNotebook().Pages();
    for (auto _ : state) {
        qint64 written = 0;
        const bool replaced = replaceSynced(*place, [&](QFile &file) {
            for (const QString &page : pages) {
                const QByteArray encoded = page.toLatin1();
                if (file.write(encoded) != encoded.size() ||
                    file.write(recordEnd) != recordEnd.size())
                    return false;
                written += encoded.size() + recordEnd.size();
            }
            return true;
        });
        if (!replaced || written != fileBytes().size()) {
            state.SkipWithError("could not write the floor's file of the notebook's size");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * fileBytes().size());
}

void save(benchmark::State &state, const Place *place, const Notebook &notebook)
{
    for (auto _ : state) {
        if (!WriteNotebookFile(place->file(), notebook).ok) {
            state.SkipWithError("WriteNotebookFile failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * fileBytes().size());
}

void saveOpened(benchmark::State &state, const Place *place)
{
    save(state, place, openedNotebook());
}

void saveTyped(benchmark::State &state, const Place *place)
{
    save(state, place, typedNotebook());
}

// Both readers keep the texts they made and the bytes they read, as a notebook keeps the file its
// pages came from, until the next read replaces them.
void readFloor(benchmark::State &state, const Place *place)
{
    WriteNotebookFile(place->file(), typedNotebook());
    QList<QString> pieces;
    QByteArray held;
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
            pieces[at / PageSize] =
                QString::fromLatin1(all.sliced(at, std::min(PageSize, all.size() - at)));
        held = bytes;
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetBytesProcessed(state.iterations() * fileBytes().size());
}

// Open, and the text of every page asked for, as printing or turning through all pages does.
void readNotebook(benchmark::State &state, const Place *place)
{
    WriteNotebookFile(place->file(), typedNotebook());
    Notebook notebook(u"untitled"_s);
    QList<QString> texts(Notebook::PageCount);
    for (auto _ : state) {
        if (ReadNotebookFile(place->file(), notebook).status !=
            NotebookReadResult::Status::Complete) {
            state.SkipWithError("ReadNotebookFile did not read 20 pages");
            return;
        }
        for (int page = 1; page <= Notebook::PageCount; ++page)
            texts[page - 1] = *notebook.PageText(page);
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetBytesProcessed(state.iterations() * fileBytes().size());
}

const QString &soughtWord()
{
    static const QString word = u"Äänekoski"_s;
    return word;
}

// The notebook as Open leaves it, read from a file whose page 20 ends with the sought word.
const Notebook &searchedNotebook()
{
    static const Notebook notebook = [] {
        Notebook typed(u"untitled"_s);
        for (int page = 1; page < Notebook::PageCount; ++page)
            typed.SetPageText(page, pageText(page, PageSize));
        typed.SetPageText(Notebook::PageCount,
                          pageText(Notebook::PageCount, PageSize - soughtWord().size() - 2) +
                              soughtWord() + u"\r\n"_s);
        const QTemporaryDir folder;
        const QString file = folder.filePath(u"vihko.vhk"_s);
        Notebook read(u"untitled"_s);
        if (!WriteNotebookFile(file, typed).ok ||
            ReadNotebookFile(file, read).status != NotebookReadResult::Status::Complete)
            qFatal("could not write and read the searched notebook");
        return read;
    }();
    return notebook;
}

void findFloor(benchmark::State &state)
{
    QString text;
    for (const QString &page : searchedNotebook().Pages())
        text += page;
    for (auto _ : state) {
        if (text.indexOf(soughtWord()) < 0) {
            state.SkipWithError("indexOf did not find the word");
            return;
        }
    }
}

void find(benchmark::State &state, Qt::CaseSensitivity caseSensitivity)
{
    const Notebook &notebook = searchedNotebook();
    for (auto _ : state) {
        const auto hit =
            FindInNotebook(notebook, soughtWord(), {1, 0}, FindDirection::Next, caseSensitivity);
        if (!hit || hit->page != Notebook::PageCount) {
            state.SkipWithError("FindInNotebook did not find the word on page 20");
            return;
        }
    }
}

constexpr qsizetype ReplayedPageSize = 10 * PageSize;
constexpr int ReplayedChanges = 10'000;
constexpr int ChangesAtOnePlace = 100;
constexpr int ChangesInAnEntry = 100;

// The changes replayed, each replacing up to three characters with up to five, in the page's
// editor terms; the seed is fixed so that every run replays the same journal.
const QList<PageChange> &replayedChanges()
{
    static const QList<PageChange> changes = [] {
        std::mt19937 random(99);
        QList<PageChange> made;
        qsizetype size = InEditorLines(pageText(1, ReplayedPageSize)).size();
        qsizetype place = 0;
        for (int change = 0; change < ReplayedChanges; ++change) {
            if (change % ChangesAtOnePlace == 0)
                place = std::uniform_int_distribution<qsizetype>(0, size - 1)(random);
            place = std::clamp<qsizetype>(
                place + std::uniform_int_distribution<qsizetype>(-200, 200)(random), 0, size - 3);
            const qsizetype removed = std::uniform_int_distribution<qsizetype>(0, 3)(random);
            const QString added =
                QString(std::uniform_int_distribution<qsizetype>(0, 5)(random), u'ä');
            made.append({1, place, removed, added});
            size += added.size() - removed;
        }
        return made;
    }();
    return changes;
}

QByteArray replayedJournal()
{
    QByteArray journal = JournalStart();
    const QList<PageChange> &changes = replayedChanges();
    for (qsizetype first = 0; first < changes.size(); first += ChangesInAnEntry) {
        JournalEntry entry;
        entry.keptAt = QDateTime::fromMSecsSinceEpoch(first, Qt::UTC);
        entry.changes = changes.mid(first, ChangesInAnEntry);
        journal += EncodeJournalEntry(entry);
    }
    return journal;
}

// The page as the plain replace leaves it.
QString replacedPage()
{
    QString text = InEditorLines(pageText(1, ReplayedPageSize));
    for (const PageChange &change : replayedChanges())
        text.replace(change.position, change.removed, change.added);
    return WithCrLfLineBreaks(text);
}

void replayFloor(benchmark::State &state)
{
    for (auto _ : state) {
        const QString replaced = replacedPage();
        benchmark::DoNotOptimize(replaced.data());
    }
}

void replay(benchmark::State &state)
{
    Notebook notebook(u"untitled"_s);
    notebook.SetPageText(1, pageText(1, ReplayedPageSize));
    const QByteArray journal = replayedJournal();
    Notebook checked = notebook;
    if (!ReplayJournal(journal, checked) || checked.PageText(1) != replacedPage()) {
        state.SkipWithError("ReplayJournal did not give the page the plain replace gives");
        return;
    }
    for (auto _ : state) {
        Notebook replayed = notebook;
        if (!ReplayJournal(journal, replayed)) {
            state.SkipWithError("ReplayJournal did not replay the journal");
            return;
        }
        benchmark::DoNotOptimize(replayed.PageText(1)->data());
    }
}

// A measure of ours against its floor, each registered under the name and its kind.
struct Comparison
{
    std::string name;
    std::function<void(benchmark::State &)> floor;
    std::function<void(benchmark::State &)> ours;
    double goal;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    initializeInterleaved(argc, argv);
    findPlaces();
    openedNotebook();
    searchedNotebook();
    replayedChanges();

    const struct
    {
        const char *name;
        void (*floor)(benchmark::State &, const Place *);
        void (*ours)(benchmark::State &, const Place *);
    } operations[] = {{"save of the notebook as opened", saveFloor, saveOpened},
                      {"save of the notebook as typed", saveEncodingFloor, saveTyped},
                      {"read with every page's text", readFloor, readNotebook}};

    std::vector<Comparison> comparisons;
    for (const Place &place : places()) {
        for (const auto &operation : operations) {
            comparisons.push_back(
                {std::string(operation.name) + " in " + place.name,
                 [&place, floor = operation.floor](benchmark::State &state) {
                     floor(state, &place);
                 },
                 [&place, ours = operation.ours](benchmark::State &state) { ours(state, &place); },
                 Goal});
        }
    }
    for (const auto &[name, caseSensitivity] :
         {std::pair{"find of a word on page 20 only, matching case", Qt::CaseSensitive},
          std::pair{"find of a word on page 20 only, any case", Qt::CaseInsensitive}}) {
        comparisons.push_back(
            {name, findFloor,
             [caseSensitivity](benchmark::State &state) { find(state, caseSensitivity); },
             FindGoal});
    }
    comparisons.push_back(
        {"replay of 10,000 scattered changes on a 10 MB page, against QString::replace",
         replayFloor, replay, ReplayGoal});

    for (const Comparison &comparison : comparisons) {
        for (const auto &[kind, body] :
             {std::pair{"floor", &comparison.floor}, std::pair{"notebook", &comparison.ours}}) {
            benchmark::RegisterBenchmark((comparison.name + ": " + kind).c_str(), *body)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2)
                ->Repetitions(9)
                ->ComputeStatistics("best", best)
                ->ReportAggregatesOnly(true)
                ->UseRealTime();
        }
    }

    AggregateReporter reporter("best");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const Comparison &comparison : comparisons) {
        const double floor = reporter.values[comparison.name + ": floor"];
        const double ours = reporter.values[comparison.name + ": notebook"];
        if (floor > 0 && ours > 0)
            std::printf("%s ratio %.2f (goal %.1f)\n", comparison.name.c_str(), ours / floor,
                        comparison.goal);
    }
    return 0;
}
