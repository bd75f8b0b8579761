// A file manager's part in a drag, for the end-to-end tests: a small window titled "dragsource"
// that starts dragging the file given as its argument, as a file:// address, when a mouse button
// goes down on it. It prints "dropped" or "refused" once the drag is over, and keeps running, as a
// file manager would: on X11 the program that takes the drop asks for the address only then.
//   dragsource FILE

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget
{
public:
    explicit DragSource(const QString &file) : m_url(QUrl::fromLocalFile(file)) {}

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls({m_url});
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::puts(done == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
    }

private:
    QUrl m_url;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    DragSource source(QFileInfo(arguments.at(1)).absoluteFilePath());
    source.setWindowTitle(QStringLiteral("dragsource"));
    source.resize(120, 120);
    source.move(0, 0);
    source.show();
    return app.exec();
}
