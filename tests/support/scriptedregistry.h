#pragma once

#include "platform/registry.h"

#include <QStringList>

#include <map>
#include <set>
#include <string>

// A registry held in memory: keys with their values, keys whose opening is refused, and a log of
// every call. Values are raw bytes with a type code, exactly as the registry stores them.
class ScriptedRegistry : public registry::Registry
{
public:
    struct Value
    {
        std::uint32_t type = registry::TypeString;
        std::string data;
    };

    void setValue(const std::string &key, const std::string &name, Value value);
    void refuse(const std::string &key) { m_refused.insert(key); }

    registry::Status openKey(registry::Key root, const std::string &path,
                             registry::Key &key) override;
    registry::Status queryValue(registry::Key key, const std::string &name, std::uint32_t &type,
                                unsigned char *data, std::uint32_t &size) override;
    void closeKey(registry::Key key) override;

    // "open KEY", "query NAME", "close" in call order.
    const QStringList &calls() const { return m_calls; }
    int openKeys() const { return m_open; }

private:
    std::map<std::string, std::map<std::string, Value>> m_keys;
    std::set<std::string> m_refused;
    std::map<registry::Key, std::string> m_handles;
    registry::Key m_nextHandle = 0x100;
    int m_open = 0;
    QStringList m_calls;
};
