#pragma once

class Clipboard;
class Dialogs;
class Launcher;
class Printers;

namespace registry {
class Registry;
}

// Everything the program reaches outside itself, handed to the windows by the caller: main.cpp
// passes the real implementations, tests their own.
struct Platform
{
    Dialogs &dialogs;
    Clipboard &clipboard;
    Printers &printers;
    registry::Registry &registry;
    Launcher &launcher;
};
