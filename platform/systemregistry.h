#pragma once

// The registry the program reads in real use. On Windows it is the system registry itself
// (winregistry.cpp, advapi32, read access only). Elsewhere there is no registry, so this is a
// small read-only one of our own (systemregistry.cpp): it knows the one value that names the
// system information program, and fills it with the first such program found in the system's
// program folders. The header builds without Qt on Windows for the cross-compiled test.

#include "platform/registry.h"

#ifndef _WIN32
#include <QByteArray>
#include <QStringList>

#include <optional>
#include <set>
#endif

class SystemRegistry : public registry::Registry
{
public:
#ifdef _WIN32
    SystemRegistry() = default;
#else
    // folders are searched in order for each program of systemInfoPrograms(), best first.
    explicit SystemRegistry(QStringList folders = systemProgramFolders());

    static QStringList systemProgramFolders();
    static QStringList systemInfoPrograms();
#endif

    registry::Status openKey(registry::Key root, const std::string &path,
                             registry::Key &key) override;
    registry::Status queryValue(registry::Key key, const std::string &name, std::uint32_t &type,
                                unsigned char *data, std::uint32_t &size) override;
    void closeKey(registry::Key key) override;

#ifndef _WIN32
private:
    // The text value with its terminating zero, or nothing when no program was found. Searched
    // on the first open of the key, never before.
    const std::optional<QByteArray> &toolPath();

    QStringList m_folders;
    bool m_searched = false;
    std::optional<QByteArray> m_toolPath;
    std::set<registry::Key> m_open;
    registry::Key m_nextKey = 1;
#endif
};
