// A second process for the single-instance tests, on the program folder given as the first
// argument:
//   instancehelper FOLDER start [FILE]  starts as the program does: owns the folder and says
//                                       "owner", or hands FILE over and says "handed over";
//                                       "unguarded" runs without the lock, "not answering" ends;
//                                       "blocked FOLDER" ends too, after the two messages that
//                                       tell of it, in Finnish and English, a line each
//   instancehelper FOLDER hold          owns the folder, says "owner", then prints every path
//                                       handed over to it, one a line, until it is killed
//   instancehelper FOLDER mute          holds the folder's lock as a copy that hangs would,
//                                       says "locked" and answers nothing until it is killed
//   instancehelper FOLDER name          says the socket's name for the folder
//   instancehelper SOCKET listen        listens on the socket SOCKET, open to every user, says
//                                       "listening", and "connection" for each one it gets

#include "startup/singleinstance.h"
#include "support/scripteddialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLockFile>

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
    if (arguments.at(2) == QStringLiteral("mute")) {
        QLockFile lock(QDir(arguments.at(1)).filePath(QStringLiteral("vihkura.lock")));
        if (!lock.tryLock(0))
            return 1;
        say("locked");
        return app.exec();
    }
    if (arguments.at(2) == QStringLiteral("name")) {
        say(SingleInstance::serverName(arguments.at(1)).toUtf8());
        return 0;
    }
    if (arguments.at(2) == QStringLiteral("listen")) {
        QLocalServer server;
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        QLocalServer::removeServer(arguments.at(1));
        if (!server.listen(arguments.at(1)))
            return 1;
        QObject::connect(&server, &QLocalServer::newConnection, &app, [] { say("connection"); });
        say("listening");
        return app.exec();
    }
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
        case SingleInstance::Start::Blocked: {
            ScriptedDialogs dialogs;
            for (const Language language : {Language::Finnish, Language::English}) {
                TellStart(dialogs, language, instance, SingleInstance::Start::Blocked);
                say(dialogs.shown().constLast().text.toUtf8());
            }
            say("blocked " + instance.blockedFolder().toUtf8());
            return 1;
        }
        }
    }
    if (!instance.acquire())
        return 1;
    QObject::connect(&instance, &SingleInstance::handedOver, &app,
                     [](const QString &path) { say("path " + path.toUtf8()); });
    say("owner");
    return app.exec();
}
