// What the program keeps in the user's data folder, the recovery copy of unsaved changes and the
// in-place save's copy, is the user's alone: every file 0600 and every folder made for them 0700
// whatever the umask, and a symbolic link planted anywhere below the data folder is never
// followed, so that nothing outside is written, read or removed. The writes run in core_writer,
// as this user (root on the machine) and as the ordinary user 65534; a case that needs root or a
// tool the machine lacks is skipped with a message.

#include "formats/programfiles.h"
#include "recovery/recoverycopy.h"
#include "storage/savebackup.h"
#include "storage/unfinishedsaves.h"
#include "support/corefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

namespace {

constexpr uid_t OrdinaryUser = 65534;
const QString ProgramFolder = u"/opt/vihkura"_s;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// A copy that the store offers again.
RecoveryCopy aCopy()
{
    RecoveryCopy copy;
    copy.notebook.SetPageText(1, u"typed"_s);
    copy.keptAt = QDateTime::currentDateTimeUtc();
    return copy;
}

// The folder and everything below it whose mode is not the user's alone, as "path mode".
QStringList notPrivate(const QString &folder)
{
    QStringList found;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    for (QString path = folder; !path.isEmpty();
         path = entries.hasNext() ? entries.next() : QString()) {
        struct stat status = {};
        if (::lstat(native(path).constData(), &status) != 0)
            continue;
        const mode_t expected = S_ISDIR(status.st_mode) ? 0700 : 0600;
        if ((status.st_mode & 07777) != expected || S_ISLNK(status.st_mode))
            found << u"%1 %2"_s.arg(path).arg(status.st_mode & 07777, 0, 8);
    }
    return found;
}

bool isLink(const QString &path)
{
    struct stat status = {};
    return ::lstat(native(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Sets the umask for the writers started while it lives.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_before(::umask(mask)) {}
    ~Umask() { ::umask(m_before); }

private:
    mode_t m_before;
};

} // namespace

class PrivateFilesTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    QString m_home;    // the writer's own folder
    QString m_data;    // its data folder, below m_home
    QString m_outside; // a folder of the writer's with a file that must stay as it is
    const QByteArray m_victim = "not to be touched";

    QString victim() const { return m_outside + u"/victim"_s; }
    QString storeFolder() const { return RecoveryStore(m_data, ProgramFolder).folder(); }

    // Makes m_home and everything in it the ordinary user's.
    void giveHomeToUser() const
    {
        for (QDirIterator entries(m_home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDirIterator::Subdirectories);
             entries.hasNext();)
            ::lchown(native(entries.next()).constData(), OrdinaryUser, OrdinaryUser);
        ::chown(native(m_home).constData(), OrdinaryUser, OrdinaryUser);
    }

    // Runs core_writer as this user, or as the ordinary user, whose own m_home becomes.
    std::optional<Run> write(bool asUser, const QStringList &arguments) const
    {
        if (!asUser)
            return run(QStringLiteral(CORE_WRITER), arguments);
        if (::geteuid() != 0)
            return std::nullopt;
        giveHomeToUser();
        return runAsOrdinaryUser(QStringList{QStringLiteral(CORE_WRITER)} + arguments,
                                 QStringLiteral(CORE_WRITER));
    }

    // A file with two names, which a save writes in place, keeping its copy in the data folder.
    QString twoNamedNotebook()
    {
        const QString notebook = m_home + u"/notes/vihko.vhk"_s;
        QDir().mkpath(m_home + u"/notes"_s);
        putBytes(notebook, records({"old"}));
        ::link(native(notebook).constData(), native(m_home + u"/notes/other.vhk"_s).constData());
        return notebook;
    }

private slots:
    void init()
    {
        m_dir.emplace();
        // The temporary folder is the test's alone; the one inside may be entered by the user.
        m_home = m_dir->filePath(u"home"_s);
        QVERIFY(QDir().mkpath(m_home));
        ::chmod(native(m_dir->path()).constData(), 0755);
        ::chmod(native(m_home).constData(), 0755);
        m_data = m_home + u"/.local/share/Vihkura 99"_s;
        m_outside = m_home + u"/outside"_s;
        QVERIFY(QDir().mkpath(m_outside));
        QVERIFY(putBytes(victim(), m_victim));
    }

    void cleanup() { m_dir.reset(); }

    void everythingKeptIsPrivate_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<uint>("umask");
        QTest::addColumn<bool>("asUser");
        for (const bool asUser : {false, true}) {
            for (const uint mask : {022u, 0u, 0277u}) {
                for (const QString &what : {u"keep"_s, u"in place"_s, u"saved in place"_s}) {
                    QTest::addRow("%s, umask %03o, %s", qPrintable(what), mask,
                                  asUser ? "user" : "this user")
                        << what << mask << asUser;
                }
            }
        }
    }

