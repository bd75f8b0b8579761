#pragma once

#include "storage/atomicfile.h"
#include "storage/fileidentity.h"

#include <QByteArray>
#include <QString>

#include <functional>

class Notebook;

// The notebook file: for each of the 20 pages its text, CR LF, the marker line, CR LF.
inline constexpr char PageMarker[] = "DKSLJDSWNELDNEOOOIF";

struct NotebookWriteResult
{
    bool ok = false;
    QString error; // the system's reason when !ok
    FileErrorCause cause = FileErrorCause::Other;
    qsizetype replaced = 0; // characters written as "?"
    QString saveBackup;     // a complete copy of the notebook when a failed write left one
    QString failedFolder;   // the folder a write failed in when not the file's own
    std::optional<quint64> contentHash =
        std::nullopt; // of the bytes written, when ok (see FileIdentity)
};

// Writes all 20 pages so that the old file or the new one is whole at every moment (see
// WriteFileSafely); the notebook itself is not changed. An in-place write keeps its save
// backup in dataFolder (see savebackup.h); without one, a file that only an in-place write would
// keep whole is not written.
NotebookWriteResult WriteNotebookFile(const QString &path, const Notebook &notebook,
                                      const QString &dataFolder = {});
// What WriteNotebookFile writes, in pieces for WriteFileSafely; replaced, when given, counts
// the characters written as "?", and hash, when given, hashes the bytes. The pieces refer to the
// notebook, which must outlive them.
FilePieces NotebookFilePieces(const Notebook &notebook, qsizetype *replaced = nullptr,
                              ContentHash *hash = nullptr);

struct NotebookReadResult
{
    enum class Status {
        Complete,   // all 20 marker lines were found
        Incomplete, // the file ended early; completePages tells how many were whole
        Unreadable, // nothing was read and the notebook is unchanged; error tells why
    };
    Status status = Status::Unreadable;
    int completePages = 0;
    QString error;
    FileErrorCause cause = FileErrorCause::Other;
    std::optional<quint64> contentHash = std::nullopt; // of the file's bytes, when it was read
};

// Reads the 20 pages into the notebook, storing each as soon as its marker line is read and then
// running pageRead with its number. A page is the lines before its marker line joined with CR LF,
// so it reads back exactly as it was written; the notebook keeps each as the bytes it was read
// as, which a save writes back unchanged. Nothing after the 20th marker line is looked at.
// When the file ends early, the page being read receives the lines read of it and the pages after
// it become empty (pageRead runs for each of them too). A file that cannot be opened or read
// leaves the notebook as it was. So does one whose pages do not fit in memory, once pageRead has
// run for every page again. Neither the current path nor the modified flag is touched.
NotebookReadResult ReadNotebookFile(const QString &path, Notebook &notebook,
                                    const std::function<void(int page)> &pageRead = {});
// The same for a file's bytes already in memory, which the notebook keeps a share of (or a copy
// of the part it read, when what follows the 20th marker line is most of them).
NotebookReadResult ReadNotebookBytes(const QByteArray &bytes, Notebook &notebook,
                                     const std::function<void(int page)> &pageRead = {});
