// Where the program keeps asetus.ini and the untitled notebook: beside a copy run from a folder
// of its own, in the user's data folder for an installed copy or an unwritable folder.

#include "startup/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class ProgramFolderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString dataFolder() const
    {
        return QDir::toNativeSeparators(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }

private slots:
    // The data folder lies in a home of the test's own: Qt's test mode alone keeps it out of the
    // user's folder, but in one folder that every run of this test shares at the same time.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(qputenv("HOME", QFile::encodeName(m_home.path())));
        QCoreApplication::setApplicationName(u"Vihkura 99"_s);
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(dataFolder().startsWith(QDir::toNativeSeparators(m_home.path())),
                 qPrintable(dataFolder()));
    }

    void cleanup() { QDir(dataFolder()).removeRecursively(); }

    void ownWritableFolderKeepsTheFiles()
    {
        QTemporaryDir unpacked;
        QCOMPARE(ProgramFolder(unpacked.path()), QDir::toNativeSeparators(unpacked.path()));
        QVERIFY(!QDir(dataFolder()).exists());
    }

    // Root, or a user installing into ~/.local, can write the bin folder: the desktop entry
    // beside it still marks the copy as installed.
    void installedCopyUsesTheUsersDataFolder()
    {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(u"bin"_s));
        QVERIFY(QDir(prefix.path()).mkpath(u"share/applications"_s));
        QFile entry(prefix.filePath(u"share/applications/fi.norvelo.Vihkura.desktop"_s));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.close();

        QCOMPARE(ProgramFolder(prefix.filePath(u"bin"_s)), dataFolder());
        QVERIFY(QDir(dataFolder()).exists());
    }

    void unwritableFolderUsesTheUsersDataFolder()
    {
        QTemporaryDir locked;
        // Root writes wherever permission bits say no, but not into an immutable folder.
        if (QProcess::execute(u"chattr"_s, {u"+i"_s, locked.path()}) != 0)
            QSKIP("chattr +i is not available here, so no folder is unwritable for this user");
        const QString folder = ProgramFolder(locked.path());
        QProcess::execute(u"chattr"_s, {u"-i"_s, locked.path()});
        QCOMPARE(folder, dataFolder());
        QVERIFY(QDir(dataFolder()).exists());
    }
};

QTEST_GUILESS_MAIN(ProgramFolderTest)
#include "tst_programfolder.moc"