    // After typing (the recovery copy), after an in-place save whose overwrite failed (its copy
    // stays) and after one that was saved (its copy has gone), everything in the data folder
    // and every folder made on the way to it is the user's alone. The data folder and its
    // parents do not exist before.
    void everythingKeptIsPrivate()
    {
        QFETCH(QString, what);
        QFETCH(uint, umask);
        QFETCH(bool, asUser);
        const QString strace = QStandardPaths::findExecutable(u"strace"_s);
        if (what == u"in place" && strace.isEmpty())
            QSKIP("strace is not installed; scripts/install-deps test installs it");

        if (asUser && ::geteuid() != 0)
            QSKIP("running as another user needs root");
        // The overwrite of an in-place save fails, so its copy, which holds the notebook, stays.
        const QString notebook = twoNamedNotebook();
        QStringList command{QStringLiteral(CORE_WRITER), u"keep"_s, m_data, ProgramFolder};
        if (what != u"keep")
            command = {
                QStringLiteral(CORE_WRITER), u"notebook"_s, notebook, u"10"_s, u"-"_s, m_data};
        if (what == u"in place") {
            command = QStringList{strace,
                                  u"-f"_s,
                                  u"-qq"_s,
                                  u"-o"_s,
                                  u"/dev/null"_s,
                                  u"-e"_s,
                                  u"inject=ftruncate:error=EIO"_s} +
                      command;
        }
        std::optional<Run> result;
        {
            const Umask mask(umask);
            if (asUser) {
                giveHomeToUser();
                result = runAsOrdinaryUser(command, QStringLiteral(CORE_WRITER));
            } else {
                result = run(command.first(), command.mid(1));
            }
        }
        if (!result)
            QSKIP("could not run core_writer as user 65534 through setpriv");
        if (result->output.contains(u"ptrace"_s))
            QSKIP("strace cannot trace here (ptrace is not permitted)");
        if (what == u"in place") {
            QVERIFY2(result->output.contains(u"Input/output error"_s), qPrintable(result->output));
            QVERIFY(QFile::exists(SaveBackupPath(m_data, notebook)));
        } else {
            QVERIFY2(result->exitCode == 0, qPrintable(result->output));
        }
        if (what == u"saved in place")
            QVERIFY(!QFile::exists(SaveBackupPath(m_data, notebook)));

        // Every folder the writer made: from .local on.
        QVERIFY(QFileInfo::exists(m_data));
        QCOMPARE(notPrivate(m_home + u"/.local"_s), QStringList());
    }

    // A store's folder made by an earlier version, open to all, is made the user's alone again.
    void anOpenStoreIsMadePrivate()
    {
        QVERIFY(QDir().mkpath(storeFolder()));
        for (const QString &folder : {m_data + u"/unsaved"_s, storeFolder()})
            QCOMPARE(::chmod(native(folder).constData(), 0755), 0);
        QVERIFY(RecoveryStore(m_data, ProgramFolder).write(based(aCopy())));
        QCOMPARE(notPrivate(m_data + u"/unsaved"_s), QStringList());
    }

