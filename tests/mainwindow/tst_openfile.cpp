// Opening a notebook that the program is given rather than asks for: a file named on the command
// line, dropped on the editor or handed over by a later start. Each goes through the steps of
// Open after its dialog, with scripted dialogs and real files in a temporary program folder.

#include "support/windowfixture.h"

#include "support/corefiles.h"

#include "encoding/filenames.h"
#include "formats/programfiles.h"

#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = ScriptedDialogs::Shown::Kind;

// The file of a notebook whose first pages hold "page 1", "page 2", ...; pages of it are
// complete and the file ends there.
QByteArray notebookFile(int pages = Notebook::PageCount)
{
    QByteArray bytes;
    for (int page = 1; page <= pages; ++page)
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

// Drags data over the editor and lets it go, as a file manager would; true when the editor
// took the drag.
bool drop(WindowFixture &f, QMimeData &data)
{
    QWidget *viewport = f.editor().viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &dropped);
    return dropped.isAccepted();
}

void makeModified(WindowFixture &f)
{
    QTest::keyClicks(&f.editor(), u"typed"_s);
    QVERIFY(f.window->currentNotebook().Modified());
}

} // namespace

class OpenFileTest : public QObject
{
    Q_OBJECT

private slots:
    void opensAsOpenDoes_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute") << false;
        QTest::newRow("relative to the working folder") << true;
    }

    // As after Open: all pages read, the file is the current path and the tooltip, and the
    // notebook counts as modified.
    void opensAsOpenDoes()
    {
        QFETCH(bool, relative);
        WindowFixture f;
        const QString file = f.folder.filePath(u"muistio.vhk"_s);
        QVERIFY(corefiles::putBytes(file, notebookFile()));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(f.programFolder));
        f.window->openFile(relative ? u"muistio.vhk"_s : file);
        QVERIFY(QDir::setCurrent(previous));

        QCOMPARE(f.page(1), u"page 1"_s);
        QCOMPARE(f.page(20), u"page 20"_s);
        QCOMPARE(f.editor().toPlainText(), u"page 1"_s);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), file);
        QCOMPARE(shownToolTip(f.editor()), file);
        QVERIFY(f.window->currentNotebook().Modified());
        QVERIFY(f.test.dialogs.shown().isEmpty());
    }

    // A name that is not valid UTF-8, as the command line gives it: the file opens, and Save
    // writes that same file.
    void aNameThatIsNotUtf8Opens()
    {
        WindowFixture f;
        const QByteArray raw = QFile::encodeName(f.folder.path()) + "/vihko\xff\xfe.vhk";
        // QTemporaryDir removes only names that are UTF-8.
        const auto removeFile = qScopeGuard([&raw] { ::unlink(raw.constData()); });
        const QString file = DecodeFileName(raw);
        const int made = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(made >= 0);
        const QByteArray bytes = notebookFile();
        QCOMPARE(::write(made, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ::close(made);

        f.window->openFile(file);
        QVERIFY(f.test.dialogs.shown().isEmpty());
        QCOMPARE(f.page(1), u"page 1"_s);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), file);
        QTest::keyClicks(&f.editor(), u"typed "_s);
        f.window->mnuTallenna_Click();
        QVERIFY(f.test.dialogs.shown().isEmpty());
        QVERIFY(!f.window->currentNotebook().Modified());
        const int saved = ::open(raw.constData(), O_RDONLY);
        QVERIFY(saved >= 0);
        char start[12] = {};
        QCOMPARE(::read(saved, start, sizeof start), qsizetype(sizeof start));
        ::close(saved);
        QCOMPARE(QByteArray(start, sizeof start), QByteArray("typed page 1"));
    }

    void unreadableFileChangesNothing()
    {
        WindowFixture f;
        QTest::keyClicks(&f.editor(), u"kept"_s);
        const QString missing = f.folder.filePath(u"missing.vhk"_s);
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        f.test.dialogs.queueConfirm();
        f.window->openFile(missing);

        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Question, Kind::Message}));
        QVERIFY(f.test.dialogs.shown()[1].text.startsWith(
            u"Tiedostoa %1 ei voitu avata."_s.arg(missing)));
        QCOMPARE(f.page(1), u"kept"_s);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), UntitledPath(f.programFolder));
    }

    void shortFileSaysHowManyPages()
    {
        WindowFixture f;
        const QString file = f.folder.filePath(u"lyhyt.vhk"_s);
        QVERIFY(corefiles::putBytes(file, notebookFile(3)));
        f.test.dialogs.queueConfirm();
        f.window->openFile(file);

        QCOMPARE(kinds(f.test.dialogs), QList<Kind>{Kind::Message});
        QCOMPARE(f.test.dialogs.shown()[0].text,
                 u"Tiedosto %1 päättyi kesken: siitä löytyi 3 sivua 20 sivusta."_s.arg(file));
        QCOMPARE(f.page(3), u"page 3"_s);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), file);
    }

    // Yes saves the changed notebook first; with the name dialog cancelled it goes to the untitled
    // file, and then the given file is opened.
    void modifiedNotebookIsAskedAboutFirst()
    {
        WindowFixture f;
        makeModified(f);
        const QString file = f.folder.filePath(u"muistio.vhk"_s);
        QVERIFY(corefiles::putBytes(file, notebookFile()));
        f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.test.dialogs.queueCancel();
        f.window->openFile(file);

        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Question, Kind::Save}));
        Notebook saved(QString{});
        ReadNotebookFile(UntitledPath(f.programFolder), saved);
        QCOMPARE(saved.PageText(1).value_or(QString()), u"typed"_s);
        QCOMPARE(f.page(1), u"page 1"_s);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), file);
    }

    void droppedFileIsOpened_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("unmodified notebook") << false;
        QTest::newRow("modified notebook, answered No") << true;
    }

    // The drop itself only takes the file; it is opened once the drop is over.
    void droppedFileIsOpened()
    {
        QFETCH(bool, modified);
        WindowFixture f;
        if (modified) {
            makeModified(f);
            f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        }
        const QString file = f.folder.filePath(u"pudotettu.vhk"_s);
        QVERIFY(corefiles::putBytes(file, notebookFile()));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        data.setText(QUrl::fromLocalFile(file).toString());
        QVERIFY(drop(f, data));
        QVERIFY(f.test.dialogs.shown().isEmpty());

        QTRY_COMPARE(f.window->currentNotebook().CurrentPath(), file);
        QCOMPARE(f.page(1), u"page 1"_s);
        QCOMPARE(f.editor().toPlainText(), u"page 1"_s);
        QCOMPARE(kinds(f.test.dialogs), modified ? QList<Kind>{Kind::Question} : QList<Kind>{});
        QVERIFY(f.test.dialogs.allUsed());
    }

    void droppedTextIsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("text") << u"dropped words"_s << QList<QUrl>{};
        QTest::newRow("a web address")
            << u"https://example.org/a.vhk"_s << QList<QUrl>{QUrl(u"https://example.org/a.vhk"_s)};
    }

    void droppedTextIsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QList<QUrl>, urls);
        WindowFixture f;
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        data.setText(text);
        QVERIFY(drop(f, data));
        QCoreApplication::processEvents();

        QCOMPARE(f.page(1), text);
        QVERIFY(f.window->currentNotebook().Modified());
        QCOMPARE(f.window->currentNotebook().CurrentPath(), UntitledPath(f.programFolder));
        QVERIFY(f.test.dialogs.shown().isEmpty());
    }

    void handedFileIsOpened()
    {
        WindowFixture f;
        const QString file = f.folder.filePath(u"annettu.vhk"_s);
        QVERIFY(corefiles::putBytes(file, notebookFile()));
        f.window->takeHandedFile(file);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), file);
        QCOMPARE(f.page(2), u"page 2"_s);
    }

    void handedNothingOpensNothing()
    {
        WindowFixture f;
        makeModified(f);
        f.window->takeHandedFile(QString());
        QVERIFY(f.test.dialogs.shown().isEmpty());
        QCOMPARE(f.page(1), u"typed"_s);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), UntitledPath(f.programFolder));
    }

    // While a dialog waits for its answer, the handed file waits for the dialog.
    void handedFileWaitsForAnOpenDialog()
    {
        WindowFixture f;
        f.window->show();
        const QString file = f.folder.filePath(u"annettu.vhk"_s);
        QVERIFY(corefiles::putBytes(file, notebookFile()));
        QDialog dialog(f.window.get());
        dialog.setModal(true);
        dialog.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);

        f.window->takeHandedFile(file);
        QTest::qWait(600);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), UntitledPath(f.programFolder));
        dialog.accept();
        QTRY_COMPARE(f.window->currentNotebook().CurrentPath(), file);
        QCOMPARE(f.page(1), u"page 1"_s);
    }
};

QTEST_MAIN(OpenFileTest)
#include "tst_openfile.moc"
