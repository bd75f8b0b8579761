#include "ohjelma.h"
#include "product.h"
#include "programfolder.h"
#include "systemplatform.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProductName);
    QApplication::setApplicationVersion(u"1.0.0"_s);

    SystemPlatform system;
    Ohjelma window(system.platform(), ProgramFolder());
    window.show();
    return app.exec();
}
