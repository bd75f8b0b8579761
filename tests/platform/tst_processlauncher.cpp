// The real launcher against files in a temporary folder: which files count as existing, and a
// small script that it starts, which leaves a marker file with the number of its arguments.

#include "platform/processlauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Each data row gets an empty temporary folder from init(), and the write helpers fill it with
// what that row needs. The path then goes to the launcher, and the test checks the answer or the
// trace that the started script leaves. No row relies on files from another, since m_dir is
// replaced before every one.
class ProcessLauncherTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileExists_data();
    void fileExists();
    void startsTheProgram_data();
    void startsTheProgram();
    void refuses_data();
    void refuses();

private:
    QString writeFile(const QString &name, const QByteArray &content, bool executable);
    // A script that writes the number of its arguments into a file beside it.
    QString writeScript(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void ProcessLauncherTest::init()
{
    // The assignment destroys the previous row's folder with its files, so an old marker can't
    // pass for a new one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Gives the full path, or an empty string when opening or writing fails, which the callers check
// with isEmpty().
QString ProcessLauncherTest::writeFile(const QString &name, const QByteArray &content,
                                       bool executable)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    // Closed before anyone runs it: write() may only have filled the buffer, and Linux refuses to
    // execute a file still open for writing.
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

QString ProcessLauncherTest::writeScript(const QString &name)
{
    // The count goes to marker.tmp and is then renamed, so a marker that exists is already
    // complete. The quotes around $0 keep a path with blanks in one piece.
    return writeFile(name,
                     "#!/bin/sh\necho $# > \"$(dirname \"$0\")/marker.tmp\"\n"
                     "mv \"$(dirname \"$0\")/marker.tmp\" \"$(dirname \"$0\")/marker\"\n",
                     true);
}

void ProcessLauncherTest::fileExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("a regular file") << u"file"_s << true;
    QTest::newRow("a hidden file") << u".hidden"_s << false;
    QTest::newRow("a folder") << u"folder"_s << false;
    QTest::newRow("nothing") << u"missing"_s << false;
}

void ProcessLauncherTest::fileExists()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QVERIFY(!writeFile(u"file"_s, "x", false).isEmpty());
    QVERIFY(!writeFile(u".hidden"_s, "x", false).isEmpty());
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));

    ProcessLauncher launcher;
    QCOMPARE(launcher.fileExists(m_dir->filePath(name)), exists);
}

void ProcessLauncherTest::startsTheProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << u"tool"_s;
    // Split at its blanks or read by a shell, this name would not run the script with zero
    // arguments.
    QTest::newRow("blanks and shell characters") << u"my tool; rm -rf $HOME &"_s;
}

void ProcessLauncherTest::startsTheProgram()
{
    QFETCH(QString, name);
    const QString program = writeScript(name);
    QVERIFY(!program.isEmpty());

    ProcessLauncher launcher;
    QVERIFY(launcher.start(program));
    // The program runs detached from the test, so its marker is waited for.
    const QString marker = m_dir->filePath(u"marker"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
    QFile file(marker);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().trimmed(), "0"_ba);
}

void ProcessLauncherTest::refuses_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("relative");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("relative to the current folder") << u"tool"_s << true;
    QTest::newRow("dot relative") << u"./tool"_s << true;
    QTest::newRow("a name on PATH") << u"sh"_s << false;
    QTest::newRow("missing") << u"missing"_s << false;
    QTest::newRow("not executable") << u"plain"_s << false;
    QTest::newRow("a folder") << u"folder"_s << false;
}

void ProcessLauncherTest::refuses()
{
    QFETCH(QString, path);
    QFETCH(bool, relative);
    QVERIFY(!writeScript(u"tool"_s).isEmpty());
    QVERIFY(!writeFile(u"plain"_s, "#!/bin/sh\n", false).isEmpty());
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    const QString previous = QDir::currentPath();
    // From here "tool" and "./tool" name a real executable, so a refusal can't come from a missing
    // file.
    QVERIFY(QDir::setCurrent(m_dir->path()));

    ProcessLauncher launcher;
    // Relative paths, the empty one and "sh" go in as written; "plain", for one, becomes the
    // folder's path plus "/plain".
    const bool started =
        launcher.start(relative || path.isEmpty() || path == u"sh" ? path : m_dir->filePath(path));
    // Restored before the check, because a failing QVERIFY returns at once and would leave the
    // process in the temporary folder.
    QDir::setCurrent(previous);
    QVERIFY(!started);
}

QTEST_GUILESS_MAIN(ProcessLauncherTest)
#include "tst_processlauncher.moc"
