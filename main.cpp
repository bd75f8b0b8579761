#include "ohjelma.h"
#include "product.h"
#include "programfolder.h"
#include "systemplatform.h"

#include <QApplication>
#include <QIcon>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProductName);
    QApplication::setApplicationVersion(QStringLiteral(VIHKURA_VERSION));
    // Every window of the program shows this icon.
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(u":/icons/vihkura-%1.png"_s.arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    SystemPlatform system;
    Ohjelma window(system.platform(), ProgramFolder());
    window.show();
    return app.exec();
}
