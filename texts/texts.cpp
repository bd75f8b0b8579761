/*
 * Turns a language and a value of an enum into the wording the user reads, from two constant
 * tables that hold Finnish and English side by side. A value's number is its row, so a lookup is
 * plain indexing with no search, and checks at compile time stop the build when a table and its
 * enum no longer match. The code from the settings becomes a Language first; that then picks the
 * column for a text or for the cause of a failed read or write. A cause met in another folder is
 * wrapped in one of the texts, so the second lookup builds on the first. Nothing here changes
 * after the build, so calls share no mutable state.
 */
#include "texts/texts.h"

#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row of a table of wordings, named by the value of Key it stands for; every table lists its
// rows in the order of Key, so a value finds its row by position.
template<typename Key> struct Wording
{
    // Read only by inKeyOrder at compile time. A lookup goes by position and does not compare the
    // key, so a row in the wrong place would give another value's words with no sign of it at run
    // time.
    Key key;
    // A view of a string literal, which lives as long as the program, so the table owns no text
    // and can be constexpr. A row built from a temporary QString would leave the view dangling.
    QStringView finnish;
    // Both columns use the same numbered blanks, since the caller fills them without knowing which
    // column it got. Their order in the sentence is free: LongLinesOnePage runs %1, %3, %2 in
    // Finnish and %3, %1, %2 in English, and the numbers still put the path, the limit and the
    // page in their places.
    QStringView english;

    // Picks the column and copies it into a QString of its own, which the caller may fill in or
    // keep. The blanks are still in it. A row with empty columns, as FileErrorCause::Other has,
    // gives an empty string, so ReasonIn does not come here for that cause.
    QString in(Language language) const
    {
        // Only English is tested for, so Finnish and None share the other branch. A further
        // language would read as Finnish here until it had a column and a case of its own.
        return (language == Language::English ? english : finnish).toString();
    }
};

// Tells whether row i holds the key numbered i for the whole table, and whether the table ends
// with last. The array is taken by reference so that its length is deduced as Rows; passed as a
// pointer, the length would be lost. It is constexpr because its callers are static_asserts. The
// enum has to count up from 0 without gaps, as the row numbers do.
template<typename Key, std::size_t Rows>
constexpr bool inKeyOrder(const Wording<Key> (&table)[Rows], Key last)
{
    // Catches a row that is missing in the middle, doubled or swapped. If the SaveQuestion row,
    // number 4, were left out, ChangedElsewhere with the number 5 would stand at position 4 and
    // the check would fail there.
    for (std::size_t i = 0; i < Rows; ++i) {
        // The cast is needed because the keys are scoped enums, which do not convert to a number
        // by themselves.
        if (std::size_t(table[i].key) != i)
            return false;
    }
    // The loop alone would accept a table that stops too early, since the rows it has are all in
    // place. Comparing the count closes that gap: the causes end at number 19, so their table must
    // have 20 rows.
    return Rows == std::size_t(last) + 1;
}

