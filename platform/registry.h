#pragma once

// Read access to the Windows registry in the shape of its three calls (open a key, query a value,
// close the key). Plain C++ without Qt, so the Windows layer builds with a bare cross compiler.

#include <cstdint>
#include <string>

namespace registry {

using Key = std::uintptr_t;
using Status = long;

inline constexpr Status Success = 0;
inline constexpr Status FileNotFound = 2;
inline constexpr Status AccessDenied = 5;
inline constexpr Status MoreData = 234;

inline constexpr Key LocalMachine = 0x80000002;

inline constexpr std::uint32_t TypeString = 1; // REG_SZ
inline constexpr std::uint32_t TypeDword = 4;  // REG_DWORD, little-endian

class Registry
{
public:
    virtual ~Registry() = default;
    // Opens root\path for reading; names are 8-bit text in the system's ANSI code page.
    virtual Status openKey(Key root, const std::string &path, Key &key) = 0;
    // Fills data (size bytes long) with the value and stores its type code and the number of
    // bytes written in place of size. Answers MoreData when the value does not fit.
    virtual Status queryValue(Key key, const std::string &name, std::uint32_t &type,
                              unsigned char *data, std::uint32_t &size) = 0;
    virtual void closeKey(Key key) = 0;
};

} // namespace registry
