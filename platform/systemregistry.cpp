/*
 * Serves one key with one value, backed by a search for an executable file. openKey starts that
 * search and gives out a handle only when it found a program; queryValue accepts only handles
 * still open, so it can rely on the cached path, and closeKey retires them.
 */
#include "platform/systemregistry.h"

#include "encoding/ansicodec.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

const std::string ToolKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string ToolValue = "PATH";

// Registry names compare without regard to the case of ASCII letters, as on Windows.
bool sameName(const std::string &a, const std::string &b)
{
    // Given both ends, std::equal finds names of different lengths unequal instead of reading past
    // the shorter.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

SystemRegistry::SystemRegistry(QStringList folders) : m_folders(std::move(folders)) {}

QStringList SystemRegistry::systemProgramFolders()
{
    return {u"/usr/bin"_s, u"/usr/local/bin"_s, u"/bin"_s};
}

QStringList SystemRegistry::systemInfoPrograms()
{
    // Tools that describe the machine itself come first; task managers, which show at least the
    // processor and memory, are the fallback of the smaller desktops.
    return {u"kinfocenter"_s,          u"hardinfo2"_s, u"hardinfo"_s,          u"cpu-x"_s,
            u"gnome-system-monitor"_s, u"ksysguard"_s, u"xfce4-taskmanager"_s, u"lxtask"_s};
}

const std::optional<QByteArray> &SystemRegistry::toolPath()
{
    if (m_searched)
        return m_toolPath;
    // Set before the search, so that a search that finds nothing is not repeated either.
    m_searched = true;
    // Rank goes before folder: kinfocenter in the last folder wins over hardinfo2 in the first.
    for (const QString &program : systemInfoPrograms()) {
        for (const QString &folder : std::as_const(m_folders)) {
            const QFileInfo file(QDir(folder).filePath(program));
            if (!file.isFile() || !file.isExecutable())
                continue;
            // The value is 8-bit text; a path the code page cannot hold could not be started.
            const EncodedText encoded =
                EncodeAnsi(QDir::toNativeSeparators(file.absoluteFilePath()));
            if (encoded.replaced != 0)
                continue;
            m_toolPath = encoded.bytes + '\0';
            return m_toolPath;
        }
    }
    return m_toolPath;
}

registry::Status SystemRegistry::openKey(registry::Key root, const std::string &path,
                                         registry::Key &key)
{
    // toolPath() is asked last, so opening any other key never searches the disk.
    if (root != registry::LocalMachine || !sameName(path, ToolKey) || !toolPath())
        return registry::FileNotFound;
    // Each open takes its own number, so closing one leaves the others valid.
    key = m_nextKey++;
    m_open.insert(key);
    return registry::Success;
}

registry::Status SystemRegistry::queryValue(registry::Key key, const std::string &name,
                                            std::uint32_t &type, unsigned char *data,
                                            std::uint32_t &size)
{
    constexpr registry::Status InvalidHandle = 6;
    if (!m_open.count(key))
        return InvalidHandle;
    if (!sameName(name, ToolValue))
        return registry::FileNotFound;
    const QByteArray &value = *m_toolPath;
    type = registry::TypeString;
    const auto needed = static_cast<std::uint32_t>(value.size());
    // The size counts the terminating zero: "/usr/bin/lxtask" needs 16 bytes, so a size of 10 gets
    // MoreData, with size set to 16 and data untouched.
    if (needed > size) {
        size = needed;
        return registry::MoreData;
    }
    std::memcpy(data, value.constData(), needed);
    size = needed;
    return registry::Success;
}

void SystemRegistry::closeKey(registry::Key key)
{
    // Erasing a handle that is not open does nothing.
    m_open.erase(key);
}
