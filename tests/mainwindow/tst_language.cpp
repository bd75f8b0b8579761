// The menus' language: the captions at start-up for each first line of asetus.ini, the
// Finnish/English toggle in each state, the context menu's captions, and what never changes.

#include "windowfixture.h"

#include "heardnotices.h"
#include "menuform.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds real main windows from chosen settings bytes and compares the captions they show with a
// table written out in this test. The start-up tests feed a first line and expect one column of
// that table; the toggle tests run the language command through its action, its slot or Ctrl+T and
// expect the other language, reading the language code beside the captions. Design is the column
// for a code that is neither exactly "fin" nor "usa". The hidden context menu form is counted over
// the whole process, so that test needs each earlier window to have taken its form away with it.
enum class Column { Design, Fin, Usa };

// One row for each item, found by its object name. Design and Fin are kept apart because some rows
// differ only in the access key: mnuTulosta is "T&ulosta..." in one and "Tu&losta..." in the
// other.
struct Expected
{
    QString item;
    QString design;
    QString fin;
    QString usa;

    const QString &caption(Column column) const
    {
        return column == Column::Fin ? fin : column == Column::Usa ? usa : design;
    }
};

// The captions the user must see, written out here on their own rather than read from the
// program's table.
const QList<Expected> expectedCaptions = {
    {u"mnuTiedosto"_s, u"&Tiedosto"_s, u"&Tiedosto"_s, u"&File"_s},
    {u"mnuUusi"_s, u"&Uusi"_s, u"&Uusi"_s, u"&New"_s},
    {u"mnuAvaa"_s, u"&Avaa..."_s, u"&Avaa..."_s, u"&Open..."_s},
    {u"mnuTallenna"_s, u"&Tallenna"_s, u"&Tallenna"_s, u"&Save"_s},
    {u"mnuTallennaNimella"_s, u"Tallenna &nimellä..."_s, u"Tallenna &nimellä..."_s,
     u"Save &As..."_s},
    {u"mnuTulosta"_s, u"T&ulosta..."_s, u"Tu&losta..."_s, u"&Print..."_s},
    {u"mnuTulostimenAsetukset"_s, u"Tulo&stimen asetukset..."_s, u"Tul&ostimen asetukset..."_s,
     u"P&rinter Setup..."_s},
    {u"mnuLopeta"_s, u"&Lopeta"_s, u"&Lopeta"_s, u"E&xit"_s},
    {u"mnuMuokkaa"_s, u"&Muokkaa"_s, u"&Muokkaa"_s, u"&Edit"_s},
    {u"mnuLeikkaa"_s, u"&Leikkaa"_s, u"&Leikkaa"_s, u"&Cut"_s},
    {u"mnuLiita"_s, u"L&iitä"_s, u"L&iitä"_s, u"&Paste"_s},
    {u"mnuKopioi"_s, u"&Kopioi"_s, u"&Kopioi"_s, u"C&opy"_s},
    {u"mnuOhje"_s, u"&Ohje"_s, u"&Ohje"_s, u"&Help"_s},
    {u"mnuTietoja"_s, u"Tietoja..."_s, u"&Tietoja..."_s, u"&About..."_s},
    {u"mnuTaustavari"_s, u"&Taustan väri..."_s, u"T&austan väri..."_s, u"&Background color..."_s},
    {u"mnuTekstinVari"_s, u"T&ekstin väri..."_s, u"T&ekstin väri..."_s, u"F&oreground color..."_s},
};

// The caption the user sees for an item: a menu's title or an action's text.
QString shownCaption(Ohjelma &window, const QString &item)
{
    // The order matters: Menu() creates the hidden form when there is none yet, so it is asked
    // only after both searches of the window have found nothing.
    if (const auto *menu = window.findChild<QMenu *>(item))
        return menu->title();
    if (const auto *action = window.findChild<QAction *>(item))
        return action->text();
    if (const auto *action = window.Menu().findChild<QAction *>(item))
        return action->text();
    // No row expects this text, so a missing item fails the comparison with its name in the output
    // instead of through a null pointer.
    return u"(no item %1)"_s.arg(item);
}

