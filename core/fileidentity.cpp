#include "fileidentity.h"

#include "filenames.h"

#include <sys/stat.h>

FileIdentity IdentityOfFile(const QString &path)
{
    struct stat status = {};
    if (::stat(EncodeFileName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const auto nanoseconds = [](const timespec &time) {
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {true,
            quint64(status.st_dev),
            quint64(status.st_ino),
            qint64(status.st_size),
            nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}