// The texts in the order of Text. Names and texts that read the same in every language stand in
// both columns.
constexpr Wording<Text> Wordings[] = {
    {Text::WindowCaption, u"Norvelo Vihkura 99", u"Norvelo Vihkura 99"},
    {Text::LanguageSwitchCaption, u"Finnish/English", u"Finnish/English"},
    {Text::FileFilter, u"Vihkurat (*.vhk)|*.vhk", u"Vihkurat (*.vhk)|*.vhk"},
    {Text::MenuFormCaption, u"Form1", u"Form1"},

    {Text::SaveQuestion, u"Tiedostoa %1 on muutettu. Haluatko tallentaa muutokset?",
     u"File %1 has changed. Do you want save it?"},
    {Text::ChangedElsewhere,
     u"Toinen ohjelma on muuttanut tiedostoa %1 sen jälkeen, kun se avattiin tai tallennettiin "
     u"täällä. Haluatko korvata sen tällä vihkolla?",
     u"The file %1 has been changed by another program since it was opened or saved here. Do "
     u"you want to replace it with this notebook?"},
    {Text::UntitledTaken,
     u"Tiedostossa %1 on jo toinen vihko, joten tämä vihko tallennettiin tiedostoon %2.",
     u"The file %1 already holds another notebook, so this notebook was saved to the file %2."},
    {Text::NotANotebookYet,
     u"Tiedostossa %1 ei ollut vihkoa. Tallennus tekee siitä vihkon ja korvaa sen tekstin 20 "
     u"sivulla. Haluatko tallentaa sen vihkoksi? Jos vastaat Ei, voit valita toisen tiedoston.",
     u"The file %1 held no notebook. Saving turns it into a notebook, replacing its text with "
     u"20 pages. Do you want to save it as a notebook? If you answer No, you can choose another "
     u"file."},
    {Text::HandOverBlocked,
     u"Samassa kansiossa on jo käynnissä ohjelman kopio, mutta tämä käynnistys ei voi antaa "
     u"sille tiedostoa: kansio %1, jonka kautta kopiot ovat yhteydessä, ei ole vain sinun, sillä "
     u"toinen käyttäjä on tehnyt sen tai pääsee siihen. Jatka käynnissä olevalla kopiolla. Kansion "
     u"voi poistaa sen omistaja tai ylläpitäjä, ja ohjelma tekee sitten uuden.",
     u"A copy of the program already runs on the same folder, but this start cannot hand it the "
     u"file: the folder %1, through which the copies reach each other, is not yours alone, as "
     u"another user made it or may enter it. Go on in the copy that runs. The folder's owner or "
     u"an administrator can remove it, and the program then makes a new one."},
    {Text::NotSaved, u"Tiedostoa %1 ei voitu tallentaa.\n\n%2",
     u"The file %1 could not be saved.\n\n%2"},
    {Text::NotSavedBackupKept,
     u"Tiedostoa %1 ei voitu tallentaa.\n\n%2\n\nKoko vihko on tallessa varakopiossa %3.",
     u"The file %1 could not be saved.\n\n%2\n\nThe whole notebook is kept in the save backup "
     u"%3."},
    {Text::NotOpened, u"Tiedostoa %1 ei voitu avata.\n\n%2",
     u"The file %1 could not be opened.\n\n%2"},
    {Text::EndedEarlyOnePage, u"Tiedosto %1 päättyi kesken: siitä löytyi 1 sivu 20 sivusta.",
     u"The file %1 ended early: 1 of its 20 pages was found."},
    {Text::EndedEarlyPages, u"Tiedosto %1 päättyi kesken: siitä löytyi %2 sivua 20 sivusta.",
     u"The file %1 ended early: %2 of its 20 pages were found."},
    {Text::LongLinesOnePage,
     u"Tiedoston %1 sivulla %3 on yli %2 merkin rivejä. Sivu näytetään vain luku -tilassa ja "
     u"pitkät rivit rivitettyinä, ja se tallennetaan täsmälleen sellaisena kuin se luettiin.",
     u"Page %3 of the file %1 has lines longer than %2 characters. The page is shown read-only, "
     u"with the long lines wrapped, and it is saved exactly as it was read."},
    {Text::LongLines,
     u"Tiedoston %1 sivuilla %3 on yli %2 merkin rivejä. Sivut näytetään vain luku -tilassa ja "
     u"pitkät rivit rivitettyinä, ja ne tallennetaan täsmälleen sellaisina kuin ne luettiin.",
     u"Pages %3 of the file %1 have lines longer than %2 characters. The pages are shown "
     u"read-only, with the long lines wrapped, and they are saved exactly as they were read."},
    {Text::ReplacedOne,
     u"Tiedosto %1 tallennettiin, mutta 1 merkki ei voitu tallentaa sellaisenaan: se korvattiin "
     u"merkillä \"?\".",
     u"The file %1 was saved, but 1 character could not be stored as it is and became \"?\"."},
    {Text::ReplacedMany,
     u"Tiedosto %1 tallennettiin, mutta %2 merkkiä ei voitu tallentaa sellaisenaan: ne "
     u"korvattiin merkillä \"?\".",
     u"The file %1 was saved, but %2 characters could not be stored as they are and became "
     u"\"?\"."},
    {Text::RestoreQuestion,
     u"Tiedostoon %1 tehtyjä muutoksia ei tallennettu, kun ohjelma viimeksi päättyi. Ne ovat "
     u"tallessa ajalta %2. %3 Haluatko palauttaa ne?",
     u"The changes to the file %1 were not saved when the program last ended. They were kept at "
     u"%2. %3 Do you want to restore them?"},
    {Text::RestoreShows, u"Sivu %1 alkaa: ”%2”.", u"Page %1 begins: “%2”."},
    {Text::RestoreAllEmpty, u"Kaikki sivut ovat tyhjiä.", u"All pages are empty."},
    {Text::CopyDropped,
     u"Tallentamattomia muutoksia, jotka ohjelma piti tallessa kansiossa %1, ei voitu lukea, "
     u"joten ne poistettiin: %2.",
     u"The unsaved changes that the program kept in the folder %1 could not be read, so they "
     u"were removed: %2."},
    {Text::CopyRecordDamaged, u"niiden kirjanpito on vioittunut", u"their record is damaged"},
    {Text::CopyNotebookDamaged, u"niiden vihko on vioittunut tai lukukelvoton",
     u"their notebook is damaged or cannot be read"},
    {Text::CopyJournalDamaged, u"niiden muutosloki on vioittunut tai lukukelvoton",
     u"their journal is damaged or cannot be read"},
    {Text::CopyNoMemory,
     u"Tallentamattomia muutoksia, jotka ohjelma piti tallessa kansiossa %1, ei voitu lukea, "
     u"koska muisti ei riittänyt. Ne jäävät tallelle seuraavaa käynnistystä varten.",
     u"The unsaved changes that the program kept in the folder %1 could not be read, as there "
     u"was not enough memory. They stay there for the next start."},
    {Text::CopyNotKept,
     u"Tallentamattomia muutoksia ei voitu pitää tallessa kansiossa %1: %2. Ohjelma yrittää "
     u"uudelleen muutaman sekunnin välein. Tallenna vihko, jos voit.",
     u"The unsaved changes could not be kept in the folder %1: %2. The program tries again "
     u"every few seconds. Save the notebook if you can."},
    {Text::CopyKeptAgain, u"Tallentamattomat muutokset ovat taas tallessa kansiossa %1.",
     u"The unsaved changes are kept again in the folder %1."},
    {Text::UnfinishedSave,
     u"Tiedoston %1 tallennus jäi kesken, kun ohjelma viimeksi päättyi, joten tiedosto voi olla "
     u"vajaa. Koko vihko on tallessa varakopiossa %2. Haluatko kirjoittaa sen tiedostoon %1? Jos "
     u"vastaat Ei, tiedosto jää ennalleen ja varakopio paikalleen.",
     u"Saving the file %1 did not finish when the program last ended, so the file may be cut "
     u"short. The whole notebook is kept in the save backup %2. Do you want to write it into %1? "
     u"If you answer No, the file stays as it is and so does the save backup."},
    {Text::InFolder, u"Tallennuksen varakopiota ei voitu kirjoittaa kansioon %1: %2",
     u"The save backup could not be written to the folder %1: %2"},
    {Text::LockNotUsable,
     u"Ohjelma ei voi käyttää lukkotiedostoa %1, joten se ei huomaa, jos samassa kansiossa on "
     u"käynnissä toinenkin kopio ohjelmasta. Ohjelma käynnistyy silti, ja sen tallentamattomat "
     u"muutokset pidetään tallessa erillään muiden kopioiden muutoksista. Jos muita kopioita ei "
     u"ole käynnissä, poista %1; ohjelma tekee uuden lukkotiedoston seuraavalla "
     u"käynnistyskerralla.",
     u"The program cannot use the lock file %1, so it will not notice another copy of the "
     u"program using the same folder. The program starts all the same, and its unsaved changes "
     u"are kept separately from those of any other copy. If no other copy is running, remove %1; "
     u"the program makes a new lock file at the next start."},
    {Text::CopyNotAnswering,
     u"Samassa kansiossa on käynnissä toinen kopio ohjelmasta, mutta se ei vastaa. Sulje se tai "
     u"lopeta sen prosessi ja käynnistä ohjelma sitten uudelleen. Kopio pitää lukkotiedostoa %1.",
     u"Another copy of the program using the same folder is running but is not responding. Close "
     u"it or end its process, then start the program again. The copy holds the lock file %1."},

    {Text::NoPrinter, u"Vihkoa ei tulostettu: tulostinta ei ole käytettävissä.",
     u"The notebook was not printed: there is no printer to print on."},
    {Text::NoPrinterToSetUp,
     u"Tulostimen asetuksia ei voi muuttaa: tulostinta ei ole käytettävissä.",
     u"The printer cannot be set up: there is no printer to print on."},
    {Text::FileNotStarted, u"Vihkoa ei tulostettu: tiedostoon \"%1\" ei voitu kirjoittaa.",
     u"The notebook was not printed: the file \"%1\" could not be written."},
    {Text::PrinterNotStarted,
     u"Vihkoa ei tulostettu: tulostin \"%1\" ei voinut aloittaa tulostustyötä.",
     u"The notebook was not printed: the printer \"%1\" could not start the print job."},
    {Text::FileFailed, u"Tulostus tiedostoon \"%1\" epäonnistui; tuloste voi olla vajaa.",
     u"Printing to the file \"%1\" failed; the printout may be incomplete."},
    {Text::PrinterFailed, u"Tulostus tulostimelle \"%1\" epäonnistui; tuloste voi olla vajaa.",
     u"Printing on the printer \"%1\" failed; the printout may be incomplete."},

    {Text::PrinterSetupCaption, u"Tulostimen asetukset", u"Printer Setup"},
    {Text::PrinterSetupPrinter, u"&Tulostin:", u"&Printer:"},
    {Text::PrinterSetupPages, u"Sivun asetukset...", u"Page Setup..."},

    {Text::AboutCaption, u"Tietoja ohjelmasta %1", u"About %1"},
    {Text::AboutVersion, u"Versio %1", u"Version %1"},
    {Text::AboutSystem, u"Järjestelmä...", u"System..."},
    {Text::AboutOK, u"OK", u"OK"},
    {Text::AboutNotice, u"Kaksikymmensivuinen muistivihko.", u"Kaksikymmensivuinen muistivihko."},
    {Text::SysInfoUnavailable, u"Järjestelmätietoja ei ole saatavilla tällähetkellä.",
     u"Järjestelmätietoja ei ole saatavilla tällähetkellä."},

    {Text::EditorName, u"Sivun %1 teksti", u"Text of page %1"},
    {Text::PageSelectorName, u"Sivu", u"Page"},
    {Text::ReadOnlyPage, u"Sivu %1: vain luku", u"Page %1: read-only"},
    {Text::ReadOnlyDescription, u"%1, vain luku", u"%1, read-only"},

    {Text::FindCaption, u"Etsi", u"Find"},
    {Text::FindWhat, u"&Etsittävä:", u"Fi&nd what:"},
    {Text::FindNext, u"Etsi &seuraava", u"&Find Next"},
    {Text::FindMatchCase, u"Sama &kirjainkoko", u"Match &case"},
    {Text::FindClose, u"S&ulje", u"C&lose"},
    {Text::FindWrappedToFirst, u"Haku jatkui sivulta 1.", u"The search continued from page 1."},
    {Text::FindWrappedToLast, u"Haku jatkui sivulta 20.", u"The search continued from page 20."},
    {Text::FindNoHit, u"Tekstiä ei löytynyt.", u"The text was not found."},
    {Text::FindHitPage, u"Sivu %1", u"Page %1"},

    {Text::LanguageName, u"suomi", u"English"},
};

