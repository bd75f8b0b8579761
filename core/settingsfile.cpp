#include "settingsfile.h"

#include "ansicodec.h"

#include <QFile>
#include <QStringList>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The items of the file, one a line. Lines end with CR LF as the program writes them; a lone LF
// and a last line without its line end are accepted too.
std::optional<QStringList> readItems(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

    QString text = DecodeAnsi(bytes);
    text.replace(u"\r\n"_s, u"\n"_s);
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line, not an empty line of its own
    return lines;
}

void readColor(const QStringList &items, qsizetype index, ColorValue &color)
{
    if (index >= items.size())
        return;
    const QString item = items[index].trimmed();
    if (item.isEmpty())
        return;
    bool ok = false;
    const int value = item.toInt(&ok, 10);
    if (ok)
        color = value;
}

} // namespace

bool ReadSettings(const QString &path, Settings &settings)
{
    const std::optional<QStringList> items = readItems(path);
    if (!items)
        return false;
    if (!items->isEmpty())
        settings.languageCode = items->at(0);
    readColor(*items, 1, settings.background);
    readColor(*items, 2, settings.foreground);
    return true;
}

bool ReadSettingsLanguage(const QString &path, QString &languageCode)
{
    const std::optional<QStringList> items = readItems(path);
    if (!items || items->isEmpty())
        return false;
    languageCode = items->at(0);
    return true;
}

FileWriteResult WriteSettings(const QString &path, const Settings &settings)
{
    const QString text = settings.languageCode + u"\r\n"_s + QString::number(settings.background) +
                         u"\r\n"_s + QString::number(settings.foreground) + u"\r\n"_s;
    return WriteFileAtomically(path, EncodeAnsi(text).bytes);
}
