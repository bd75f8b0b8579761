#pragma once

#include <QString>

// The folder that holds asetus.ini and the untitled notebook. A copy run from a folder of its
// own (unpacked or built) keeps them beside itself, as the program always did, when that folder
// can be written. An installed copy, which finds its desktop entry (on Windows its uninstaller)
// beside it, and a copy in a folder it cannot write keep them in the user's application data
// folder, created when missing.
QString ProgramFolder();
QString ProgramFolder(const QString &executableFolder);
