// Reads the values that run-under-wine.sh stored under HKLM\Software\VihkuraTest through the
// program's own Windows registry layer and registry reader, and prints one line for each case.
// Plain C++ for the cross compiler; exit code 0 when every case held.

#include "about/getkeyvalue.h"
#include "platform/systemregistry.h"

#include <cstdio>
#include <string>

namespace {

// Runs a fixed list of cases against the Windows registry and counts those that do not hold.
// rawCase calls openKey, queryValue and closeKey itself to see what the query reports, while
// readCase goes through GetKeyValue and compares both its result and the string it leaves. Both
// end in check, which prints the line and raises failures, so one failed case does not stop the
// rest, and main turns the count into the exit code.
const std::string Key = "Software\\VihkuraTest";
int failures = 0;

const char *nameOf(KeyRead read)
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

void check(bool held, const std::string &what)
{
    std::printf("%s %s\n", held ? "ok  " : "FAIL", what.c_str());
    if (!held)
        ++failures;
}

void readCase(SystemRegistry &registry, const std::string &key, const std::string &value,
              const std::string &before, KeyRead expected, const std::string &expectedVal)
{
    // What the string holds beforehand shows whether a read replaces, clears or leaves it.
    std::string keyVal = before;
    const KeyRead read = GetKeyValue(registry, registry::LocalMachine, key, value, keyVal);
    // The comparison takes the whole string; only the printed text is cut to 40 characters.
    check(read == expected && keyVal == expectedVal,
          key + " " + value + ": " + nameOf(read) + " \"" + keyVal.substr(0, 40) + "\"");
}

// The raw answer of the query: its status, type and the size it reports.
void rawCase(SystemRegistry &registry, const std::string &value, registry::Status status,
             std::uint32_t type, std::uint32_t size)
{
    registry::Key key = 0;
    const registry::Status opened = registry.openKey(registry::LocalMachine, Key, key);
    unsigned char buffer[1024] = {};
    std::uint32_t gotType = 0;
    // Goes in as the capacity, 1024, and comes back as the size the query reports.
    std::uint32_t gotSize = sizeof buffer;
    const registry::Status got = registry.queryValue(key, value, gotType, buffer, gotSize);
    registry.closeKey(key);
    // True when the expected status brings no type to compare, so the type passed is ignored. The
    // size counts only on success, which is why the MoreData case can pass 0.
    const bool typed = status != registry::Success && status != registry::MoreData;
    check(opened == registry::Success && got == status && (typed || gotType == type) &&
              (status != registry::Success || gotSize == size),
          "raw " + value + ": status " + std::to_string(got) + " type " + std::to_string(gotType) +
              " size " + std::to_string(gotSize));
}

} // namespace

int main()
{
    SystemRegistry registry;
    const std::string x1023(1023, 'x');

    // The 17 characters of C:\Tools\info.exe and the terminating zero.
    rawCase(registry, "Text", registry::Success, registry::TypeString, 18);
    rawCase(registry, "Number", registry::Success, registry::TypeDword, 4);
    // 1023 characters and the zero fill the buffer exactly; one character more gives MoreData.
    rawCase(registry, "Chars1023", registry::Success, registry::TypeString, 1024);
    rawCase(registry, "Chars1024", registry::MoreData, registry::TypeString, 0);
    rawCase(registry, "NoSuchValue", registry::FileNotFound, 0, 0);

    readCase(registry, Key, "Text", "", KeyRead::Read, "C:\\Tools\\info.exe");
    readCase(registry, Key, "Text", "old", KeyRead::Read, "C:\\Tools\\info.exe");
    readCase(registry, Key, "EmptyText", "old", KeyRead::Read, "");
    readCase(registry, Key, "Number", "", KeyRead::Read, "26");
    readCase(registry, Key, "Zero", "", KeyRead::Read, "0");
    // Numbers are read as unsigned, so the top bit alone does not turn into a negative number.
    readCase(registry, Key, "TopBit", "", KeyRead::Read, "2147483648");
    readCase(registry, Key, "AllBits", "", KeyRead::Read, "4294967295");
    // Read does not promise new text: here the caller's string comes back untouched.
    readCase(registry, Key, "Binary", "as passed", KeyRead::Read, "as passed");
    readCase(registry, Key, "NoData", "old", KeyRead::Failed, "");
    readCase(registry, Key, "Chars1023", "", KeyRead::Read, x1023);
    // A text too long for the reader counts as Missing and clears the string, rather than coming
    // back cut short.
    readCase(registry, Key, "Chars1024", "old", KeyRead::Missing, "");
    readCase(registry, Key, "NoSuchValue", "old", KeyRead::Missing, "");
    readCase(registry, Key + "\\NoSuchKey", "Text", "old", KeyRead::Missing, "");
    readCase(registry, "SOFTWARE\\VIHKURATEST", "TEXT", "", KeyRead::Read, "C:\\Tools\\info.exe");

    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
