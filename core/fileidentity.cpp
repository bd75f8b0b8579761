/*
 * Condenses one status lookup of a path into a comparable identity.
 */
#include "fileidentity.h"

#include "systemfiles.h"

FileIdentity IdentityOfFile(const QString &path)
{
    FileStatus status;
    // Any lookup error, not only a missing file, gives the default identity, and two of those
    // compare equal.
    if (StatusOfPath(path, status) != NoError || status.kind != FileKind::Regular)
        return {};
    return {true,
            status.device,
            status.file,
            status.size,
            status.modifiedNanoseconds,
            status.statusChangedNanoseconds};
}
