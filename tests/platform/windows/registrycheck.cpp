// Reads the values that run-under-wine.sh stored under HKLM\Software\VihkuraTest through the
// program's own Windows registry layer and registry reader, and prints one line for each case.
// Plain C++ for the cross compiler; exit code 0 when every case held.

#include "getkeyvalue.h"
#include "systemregistry.h"

#include <cstdio>
#include <string>

namespace {

const std::string Key = "Software\\VihkuraTest";
int failures = 0;

const char *Name(KeyRead read)
{
    switch (read) {
    case KeyRead::Read:
        return "Read";
    case KeyRead::Missing:
        return "Missing";
    case KeyRead::Failed:
        return "Failed";
    }
    return "?";
}

void Check(bool held, const std::string &what)
{
    std::printf("%s %s\n", held ? "ok  " : "FAIL", what.c_str());
    if (!held)
        ++failures;
}

void ReadCase(SystemRegistry &registry, const std::string &key, const std::string &value,
              const std::string &before, KeyRead expected, const std::string &expectedVal)
{
    std::string keyVal = before;
    const KeyRead read = GetKeyValue(registry, registry::LocalMachine, key, value, keyVal);
    Check(read == expected && keyVal == expectedVal,
          key + " " + value + ": " + Name(read) + " \"" + keyVal.substr(0, 40) + "\"");
}

// The raw answer of the query: its status, type and the size it reports.
void RawCase(SystemRegistry &registry, const std::string &value, registry::Status status,
             std::uint32_t type, std::uint32_t size)
{
    registry::Key key = 0;
    const registry::Status opened = registry.openKey(registry::LocalMachine, Key, key);
    unsigned char buffer[1024] = {};
    std::uint32_t gotType = 0;
    std::uint32_t gotSize = sizeof buffer;
    const registry::Status got = registry.queryValue(key, value, gotType, buffer, gotSize);
    registry.closeKey(key);
    const bool typed = status != registry::Success && status != registry::MoreData;
    Check(opened == registry::Success && got == status && (typed || gotType == type) &&
              (status != registry::Success || gotSize == size),
          "raw " + value + ": status " + std::to_string(got) + " type " + std::to_string(gotType) +
              " size " + std::to_string(gotSize));
}

} // namespace

int main()
{
    SystemRegistry registry;
    const std::string x1023(1023, 'x');

    RawCase(registry, "Text", registry::Success, registry::TypeString, 18);
    RawCase(registry, "Number", registry::Success, registry::TypeDword, 4);
    RawCase(registry, "Chars1023", registry::Success, registry::TypeString, 1024);
    RawCase(registry, "Chars1024", registry::MoreData, registry::TypeString, 0);
    RawCase(registry, "NoSuchValue", registry::FileNotFound, 0, 0);

    ReadCase(registry, Key, "Text", "", KeyRead::Read, "C:\\Tools\\info.exe");
    ReadCase(registry, Key, "Text", "old", KeyRead::Read, "C:\\Tools\\info.exe");
    ReadCase(registry, Key, "EmptyText", "old", KeyRead::Read, "");
    ReadCase(registry, Key, "Number", "", KeyRead::Read, "26");
    ReadCase(registry, Key, "Zero", "", KeyRead::Read, "0");
    ReadCase(registry, Key, "TopBit", "", KeyRead::Read, "2147483648");
    ReadCase(registry, Key, "AllBits", "", KeyRead::Read, "4294967295");
    ReadCase(registry, Key, "Binary", "as passed", KeyRead::Read, "as passed");
    ReadCase(registry, Key, "NoData", "old", KeyRead::Failed, "");
    ReadCase(registry, Key, "Chars1023", "", KeyRead::Read, x1023);
    ReadCase(registry, Key, "Chars1024", "old", KeyRead::Missing, "");
    ReadCase(registry, Key, "NoSuchValue", "old", KeyRead::Missing, "");
    ReadCase(registry, Key + "\\NoSuchKey", "Text", "old", KeyRead::Missing, "");
    ReadCase(registry, "SOFTWARE\\VIHKURATEST", "TEXT", "", KeyRead::Read, "C:\\Tools\\info.exe");

    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
