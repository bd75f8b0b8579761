#pragma once

#include <QString>
#include <QStringList>

// The program's command line: `vihkura [options] [file]`, with --help and --version, and Qt's own
// options (-style, -platform, -display, -reverse, ...), which QApplication takes out of the
// arguments as it starts.
struct CommandLine
{
    enum class Request { Run, Help, Version, Usage };

    Request request = Request::Run;
    // The notebook to open at start-up, as it was given; empty for none.
    QString file;
    // What was wrong with the arguments, for Request::Usage.
    QString error;
};

// The arguments as the system gave them, each read as a file name is (DecodeFileName), so that
// a file's name that is not valid UTF-8 still names it; before QApplication exists.
QStringList ArgumentList(int argc, char **argv);
// The arguments that are left once QApplication has taken its own out of argv, read as
// ArgumentList reads them; on Windows, where argv is in the ANSI code page, as Qt reads the
// wide command line.
QStringList ApplicationArguments(int argc, char **argv);

// Looks for --help and --version alone and leaves every other argument, Qt's options among
// them, alone: this answers before the program needs a display. Request::Run when neither is
// there.
CommandLine::Request InformationRequest(const QStringList &arguments);

// Reads the arguments that are left once QApplication has taken its own out: at most one file;
// any other option is a usage error.
CommandLine ReadCommandLine(const QStringList &arguments);

// Prints what the request asks for, the usage with the error on stderr for Request::Usage, and
// returns the exit status: 0 for Help and Version, 2 for Usage.
int AnswerRequest(const CommandLine &commandLine);
