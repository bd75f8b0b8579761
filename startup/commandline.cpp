/*
 * Turns the program's arguments into a request and carries it out. The work has two passes over
 * the same two options: a tolerant one that only spots help and version, and a strict one that
 * also rejects unknown options and a second file. Both passes build a fresh parser, so no state
 * carries over between them. The strict result then goes to the answering step, which prints and
 * yields the exit status.
 */
#include "startup/commandline.h"

#include "encoding/filenames.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt's options are single-dash words (-style, -reverse); read as words they never pass for a
// cluster of short options such as -v.
struct Parser
{
    Parser()
    {
        // Read as a cluster, -reverse would contain v and count as a request for the version.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOption(help);
        parser.addOption(version);
    }

    QCommandLineParser parser;
    QCommandLineOption help{{u"h"_s, u"help"_s}};
    QCommandLineOption version{{u"v"_s, u"version"_s}};
};

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

QStringList ArgumentList(int argc, char **argv)
{
    QStringList arguments;
    // Entry 0, the program's name, is kept because the parser skips the first entry: vihkura a.vhk
    // gives the single file a.vhk.
    for (int i = 0; i < argc; ++i)
        arguments.append(DecodeFileName(argv[i]));
    return arguments;
}

QStringList ApplicationArguments([[maybe_unused]] int argc, [[maybe_unused]] char **argv)
{
#ifdef Q_OS_WIN
    return QCoreApplication::arguments();
#else
    return ArgumentList(argc, argv);
#endif
}

CommandLine::Request InformationRequest(const QStringList &arguments)
{
    Parser read;
    // Unknown options are expected here: Qt's own are still among the arguments.
    read.parser.parse(arguments);
    // The parser goes on past options it does not know, so its result can be ignored here. Help is
    // tested first and wins when both options are given.
    if (read.parser.isSet(read.help))
        return CommandLine::Request::Help;
    if (read.parser.isSet(read.version))
        return CommandLine::Request::Version;
    return CommandLine::Request::Run;
}

CommandLine ReadCommandLine(const QStringList &arguments)
{
    Parser read;
    // Errors come before help here: --help with an unknown option gives Usage, where
    // InformationRequest gives Help.
    if (!read.parser.parse(arguments))
        return {CommandLine::Request::Usage, {}, read.parser.errorText()};
    if (read.parser.isSet(read.help))
        return {CommandLine::Request::Help, {}, {}};
    if (read.parser.isSet(read.version))
        return {CommandLine::Request::Version, {}, {}};
    const QStringList files = read.parser.positionalArguments();
    if (files.size() > 1)
        return {CommandLine::Request::Usage, {}, u"Only one notebook file can be opened."_s};
    // value(0) gives an empty string when no file was named, where at(0) would be out of range.
    return {CommandLine::Request::Run, files.value(0), {}};
}

namespace {

// What --help prints.
QString usageText()
{
    return u"Usage: vihkura [options] [file]\n"
           u"A small notebook of twenty pages of plain text.\n"
           u"\n"
           u"Options:\n"
           u"  -h, --help     Show this help and end.\n"
           u"  -v, --version  Show the program's name and version and end.\n"
           u"\n"
           u"Arguments:\n"
           u"  file           A notebook file (.vhk) to open at start-up.\n"
           u"\n"
           u"Qt's own options, such as -style, -platform, -display and -reverse, work as in\n"
           u"every Qt program.\n"_s;
}

// What --version prints.
QString versionText()
{
    // Name and version must be set on QCoreApplication before this runs.
    return QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() +
           u'\n';
}

} // namespace

int AnswerRequest(const CommandLine &commandLine)
{
    switch (commandLine.request) {
    case CommandLine::Request::Help:
        print(stdout, usageText());
        return 0;
    case CommandLine::Request::Version:
        print(stdout, versionText());
        return 0;
    case CommandLine::Request::Usage:
        print(stderr, u"vihkura: "_s + commandLine.error + u"\n\n"_s + usageText());
        return 2;
    case CommandLine::Request::Run:
        break;
    }
    return 0;
}
