#pragma once

// The general registry reader of the About window. Plain C++ without Qt, so that it builds with
// the Windows cross compiler together with the real registry layer and is tested there too.

#include "platform/registry.h"

#include <string>

// How a read ended. Read and Missing are the reader's true and false; Failed is a value that was
// found but could not be taken apart (no data at all, or a number too long for 64 bits). Failed
// leaves the normal course of the caller at once, as any other failing step of the launcher does.
enum class KeyRead { Read, Missing, Failed };

// Reads value SubKeyRef of key KeyRoot\KeyName into KeyVal (8-bit text in the ANSI code page).
// A text value replaces KeyVal; a 32-bit number is appended to KeyVal in hexadecimal and the whole
// is then turned into its decimal text; any other type leaves KeyVal as it was. KeyVal is empty
// after Missing and Failed. The key is closed on every way out.
KeyRead GetKeyValue(registry::Registry &registry, registry::Key KeyRoot, const std::string &KeyName,
                    const std::string &SubKeyRef, std::string &KeyVal);
