#pragma once

class QWidget;
struct Platform;

// Starts the system's information program, found through the registry: the program's full path
// under "Shared Tools\MSINFO", else the folder under "Shared Tools Location" with MSINFO32.EXE in
// it. Every way in which it is not found or does not start ends in one message, shown over
// parent; nothing else is reported.
void StartSysInfo(Platform &platform, QWidget *parent);
