#pragma once

#include <QApplication>
#include <QWidget>

// The window of type T that the program has loaded, shown or hidden, as it stands among the
// application's top-level windows; nullptr when none is loaded. A window closed with
// Qt::WA_DeleteOnClose counts until its deferred delete has run.
template<typename T> T *loadedWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *loaded = qobject_cast<T *>(window))
            return loaded;
    }
    return nullptr;
}
