// A program of the fault tests' own: it loads two notebooks and saves them in turn to one path,
// over and over, so that the test can kill it at any moment of a save. It says "ready" once both
// are loaded, so that the kills fall on saves and not on the loading, and "saved N" after each
// save that has completed. With a data folder, a file that only an in-place write keeps whole (a
// hard link) is written in place, its copy kept there.
// Usage: savewriter TARGET NOTEBOOK_A NOTEBOOK_B [DATA_FOLDER]

#include "formats/notebookfile.h"
#include "notebook/notebook.h"

#include <QString>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

int main(int argc, char *argv[])
{
    if (argc != 4 && argc != 5) {
        std::fputs("usage: savewriter TARGET NOTEBOOK_A NOTEBOOK_B [DATA_FOLDER]\n", stderr);
        return 2;
    }
#ifdef Q_OS_LINUX
    // A test that dies must not leave this loop running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    const QString target = QString::fromLocal8Bit(argv[1]);
    const QString dataFolder = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString();
    Notebook a(target);
    Notebook b(target);
    if (ReadNotebookFile(QString::fromLocal8Bit(argv[2]), a).status !=
            NotebookReadResult::Status::Complete ||
        ReadNotebookFile(QString::fromLocal8Bit(argv[3]), b).status !=
            NotebookReadResult::Status::Complete) {
        std::fputs("savewriter: cannot load the notebooks\n", stderr);
        return 1;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);

    // Bounded, so that a kill that never comes still ends the program.
    constexpr int Rounds = 2000;
    for (int round = 0; round < Rounds; ++round) {
        if (!WriteNotebookFile(target, round % 2 == 0 ? a : b, dataFolder).ok) {
            std::fputs("savewriter: a save failed\n", stderr);
            return 1;
        }
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
    return 0;
}
