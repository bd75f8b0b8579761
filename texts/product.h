#pragma once

#include <QString>

// The program's title and product name: the caption of its message boxes, the first line of a
// printed notebook and the title in the About window.
inline const QString ProductName = QStringLiteral("Vihkura 99");
