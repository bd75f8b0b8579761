#pragma once

#include "storage/atomicfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

// Colours are 32-bit values in the Windows layout the program has always stored, not Qt's QRgb,
// held as signed integers: red in the low byte, then green and blue; a value with the top bit set
// names a system colour.
using ColorValue = std::int32_t;

inline constexpr ColorValue DesignBackground = 12648447;    // light yellow, 0x00C0FFFF
inline constexpr ColorValue DesignForeground = -2147483640; // the system's window text colour

// asetus.ini: the language code, the editor's background colour and its text colour, one a line.
struct Settings
{
    QString languageCode;
    ColorValue background = DesignBackground;
    ColorValue foreground = DesignForeground;
};

// Fills in what the file holds; an item that is missing, or a colour that is empty or not a
// decimal number in the signed 32-bit range, keeps the value it had. Line ends may be CR LF, LF
// or CR, the last one may be missing, blanks around a number are allowed and lines after the
// third are ignored. Returns false when the file could not be read at all.
bool ReadSettings(const QString &path, Settings &settings);
// Reads the first item alone; the value changes only when the read succeeds.
bool ReadSettingsLanguage(const QString &path, QString &languageCode);
// Three lines, each ended by CR LF, the colours in decimal without blanks; written safely (see
// WriteFileSafely, with dataFolder as WriteNotebookFile takes it), and never over anything but
// a regular file.
FileWriteResult WriteSettings(const QString &path, const Settings &settings,
                              const QString &dataFolder = {});

// The same rules for a file's bytes already in memory.
void ParseSettings(QByteArrayView bytes, Settings &settings);
std::optional<QString> ParseSettingsLanguage(QByteArrayView bytes);
QByteArray SettingsBytes(const Settings &settings);