    void noLinkIsFollowed_data()
    {
        QTest::addColumn<QString>("planted"); // below the data folder
        QTest::addColumn<QString>("target");  // "folder" for m_outside, "file" for the victim
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("kept"); // whether the writer keeps its copy all the same
        QTest::addColumn<bool>("asUser");
        struct Row
        {
            const char *name;
            QString planted;
            QString target;
            QString what;
            bool kept;
        };
        const Row rows[] = {
            {"the store's folder", u"unsaved/%store"_s, u"folder"_s, u"keep"_s, false},
            {"the folder unsaved", u"unsaved"_s, u"folder"_s, u"keep"_s, false},
            {"the record", u"unsaved/%store/record.json"_s, u"file"_s, u"keep"_s, true},
            {"the first copy", u"unsaved/%store/1.copy"_s, u"file"_s, u"keep"_s, true},
            {"the second copy", u"unsaved/%store/2.copy"_s, u"file"_s, u"keep"_s, true},
            {"a dangling link in the store", u"unsaved/%store/.vihkura-x.tmp"_s, u"none"_s,
             u"keep"_s, true},
            {"the in-place copy", u"%inplace"_s, u"file"_s, u"in place"_s, true},
            {"the folder of in-place saves", u"in-place-saves"_s, u"folder"_s, u"in place"_s,
             false},
        };
        for (const bool asUser : {false, true}) {
            for (const Row &row : rows) {
                QTest::addRow("%s, %s", row.name, asUser ? "user" : "this user")
                    << row.planted << row.target << row.what << row.kept << asUser;
            }
        }
    }

    // A link planted where the writer keeps its files: whatever it names stays as it was, and
    // the link itself is either left alone (a folder: no copy is kept there) or replaced by the
    // writer's own file. The store's record is written before the links are planted, so that
    // they meet a store that is in use.
    void noLinkIsFollowed()
    {
        QFETCH(QString, planted);
        QFETCH(QString, target);
        QFETCH(QString, what);
        QFETCH(bool, kept);
        QFETCH(bool, asUser);
        if (asUser && ::geteuid() != 0)
            QSKIP("running as another user needs root");
        const QString notebook = twoNamedNotebook();
        const QString store = QFileInfo(storeFolder()).fileName();
        QVERIFY(RecoveryStore(m_data, ProgramFolder).write(based(aCopy())));
        const QString link =
            QString(planted)
                .replace(u"%store"_s, store)
                .replace(u"%inplace"_s, SaveBackupFolder + u'/' + SaveBackupName(notebook))
                .prepend(m_data + u'/');
        QDir(link).removeRecursively();
        QFile::remove(link);
        QVERIFY(QDir().mkpath(QFileInfo(link).path()));
        const QString pointed = target == u"folder" ? m_outside
                                : target == u"file" ? victim()
                                                    : m_home + u"/nothing"_s;
        QCOMPARE(::symlink(native(pointed).constData(), native(link).constData()), 0);

        const QStringList arguments =
            what == u"keep" ? QStringList{u"keep"_s, m_data, ProgramFolder}
                            : QStringList{u"notebook"_s, notebook, u"10"_s, u"-"_s, m_data};
        const std::optional<Run> result = write(asUser, arguments);
        if (!result)
            QSKIP("could not run core_writer as user 65534 through setpriv");
        QVERIFY2(result->exitCode == (kept ? 0 : 1), qPrintable(result->output));
        QCOMPARE(fileBytes(victim()), m_victim);
        QCOMPARE(QDir(m_outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"victim"_s});
        if (!kept)
            QVERIFY(isLink(link));
        if (what == u"keep" && kept) {
            const std::optional<Run> restored =
                write(asUser, {u"restore"_s, m_data, ProgramFolder});
            QVERIFY(restored);
            QVERIFY2(restored->exitCode == 0, qPrintable(restored->output));
        }
    }

    // Nothing is read through a link either: a store whose record or copy is a link to a whole,
    // valid one elsewhere is not offered, and what the links name stays.
    void nothingIsReadThroughALink_data()
    {
        QTest::addColumn<QString>("linked");
        QTest::newRow("the store's folder") << QString();
        QTest::newRow("the record") << u"record.json"_s;
        QTest::newRow("the copy") << u"1.copy"_s;
    }