// The program's words for each cause of a failed read or write, in the order of FileErrorCause;
// Other has none, as only the system's own text can tell it.
constexpr Wording<FileErrorCause> CauseWordings[] = {
    {FileErrorCause::Other, {}, {}},
    {FileErrorCause::NoSpace, u"Levyllä ei ole tilaa", u"There is no space left on the disk"},
    {FileErrorCause::NoPermission, u"Ei käyttöoikeutta", u"You do not have permission to use it"},
    {FileErrorCause::ReadOnlyFileSystem, u"Tiedostojärjestelmään ei voi kirjoittaa",
     u"The file system cannot be written to"},
    {FileErrorCause::NotFound, u"Tiedostoa tai kansiota ei ole",
     u"The file or folder does not exist"},
    {FileErrorCause::IsFolder, u"Kohde on kansio", u"The target is a folder"},
    {FileErrorCause::NotRegularFile, u"Kohde ei ole tavallinen tiedosto",
     u"The target is not an ordinary file"},
    {FileErrorCause::QuotaExceeded, u"Levykiintiö on täynnä", u"The disk quota is full"},
    {FileErrorCause::InputOutput, u"Luku- tai kirjoitusvirhe", u"A read or write error occurred"},
    {FileErrorCause::TooLarge, u"Tiedosto on liian suuri", u"The file is too large"},
    {FileErrorCause::OutOfMemory, u"Muisti ei riitä", u"There is not enough memory"},
    {FileErrorCause::NameTooLong, u"Tiedoston nimi on liian pitkä", u"The file name is too long"},
    {FileErrorCause::NotAFolder, u"Polun osa ei ole kansio", u"A part of the path is not a folder"},
    {FileErrorCause::TooManyLinks, u"Liian monta symbolista linkkiä peräkkäin",
     u"There are too many symbolic links in a row"},
    {FileErrorCause::InUse, u"Tiedosto on toisen ohjelman käytössä",
     u"The file is in use by another program"},
    {FileErrorCause::ReplacedWhileSaving, u"Tiedoston tilalle tuli toinen tallennuksen aikana",
     u"The file was replaced while it was being saved"},
    {FileErrorCause::NoBackupFolder, u"Varakopiolle ei ole kansiota",
     u"There is no folder for the save backup"},
    {FileErrorCause::DeviceName,
     u"Nimi on varattu Windowsin laitteelle (kuten CON, PRN, AUX, NUL, COM1 tai LPT1), eikä "
     u"se voi olla tiedoston nimi",
     u"The name is reserved for a Windows device (such as CON, PRN, AUX, NUL, COM1 or LPT1) "
     u"and cannot name a file"},
    {FileErrorCause::InvalidName,
     u"Nimi ei kelpaa Windowsissa: siinä ei saa olla merkkejä \\ / : * ? \" < > |",
     u"The name is not valid on Windows: it may not hold the characters \\ / : * ? \" < > |"},
    {FileErrorCause::NameEndsInDotOrSpace,
     u"Nimi päättyy pisteeseen tai välilyöntiin, jonka Windows jättäisi pois, jolloin tallennus "
     u"menisi toiseen tiedostoon",
     u"The name ends in a dot or a space, which Windows would drop, so that another file would "
     u"be written"},
};

