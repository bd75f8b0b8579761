/*
 * Tells whether a file is still the version seen earlier, from its status and, where that leaves
 * doubt, a hash of its content. IsVersionSeen reads the file only when the status-change time
 * alone differs and a hash was kept.
 */
#include "storage/fileidentity.h"

#include "storage/atomicfile.h"
#include "storage/systemfiles.h"

#include <QHash>

#include <variant>

namespace {

// Fixed, so that a hash kept in a recovery record is the same at the next start.
constexpr size_t Seed = 0x76'69'68'6b'75'72'61'39;

} // namespace

FileIdentity IdentityOfFile(const QString &path)
{
    FileStatus status;
    // Anything but a regular file gives the default identity, as does a failed status.
    if (StatusOfPath(path, status) != 0 || status.kind != FileKind::Regular)
        return {};
    return {true,        status.volume,       status.index,
            status.size, status.modifiedTime, status.changedTime};
}

void ContentHash::fold(QByteArrayView block)
{
    // The hash so far seeds the next block, so the order of blocks counts.
    m_hash = qHashBits(block.data(), size_t(block.size()), size_t(m_hash) ^ Seed);
}

void ContentHash::add(QByteArrayView bytes)
{
    m_size += bytes.size();
    while (!bytes.isEmpty()) {
        // Blocks are cut at the same places however the bytes arrive: a piece one byte short of a
        // block, then one of two bytes, folds one block and keeps one byte. Whole blocks skip the
        // copy into m_block.
        if (m_block.isEmpty() && bytes.size() >= BlockSize) {
            fold(bytes.first(BlockSize));
            bytes = bytes.sliced(BlockSize);
            continue;
        }
        const qsizetype taken = qMin(BlockSize - m_block.size(), bytes.size());
        m_block.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (m_block.size() == BlockSize) {
            fold(m_block);
            m_block.truncate(0);
        }
    }
}

quint64 ContentHash::value() const
{
    // Takes in the unfinished block without changing any state, so more may be added afterwards.
    const size_t last = qHashBits(m_block.constData(), size_t(m_block.size()), size_t(m_hash));
    return quint64(last) ^ quint64(m_size);
}

quint64 ContentHashOf(QByteArrayView bytes)
{
    ContentHash hash;
    hash.add(bytes);
    return hash.value();
}

bool IsVersionSeen(const FileIdentity &now, const FileIdentity &seen, const QString &path)
{
    // The two fields set aside are judged separately below; any other difference means another
    // version.
    FileIdentity statusAside = now;
    statusAside.statusChangedTime = seen.statusChangedTime;
    statusAside.contentHash = seen.contentHash;
    if (statusAside != seen)
        return false;
    if (now.statusChangedTime == seen.statusChangedTime)
        return true;
    if (!seen.contentHash)
        return false;
    const auto bytes = ReadWholeFile(path);
    // A file that cannot be read counts as not seen.
    return std::holds_alternative<QByteArray>(bytes) &&
           ContentHashOf(std::get<QByteArray>(bytes)) == *seen.contentHash;
}