    void nothingIsReadThroughALink()
    {
        QFETCH(QString, linked);
        const QString elsewhere = m_home + u"/elsewhere"_s;
        QVERIFY(RecoveryStore(elsewhere, ProgramFolder).write(based(aCopy())));
        const QString real = RecoveryStore(elsewhere, ProgramFolder).folder();
        QVERIFY(RecoveryStore(m_data, ProgramFolder).write(based(aCopy())));
        const QString here = linked.isEmpty() ? storeFolder() : storeFolder() + u'/' + linked;
        QDir(here).removeRecursively();
        QFile::remove(here);
        const QString to = linked.isEmpty() ? real : real + u'/' + linked;
        QCOMPARE(::symlink(native(to).constData(), native(here).constData()), 0);

        QVERIFY(!RecoveryStore(m_data, ProgramFolder).read());
        QVERIFY(RecoveryStore(elsewhere, ProgramFolder).read());
    }

    void anUnfinishedSaveIsOnlyTheUsersOwn_data()
    {
        QTest::addColumn<bool>("linked"); // the note and copy are links, else another user's
        QTest::newRow("links") << true;
        QTest::newRow("another user's files") << false;
    }

    // The next start offers to finish an in-place save whose note and copy it finds in the data
    // folder. Links there are not followed, and files of another user's (planted in a home that
    // root runs the program with) are not taken for the user's: neither is offered, and the file
    // the note names stays as it is.
    void anUnfinishedSaveIsOnlyTheUsersOwn()
    {
        QFETCH(bool, linked);
        if (!linked && ::geteuid() != 0)
            QSKIP("files of another user need root");
        QVERIFY(QDir().mkpath(m_data));
        const QString copy = SaveBackupPath(m_data, victim());
        const QString note = QFileInfo(copy).dir().filePath(InPlaceNoteName(victim()));
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        if (linked) {
            const QString elsewhere = m_outside + u"/note"_s;
            QVERIFY(putBytes(elsewhere, InPlaceNote(victim())));
            QCOMPARE(::symlink(native(elsewhere).constData(), native(note).constData()), 0);
            QCOMPARE(::symlink("/etc/hostname", native(copy).constData()), 0);
        } else {
            QVERIFY(putBytes(note, InPlaceNote(victim())));
            QVERIFY(putBytes(copy, "planted"));
            giveHomeToUser();
        }
        QVERIFY(FindUnfinishedSaves(m_data).isEmpty());
        QCOMPARE(fileBytes(victim()), m_victim);
    }

    // Root started with an ordinary user's home (su without a login, sudo -E) meets a store the
    // user made, with a link in it: the store is the user's, not root's, so root leaves it
    // alone and keeps no copy there; what the link names stays.
    void anotherUsersStoreIsLeftAlone()
    {
        if (::geteuid() != 0)
            QSKIP("a store of another user needs root");
        const std::optional<Run> made = write(true, {u"keep"_s, m_data, ProgramFolder});
        if (!made)
            QSKIP("could not run core_writer as user 65534 through setpriv");
        QCOMPARE(made->exitCode, 0);
        const QString record = storeFolder() + u"/record.json"_s;
        QVERIFY(QFile::remove(record));
        QCOMPARE(::symlink(native(victim()).constData(), native(record).constData()), 0);
        ::lchown(native(record).constData(), OrdinaryUser, OrdinaryUser);

        QVERIFY(!RecoveryStore(m_data, ProgramFolder).write(based(aCopy())));
        QCOMPARE(fileBytes(victim()), m_victim);
        QVERIFY(isLink(record));
        RecoveryStore(m_data, ProgramFolder).remove();
        QVERIFY(isLink(record));
    }
};

QTEST_GUILESS_MAIN(PrivateFilesTest)
#include "tst_privatefiles.moc"
