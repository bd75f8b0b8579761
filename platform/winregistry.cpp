#include "platform/systemregistry.h"

#include <windows.h>

// The system registry through advapi32. Keys are opened for reading only: a normal account has
// no write rights under HKEY_LOCAL_MACHINE, so asking for them would refuse every key there.

namespace {

// The predefined root handles are sign-extended on 64-bit Windows, so the 32-bit constant of
// registry.h is mapped to the system's own handle rather than widened.
HKEY rootHandle(registry::Key root)
{
    if (root == registry::LocalMachine)
        return HKEY_LOCAL_MACHINE;
    return reinterpret_cast<HKEY>(root);
}

} // namespace

registry::Status SystemRegistry::openKey(registry::Key root, const std::string &path,
                                         registry::Key &key)
{
    HKEY handle = nullptr;
    const LONG status = RegOpenKeyExA(rootHandle(root), path.c_str(), 0, KEY_READ, &handle);
    if (status == ERROR_SUCCESS)
        key = reinterpret_cast<registry::Key>(handle);
    return status;
}

registry::Status SystemRegistry::queryValue(registry::Key key, const std::string &name,
                                            std::uint32_t &type, unsigned char *data,
                                            std::uint32_t &size)
{
    DWORD valueType = 0;
    DWORD valueSize = size;
    const LONG status = RegQueryValueExA(reinterpret_cast<HKEY>(key), name.c_str(), nullptr,
                                         &valueType, data, &valueSize);
    type = valueType;
    size = valueSize;
    return status;
}

void SystemRegistry::closeKey(registry::Key key)
{
    if (key != 0)
        RegCloseKey(reinterpret_cast<HKEY>(key));
}
