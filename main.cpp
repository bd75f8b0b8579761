#include "commandline.h"
#include "guiapplication.h"
#include "ohjelma.h"
#include "product.h"
#include "programfolder.h"
#include "singleinstance.h"
#include "systemplatform.h"

#include <QIcon>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(ProductName);
    QApplication::setApplicationVersion(QStringLiteral(VIHKURA_VERSION));
    if (const auto request = InformationRequest(ArgumentList(argc, argv));
        request != CommandLine::Request::Run) {
        return AnswerRequest({request, {}, {}});
    }

    const std::unique_ptr<QApplication> app = StartApplication(argc, argv);
    const CommandLine commandLine = ReadCommandLine(QApplication::arguments());
    if (commandLine.request != CommandLine::Request::Run)
        return AnswerRequest(commandLine);
    QApplication::setDesktopFileName(QStringLiteral(VIHKURA_APP_ID));
    // Every window of the program shows this icon.
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(u":/icons/vihkura-%1.png"_s.arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    const QString folder = ProgramFolder();
    SingleInstance instance(folder);
    if (!instance.acquire()) {
        if (instance.handOver(commandLine.file))
            return 0;
        std::fputs("vihkura: a copy of the program runs on the same folder but does not answer\n",
                   stderr);
        return 1;
    }

    SystemPlatform system;
    Ohjelma window(system.platform(), folder);
    QObject::connect(&instance, &SingleInstance::handedOver, &window, &Ohjelma::takeHandedFile);
    window.show();
    if (!commandLine.file.isEmpty()) {
        QMetaObject::invokeMethod(
            &window, [&] { window.openFile(commandLine.file); }, Qt::QueuedConnection);
    }
    return app->exec();
}
