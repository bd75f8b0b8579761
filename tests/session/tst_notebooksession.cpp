// New, Open, Save, Save As, the save question and the questions of a start of the notebook's
// session, without a window: the page on screen is a stand-in that holds what was typed, the
// dialogs are scripted and the files are real ones in a temporary program folder and data folder;
// faults are injected with paths that cannot be written.

#include "encoding/editorlines.h"
#include "session/notebooksession.h"

#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "notebook/notebook.h"
#include "platform/commondialog.h"
#include "storage/atomicfile.h"
#include "storage/savebackup.h"
#include "storage/savesunderway.h"
#include "support/corefiles.h"
#include "support/scripteddialogs.h"
#include "support/testprinters.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = ScriptedDialogs::Shown::Kind;

// The page on screen as the session sees it: the selected page, the text typed on pages and not
// stored yet, and the path last shown.
class TypedPage : public NotebookSession::Page
{
public:
    int selected() const override { return m_selected; }
    void sync(Notebook &notebook) override
    {
        for (const auto &[page, text] : m_typed)
            notebook.SetPageText(page, text);
        m_typed.clear();
    }
    void putTyped(Notebook &notebook) const override
    {
        for (const auto &[page, text] : m_typed)
            notebook.SetPageText(page, text);
    }
    void show(const Notebook &) override
    {
        m_typed.clear();
        ++shows;
    }
    void select(int page, const Notebook &notebook) override
    {
        m_selected = page;
        show(notebook);
    }
    void startAfresh() override {}
    void showPath(const QString &path) override { shownPath = path; }

    // Adds text to what the selected page holds, as typing at its end would.
    void type(NotebookSession &session, const QString &text)
    {
        const auto typed = m_typed.find(m_selected);
        const QString before = typed != m_typed.end()
                                   ? typed->second
                                   : session.notebook().PageText(m_selected).value_or(QString());
        m_typed[m_selected] = before + text;
        session.noteChange({m_selected, InEditorLines(before).size(), 0, InEditorLines(text)});
    }

    QString shownPath;
    int shows = 0;

private:
    int m_selected = 1;
    std::map<int, QString> m_typed;
};

// A session on a program folder of its own, with the user's data folder inside it, in the
// language of code.
struct SessionFixture
{
    explicit SessionFixture(const QString &code = {})
        : printers(folder.filePath(u"printed.pdf"_s)),
          cmd(dialogs, printers, nullptr, TextIn(Language::None, Text::FileFilter)),
          session(dialogs, cmd, nullptr, folder.path(), dataFolder(), page)
    {
        session.setLanguage(LanguageOf(code));
    }

    void type(const QString &text) { page.type(session, text); }
    QString untitled() const { return UntitledPath(folder.path()); }
    QString dataFolder() const { return folder.filePath(u"data"_s); }
    QString pageText(int number) { return session.upToDate().PageText(number).value_or(QString()); }

    // Opens a notebook whose first page holds text and saves it again, as the user would: the
    // notebook is then not modified and no dialog is on record.
    void openFirstPage(const QString &text)
    {
        Notebook notebook(QString{});
        notebook.SetPageText(1, text);
        const QString path = folder.filePath(u"first.vhk"_s);
        if (!WriteNotebookFile(path, notebook).ok)
            QTest::qFail("the notebook file could not be written", __FILE__, __LINE__);
        dialogs.queueFileName(path);
        session.open();
        session.save();
        if (pageText(1) != text || session.upToDate().Modified())
            QTest::qFail("the notebook did not open as saved", __FILE__, __LINE__);
        dialogs.clearShown();
    }

    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    PdfPrinters printers;
    CommonDialog cmd;
    TypedPage page;
    NotebookSession session;
};

// The file of the notebook when page 1 holds text and the others are empty.
QByteArray fileOfFirstPage(const QByteArray &text)
{
    return corefiles::records({text});
}

// The file of a notebook whose page k holds "page k", as Save writes it.
QByteArray numberedNotebook()
{
    QByteArray bytes;
    for (int page = 1; page <= Notebook::PageCount; ++page)
        bytes += corefiles::record("page " + QByteArray::number(page));
    return bytes;
}

