/*
 * Answers registry reads from maps in memory and logs each call before checking it, so failed
 * calls appear in the log too. openKey hands out a handle that stands for a path, queryValue finds
 * the values through it, and closeKey drops it.
 */
#include "support/scriptedregistry.h"

#include <algorithm>
#include <cstring>

void ScriptedRegistry::setValue(const std::string &key, const std::string &name, Value value)
{
    m_keys[key][name] = std::move(value);
}

registry::Status ScriptedRegistry::openKey(registry::Key root, const std::string &path,
                                           registry::Key &key)
{
    m_calls.append(QStringLiteral("open ") + QString::fromStdString(path));
    // Refusal is tested before existence, so a refused key needs no values to be set.
    if (root != registry::LocalMachine || m_refused.count(path))
        return registry::AccessDenied;
    if (!m_keys.count(path))
        return registry::FileNotFound;
    // Handles count upwards and are not reused, so one that was closed stays unknown.
    key = m_nextHandle++;
    m_handles[key] = path;
    ++m_open;
    return registry::Success;
}

registry::Status ScriptedRegistry::queryValue(registry::Key key, const std::string &name,
                                              std::uint32_t &type, unsigned char *data,
                                              std::uint32_t &size)
{
    m_calls.append(QStringLiteral("query ") + QString::fromStdString(name));
    const auto handle = m_handles.find(key);
    if (handle == m_handles.end())
        return 6; // an invalid handle
    const auto &values = m_keys[handle->second];
    const auto value = values.find(name);
    if (value == values.end())
        return registry::FileNotFound;
    type = value->second.type;
    const std::string &bytes = value->second.data;
    // Nothing is copied, but the needed size is reported: 10 bytes for a buffer of 4 give MoreData
    // and a size of 10.
    if (bytes.size() > size) {
        size = static_cast<std::uint32_t>(bytes.size());
        return registry::MoreData;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    size = static_cast<std::uint32_t>(bytes.size());
    return registry::Success;
}

void ScriptedRegistry::closeKey(registry::Key key)
{
    m_calls.append(QStringLiteral("close"));
    // erase returns 0 for an unknown or already closed handle, which keeps the count from dropping
    // twice.
    if (m_handles.erase(key))
        --m_open;
}
