#include "about/getkeyvalue.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

namespace {

constexpr std::uint32_t BufferSize = 1024;

// The bytes of a number, last byte first, two hexadecimal digits each.
std::string hexDigits(const std::string &bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
        const auto value = static_cast<unsigned char>(*byte);
        hex += Digits[value >> 4];
        hex += Digits[value & 0x0F];
    }
    return hex;
}

// The text read as one hexadecimal number, as an unsigned decimal text. A 32-bit value with its
// top bit set therefore reads as the large positive number (0x80000000 is 2147483648): the
// registry defines the type as an unsigned double word, and its own tools show it that way.
std::optional<std::string> hexToDecimal(const std::string &hex)
{
    std::uint64_t number = 0;
    if (!hex.empty()) {
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), number, 16);
        if (error != std::errc() || end != hex.data() + hex.size())
            return std::nullopt;
    }
    return std::to_string(number);
}

KeyRead closeKeyWith(registry::Registry &registry, registry::Key key, KeyRead result,
                     std::string &KeyVal)
{
    if (result != KeyRead::Read)
        KeyVal.clear();
    // After a refused open the handle is still null; the registry ignores closing it.
    registry.closeKey(key);
    return result;
}

} // namespace

KeyRead GetKeyValue(registry::Registry &registry, registry::Key KeyRoot, const std::string &KeyName,
                    const std::string &SubKeyRef, std::string &KeyVal)
{
    registry::Key key = 0;
    if (registry.openKey(KeyRoot, KeyName, key) != registry::Success)
        return closeKeyWith(registry, key, KeyRead::Missing, KeyVal);

    std::array<unsigned char, BufferSize> buffer{};
    std::uint32_t size = BufferSize;
    std::uint32_t type = 0;
    if (registry.queryValue(key, SubKeyRef, type, buffer.data(), size) != registry::Success)
        return closeKeyWith(registry, key, KeyRead::Missing, KeyVal);
    if (size == 0 || size > BufferSize)
        return closeKeyWith(registry, key, KeyRead::Failed, KeyVal);

    // A value stored with its terminating zero loses it; one stored without keeps every byte.
    const std::uint32_t kept = buffer[size - 1] == 0 ? size - 1 : size;
    const std::string value(reinterpret_cast<const char *>(buffer.data()), kept);

    if (type == registry::TypeString) {
        KeyVal = value;
    } else if (type == registry::TypeDword) {
        const std::optional<std::string> number = hexToDecimal(KeyVal + hexDigits(value));
        if (!number)
            return closeKeyWith(registry, key, KeyRead::Failed, KeyVal);
        KeyVal = *number;
    }
    return closeKeyWith(registry, key, KeyRead::Read, KeyVal);
}