QList<Kind> kinds(const ScriptedDialogs &dialogs)
{
    QList<Kind> shown;
    for (const ScriptedDialogs::Shown &dialog : dialogs.shown())
        shown.append(dialog.kind);
    return shown;
}

} // namespace

class NotebookSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void newOfAnUnmodifiedNotebookAsksNothing()
    {
        SessionFixture f;
        f.session.startNew();
        QVERIFY(f.dialogs.shown().isEmpty());
        QVERIFY(!f.session.upToDate().Modified());
    }

    void promptNamesTheFileInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        const QString finnishStart = u"Tiedostoa "_s;
        const QString finnishEnd = u" on muutettu. Haluatko tallentaa muutokset?"_s;
        QTest::newRow("fin") << u"fin"_s << finnishStart << finnishEnd;
        QTest::newRow("usa") << u"usa"_s << u"File "_s << u" has changed. Do you want save it?"_s;
        // Without a language the menus are Finnish, and so is the question.
        QTest::newRow("none") << QString() << finnishStart << finnishEnd;
        QTest::newRow("unknown") << u"FIN"_s << finnishStart << finnishEnd;
    }

    void promptNamesTheFileInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, start);
        QFETCH(QString, end);
        SessionFixture f(language);
        f.type(u"x"_s);
        f.dialogs.queueAnswer(Dialogs::Answer::No);
        f.session.startNew();

        QCOMPARE(f.dialogs.shown().size(), 1);
        const ScriptedDialogs::Shown &asked = f.dialogs.shown().constFirst();
        QCOMPARE(asked.kind, Kind::Question);
        QCOMPARE(asked.caption, u"Vihkura 99"_s);
        QCOMPARE(asked.text, start + f.untitled() + end);
    }

    void promptYesSavesAnUntitledNotebookThroughSaveAs()
    {
        SessionFixture f;
        f.type(u"abc"_s);
        const QString file = f.folder.filePath(u"chosen.vhk"_s);
        f.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.dialogs.queueFileName(file);
        f.session.startNew();

        QCOMPARE(kinds(f.dialogs), (QList<Kind>{Kind::Question, Kind::Save}));
        QCOMPARE(f.dialogs.shown()[1].text, u"Vihkurat (*.vhk)"_s);
        QCOMPARE(corefiles::fileBytes(file), fileOfFirstPage("abc"));
        QVERIFY(!QFile::exists(f.untitled()));
        // New goes on after the save and leaves an untitled notebook.
        QCOMPARE(f.session.upToDate().CurrentPath(), f.untitled());
        QCOMPARE(f.pageText(1), QString());
    }

    void openCancelledChangesNothing()
    {
        SessionFixture f;
        f.type(u"kept"_s);
        f.dialogs.queueAnswer(Dialogs::Answer::No);
        f.dialogs.queueCancel();
        f.session.open();

        QCOMPARE(f.page.shows, 0);
        QCOMPARE(f.pageText(1), u"kept"_s);
        QCOMPARE(f.session.upToDate().CurrentPath(), f.untitled());
        QVERIFY(f.session.upToDate().Modified());
        QCOMPARE(f.cmd.ErrorNumber(), 32755);
        QVERIFY(f.dialogs.allUsed());
    }

    void saveAsWritesTheChosenFile()
    {
        SessionFixture f;
        f.type(u"abc"_s);
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"new.vhk"_s));
        f.dialogs.queueFileName(file);
        f.session.saveAs();

        QCOMPARE(corefiles::fileBytes(file), fileOfFirstPage("abc"));
        QCOMPARE(corefiles::fileBytes(file).size(), 463);
        QCOMPARE(f.session.upToDate().CurrentPath(), file);
        QCOMPARE(f.page.shownPath, file);
        QVERIFY(!f.session.upToDate().Modified());
        QCOMPARE(kinds(f.dialogs), QList<Kind>{Kind::Save});
    }

    void saveAsReplacesAFileWithoutAsking()
    {
        SessionFixture f;
        const QString file = f.folder.filePath(u"old.vhk"_s);
        QVERIFY(corefiles::putBytes(file, "old content"));
        f.type(u"new"_s);
        f.dialogs.queueFileName(file);
        f.session.saveAs();
        QCOMPARE(corefiles::fileBytes(file), fileOfFirstPage("new"));
        QCOMPARE(kinds(f.dialogs), QList<Kind>{Kind::Save});
    }

    void saveAsCancelledChangesNothing()
    {
        SessionFixture f;
        f.type(u"abc"_s);
        f.dialogs.queueCancel();
        f.session.saveAs();
        QVERIFY(f.session.upToDate().Modified());
        QCOMPARE(f.session.upToDate().CurrentPath(), f.untitled());
        QCOMPARE(QDir(f.folder.path()).entryList({u"*.vhk"_s}, QDir::Files), QStringList());
    }

    void saveAsThatCannotWriteKeepsTheNotebookModified_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");
        QTest::newRow("fin") << u"fin"_s << u"Tiedostoa %1 ei voitu tallentaa."_s;
        QTest::newRow("usa") << u"usa"_s << u"The file %1 could not be saved."_s;
    }

    void saveAsThatCannotWriteKeepsTheNotebookModified()
    {
        QFETCH(QString, language);
        QFETCH(QString, start);
        SessionFixture f(language);
        QVERIFY(corefiles::putBytes(f.folder.filePath(u"plain.txt"_s), "text"));
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"plain.txt/x.vhk"_s));
        f.type(u"work"_s);
        f.dialogs.queueFileName(file);
        f.session.saveAs();

        QCOMPARE(kinds(f.dialogs), (QList<Kind>{Kind::Save, Kind::Message}));
        const ScriptedDialogs::Shown &told = f.dialogs.shown()[1];
        QCOMPARE(told.icon, Dialogs::Icon::Critical);
        QVERIFY2(told.text.startsWith(start.arg(file) + u"\n\n"_s), qPrintable(told.text));
        QVERIFY(told.text.size() > start.arg(file).size() + 2); // the system's reason follows
        QVERIFY(f.session.upToDate().Modified());
        QCOMPARE(f.session.upToDate().CurrentPath(), f.untitled());
        QVERIFY(f.page.shownPath.isEmpty());
    }

    void saveOfAnUntitledNotebookWithTheDialogCancelledWritesTheUntitledFile()
    {
        SessionFixture f;
        f.type(u"abc"_s);
        f.dialogs.queueCancel();
        f.session.save();

        QCOMPARE(kinds(f.dialogs), QList<Kind>{Kind::Save});
        QCOMPARE(corefiles::fileBytes(f.untitled()), fileOfFirstPage("abc"));
        QCOMPARE(f.page.shownPath, f.untitled());
        QVERIFY(!f.session.upToDate().Modified());
    }

    void saveOfAnUntitledNotebookWritesTheChosenFile()
    {
        SessionFixture f;
        f.type(u"abc"_s);
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"chosen.vhk"_s));
        f.dialogs.queueFileName(file);
        f.session.save();

        QCOMPARE(corefiles::fileBytes(file), fileOfFirstPage("abc"));
        QVERIFY(!QFile::exists(f.untitled()));
        QCOMPARE(f.session.upToDate().CurrentPath(), file);
        QVERIFY(!f.session.upToDate().Modified());
        QCOMPARE(kinds(f.dialogs), QList<Kind>{Kind::Save});
    }

    void saveOfANamedNotebookWritesItWithoutADialog()
    {
        SessionFixture f;
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"named.vhk"_s));
        f.dialogs.queueFileName(file);
        f.session.saveAs();
        f.type(u"later"_s);
        f.session.save();
        QCOMPARE(corefiles::fileBytes(file), fileOfFirstPage("later"));
        QCOMPARE(kinds(f.dialogs), QList<Kind>{Kind::Save});
        QVERIFY(!f.session.upToDate().Modified());
    }

    // Only the exact untitled path counts as untitled; a name that differs in letter case is a
    // file of its own.
    void saveAfterOpeningTheUntitledFile_data()
    {
        QTest::addColumn<bool>("sameCase");
        QTest::newRow("untitled") << true;
        QTest::newRow("other case") << false;
    }

    void saveAfterOpeningTheUntitledFile()
    {
        QFETCH(bool, sameCase);
        SessionFixture f;
        const QString file =
            sameCase ? f.untitled() : QDir::toNativeSeparators(f.folder.filePath(u"NIMETÖN.vhk"_s));
        QVERIFY(corefiles::putBytes(file, numberedNotebook()));
        f.dialogs.queueFileName(file);
        f.session.open();
        f.dialogs.clearShown();
        if (sameCase)
            f.dialogs.queueCancel();
        f.session.save();

        QCOMPARE(kinds(f.dialogs), sameCase ? QList<Kind>{Kind::Save} : QList<Kind>{});
        QVERIFY(f.dialogs.allUsed());
        QVERIFY(!f.session.upToDate().Modified());
    }

    void saveThatCannotWriteKeepsTheNotebookModified()
    {
        SessionFixture f;
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"named.vhk"_s));
        f.dialogs.queueFileName(file);
        f.session.saveAs();
        const QByteArray saved = corefiles::fileBytes(file);
        // The file's place becomes a folder, which the atomic write cannot replace.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir(f.folder.path()).mkpath(u"named.vhk/inside"_s));
        f.type(u"unsaved"_s);
        f.dialogs.clearShown();
        f.session.save();

        QCOMPARE(kinds(f.dialogs), QList<Kind>{Kind::Message});
        QVERIFY(f.dialogs.shown()[0].text.startsWith(u"Tiedostoa "_s + file));
        QVERIFY(f.session.upToDate().Modified());
        QCOMPARE(f.session.upToDate().CurrentPath(), file);
        QVERIFY(!saved.isEmpty());
    }

    void saveAsThatFailsEndsSave()
    {
        SessionFixture f;
        QVERIFY(corefiles::putBytes(f.folder.filePath(u"plain.txt"_s), "text"));
        f.type(u"work"_s);
        f.dialogs.queueFileName(f.folder.filePath(u"plain.txt/x.vhk"_s));
        f.session.save();
        QCOMPARE(kinds(f.dialogs), (QList<Kind>{Kind::Save, Kind::Message}));
        QVERIFY(!QFile::exists(f.untitled()));
        QVERIFY(f.session.upToDate().Modified());
    }

    // Save of an untitled notebook writes the chosen file twice, and tells of the "?" once.
    void saveTellsHowManyCharactersBecameQuestionMarks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("fin, two") << u"fin"_s << true << u"a\u0394b\u4e00"_s
                                  << u"Tiedosto %1 tallennettiin, mutta 2 merkkiä ei voitu "
                                     u"tallentaa sellaisenaan: ne korvattiin merkillä \"?\"."_s;
        QTest::newRow("fin, one") << u"fin"_s << true << u"\u0394"_s
                                  << u"Tiedosto %1 tallennettiin, mutta 1 merkki ei voitu "
                                     u"tallentaa sellaisenaan: se korvattiin merkillä \"?\"."_s;
        QTest::newRow("usa, one") << u"usa"_s << true << u"\u0394"_s
                                  << u"The file %1 was saved, but 1 character could not be "
                                     u"stored as it is and became \"?\"."_s;
        QTest::newRow("usa, two, by Save")
            << u"usa"_s << false << u"\u0394b\u4e00"_s
            << u"The file %1 was saved, but 2 characters could not be stored as they are and "
               u"became \"?\"."_s;
    }

    void saveTellsHowManyCharactersBecameQuestionMarks()
    {
        QFETCH(QString, language);
        QFETCH(bool, saveAs);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SessionFixture f(language);
        f.type(text);
        // A "%2" in the name must stay as it is in the message.
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"greek %2.vhk"_s));
        f.dialogs.queueFileName(file);
        if (saveAs)
            f.session.saveAs();
        else
            f.session.save();

        QCOMPARE(kinds(f.dialogs), (QList<Kind>{Kind::Save, Kind::Message}));
        QCOMPARE(f.dialogs.shown()[1].text, QString(message).replace(u"%1"_s, file));
        QCOMPARE(f.dialogs.shown()[1].icon, Dialogs::Icon::Warning);
        QVERIFY(corefiles::fileBytes(file).startsWith(
            QString(text).replace(QRegularExpression(u"[^ab]"_s), u"?"_s).toLatin1()));
        QVERIFY(!f.session.upToDate().Modified());
    }

    void saveAsksBeforeReplacingAFileChangedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("answer");
        QTest::newRow("rewritten, Yes") << u"rewrite"_s << int(Dialogs::Answer::Yes);
        QTest::newRow("rewritten, No") << u"rewrite"_s << int(Dialogs::Answer::No);
        // Another program that saves as this one does: a new file renamed over the old one, of
        // the same size and with the same time.
        QTest::newRow("replaced alike, No") << u"replace"_s << int(Dialogs::Answer::No);
        QTest::newRow("touched, Yes") << u"touch"_s << int(Dialogs::Answer::Yes);
        // Rewritten in place at the same size, its modification time put back as touch -r does.
        QTest::newRow("time put back, No") << u"time put back"_s << int(Dialogs::Answer::No);
    }

    // Yes overwrites; No leaves the file and the notebook as they are.
    void saveAsksBeforeReplacingAFileChangedElsewhere()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        SessionFixture f(u"usa"_s);
        f.openFirstPage(u"mine"_s);
        const QString path = f.session.upToDate().CurrentPath();
        const QByteArray mine = corefiles::fileBytes(path);
        f.type(u" and more"_s);

        QByteArray theirs = fileOfFirstPage("theirs");
        if (change == u"rewrite") {
            QVERIFY(corefiles::putBytes(path, theirs));
        } else if (change == u"replace") {
            theirs = fileOfFirstPage("ours");
            QCOMPARE(theirs.size(), mine.size());
            const QString other = f.folder.filePath(u"other.vhk"_s);
            QVERIFY(corefiles::putBytes(other, theirs));
            QFile(other).setFileTime(QFileInfo(path).lastModified(),
                                     QFileDevice::FileModificationTime);
            QCOMPARE(
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
                0);
        } else if (change == u"time put back") {
            theirs = fileOfFirstPage("ours");
            QCOMPARE(theirs.size(), mine.size());
            struct stat before = {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
            QVERIFY(corefiles::putBytes(path, theirs));
            const std::array<timespec, 2> times{before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times.data(), 0),
                     0);
            struct stat after = {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        } else {
            theirs = mine;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
        }
        f.dialogs.queueAnswer(Dialogs::Answer(answer));
        f.session.save();

        QCOMPARE(kinds(f.dialogs), QList<Kind>{Kind::Question});
        QCOMPARE(f.dialogs.shown()[0].text,
                 u"The file %1 has been changed by another program since it was opened or saved "
                 u"here. Do you want to replace it with this notebook?"_s.arg(path));
        const bool yes = answer == int(Dialogs::Answer::Yes);
        QCOMPARE(corefiles::fileBytes(path), yes ? fileOfFirstPage("mine and more") : theirs);
        QCOMPARE(f.session.upToDate().Modified(), !yes);
        QCOMPARE(f.pageText(1), u"mine and more"_s);
        QCOMPARE(f.session.upToDate().CurrentPath(), path);

        // Once written here, or once the user chose to keep the other file, the next Save asks
        // again only about a new change: after Yes it asks nothing.
        f.dialogs.clearShown();
        if (!yes)
            f.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.session.save();
        QCOMPARE(kinds(f.dialogs), yes ? QList<Kind>{} : QList<Kind>{Kind::Question});
        QCOMPARE(corefiles::fileBytes(path), fileOfFirstPage("mine and more"));
    }

    // Saves of this program's own leave nothing to ask about, and Save As to a new name asks
    // nothing although the file it came from changed.
    void onlyAChangeElsewhereIsAsked()
    {
        SessionFixture f;
        f.openFirstPage(u"one"_s);
        const QString path = f.session.upToDate().CurrentPath();
        for (const QString &more : {u" two"_s, u" three"_s}) {
            f.type(more);
            f.session.save();
        }
        QCOMPARE(kinds(f.dialogs), QList<Kind>{});
        QCOMPARE(corefiles::fileBytes(path), fileOfFirstPage("one two three"));

        QVERIFY(corefiles::putBytes(path, "changed elsewhere"));
        const QString other = f.folder.filePath(u"other.vhk"_s);
        f.dialogs.queueFileName(other);
        f.session.saveAs();
        QCOMPARE(kinds(f.dialogs), QList<Kind>{Kind::Save});
        QCOMPARE(corefiles::fileBytes(other), fileOfFirstPage("one two three"));
        QCOMPARE(corefiles::fileBytes(path), QByteArray("changed elsewhere"));
        QCOMPARE(f.session.upToDate().CurrentPath(), other);
    }

    void aStartWithoutACopyAsksNothing()
    {
        SessionFixture f;
        f.session.offerRecoveryCopy();
        QVERIFY(f.dialogs.shown().isEmpty());
        QVERIFY(!f.session.upToDate().Modified());
    }

    // A save cut short while it wrote a file in place left the file short and its whole save
    // backup in the data folder: the next start says so and offers to write the backup back. Yes
    // does, and leaves nothing behind; No leaves the file and the backup, and is not asked again.
    void unfinishedSaveIsOfferedAtTheNextStart_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(Dialogs::Answer::Yes);
        QTest::newRow("No") << int(Dialogs::Answer::No);
    }

    void unfinishedSaveIsOfferedAtTheNextStart()
    {
        QFETCH(int, answer);
        SessionFixture f;
        const QString target = f.folder.filePath(u"kesken.vhk"_s);
        const QByteArray whole = corefiles::records({"koko vihko"});
        const QByteArray cut = whole.left(7);
        const QString copy = SaveBackupPath(f.dataFolder(), target);
        const QString note = QFileInfo(copy).dir().filePath(InPlaceNoteName(target));
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QVERIFY(corefiles::putBytes(target, cut));
        QVERIFY(corefiles::putBytes(copy, whole));
        QVERIFY(corefiles::putBytes(note, InPlaceNote(target)));

        f.dialogs.queueAnswer(Dialogs::Answer(answer));
        f.session.offerUnfinishedSaves();
        f.session.offerRecoveryCopy();
        QCOMPARE(f.dialogs.shown().size(), 1);
        const QString asked = f.dialogs.shown()[0].text;
        QCOMPARE(f.dialogs.shown()[0].kind, Kind::Question);
        QVERIFY2(asked.contains(target) && asked.contains(copy), qPrintable(asked));

        const bool yes = answer == int(Dialogs::Answer::Yes);
        QCOMPARE(corefiles::fileBytes(target), yes ? whole : cut);
        QCOMPARE(QFile::exists(copy), !yes);
        QVERIFY(!QFile::exists(note));
        QVERIFY(!f.session.upToDate().Modified());

        // The next start.
        NotebookSession next(f.dialogs, f.cmd, nullptr, f.folder.path(), f.dataFolder(), f.page);
        f.dialogs.clearShown();
        next.offerUnfinishedSaves();
        next.offerRecoveryCopy();
        QVERIFY(f.dialogs.shown().isEmpty());
    }

    // A save killed while it wrote its temporary file left it beside a file that is whole, with
    // its note in the data folder: the start removes both without a question.
    void theStartRemovesWhatAKilledSaveLeft()
    {
        SessionFixture f;
        const QString target = f.folder.filePath(u"vihko.vhk"_s);
        const QString temporary = f.folder.filePath(u".vihkura-abcd1234.tmp"_s);
        QVERIFY(corefiles::putBytes(target, fileOfFirstPage("koko")));
        QVERIFY(corefiles::putBytes(temporary, "kesken"));
        const QDir notes(f.dataFolder() + u'/' + SavesUnderWayFolder);
        QByteArray note;
        QString noteName;
        {
            SaveUnderWay underWay(f.dataFolder(), target);
            underWay.writes(temporary);
            const QStringList names = notes.entryList(QDir::Files);
            QCOMPARE(names.size(), 1);
            noteName = names[0];
            note = corefiles::fileBytes(notes.filePath(noteName));
        }
        // What the kill left: the note stays, as the save never ended.
        QVERIFY(corefiles::putBytes(notes.filePath(noteName), note));

        f.session.offerUnfinishedSaves();

        QVERIFY(f.dialogs.shown().isEmpty());
        QVERIFY(!QFile::exists(temporary));
        QCOMPARE(notes.entryList(QDir::Files), QStringList());
        QCOMPARE(corefiles::fileBytes(target), fileOfFirstPage("koko"));
    }
};

QTEST_GUILESS_MAIN(NotebookSessionTest)
#include "tst_notebooksession.moc"