// A failing QCOMPARE returns from this helper only. The failure is recorded, but the calling test
// goes on with its next line.
void compareCaptions(Ohjelma &window, Column column)
{
    for (const Expected &row : expectedCaptions)
        QCOMPARE(shownCaption(window, row.item), row.caption(column));
    // The language item and the window title read the same in each column, so they stand outside
    // the table.
    QCOMPARE(shownCaption(window, u"mnuKieli"_s), u"Finnish/English"_s);
    QCOMPARE(window.windowTitle(), u"Norvelo Vihkura 99"_s);
}

QMap<QString, QKeySequence> shortcuts(const Ohjelma &window)
{
    QMap<QString, QKeySequence> keys;
    for (const QAction *action : window.findChildren<QAction *>()) {
        // Actions without a name would share the empty key and overwrite each other in the map.
        if (!action->objectName().isEmpty())
            keys.insert(action->objectName(), action->shortcut());
    }
    return keys;
}

// The hidden forms Menu alive at this moment, whoever made them.
QList<QWidget *> menuForms()
{
    QList<QWidget *> forms;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // topLevelWidgets() lists hidden windows too, so the form can be counted by its object
        // name although it is not on screen.
        if (widget->objectName() == u"Menu"_s)
            forms.append(widget);
    }
    return forms;
}

} // namespace

// The macro specialises a Qt template and so stands at global scope, outside the unnamed
// namespace. It lets Column travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(Column)

class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void startupCaptions_data();
    void startupCaptions();
    void startupLanguageCreatesTheHiddenForm_data();
    void startupLanguageCreatesTheHiddenForm();

    void toggle_data();
    void toggle();
    void toggleTwiceFromFinnishReturnsToTheFinnishColumn();
    void ctrlTTogglesAndShortcutsStay();
    void toggleReachesTheSettingsFileAtItsNextWrite();
};

void LanguageTest::startupCaptions_data()
{
    // An optional tells two cases apart: no value is a missing settings file, while a value
    // starting with a line end is a file whose first line is empty.
    QTest::addColumn<std::optional<QByteArray>>("settings");
    QTest::addColumn<Column>("column");
    QTest::addColumn<QString>("code");

    QTest::newRow("fin") << std::optional<QByteArray>("fin\r\n12648447\r\n0\r\n") << Column::Fin
                         << u"fin"_s;
    QTest::newRow("usa") << std::optional<QByteArray>("usa\r\n12648447\r\n0\r\n") << Column::Usa
                         << u"usa"_s;
    QTest::newRow("empty first line")
        << std::optional<QByteArray>("\r\n12648447\r\n0\r\n") << Column::Design << QString();
    QTest::newRow("no settings file") << std::optional<QByteArray>() << Column::Design << QString();
    // The code is matched exactly but kept as read: "FIN" stays the language code and still gives
    // the design captions.
    QTest::newRow("FIN, other letter case")
        << std::optional<QByteArray>("FIN\r\n12648447\r\n0\r\n") << Column::Design << u"FIN"_s;
    QTest::newRow("Usa, other letter case")
        << std::optional<QByteArray>("Usa\r\n") << Column::Design << u"Usa"_s;
    QTest::newRow("fin with a blank after")
        << std::optional<QByteArray>("fin \r\n") << Column::Design << u"fin "_s;
}

void LanguageTest::startupCaptions()
{
    QFETCH(std::optional<QByteArray>, settings);
    QFETCH(Column, column);
    QFETCH(QString, code);
    WindowFixture fixture(settings);

    // The code is compared on its own because several codes, such as "FIN" and "fin ", share the
    // Design column and the captions cannot tell them apart.
    QCOMPARE(fixture.window->LanguageCode(), code);
    compareCaptions(*fixture.window, column);
}

void LanguageTest::startupLanguageCreatesTheHiddenForm_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("created");
    QTest::newRow("fin") << QByteArray("fin\r\n") << true;
    QTest::newRow("usa") << QByteArray("usa\r\n") << true;
    QTest::newRow("no language") << QByteArray("\r\n") << false;
}

