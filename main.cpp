#include "formats/programfiles.h"
#include "mainwindow/ohjelma.h"
#include "platform/systemplatform.h"
#include "startup/commandline.h"
#include "startup/endsignals.h"
#include "startup/guiapplication.h"
#include "startup/programfolder.h"
#include "startup/singleinstance.h"
#include "texts/product.h"
#include "texts/texts.h"

#include <QIcon>
#include <QSessionManager>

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
    const CommandLine commandLine = ReadCommandLine(ApplicationArguments(argc, argv));
    if (commandLine.request != CommandLine::Request::Run)
        return AnswerRequest(commandLine);
    // The folder's lock is taken while the window is built, which only reads; the window is shown
    // by the copy that holds the lock.
    const QString folder = ProgramFolder();
    SingleInstance instance(folder);
    QApplication::setDesktopFileName(QStringLiteral(VIHKURA_APP_ID));
    // Every window of the program shows this icon.
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(u":/icons/vihkura-%1.png"_s.arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    SystemPlatform system;
    Ohjelma window(system.platform(), folder, UserDataFolder());
    const SingleInstance::Start start = instance.start(commandLine.file);
    if (start == SingleInstance::Start::HandedOver)
        return 0;
    if (start != SingleInstance::Start::Owner) {
        TellStart(system.platform().dialogs, LanguageOf(window.LanguageCode()), instance, start);
    }
    if (start == SingleInstance::Start::NotAnswering || start == SingleInstance::Start::Blocked)
        return 1;
    QObject::connect(&instance, &SingleInstance::handedOver, &window, &Ohjelma::takeHandedFile);

    // Asked to end from outside, the program keeps the unsaved changes for the next start rather
    // than ask about them. The session manager also saves the session at checkpoints and right
    // after the program starts, where the program goes on.
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::received, &window, &Ohjelma::endSession);
    QObject::connect(app.get(), &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.endSession(); });
    QObject::connect(app.get(), &QGuiApplication::saveStateRequest, &window,
                     [&window](QSessionManager &) { window.keepRecoveryCopy(); });

    // A copy that runs without the folder's lock keeps its unsaved changes in a store of its own
    // all the same (RecoveryStore), so no two copies share one recovery copy. The start-up
    // questions are asked inside the event loop, so that an end request while one waits ends the
    // program as it does at any other time; a file given on the command line opens once they are
    // answered.
    window.show();
    QMetaObject::invokeMethod(
        &window, [&] { window.startUp(commandLine.file); }, Qt::QueuedConnection);
    return app->exec();
}
