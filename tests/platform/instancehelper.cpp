// A second process for the single-instance tests, on the program folder given as the first
// argument:
//   instancehelper FOLDER start [FILE]  starts as the program does: owns the folder and says
//                                       "owner", or hands FILE over and says "handed over";
//                                       "unguarded" runs without the lock, "not answering" ends
//   instancehelper FOLDER hold          owns the folder, says "owner", then prints every path
//                                       handed over to it, one a line, until it is killed

#include "singleinstance.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    SingleInstance instance(arguments.at(1));
    if (arguments.at(2) == QStringLiteral("start")) {
        switch (instance.start(arguments.value(3))) {
        case SingleInstance::Start::Owner:
            say("owner");
            return 0;
        case SingleInstance::Start::HandedOver:
            say("handed over");
            return 0;
        case SingleInstance::Start::Unguarded:
            say("unguarded");
            return 0;
        case SingleInstance::Start::NotAnswering:
            say("not answering");
            return 1;
        }
    }
    if (!instance.acquire())
        return 1;
    QObject::connect(&instance, &SingleInstance::handedOver, &app,
                     [](const QString &path) { say("path " + path.toUtf8()); });
    say("owner");
    return app.exec();
}
