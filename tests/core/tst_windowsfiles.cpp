// The file layer on Windows, under Wine, against real files in a temporary folder: the safe
// replace through ReplaceFileW and MoveFileExW, names outside any code page, a file another
// process holds open, a read-only file, a folder that takes no new file, a save ended half-way,
// a file with two names, and the identity that tells one version of a file from another, also
// when its write time is put back, with its times as Windows gives them, which the recovery
// record keeps exactly.

#include "atomicfile.h"
#include "corefiles.h"
#include "fileidentity.h"
#include "recoverycopy.h"
#include "savebackup.h"
#include "savesunderway.h"
#include "texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include <windows.h>

Q_DECLARE_METATYPE(FileErrorCause)

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

namespace {

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

DWORD attributesOf(const QString &path)
{
    return ::GetFileAttributesW(nativePath(path).c_str());
}

bool setAttributes(const QString &path, DWORD attributes)
{
    return ::SetFileAttributesW(nativePath(path).c_str(), attributes);
}

// file_holder, beside this test, started with arguments and waited for until it says it is
// ready; false, with what was seen, when it ended or said nothing within a minute.
bool startHolder(QProcess &holder, const QStringList &arguments)
{
    holder.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"" FILE_HOLDER ""_s),
                 arguments);
    QByteArray said;
    while (!said.contains("ready")) {
        if (!holder.waitForReadyRead(60'000)) {
            qWarning("file_holder %s did not say it was ready within a minute; it said \"%s\"",
                     qPrintable(arguments.join(u' ')), said.constData());
            holder.kill();
            holder.waitForFinished();
            return false;
        }
        said += holder.readAllStandardOutput();
    }
    return true;
}

