// Save and Save As of the notebook's session, without a window: the page on screen is a stand-in
// that holds what was typed, the dialogs are scripted and the files are real ones in a temporary
// program folder; faults are injected with paths that cannot be written.

#include "notebooksession.h"

#include "commondialog.h"
#include "corefiles.h"
#include "notebook.h"
#include "programfiles.h"
#include "scripteddialogs.h"
#include "testprinters.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <map>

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
        // Each pending text goes to the page it was typed on, whichever page is selected now.
        // Clearing the map afterwards keeps a later sync from writing old text over newer.
        for (const auto &[page, text] : m_typed)
            notebook.SetPageText(page, text);
        m_typed.clear();
    }
    // Showing the notebook drops whatever was typed and not yet synced, as an editor does when its
    // text is replaced. select() goes through here as well, so pending text has to be synced
    // before a page is selected.
    void show(const Notebook &) override { m_typed.clear(); }
    void select(int page, const Notebook &notebook) override
    {
        m_selected = page;
        show(notebook);
    }
    void showPath(const QString &path) override { shownPath = path; }

    // Adds text to what the selected page holds, as typing at its end would.
    void type(NotebookSession &session, const QString &text)
    {
        // Pending text wins over the notebook's, which may be older: typing "ab" and then "c"
        // without a sync gives "abc". With nothing pending the stored page is the start, and a
        // page without a value counts as empty.
        const auto typed = m_typed.find(m_selected);
        const QString before = typed != m_typed.end()
                                   ? typed->second
                                   : session.notebook().PageText(m_selected).value_or(QString());
        m_typed[m_selected] = before + text;
        // Told only after the map holds the text, so a sync made from this call would already find
        // it.
        session.noteChange();
    }

    // Stays empty until the session shows a path, which is how a failed save is seen not to have
    // announced one.
    QString shownPath;

private:
    int m_selected = 1;
    // Holds the whole new text of a page, not just the letters added, because sync() replaces the
    // page with it.
    std::map<int, QString> m_typed;
};

// A session on a program folder of its own, with the user's data folder inside it, in the
// language of code.
struct SessionFixture
{
    explicit SessionFixture(const QString &code = {})
        : printers(folder.filePath(u"printed.pdf"_s)),
          cmd(dialogs, printers, nullptr, TextIn(Language::None, Text::FileFilter)),
          session(dialogs, cmd, nullptr, folder.path(), folder.filePath(u"data"_s), page)
    {
        // Only the session gets the language; the file filter above is the Language::None one for
        // each code. With an empty code the messages come in Finnish, which a test below relies
        // on.
        session.setLanguage(LanguageOf(code));
    }

    void type(const QString &text) { page.type(session, text); }
    QString untitled() const { return UntitledPath(folder.path()); }

    // The order of the members matters, as they are built from the top and destroyed from the
    // bottom. The folder's path goes into printers and session, cmd takes dialogs and printers,
    // and session takes nearly all of them. The folder on disk is therefore removed last.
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
    // Pages count from 1, so the records run from "page 1" up to the last page with no gap.
    for (int page = 1; page <= Notebook::PageCount; ++page)
        bytes += corefiles::record("page " + QByteArray::number(page));
    return bytes;
}

// Keeps only the kind of each dialog, in the order shown, so that one comparison checks how many
// there were, which ones and in what order.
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
    void saveAsWritesTheChosenFile()
    {
        SessionFixture f;
        f.type(u"abc"_s);
        // The path is later compared as text with what the session keeps, so it is given the
        // platform's separators first.
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"new.vhk"_s));
        // The answer has to be queued before the command runs, since the command does not return
        // until its dialog has been answered.
        f.dialogs.queueFileName(file);
        f.session.saveAs();

        QCOMPARE(corefiles::fileBytes(file), fileOfFirstPage("abc"));
        // The expected bytes come from a helper, so the length is also pinned by a plain number:
        // three letters on page 1 and the other pages empty.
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
        // A question about replacing the file would appear here as a second dialog.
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
        // The pattern would also match the untitled file, so this shows that a cancelled Save As
        // does not fall back to it, as a cancelled Save does.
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
        // A plain file stands where the chosen path needs a folder, so nothing can be created
        // below it.
        QVERIFY(corefiles::putBytes(f.folder.filePath(u"plain.txt"_s), "text"));
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"plain.txt/x.vhk"_s));
        f.type(u"work"_s);
        f.dialogs.queueFileName(file);
        f.session.saveAs();

        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The check also comes before shown()[1] is read, which needs two dialogs.
        QCOMPARE(kinds(f.dialogs), (QList<Kind>{Kind::Save, Kind::Message}));
        const ScriptedDialogs::Shown &told = f.dialogs.shown()[1];
        QCOMPARE(told.icon, Dialogs::Icon::Critical);
        // Only the start is compared, as the reason after the blank line depends on the system.
        // The 2 in the next check is the length of these two line feeds.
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
        // Cancelling the dialog does not cancel the Save: the text goes to the untitled path,
        // which is then shown as the notebook's file.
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
        // With a file chosen, the untitled file must not appear as well.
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
        // The one dialog is that of the first saveAs(), which gave the notebook its name; save()
        // adds none.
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
        // Drops the Open dialog from the record, so that the comparison below sees only what
        // save() shows.
        f.dialogs.clearShown();
        // An answer is queued only where a dialog is expected. In the other case it would be left
        // over and allUsed() would fail.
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
        // Read before the file is removed; the last check uses it to show that the first save had
        // written something.
        const QByteArray saved = corefiles::fileBytes(file);
        // The file's place becomes a folder, which the atomic write cannot replace.
        QVERIFY(QFile::remove(file));
        // mkpath makes named.vhk and a folder inside it, so the place is not an empty folder that
        // could simply be removed to make room.
        QVERIFY(QDir(f.folder.path()).mkpath(u"named.vhk/inside"_s));
        f.type(u"unsaved"_s);
        f.dialogs.clearShown();
        f.session.save();

        QCOMPARE(kinds(f.dialogs), QList<Kind>{Kind::Message});
        // The fixture has no language code here, so the message is the Finnish one.
        QVERIFY(f.dialogs.shown()[0].text.startsWith(u"Tiedostoa "_s + file));
        QVERIFY(f.session.upToDate().Modified());
        // A failed save keeps the name the notebook already had and does not turn it back into an
        // untitled one.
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
        // One message only: a Save As that fails ends the whole Save. Cancelling the dialog is
        // different, as there the untitled file is written.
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
        // The count belongs to the text, not to the writes: two replaced characters give 2
        // although the file is written twice.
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
        // The notebook counts as saved even though some characters were replaced in the file.
        QVERIFY(!f.session.upToDate().Modified());
    }
};

// No widgets are made here, so the tests run on a core application without a display.
QTEST_GUILESS_MAIN(NotebookSessionTest)
#include "tst_notebooksession.moc"
