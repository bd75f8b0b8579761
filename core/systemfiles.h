#pragma once

#include "atomicfile.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <utility>

// The file system as the file layer of core/ (atomicfile.cpp, fileidentity.cpp) uses it: a
// handful of calls in this program's own terms, written once for each system, POSIX in
// posixfiles.cpp and Windows in windowsfiles.cpp. What is the same everywhere (the order of a
// safe write, the in-place road, the read of a whole file) is written above it, once.

// The system's own number for what went wrong: errno on POSIX, GetLastError() on Windows;
// NoError when nothing did. CauseOfError (atomicfile.h) names the common ones.
using SystemError = int;
inline constexpr SystemError NoError = 0;

// The numbers of the causes the layer above finds by itself.
extern const SystemError NoMemoryError;
extern const SystemError TooLargeError;
extern const SystemError IsFolderError;
extern const SystemError ExistsError;

// The system's own words for an error.
QString ReasonOfError(SystemError error);

enum class FileKind { Missing, Regular, Folder, Other };

// What the layer above needs to know of a file: what it is, which file it is (its device and
// file number, which two names of one file share), its size, how many names it has, and the
// times its content and its status last changed, in nanoseconds.
struct FileStatus
{
    FileKind kind = FileKind::Missing;
    quint64 device = 0;
    quint64 file = 0;
    qint64 size = 0;
    qint64 links = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 statusChangedNanoseconds = 0;
};

// The status of the file a path names, following symbolic links; kind is Missing, with no
// error, when nothing is there.
SystemError StatusOfPath(const QString &path, FileStatus &status);

// An open file, closed when it goes out of use unless close() did so and checked it. Neither
// open waits for a pipe's other end, so a pipe or device at the path can be refused once its
// status is known.
class SystemFile
{
public:
    SystemFile() = default;
    SystemFile(SystemFile &&other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}
    SystemFile &operator=(SystemFile &&other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    SystemFile(const SystemFile &) = delete;
    SystemFile &operator=(const SystemFile &) = delete;
    ~SystemFile();

    SystemError openToRead(const QString &path);
    // An existing file, for writing, as it is: not cut.
    SystemError openToWrite(const QString &path);

    SystemError status(FileStatus &status) const;
    // Reads up to size bytes; got is 0 at the end of the file.
    SystemError read(char *data, qsizetype size, qsizetype &got);
    SystemError write(QByteArrayView data);
    SystemError cut();
    // Puts what was written on disk.
    SystemError sync();
    // A file system may report a lost write only here.
    SystemError close();

private:
    // The file descriptor, or Windows' HANDLE; -1 (INVALID_HANDLE_VALUE there) when none.
    qintptr m_handle = -1;
};

enum class Replaced { Done, Failed, NotKeepable };

struct Replacement
{
    Replaced how = Replaced::Failed;
    SystemError error = NoError;
    // Set only when the old file is gone and the new one could not take its name: where the new
    // content lies, whole.
    QString leftAt;
};

// Writes a new file beside target from the pieces, puts it on disk and then in target's place,
// so that target names either the old file or the whole new one at every moment. With keepOld,
// the file at target stays what it was to the system: its owner, group and mode on POSIX, its
// attributes and security on Windows; NotKeepable when the new file cannot have them or the
// folder takes no new file, and then nothing was written and nothing is left. Without keepOld,
// nothing need be at target, and the new file is made as any new file, or readable by its owner
// alone when privateFile is set (a copy the program keeps for the user).
Replacement ReplaceByNewFile(const QString &target, const FilePieces &nextPiece, bool keepOld,
                             bool privateFile);

// Why the folder at path cannot be made, for a caller whose QDir::mkpath failed without a
// reason; ExistsError when it can be made after all.
SystemError WhyNoFolder(const QString &path);
