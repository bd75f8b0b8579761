// A program of the fault tests' own: the real main window, with scripted dialogs, opens each
// file named on the command line in turn through its Open command. It prints a line before and
// after each file, so that the test can tell which file crashed it or made it hang:
//   open INDEX
//   done INDEX PAGES_CHARACTERS PATH_TAKEN MESSAGES [LAST_MESSAGE_PERCENT_ENCODED]

#include "support/windowfixture.h"

#include <QApplication>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    QApplication app(argc, argv);
    WindowFixture run;
    if (!run.folder.isValid())
        return 1;
    Ohjelma &window = *run.window;
    ScriptedDialogs &dialogs = run.test.dialogs;

    const QStringList files = QApplication::arguments().mid(1);
    for (qsizetype index = 0; index < files.size(); ++index) {
        std::printf("open %lld\n", qlonglong(index));
        std::fflush(stdout);
        dialogs.clearShown();
        // Nothing of the last file is kept: the save prompt that a modified notebook brings
        // is answered No.
        if (window.currentNotebook().Modified())
            dialogs.queueAnswer(Dialogs::Answer::No);
        dialogs.queueFileName(files[index]);
        window.mnuAvaa_Click();

        const Notebook &notebook = window.currentNotebook();
        qsizetype characters = 0;
        for (const QString &page : notebook.Pages())
            characters += page.size();
        QList<QString> messages;
        for (const ScriptedDialogs::Shown &shown : dialogs.shown())
            if (shown.kind == ScriptedDialogs::Shown::Kind::Message)
                messages.append(shown.text);
        std::printf("done %lld %lld %d %lld %s\n", qlonglong(index), qlonglong(characters),
                    notebook.CurrentPath() == files[index] ? 1 : 0, qlonglong(messages.size()),
                    messages.isEmpty() ? ""
                                       : messages.last().toUtf8().toPercentEncoding().constData());
        std::fflush(stdout);
    }
    return 0;
}
