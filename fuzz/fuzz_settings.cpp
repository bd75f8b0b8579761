// libFuzzer target for the settings reader. Besides not crashing, what the reader takes from a
// file must come back unchanged from the file the program writes for it, and reading the
// language alone must agree with reading the whole file.

#include "formats/settingsfile.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const Settings before{u"\u0001unset"_s, DesignBackground, DesignForeground};
    Settings settings = before;
    ParseSettings(bytes, settings);

    const std::optional<QString> language = ParseSettingsLanguage(bytes);
    check(language ? *language == settings.languageCode
                   : settings.languageCode == before.languageCode);

    Settings back{u"other"_s, 0, 0};
    ParseSettings(SettingsBytes(settings), back);
    check(back.languageCode == settings.languageCode);
    check(back.background == settings.background);
    check(back.foreground == settings.foreground);
    return 0;
}
