// The command line as the program reads it: first for --help and --version alone, with Qt's own
// options still among the arguments, then the rest once QApplication has taken those out.

#include "startup/commandline.h"

#include "encoding/filenames.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

using Request = CommandLine::Request;

// Slots with a _data twin run once per row of that table. The two readers are held to different
// rules for the same input: --bogus passes InformationRequest as Run, while ReadCommandLine turns
// it into Usage with an error.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void informationRequest_data();
    void informationRequest();
    void readCommandLine_data();
    void readCommandLine();
    void answers_data();
    void answers();
    void aFileNameKeepsItsBytes();
};

void CommandLineTest::informationRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");

    // A list starts with the program's name, as argv does, so an empty command line is a list of
    // one.
    QTest::newRow("nothing") << QStringList{u"vihkura"_s} << Request::Run;
    QTest::newRow("a file") << QStringList{u"vihkura"_s, u"notes.vhk"_s} << Request::Run;
    QTest::newRow("--help") << QStringList{u"vihkura"_s, u"--help"_s} << Request::Help;
    QTest::newRow("-h") << QStringList{u"vihkura"_s, u"-h"_s} << Request::Help;
    QTest::newRow("--version") << QStringList{u"vihkura"_s, u"--version"_s} << Request::Version;
    QTest::newRow("-v") << QStringList{u"vihkura"_s, u"-v"_s} << Request::Version;
    // The search has to pass over an option it does not know and that option's value, fusion,
    // before it reaches --help.
    QTest::newRow("help among Qt's options")
        << QStringList{u"vihkura"_s, u"-style"_s, u"fusion"_s, u"--help"_s, u"-reverse"_s}
        << Request::Help;
    // Read as clusters of letters, -reverse would hold a -v and -display an -h.
    QTest::newRow("-reverse is no -v") << QStringList{u"vihkura"_s, u"-reverse"_s} << Request::Run;
    QTest::newRow("-display is no -h")
        << QStringList{u"vihkura"_s, u"-display"_s, u":1"_s} << Request::Run;
    QTest::newRow("an unknown option waits for Qt")
        << QStringList{u"vihkura"_s, u"--bogus"_s} << Request::Run;
    // The -- ends the options, so the same word that gives Help in an earlier row is a file's name
    // here.
    QTest::newRow("after --, a file named --help")
        << QStringList{u"vihkura"_s, u"--"_s, u"--help"_s} << Request::Run;
}

void CommandLineTest::informationRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QCOMPARE(InformationRequest(arguments), request);
}

void CommandLineTest::readCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing") << QStringList{u"vihkura"_s} << Request::Run << QString() << QString();
    QTest::newRow("a relative file")
        << QStringList{u"vihkura"_s, u"notes.vhk"_s} << Request::Run << u"notes.vhk"_s << QString();
    QTest::newRow("an absolute file with a blank")
        << QStringList{u"vihkura"_s, u"/home/a/my notes.vhk"_s} << Request::Run
        << u"/home/a/my notes.vhk"_s << QString();
    // Without the -- the leading dash would make this name an option; the -- itself does not
    // become part of the file.
    QTest::newRow("a file that starts with a dash")
        << QStringList{u"vihkura"_s, u"--"_s, u"-notes.vhk"_s} << Request::Run << u"-notes.vhk"_s
        << QString();
    // The error names the option without its dashes, and the valid file beside it is dropped: file
    // stays empty whenever the request is Usage.
    QTest::newRow("an unknown long option")
        << QStringList{u"vihkura"_s, u"--bogus"_s, u"notes.vhk"_s} << Request::Usage << QString()
        << u"Unknown option 'bogus'."_s;
    QTest::newRow("an unknown short option") << QStringList{u"vihkura"_s, u"-x"_s} << Request::Usage
                                             << QString() << u"Unknown option 'x'."_s;
    // A second file refuses the whole command line; the first is not opened in its place.
    QTest::newRow("two files") << QStringList{u"vihkura"_s, u"a.vhk"_s, u"b.vhk"_s}
                               << Request::Usage << QString()
                               << u"Only one notebook file can be opened."_s;
    QTest::newRow("--version") << QStringList{u"vihkura"_s, u"--version"_s} << Request::Version
                               << QString() << QString();
}

void CommandLineTest::readCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(QString, file);
    QFETCH(QString, error);

    const CommandLine read = ReadCommandLine(arguments);
    QCOMPARE(read.request, request);
    QCOMPARE(read.file, file);
    QCOMPARE(read.error, error);
}

void CommandLineTest::answers_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("status");

    QTest::newRow("help") << Request::Help << 0;
    QTest::newRow("version") << Request::Version << 0;
    QTest::newRow("usage") << Request::Usage << 2;
}

void CommandLineTest::answers()
{
    QFETCH(Request, request);
    QFETCH(int, status);
    // Every row passes the same error text, help and version too, so the status must follow from
    // the request and not from an error being there.
    QCOMPARE(AnswerRequest({request, {}, u"Unknown option 'bogus'."_s}), status);
}

// A file's name that is not valid UTF-8 (here the bytes \xff\xfe) comes out of the command line
// as a name that writes back to the same bytes, so the file it names opens.
void CommandLineTest::aFileNameKeepsItsBytes()
{
    // An argv entry is a char *, which a string literal cannot give; these arrays hold writable
    // bytes and must outlive argv.
    QByteArray program("vihkura");
    QByteArray file("/home/a/vihko\xff\xfe.vhk");
    // The closing nullptr is as in main's argv and is not counted, hence the 2 below.
    char *argv[] = {program.data(), file.data(), nullptr};
    const CommandLine read = ReadCommandLine(ArgumentList(2, argv));
    QCOMPARE(read.request, Request::Run);
    // The comparison is made in bytes because a lossy decoding would show only there: \xff read as
    // U+FFFD would come back as \xef\xbf\xbd.
    QCOMPARE(EncodeFileName(read.file), file);
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