void endHolder(QProcess &holder)
{
    holder.closeWriteChannel();
    if (!holder.waitForFinished(60'000))
        holder.kill();
    holder.waitForFinished();
}

// The Linux path that Wine gives a Windows one; empty when this is not Wine.
QString unixPathOf(const QString &path)
{
    using UnixFileName = char *(CDECL *)(const wchar_t *);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!unixFileName)
        return {};
    char *name = unixFileName(nativePath(path).c_str());
    if (!name)
        return {};
    const QString unixPath = QString::fromLocal8Bit(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unixPath;
}

// Starts a Linux program, which a Windows program under Wine may do, and waits until done()
// holds: Wine gives no exit status of a Linux program it started.
bool runLinux(const QString &program, const QStringList &arguments,
              const std::function<bool()> &done)
{
    if (!QProcess::startDetached(u"Z:/bin/"_s + program, arguments))
        return false;
    if (QTest::qWaitFor(done, 30'000))
        return true;
    qWarning("%s %s did not do its work within 30 s", qPrintable(program),
             qPrintable(arguments.join(u' ')));
    return false;
}

// Makes a Linux symbolic link at link to target with Linux's own ln; Wine shows it to Windows
// programs as the file or folder it names.
bool makeLinuxLink(const QString &target, const QString &link)
{
    const QString from = unixPathOf(target);
    const QString at = unixPathOf(link);
    return !from.isEmpty() && !at.isEmpty() &&
           runLinux(u"ln"_s, {u"-s"_s, from, at}, [&] { return QFileInfo::exists(link); });
}

// The note a save that writes temporary over target leaves in data when it is killed.
bool leaveNote(const QString &data, const QString &target, const QString &temporary)
{
    const QDir notes(data + u'/' + SavesUnderWayFolder);
    QStringList names;
    QByteArray note;
    {
        SaveUnderWay underWay(data, target);
        underWay.writes(temporary);
        names = notes.entryList(QDir::Files | QDir::Hidden);
        if (names.size() != 1)
            return false;
        note = fileBytes(notes.filePath(names[0]));
    }
    return putBytes(notes.filePath(names[0]), note);
}

// Removes the folders with Linux's own rm, which removes a link and not what it names.
bool removeWithLinks(const QStringList &folders)
{
    QStringList arguments{u"-rf"_s};
    for (const QString &folder : folders)
        arguments.append(unixPathOf(folder));
    return runLinux(u"rm"_s, arguments, [&] {
        return std::none_of(folders.begin(), folders.end(),
                            [](const QString &folder) { return QFileInfo::exists(folder); });
    });
}

} // namespace

class WindowsFilesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QString pathOf(const QString &name) const { return m_folder.filePath(name); }

    // Everything in the folder but the files named: a temporary file left behind shows here.
    QStringList othersThan(const QStringList &names) const
    {
        QStringList others =
            QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &name : names)
            others.removeAll(name);
        return others;
    }

private slots:
    void cleanup()
    {
        const QStringList files =
            QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : files) {
            setAttributes(pathOf(name), FILE_ATTRIBUTE_NORMAL);
            QFile::remove(pathOf(name));
        }
    }

    void writesAnyNameWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("oldFile");
        QTest::newRow("new file") << u"vihko.vhk"_s << false;
        QTest::newRow("over the old file") << u"vihko.vhk"_s << true;
        QTest::newRow("letters of the code page") << u"Äänekoski € muistio.vhk"_s << true;
        // Neither fits in any 8-bit code page together with the other.
        QTest::newRow("Greek and Japanese") << u"Σημειώσεις 日本語.vhk"_s << true;
        QTest::newRow("beyond the basic plane, new") << u"muistio \U0001F4D3.vhk"_s << false;
    }

    void writesAnyNameWhole()
    {
        QFETCH(QString, name);
        QFETCH(bool, oldFile);
        const QString path = pathOf(name);
        if (oldFile)
            QVERIFY(putBytes(path, "old content"));
        const QByteArray content = "new content\r\n" + QByteArray(100'000, 'x');

        const FileWriteResult result = WriteFileSafely(path, content, {});

        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(fileBytes(path), content);
        QCOMPARE(othersThan({name}), QStringList());
    }

    // A name Windows gives to a device, alone or with a suffix and in any case, names no file:
    // a save to it is refused with a reason and writes nothing, the notebook beside it untouched.
    void aDeviceNameIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &device : {u"CON"_s, u"NUL"_s, u"COM1"_s, u"AUX"_s}) {
            QTest::addRow("%s", qPrintable(device)) << device;
            QTest::addRow("%s.vhk", qPrintable(device)) << device + u".vhk"_s;
        }
        QTest::newRow("con.vhk") << u"con.vhk"_s;
    }

    void aDeviceNameIsRefused()
    {
        QFETCH(QString, name);
        QVERIFY(putBytes(pathOf(u"vihko.vhk"_s), "another notebook"));

        const FileWriteResult result = WriteFileSafely(pathOf(name), "new content", {});

        QVERIFY2(!result.ok, "the save says it did not write");
        QVERIFY2(!result.error.isEmpty(), "the result gives a reason");
        QCOMPARE(fileBytes(pathOf(u"vihko.vhk"_s)), "another notebook");
        QCOMPARE(othersThan({u"vihko.vhk"_s}), QStringList());
    }

    // Another program that has the file open decides whether it may be replaced: with delete
    // shared, the save goes through; without, it is refused, the file stays whole as it was and
    // the reason names the file as in use.
    void aFileOpenInAnotherProgram_data()
    {
        QTest::addColumn<QString>("sharing");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("shares read, write and delete") << u"rwd"_s << true;
        QTest::newRow("shares read and write") << u"rw"_s << false;
        QTest::newRow("shares read") << u"r"_s << false;
        QTest::newRow("shares nothing") << u"-"_s << false;
    }

    void aFileOpenInAnotherProgram()
    {
        QFETCH(QString, sharing);
        QFETCH(bool, replaced);
        const QString path = pathOf(u"vihko.vhk"_s);
        QVERIFY(putBytes(path, "old content"));
        QProcess holder;
        QVERIFY(startHolder(holder, {u"hold"_s, path, sharing}));

        const FileWriteResult result = WriteFileSafely(path, "new content", {});
        endHolder(holder);

        QCOMPARE(result.ok, replaced);
        QCOMPARE(fileBytes(path), replaced ? "new content" : "old content");
        if (!replaced) {
            QCOMPARE(result.cause, FileErrorCause::InUse);
            QVERIFY2(!result.error.isEmpty(), "the result gives the system's reason");
            QCOMPARE(result.saveBackup, QString());
        }
        QVERIFY2(othersThan({u"vihko.vhk"_s}).isEmpty(),
                 qPrintable(othersThan({u"vihko.vhk"_s}).join(u", "_s)));
    }

    void aReadOnlyFileIsRefusedAndKept()
    {
        const QString path = pathOf(u"vihko.vhk"_s);
        QVERIFY(putBytes(path, "old content"));
        QVERIFY(setAttributes(path, FILE_ATTRIBUTE_READONLY));

        const FileWriteResult result = WriteFileSafely(path, "new content", {});

        QVERIFY(!result.ok);
        QCOMPARE(result.cause, FileErrorCause::NoPermission);
        QCOMPARE(fileBytes(path), "old content");
        QVERIFY2(attributesOf(path) & FILE_ATTRIBUTE_READONLY, "the file is still read-only");
        QCOMPARE(othersThan({u"vihko.vhk"_s}), QStringList());
    }

    // The attributes the user gave the file stay on it after a save, though the file is a new one.
    void aSaveKeepsTheFilesAttributes_data()
    {
        QTest::addColumn<uint>("attributes");
        QTest::newRow("hidden") << uint(FILE_ATTRIBUTE_HIDDEN);
        QTest::newRow("system") << uint(FILE_ATTRIBUTE_SYSTEM);
        QTest::newRow("hidden and system") << uint(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    }

    void aSaveKeepsTheFilesAttributes()
    {
        QFETCH(uint, attributes);
        const QString path = pathOf(u"vihko.vhk"_s);
        QVERIFY(putBytes(path, "old content"));
        QVERIFY(setAttributes(path, attributes));
        QCOMPARE(attributesOf(path) & attributes, attributes);

        const FileWriteResult result = WriteFileSafely(path, "new content", {});

        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(fileBytes(path), "new content");
        constexpr DWORD Given = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        QCOMPARE(attributesOf(path) & Given, attributes);
        QCOMPARE(othersThan({u"vihko.vhk"_s}), QStringList());
    }

    // A read-only file that is hidden too is refused, and keeps both.
    void aHiddenReadOnlyFileIsRefusedAndKept()
    {
        const QString path = pathOf(u"vihko.vhk"_s);
        QVERIFY(putBytes(path, "old content"));
        constexpr DWORD Given = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
        QVERIFY(setAttributes(path, Given));

        const FileWriteResult result = WriteFileSafely(path, "new content", {});

        QVERIFY(!result.ok);
        QCOMPARE(result.cause, FileErrorCause::NoPermission);
        QCOMPARE(fileBytes(path), "old content");
        QCOMPARE(attributesOf(path) & Given, Given);
        QCOMPARE(othersThan({u"vihko.vhk"_s}), QStringList());
    }

    // Windows drops a trailing dot or space of a name, so "a." would be written as "a": such a
    // name is refused, and the file it would have become stays as it was.
    void aNameWindowsWouldChangeIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other");
        QTest::newRow("a dot") << u"a."_s << u"a"_s;
        QTest::newRow("a space") << u"b "_s << u"b"_s;
        QTest::newRow("dots and spaces") << u"vihko.vhk. ."_s << u"vihko.vhk"_s;
    }

    void aNameWindowsWouldChangeIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, other);
        QVERIFY(putBytes(pathOf(other), "another notebook"));

        const FileWriteResult written = WriteFileSafely(pathOf(name), "new content", {});
        const auto read = ReadWholeFile(pathOf(name));

        QVERIFY(!written.ok);
        QCOMPARE(written.cause, FileErrorCause::NameEndsInDotOrSpace);
        QVERIFY(std::holds_alternative<FileReadError>(read));
        QCOMPARE(std::get<FileReadError>(read).cause, FileErrorCause::NameEndsInDotOrSpace);
        QCOMPARE(fileBytes(pathOf(other)), "another notebook");
        QCOMPARE(othersThan({other}), QStringList());
    }

    // The causes a user meets on Windows are told in the program's words in either language,
    // never in the system's text, which speaks the system's language.
    void theCausesAUserMeetsHaveTheProgramsWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileErrorCause>("cause");
        QTest::newRow("a device") << u"CON"_s << FileErrorCause::DeviceName;
        QTest::newRow("a device with a suffix") << u"lpt1.vhk"_s << FileErrorCause::DeviceName;
        QTest::newRow("a character Windows refuses")
            << u"vihko<1>.vhk"_s << FileErrorCause::InvalidName;
        QTest::newRow("a trailing dot") << u"vihko."_s << FileErrorCause::NameEndsInDotOrSpace;
        QTest::newRow("a folder that is not there")
            << u"puuttuu/vihko.vhk"_s << FileErrorCause::NotFound;
    }

    void theCausesAUserMeetsHaveTheProgramsWords()
    {
        QFETCH(QString, name);
        QFETCH(FileErrorCause, cause);

        const FileWriteResult result = WriteFileSafely(pathOf(name), "new content", {});

        QVERIFY(!result.ok);
        QCOMPARE(result.cause, cause);
        for (const Language language : {Language::Finnish, Language::English}) {
            const QString reason = ReasonIn(language, result.cause, result.error);
            QVERIFY2(!reason.isEmpty() && reason != result.error, qPrintable(reason));
        }
        QCOMPARE(othersThan({}), QStringList());
    }

    // A path longer than the 260 characters of old is written, read and replaced like any other,
    // also in place through a save backup in a data folder as deep.
    void aPathLongerThan260CharactersWorks()
    {
        const QString top = pathOf(QString(100, u'p'));
        const QString folder = top + u'/' + QString(100, u'q') + u'/' + QString(100, u'r');
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u"/vihko.vhk"_s;
        QVERIFY(path.size() > 300);

        QVERIFY(WriteFileSafely(path, "first", {}).ok);
        QCOMPARE(fileBytes(path), "first");
        const FileWriteResult replaced = WriteFileSafely(path, "second", {});
        QVERIFY2(replaced.ok, qPrintable(replaced.error));
        const auto read = ReadWholeFile(path);
        QVERIFY(std::holds_alternative<QByteArray>(read));
        QCOMPARE(std::get<QByteArray>(read), "second");
        QVERIFY(IdentityOfFile(path).exists);

        const QString other = folder + u"/toinen.vhk"_s;
        QVERIFY(::CreateHardLinkW((L"\\\\?\\" + nativePath(other)).c_str(),
                                  (L"\\\\?\\" + nativePath(path)).c_str(), nullptr));
        const QString data = folder + u"/data"_s;
        const FileWriteResult inPlace = WriteFileSafely(path, "third", data);
        QVERIFY2(inPlace.ok, qPrintable(inPlace.error));
        QCOMPARE(fileBytes(other), "third");
        QVERIFY(QDir(data + u'/' + SaveBackupFolder).isEmpty());

        // The recovery copy in a data folder as deep.
        RecoveryCopy kept;
        kept.notebook.SetPageText(1, u"typed"_s);
        kept.keptAt = QDateTime::currentDateTimeUtc();
        RecoveryStore store(data, folder);
        QVERIFY(store.write(based(kept)));
        const std::optional<RecoveryCopy> restored = store.read();
        QVERIFY(restored);
        QCOMPARE(restored->notebook.PageText(1), u"typed"_s);
        store.remove();

        QVERIFY(QDir(top).removeRecursively());
    }

    // A link in the recovery store, at one of its files or folders, pointing elsewhere: reading
    // the store finds no copy there, and removing it leaves the link and what it names alone.
    void aLinkInTheRecoveryStoreIsNeverRemovedThrough_data()
    {
        // The link's place from the store's own folder.
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("folder");
        QTest::newRow("the record") << u"record.json"_s << false;
        QTest::newRow("the copy") << u"1.copy"_s << false;
        QTest::newRow("the journal") << u"1.journal"_s << false;
        QTest::newRow("the store's folder") << u"."_s << true;
        QTest::newRow("the folder unsaved") << u".."_s << true;
    }

    void aLinkInTheRecoveryStoreIsNeverRemovedThrough()
    {
        QFETCH(QString, place);
        QFETCH(bool, folder);
        if (unixPathOf(m_folder.path()).isEmpty())
            QSKIP("Linux links are made under Wine; on Windows itself this needs a junction");
        const QString data = pathOf(u"data"_s);
        const QString elsewhere = pathOf(u"elsewhere"_s);
        const QString program = pathOf(u"program"_s);
        RecoveryStore store(data, program);
        RecoveryCopy kept;
        kept.notebook.SetPageText(1, u"typed"_s);
        kept.keptAt = QDateTime::currentDateTimeUtc();
        QVERIFY(store.write(based(kept)));
        const QString link = QDir::cleanPath(QDir(store.folder()).filePath(place));
        const QString target = QDir(elsewhere).filePath(QFileInfo(link).fileName());
        QVERIFY(QDir().mkpath(elsewhere));
        if (folder) {
            QVERIFY(QDir(link).removeRecursively());
            QVERIFY(QDir().mkpath(target));
        } else {
            QVERIFY(QFile::remove(link));
            QVERIFY(putBytes(target, "the user's own"));
        }
        QVERIFY(makeLinuxLink(target, link));

        // The next start reads the store and finds no copy; Exit removes the store.
        RecoveryStore next(data, program);
        QVERIFY(!next.read());
        next.remove();

        if (folder) {
            QVERIFY2(QFileInfo(target).isDir(), "the folder the link names is still there");
        } else {
            QCOMPARE(fileBytes(target), "the user's own");
        }
        QVERIFY2(QFileInfo::exists(link), "the link is still there");
        QVERIFY(removeWithLinks({data, elsewhere, program}));
    }

    // A store whose lock a killed copy left, naming the very process that starts now (Wine
    // numbers its processes afresh), is offered as any store no running copy holds.
    void aStoreWhoseLockNamesThisProcessIsOffered()
    {
        const QString data = pathOf(u"data"_s);
        const QString program = pathOf(u"program"_s);
        RecoveryCopy kept;
        kept.notebook.SetPageText(1, u"typed"_s);
        kept.keptAt = QDateTime::currentDateTimeUtc();
        const QString lockPath = RecoveryStore(data, program).folder() + u".lock"_s;
        QVERIFY(RecoveryStore(data, program).write(based(kept)));
        // What QLockFile writes for this process, left behind as a killed copy leaves it.
        QByteArray stale;
        {
            QLockFile made(lockPath);
            QVERIFY(made.tryLock(0));
            stale = fileBytes(lockPath);
            made.unlock();
        }
        QVERIFY(putBytes(lockPath, stale));
        QLockFile probe(lockPath);
        QVERIFY2(!probe.tryLock(0), "QLockFile takes the stale lock for this process's own");

        std::vector<RecoveryStore> left = RecoveryStore::left(data, program);

        QCOMPARE(left.size(), 1U);
        const std::optional<RecoveryCopy> offered = left[0].read();
        QVERIFY(offered);
        QCOMPARE(offered->notebook.PageText(1), u"typed"_s);
        QVERIFY2(!QFile::remove(lockPath), "the store's lock is held now");
        left[0].remove();
        left.clear();
        QVERIFY(QDir(data).removeRecursively());
    }

    // A save ended half-way (the program killed) leaves the old file whole under its name; what
    // it wrote lies beside it under a name of its own, which does not end like a notebook.
    void aSaveEndedHalfWayLeavesTheOldFile()
    {
        const QString path = pathOf(u"vihko.vhk"_s);
        QVERIFY(putBytes(path, "old content"));
        QProcess writer;
        QVERIFY(startHolder(writer, {u"save"_s, path}));
        writer.kill();
        QVERIFY2(writer.waitForFinished(60'000), "the writer ended within a minute");

        QCOMPARE(fileBytes(path), "old content");
        for (const QString &other : othersThan({u"vihko.vhk"_s}))
            QVERIFY2(!other.endsWith(u".vhk"_s), qPrintable(other));
        // And the next save goes through.
        const FileWriteResult result = WriteFileSafely(path, "new content", {});
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(fileBytes(path), "new content");
    }

    // A save killed while it writes leaves its temporary file beside the file, and its note in
    // the data folder; the next start removes both, and the file is as it was.
    void theNextStartRemovesWhatAKilledSaveLeft()
    {
        const QString path = pathOf(u"vihko.vhk"_s);
        const QString data = pathOf(u"data"_s);
        QVERIFY(putBytes(path, "old content"));
        QProcess writer;
        QVERIFY(startHolder(writer, {u"save"_s, path, data}));
        writer.kill();
        QVERIFY2(writer.waitForFinished(60'000), "the writer ended within a minute");
        const QStringList left = othersThan({u"vihko.vhk"_s});
        QCOMPARE(left.size(), 1);
        QVERIFY2(left[0].startsWith(u".vihkura-"_s) && left[0].endsWith(u".tmp"_s),
                 qPrintable(left[0]));
        const QString notes = data + u'/' + SavesUnderWayFolder;
        QCOMPARE(QDir(notes).entryList(QDir::Files | QDir::Hidden).size(), 1);

        TidyKilledSaves(data);

        QCOMPARE(fileBytes(path), "old content");
        QCOMPARE(othersThan({u"vihko.vhk"_s}), QStringList());
        QCOMPARE(QDir(notes).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(QDir(data).removeRecursively());
    }

    // Only what a note of the program's own names, of the form of its temporary files and beside
    // a file that is whole, is removed: a file that looks like one stays, and so does one whose
    // file is gone, which may hold the only whole content.
    void whatNoNoteProvesTheProgramsOwnStays_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("noted");
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("no note") << u".vihkura-abcd1234.tmp"_s << false << true;
        QTest::newRow("the file is gone") << u".vihkura-abcd1234.tmp"_s << true << false;
        QTest::newRow("not a temporary file's name") << u"muistio.vhk"_s << true << true;
    }

    void whatNoNoteProvesTheProgramsOwnStays()
    {
        QFETCH(QString, left);
        QFETCH(bool, noted);
        QFETCH(bool, fileThere);
        const QString path = pathOf(u"vihko.vhk"_s);
        const QString data = pathOf(u"data"_s);
        QVERIFY(putBytes(pathOf(left), "the user's own"));
        if (fileThere)
            QVERIFY(putBytes(path, "old content"));
        if (noted)
            QVERIFY(leaveNote(data, path, pathOf(left)));

        TidyKilledSaves(data);

        QCOMPARE(fileBytes(pathOf(left)), "the user's own");
        QVERIFY(QDir(data).removeRecursively());
    }

    // A replace would part the two names, so the file is written in place, through its
    // save backup, which is gone afterwards.
    void aFileWithTwoNamesIsWrittenInPlace()
    {
        const QString path = pathOf(u"vihko.vhk"_s);
        const QString other = pathOf(u"toinen.vhk"_s);
        QVERIFY(putBytes(path, "old content"));
        QVERIFY(::CreateHardLinkW(nativePath(other).c_str(), nativePath(path).c_str(), nullptr));
        const QString data = pathOf(u"data"_s);

        const FileWriteResult result = WriteFileSafely(path, "new content", data);

        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(fileBytes(path), "new content");
        QCOMPARE(fileBytes(other), "new content");
        QVERIFY(QDir(data + u'/' + SaveBackupFolder).isEmpty());
    }

    // A folder that takes no new file: the save goes in place, through its copy in the data
    // folder, and the file is whole afterwards. Under Wine, as root, only an immutable folder
    // (chattr +i) refuses a new file; locked-folder.sh makes one, with vihko.vhk in it, and
    // names it in LOCKED_FOLDER.
    void aFolderThatTakesNoNewFileIsSavedInPlace()
    {
        const QString folder = qEnvironmentVariable("LOCKED_FOLDER");
        if (folder.isEmpty())
            QSKIP("no LOCKED_FOLDER: this case runs in the test tst_windowsfiles_lockedfolder");
        const QString path = QDir(folder).filePath(u"vihko.vhk"_s);
        QCOMPARE(fileBytes(path), "old content");
        const QString data = pathOf(u"data"_s);

        const FileWriteResult result = WriteFileSafely(path, "new content", data);

        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(fileBytes(path), "new content");
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"vihko.vhk"_s});
        QVERIFY(QDir(data + u'/' + SaveBackupFolder).isEmpty());
    }

    void aFolderIsRefused()
    {
        const FileWriteResult write = WriteFileSafely(m_folder.path(), "new", {});
        QVERIFY(!write.ok);
        QCOMPARE(write.cause, FileErrorCause::IsFolder);
        const auto read = ReadWholeFile(m_folder.path());
        QVERIFY(std::holds_alternative<FileReadError>(read));
        QCOMPARE(std::get<FileReadError>(read).cause, FileErrorCause::IsFolder);
    }

    // The identity changes with every save, and not without one.
    void theIdentityTellsVersionsApart()
    {
        const QString path = pathOf(u"vihko.vhk"_s);
        QVERIFY(!IdentityOfFile(path).exists);
        QVERIFY(WriteFileSafely(path, "first", {}).ok);
        const FileIdentity first = IdentityOfFile(path);
        QVERIFY(first.exists);
        QCOMPARE(first.size, 5);
        QVERIFY(first.inode != 0);
        QCOMPARE(IdentityOfFile(path), first);

        QVERIFY(WriteFileSafely(path, "other", {}).ok);
        const FileIdentity second = IdentityOfFile(path);
        QVERIFY(second.exists);
        QCOMPARE(second.size, first.size);
        QVERIFY(second != first);
    }

    // Another program that rewrites the file in place at the same size and puts its last write
    // time back leaves the change time moved, which no program sets.
    void aRewriteWithItsTimePutBackIsTold()
    {
        const QString path = pathOf(u"vihko.vhk"_s);
        QVERIFY(putBytes(path, "first"));
        const FileIdentity before = IdentityOfFile(path);
        const HANDLE file = ::CreateFileW(nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(file != INVALID_HANDLE_VALUE);
        FILETIME written = {};
        DWORD count = 0;
        const bool rewritten = ::GetFileTime(file, nullptr, nullptr, &written) &&
                               ::WriteFile(file, "other", 5, &count, nullptr) && count == 5 &&
                               ::SetFileTime(file, nullptr, nullptr, &written);
        ::CloseHandle(file);
        QVERIFY(rewritten);

        const FileIdentity after = IdentityOfFile(path);
        QCOMPARE(fileBytes(path), "other");
        QCOMPARE(after.size, before.size);
        QCOMPARE(after.modifiedTime, before.modifiedTime);
        QVERIFY(after.statusChangedTime != before.statusChangedTime);
        QVERIFY(after != before);
    }

    // The identity holds a file's times as Windows gives them, in steps of 100 nanoseconds since
    // 1601, for a time of today as for one before 1970 or long after 2262 (where nanoseconds
    // since 1970 no longer fit in 64 bits); the recovery record gives them back exactly.
    void theFileTimesAreWindowsOwn_data()
    {
        QTest::addColumn<qint64>("written");
        // 2027-01-03, and a few steps into the second.
        QTest::newRow("today") << qint64(134'434'080'001'234'567);
        QTest::newRow("before 1970") << qint64(116'443'872'000'000'007);
        // 2300-01-01.
        QTest::newRow("after 2262") << qint64(220'582'656'000'000'009);
    }

    void theFileTimesAreWindowsOwn()
    {
        QFETCH(qint64, written);
        const QString path = pathOf(u"vihko.vhk"_s);
        QVERIFY(putBytes(path, "content"));
        const HANDLE file = ::CreateFileW(nativePath(path).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(file != INVALID_HANDLE_VALUE);
        const FILETIME time{DWORD(quint64(written) & 0xffff'ffff), DWORD(quint64(written) >> 32)};
        const bool set = ::SetFileTime(file, nullptr, nullptr, &time);
        ::CloseHandle(file);
        QVERIFY(set);

        const FileIdentity identity = IdentityOfFile(path);
        QCOMPARE(identity.modifiedTime, written);
        // Changed just now, by setting the time.
        const qint64 year2020 = 132'223'104'000'000'000;
        QVERIFY2(identity.statusChangedTime > year2020,
                 qPrintable(QString::number(identity.statusChangedTime)));

        const QTemporaryDir data;
        RecoveryCopy copy;
        copy.notebook.SetCurrentPath(path);
        copy.fileAsLastSeen = identity;
        copy.keptAt = QDateTime::currentDateTimeUtc();
        RecoveryStore store(data.path(), m_folder.path());
        QVERIFY(store.write(based(copy)));
        const std::optional<RecoveryCopy> read = store.read();
        QVERIFY(read);
        QCOMPARE(read->fileAsLastSeen.modifiedTime, written);
        QCOMPARE(read->fileAsLastSeen.statusChangedTime, identity.statusChangedTime);
        QVERIFY(read->fileAsLastSeen == identity);
    }
};

QTEST_GUILESS_MAIN(WindowsFilesTest)
#include "tst_windowsfiles.moc"
