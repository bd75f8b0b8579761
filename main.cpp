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
    QApplication::setApplicationVersion(QStringLiteral(VIHKURA_VERSION));

    SystemPlatform system;
    Ohjelma window(system.platform(), ProgramFolder());
    window.show();
    return app.exec();
}
