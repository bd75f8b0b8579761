#pragma once

#include <QApplication>

#include <memory>

// Creates the application object on the desktop's display, with the process's memory used as
// memoryuse.h says. Where there is no display to reach,
// Qt would abort with a page about its platform plugins; this prints one line on stderr and ends
// the process with status 1 instead. What Qt says while it starts is held back until the start
// succeeded, and then passed on as it would have been.
std::unique_ptr<QApplication> StartApplication(int &argc, char **argv);
