#pragma once

class QWidget;

// Keeps a top-level window without an owner off the taskbar, as a secondary window of the
// program. Call it before the window is first shown. Where the window system has no way to say
// so (Wayland, the offscreen platform), it does nothing.
void KeepOffTaskbar(QWidget &window);
