/*
 * Finds a program's path through two registry places, the second used only when the first has no
 * value, and hands it to the launcher. A lookup without a result and a failed start meet in the
 * same message.
 */
#include "about/sysinfo.h"

#include "about/getkeyvalue.h"
#include "encoding/ansicodec.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "texts/texts.h"

#include <QDir>

#include <optional>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// The program's full path, or nothing when the registry does not name one.
std::optional<QString> toolPath(Platform &platform)
{
    std::string keyVal;
    switch (GetKeyValue(platform.registry, registry::LocalMachine,
                        "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", keyVal)) {
    case KeyRead::Read:
        return DecodeAnsi(keyVal);
    // A value that is there but unusable ends the search; only a missing one goes on to the second
    // place.
    case KeyRead::Failed:
        return std::nullopt;
    case KeyRead::Missing:
        break;
    }
    // The missing read left keyVal empty, which matters because GetKeyValue appends a number to
    // the text already in it.
    if (GetKeyValue(platform.registry, registry::LocalMachine,
                    "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                    keyVal) != KeyRead::Read)
        return std::nullopt;
    // The folder is joined with the system's own separator, a backslash on Windows.
    const QString program = DecodeAnsi(keyVal) + QDir::separator() + u"MSINFO32.EXE"_s;
    // Only this composed path is checked for existence; the one read whole above goes to the
    // launcher unchecked.
    if (!platform.launcher.fileExists(program))
        return std::nullopt;
    return program;
}

} // namespace

void StartSysInfo(Platform &platform, QWidget *parent)
{
    const std::optional<QString> program = toolPath(platform);
    if (program && platform.launcher.start(*program))
        return;
    platform.dialogs.message(parent, QString(), TextIn(Language::None, Text::SysInfoUnavailable),
                             Dialogs::Icon::None);
}