void LanguageTest::startupLanguageCreatesTheHiddenForm()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, created);
    // A form left over from an earlier window would spoil the counts below, so the test first
    // makes sure there is none.
    QVERIFY(menuForms().isEmpty());
    {
        WindowFixture fixture(settings);
        // Counted before Menu() is called, since that call creates a form that is not there: with
        // no language the count is 0 here and 1 two lines on.
        QCOMPARE(menuForms().size(), created ? 1 : 0);
        MenuForm &form = fixture.window->Menu();
        // Comparing whole lists shows that Menu() returns the form already made at start-up and
        // does not add a second one.
        QCOMPARE(menuForms(), QList<QWidget *>{&form});
        QVERIFY(form.isHidden());
        QCOMPARE(form.windowTitle(), u"Form1"_s);
        QCOMPARE(form.mnuValikko()->title(), QString());
        QCOMPARE(form.mnuValikko()->actions(),
                 QList<QAction *>({form.mnuTaustavari(), form.mnuTekstinVari()}));
    }
    QVERIFY(menuForms().isEmpty());
}

void LanguageTest::toggle_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("code");
    QTest::addColumn<Column>("column");

    QTest::newRow("Finnish to English") << QByteArray("fin\r\n") << u"usa"_s << Column::Usa;
    QTest::newRow("English to Finnish") << QByteArray("usa\r\n") << u"fin"_s << Column::Fin;
    QTest::newRow("no language to English") << QByteArray("\r\n") << u"usa"_s << Column::Usa;
    // Only an exact "usa" turns to Finnish. Any other code tried here, even "FIN", goes to
    // English.
    QTest::newRow("FIN to English") << QByteArray("FIN\r\n") << u"usa"_s << Column::Usa;
    QTest::newRow("unknown code to English") << QByteArray("swe\r\n") << u"usa"_s << Column::Usa;
}

void LanguageTest::toggle()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, code);
    QFETCH(Column, column);
    WindowFixture fixture(settings);

    // Triggering the action also covers its connection to the command, which a direct call of
    // mnuKieli_Click() would pass by.
    fixture.window->findChild<QAction *>(u"mnuKieli"_s)->trigger();

    QCOMPARE(fixture.window->LanguageCode(), code);
    compareCaptions(*fixture.window, column);
}

void LanguageTest::toggleTwiceFromFinnishReturnsToTheFinnishColumn()
{
    WindowFixture fixture(QByteArray("fin\r\n"));

    fixture.window->mnuKieli_Click();
    fixture.window->mnuKieli_Click();

    QCOMPARE(fixture.window->LanguageCode(), u"fin"_s);
    compareCaptions(*fixture.window, Column::Fin);
}

void LanguageTest::ctrlTTogglesAndShortcutsStay()
{
    WindowFixture fixture;
    const QMap<QString, QKeySequence> before = shortcuts(*fixture.window);
    // Checked first, so that the equal maps further down really hold Ctrl+T and are not just
    // equally empty.
    QCOMPARE(before.value(u"mnuKieli"_s), QKeySequence(u"Ctrl+T"_s));
    fixture.window->show();
    // Qt delivers a window's shortcuts only while that window is active.
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    fixture.editor().setFocus();
    HeardNotices heard;

    // A changed caption is not heard, so the new language is said in its own words.
    QTest::keyClick(&fixture.editor(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(fixture.window->LanguageCode(), u"usa"_s);
    QCOMPARE(shortcuts(*fixture.window), before);
    QCOMPARE(heard.take(), QStringList{u"English"_s});

    QTest::keyClick(&fixture.editor(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(fixture.window->LanguageCode(), u"fin"_s);
    QCOMPARE(shortcuts(*fixture.window), before);
    QCOMPARE(heard.take(), QStringList{u"suomi"_s});
    QCOMPARE(fixture.editor().hasFocus(), true);
    compareCaptions(*fixture.window, Column::Fin);
    // The letter of the shortcut must not end up as text on the page.
    QCOMPARE(fixture.page(1), QString());
}

void LanguageTest::toggleReachesTheSettingsFileAtItsNextWrite()
{
    const QByteArray stored = "usa\r\n255\r\n0\r\n";
    WindowFixture fixture(stored);

    fixture.window->mnuKieli_Click();
    // The toggle by itself leaves the file as it was, byte for byte; the new code is written on
    // Exit.
    QCOMPARE(fixture.settingsFile(), stored);

    fixture.window->mnuLopeta_Click();
    QVERIFY(fixture.settingsFile().startsWith("fin\r\n"));
}

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
