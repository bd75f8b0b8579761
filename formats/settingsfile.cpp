#include "formats/settingsfile.h"

#include "encoding/ansicodec.h"

#include <QStringList>

#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

// The items of the file, one a line. Lines end with CR LF as the program writes them; a lone
// LF or CR and a last line without its line end are accepted too.
QStringList settingsItems(QByteArrayView bytes)
{
    QString text = DecodeAnsi(bytes);
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line, not an empty line of its own
    return lines;
}

void readColor(const QStringList &items, qsizetype index, ColorValue &color)
{
    if (index >= items.size())
        return;
    bool ok = false;
    const int value = items[index].trimmed().toInt(&ok, 10);
    if (ok)
        color = value;
}

} // namespace

void ParseSettings(QByteArrayView bytes, Settings &settings)
{
    const QStringList items = settingsItems(bytes);
    if (!items.isEmpty())
        settings.languageCode = items[0];
    readColor(items, 1, settings.background);
    readColor(items, 2, settings.foreground);
}

std::optional<QString> ParseSettingsLanguage(QByteArrayView bytes)
{
    const QStringList items = settingsItems(bytes);
    if (items.isEmpty())
        return std::nullopt;
    return items[0];
}

bool ReadSettings(const QString &path, Settings &settings)
{
    const auto content = ReadWholeFile(path);
    if (std::holds_alternative<FileReadError>(content))
        return false;
    ParseSettings(std::get<QByteArray>(content), settings);
    return true;
}

bool ReadSettingsLanguage(const QString &path, QString &languageCode)
{
    const auto content = ReadWholeFile(path);
    if (std::holds_alternative<FileReadError>(content))
        return false;
    const std::optional<QString> language = ParseSettingsLanguage(std::get<QByteArray>(content));
    if (!language)
        return false;
    languageCode = *language;
    return true;
}

QByteArray SettingsBytes(const Settings &settings)
{
    const QString text = settings.languageCode + u"\r\n"_s + QString::number(settings.background) +
                         u"\r\n"_s + QString::number(settings.foreground) + u"\r\n"_s;
    return EncodeAnsi(text).bytes;
}

FileWriteResult WriteSettings(const QString &path, const Settings &settings,
                              const QString &dataFolder)
{
    return WriteFileSafely(path, SettingsBytes(settings), dataFolder);
}
