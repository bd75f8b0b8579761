// The single running copy on Windows, under Wine: QLockFile takes a lock that names a process
// still running for a live one, and Wine numbers its processes afresh once its server has ended,
// so that the lock a killed copy left may name the very process that starts now.

#include "startup/singleinstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class WindowsInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    // A lock left by a copy that was killed, naming this process: taken over without a word.
    void aStaleLockNamingThisProcessIsTakenOver()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"vihkura.lock"_s);
        // What QLockFile writes for this process, left behind as a killed copy leaves it.
        QByteArray stale;
        {
            QLockFile made(path);
            QVERIFY(made.tryLock(0));
            QFile lock(path);
            QVERIFY(lock.open(QIODevice::ReadOnly));
            stale = lock.readAll();
            made.unlock();
        }
        QFile left(path);
        QVERIFY(left.open(QIODevice::WriteOnly) && left.write(stale) == stale.size());
        left.close();
        QLockFile probe(path);
        QVERIFY2(!probe.tryLock(0), "QLockFile takes the stale lock for this process's own");

        SingleInstance instance(folder.path());

        QCOMPARE(instance.start({}), SingleInstance::Start::Owner);
        qint64 pid = 0;
        QString host;
        QString application;
        QVERIFY(probe.getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QVERIFY2(!QFile::remove(path), "the lock is held: no one may remove it");
    }
};

QTEST_MAIN(WindowsInstanceTest)
#include "tst_windowsinstance.moc"
