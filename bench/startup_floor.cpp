// The floor for the start-up benchmark: the least a Qt Widgets program of this kind does, one
// main window with a plain text editor and a menu bar, shown.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(u"Floor"_s);
    QMenu *file = window.menuBar()->addMenu(u"&File"_s);
    file->addAction(u"E&xit"_s, &window, &QMainWindow::close);
    window.setCentralWidget(new QPlainTextEdit(&window));
    window.resize(302, 230);
    window.show();
    return app.exec();
}
