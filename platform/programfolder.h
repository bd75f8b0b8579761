#pragma once

#include <QString>

// The folder that holds asetus.ini and the untitled notebook: the executable's own folder when it
// can be written, as the program always kept its files beside itself; otherwise (an installed
// copy) the user's application data folder, created when missing.
QString ProgramFolder();