// TextIn indexes without a bounds check and relies on this. The last value is named by hand, so a
// Text added after LanguageName has to take its place here as well as get a row; one added
// anywhere earlier needs only its row at the same position.
static_assert(inKeyOrder(Wordings, Text::LanguageName),
              "every Text has its row, in the order of the enum");
// ReasonIn relies on this in the same way. The enum is declared outside the texts, so a cause
// inserted or moved there stops the build here until the table follows.
static_assert(inKeyOrder(CauseWordings, FileErrorCause::NameEndsInDotOrSpace),
              "every FileErrorCause has its row, in the order of the enum");

} // namespace

// Maps the code to one of the three values and has no failing case, so a caller needs no error
// path for a damaged setting.
Language LanguageOf(QStringView code)
{
    // The comparison is case-sensitive and nothing is trimmed: "FIN" or "fin " falls through to
    // None.
    if (code == u"fin"_s)
        return Language::Finnish;
    if (code == u"usa"_s)
        return Language::English;
    // None is kept apart from Finnish although TextIn answers both alike, so that a caller can
    // still tell an unknown code from a chosen language.
    return Language::None;
}

// Returns the wording with its blanks unfilled; the caller supplies the values in the order of
// their numbers, not in the order they appear in the sentence.
QString TextIn(Language language, Text text)
{
    // The value must be one of the enumerators, as a number cast to Text from elsewhere could
    // index past the table. SaveQuestion, for example, is number 4 and reads the fifth row.
    return Wordings[std::size_t(text)].in(language);
}

// Chooses the words for the cause first, then adds the folder if one is given. The result is meant
// for a blank in a longer message, so the program's own causes carry no full stop.
QString ReasonIn(Language language, FileErrorCause cause, const QString &systemText,
                 const QString &failedFolder)
{
    // systemText counts only for Other, whose row is empty, and it passes through as it came, in
    // whatever language the system used. For any other cause it is ignored and the table's wording
    // follows the language, with None giving Finnish.
    const QString reason = cause == FileErrorCause::Other
                               ? systemText
                               : CauseWordings[std::size_t(cause)].in(language);
    // An empty folder, the default, means the reason stands alone.
    if (failedFolder.isEmpty())
        return reason;
    // Both values go into one arg() call because chained calls would search the folder's name for
    // blanks too: a folder called "a%2" would then swallow the reason. With NoSpace, English and
    // the folder /data the result is "The save backup could not be written to the folder /data:
    // There is no space left on the disk".
    return TextIn(language, Text::InFolder).arg(failedFolder, reason);
}
