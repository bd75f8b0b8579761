// The language code read once into a language, and the texts looked up by it: Finnish without a
// language, the system's reasons named in the program's words for the common causes.

#include "texts.h"

#include <QTest>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

// Checks the lookups behind the program's messages: a language code to a language, a text or a
// failure's cause to its words, and a system error number to its cause. Qt Test calls a slot whose
// name ends in _data first, then runs the slot of the same name once for each row it added, and
// QFETCH takes that row's values by column name. The enums are registered as metatypes here
// because the table columns carry them. No slot leaves state for another, so the order of the
// tests does not matter. Expected texts are written out in full, so a change of wording must be
// made here too.
Q_DECLARE_METATYPE(Language)
Q_DECLARE_METATYPE(FileErrorCause)
Q_DECLARE_METATYPE(Text)

class TextsTest : public QObject
{
    Q_OBJECT

private slots:
    // A row streams its values in the order and with the exact types of the columns added above
    // it. A new column therefore needs a value in every row.
    void languageOfCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Language>("language");
        QTest::newRow("fin") << u"fin"_s << Language::Finnish;
        QTest::newRow("usa") << u"usa"_s << Language::English;
        // A default-constructed QString stands for having no code at all; it gives None and is no
        // error.
        QTest::newRow("empty") << QString() << Language::None;
        // The match is exact in case: "fin" is Finnish, but neither "FIN" nor "Usa" gives a
        // language.
        QTest::newRow("FIN") << u"FIN"_s << Language::None;
        QTest::newRow("Usa") << u"Usa"_s << Language::None;
        // The code is not trimmed, so one trailing blank is enough to make it unknown.
        QTest::newRow("fin with a blank") << u"fin "_s << Language::None;
        QTest::newRow("another code") << u"swe"_s << Language::None;
    }

    // Runs seven times, twice for a code that is known and five times for one that must end as
    // Language::None.
    void languageOfCode()
    {
        QFETCH(QString, code);
        QFETCH(Language, language);
        QCOMPARE(LanguageOf(code), language);
    }

    // Language::None is a valid argument to TextIn and gives the Finnish text, so a caller need
    // not replace it first. The expected strings still hold %1: the lookup returns the pattern,
    // and filling in the file name is a separate step.
    void withoutALanguageTheProgramSpeaksFinnish()
    {
        QCOMPARE(TextIn(Language::None, Text::SaveQuestion),
                 u"Tiedostoa %1 on muutettu. Haluatko tallentaa muutokset?"_s);
        QCOMPARE(TextIn(Language::English, Text::SaveQuestion),
                 u"File %1 has changed. Do you want save it?"_s);
        QCOMPARE(TextIn(Language::Finnish, Text::PageSelectorName), u"Sivu"_s);
        QCOMPARE(TextIn(Language::English, Text::PageSelectorName), u"Page"_s);
    }

    // One row for each cause that has words of its own. FileErrorCause::Other is left out because
    // its words come from the system; otherReasonsInTheSystemsWords covers it. A new cause with
    // its own words needs a row here with both languages.
    void commonReasonsInTheProgramsWords_data()
    {
        QTest::addColumn<FileErrorCause>("cause");
        QTest::addColumn<QString>("finnish");
        QTest::addColumn<QString>("english");
        QTest::newRow("no space") << FileErrorCause::NoSpace << u"Levyllä ei ole tilaa"_s
                                  << u"There is no space left on the disk"_s;
        QTest::newRow("no permission") << FileErrorCause::NoPermission << u"Ei käyttöoikeutta"_s
                                       << u"You do not have permission to use it"_s;
        QTest::newRow("read-only")
            << FileErrorCause::ReadOnlyFileSystem << u"Tiedostojärjestelmään ei voi kirjoittaa"_s
            << u"The file system cannot be written to"_s;
        QTest::newRow("not found") << FileErrorCause::NotFound << u"Tiedostoa tai kansiota ei ole"_s
                                   << u"The file or folder does not exist"_s;
        QTest::newRow("folder") << FileErrorCause::IsFolder << u"Kohde on kansio"_s
                                << u"The target is a folder"_s;
        QTest::newRow("not a file")
            << FileErrorCause::NotRegularFile << u"Kohde ei ole tavallinen tiedosto"_s
            << u"The target is not an ordinary file"_s;
        QTest::newRow("quota") << FileErrorCause::QuotaExceeded << u"Levykiintiö on täynnä"_s
                               << u"The disk quota is full"_s;
        QTest::newRow("input/output")
            << FileErrorCause::InputOutput << u"Luku- tai kirjoitusvirhe"_s
            << u"A read or write error occurred"_s;
        QTest::newRow("in use") << FileErrorCause::InUse
                                << u"Tiedosto on toisen ohjelman käytössä"_s
                                << u"The file is in use by another program"_s;
        QTest::newRow("replaced while saving")
            << FileErrorCause::ReplacedWhileSaving
            << u"Tiedoston tilalle tuli toinen tallennuksen aikana"_s
            << u"The file was replaced while it was being saved"_s;
        QTest::newRow("no backup folder")
            << FileErrorCause::NoBackupFolder << u"Varakopiolle ei ole kansiota"_s
            << u"There is no folder for the save backup"_s;
        QTest::newRow("too large") << FileErrorCause::TooLarge << u"Tiedosto on liian suuri"_s
                                   << u"The file is too large"_s;
        QTest::newRow("no memory") << FileErrorCause::OutOfMemory << u"Muisti ei riitä"_s
                                   << u"There is not enough memory"_s;
        QTest::newRow("name too long")
            << FileErrorCause::NameTooLong << u"Tiedoston nimi on liian pitkä"_s
            << u"The file name is too long"_s;
        QTest::newRow("not a folder") << FileErrorCause::NotAFolder << u"Polun osa ei ole kansio"_s
                                      << u"A part of the path is not a folder"_s;
        QTest::newRow("too many links")
            << FileErrorCause::TooManyLinks << u"Liian monta symbolista linkkiä peräkkäin"_s
            << u"There are too many symbolic links in a row"_s;
        // The row stands outside the platform #ifdef, so the words for a Windows device are
        // checked on every platform. The adjacent literals are joined before _s applies, which is
        // why only the last piece carries the suffix.
        QTest::newRow("device name")
            << FileErrorCause::DeviceName
            << u"Nimi on varattu Windowsin laitteelle (kuten CON, PRN, AUX, NUL, COM1 tai LPT1), "
               u"eikä se voi olla tiedoston nimi"_s
            << u"The name is reserved for a Windows device (such as CON, PRN, AUX, NUL, COM1 or "
               u"LPT1) and cannot name a file"_s;
        QTest::newRow("invalid name")
            << FileErrorCause::InvalidName
            << u"Nimi ei kelpaa Windowsissa: siinä ei saa olla merkkejä \\ / : * ? \" < > |"_s
            << u"The name is not valid on Windows: it may not hold the characters \\ / : * ? \" "
               u"< > |"_s;
        QTest::newRow("trailing dot or space")
            << FileErrorCause::NameEndsInDotOrSpace
            << u"Nimi päättyy pisteeseen tai välilyöntiin, jonka Windows jättäisi pois, jolloin "
               u"tallennus menisi toiseen tiedostoon"_s
            << u"The name ends in a dot or a space, which Windows would drop, so that another file "
               u"would be written"_s;
    }

    // The system's error numbers a user meets find their cause, and so their words.
    void systemErrorsFindTheirCause_data()
    {
        // The column is a plain int, since both the Windows numbers and the errno values below are
        // streamed as int. Each platform compiles only its own half of the table.
        QTest::addColumn<int>("error");
        QTest::addColumn<FileErrorCause>("cause");
#ifdef Q_OS_WIN
        // Windows' own numbers, as GetLastError() gives them.
        QTest::newRow("ERROR_FILE_TOO_LARGE") << 223 << FileErrorCause::TooLarge;
        QTest::newRow("ERROR_NOT_ENOUGH_MEMORY") << 8 << FileErrorCause::OutOfMemory;
        QTest::newRow("ERROR_FILENAME_EXCED_RANGE") << 206 << FileErrorCause::NameTooLong;
        QTest::newRow("ERROR_DIRECTORY") << 267 << FileErrorCause::NotAFolder;
        QTest::newRow("ERROR_DISK_FULL") << 112 << FileErrorCause::NoSpace;
        QTest::newRow("ERROR_SHARING_VIOLATION") << 32 << FileErrorCause::InUse;
        // Several numbers may share one cause: 32 and 1175 both give InUse, as 206 and 111 both
        // give NameTooLong and 123 and 161 both give InvalidName.
        QTest::newRow("ERROR_UNABLE_TO_REMOVE_REPLACED") << 1175 << FileErrorCause::InUse;
        QTest::newRow("ERROR_BUFFER_OVERFLOW") << 111 << FileErrorCause::NameTooLong;
        QTest::newRow("ERROR_INVALID_NAME") << 123 << FileErrorCause::InvalidName;
        QTest::newRow("ERROR_BAD_PATHNAME") << 161 << FileErrorCause::InvalidName;
        QTest::newRow("ERROR_ACCESS_DENIED") << 5 << FileErrorCause::NoPermission;
        // A move between volumes has no words of its own, so it must come out as Other, and the
        // user then sees the system's text.
        QTest::newRow("ERROR_NOT_SAME_DEVICE") << 17 << FileErrorCause::Other;
#else
        // The errno names are used instead of numbers because their values differ between systems;
        // ENAMETOOLONG, for one, is 36 on Linux and 63 on macOS.
        QTest::newRow("EFBIG") << EFBIG << FileErrorCause::TooLarge;
        QTest::newRow("ENOMEM") << ENOMEM << FileErrorCause::OutOfMemory;
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << FileErrorCause::NameTooLong;
        QTest::newRow("ENOTDIR") << ENOTDIR << FileErrorCause::NotAFolder;
        QTest::newRow("ELOOP") << ELOOP << FileErrorCause::TooManyLinks;
        QTest::newRow("ENOSPC") << ENOSPC << FileErrorCause::NoSpace;
        QTest::newRow("EXDEV") << EXDEV << FileErrorCause::Other;
#endif
    }

    void systemErrorsFindTheirCause()
    {
        QFETCH(int, error);
        QFETCH(FileErrorCause, cause);
        QCOMPARE(CauseOfError(error), cause);
    }

    // A write that failed in another folder than the file's own says which.
    void aFailureInAnotherFolderNamesIt()
    {
        // With a folder as the fourth argument the reason is put after a sentence that names the
        // folder. The system's text "x" must not appear, since NoSpace has words of its own.
        QCOMPARE(ReasonIn(Language::Finnish, FileErrorCause::NoSpace, u"x"_s, u"/home/a/data"_s),
                 u"Tallennuksen varakopiota ei voitu kirjoittaa kansioon /home/a/data: Levyllä ei "
                 u"ole tilaa"_s);
        // For Other the system's text takes the place after the colon, so the sentence is in the
        // program's words and only its end is the system's.
        QCOMPARE(ReasonIn(Language::English, FileErrorCause::Other, u"Odd error"_s, u"/d"_s),
                 u"The save backup could not be written to the folder /d: Odd error"_s);
    }

    // The system text given here equals no expected value, so a cause that fell through to the
    // system's words would fail its row. None must give the same words as Finnish, as it does for
    // TextIn.
    void commonReasonsInTheProgramsWords()
    {
        QFETCH(FileErrorCause, cause);
        QFETCH(QString, finnish);
        QFETCH(QString, english);
        const QString system = u"the system's words"_s;
        QCOMPARE(ReasonIn(Language::Finnish, cause, system), finnish);
        QCOMPARE(ReasonIn(Language::None, cause, system), finnish);
        QCOMPARE(ReasonIn(Language::English, cause, system), english);
    }

    // The English texts that grew out of the Finnish ones read as natural English, and both
    // languages call the same thing by the same name.
    void textsReadNaturallyInBothLanguages_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<QString>("finnish");
        QTest::addColumn<QString>("english");
        // %1 stands twice in each language. One call of QString::arg replaces both, so the file
        // name is given once.
        QTest::newRow("lock not usable")
            << Text::LockNotUsable
            << u"Ohjelma ei voi käyttää lukkotiedostoa %1, joten se ei huomaa, jos samassa "
               u"kansiossa on käynnissä toinenkin kopio ohjelmasta. Ohjelma käynnistyy silti, ja "
               u"sen tallentamattomat muutokset pidetään tallessa erillään muiden kopioiden "
               u"muutoksista. Jos muita kopioita ei ole käynnissä, poista %1; ohjelma tekee uuden "
               u"lukkotiedoston seuraavalla käynnistyskerralla."_s
            << u"The program cannot use the lock file %1, so it will not notice another copy of "
               u"the program using the same folder. The program starts all the same, and its "
               u"unsaved changes are kept separately from those of any other copy. If no other "
               u"copy is running, remove %1; the program makes a new lock file at the next "
               u"start."_s;
        QTest::newRow("copy not responding")
            << Text::CopyNotAnswering
            << u"Samassa kansiossa on käynnissä toinen kopio ohjelmasta, mutta se ei vastaa. "
               u"Sulje se tai lopeta sen prosessi ja käynnistä ohjelma sitten uudelleen. Kopio "
               u"pitää lukkotiedostoa %1."_s
            << u"Another copy of the program using the same folder is running but is not "
               u"responding. Close it or end its process, then start the program again. The copy "
               u"holds the lock file %1."_s;
        // The page numbers 1 and 20 are part of these two texts and not placeholders, so a change
        // in the number of pages would have to change the words too.
        QTest::newRow("search continued from page 1")
            << Text::FindWrappedToFirst << u"Haku jatkui sivulta 1."_s
            << u"The search continued from page 1."_s;
        QTest::newRow("search continued from page 20")
            << Text::FindWrappedToLast << u"Haku jatkui sivulta 20."_s
            << u"The search continued from page 20."_s;
        QTest::newRow("save backup kept")
            << Text::NotSavedBackupKept
            << u"Tiedostoa %1 ei voitu tallentaa.\n\n%2\n\nKoko vihko on tallessa varakopiossa %3."_s
            << u"The file %1 could not be saved.\n\n%2\n\nThe whole notebook is kept in the save "
               u"backup %3."_s;
        QTest::newRow("unfinished save")
            << Text::UnfinishedSave
            << u"Tiedoston %1 tallennus jäi kesken, kun ohjelma viimeksi päättyi, joten tiedosto "
               u"voi olla vajaa. Koko vihko on tallessa varakopiossa %2. Haluatko kirjoittaa sen "
               u"tiedostoon %1? Jos vastaat Ei, tiedosto jää ennalleen ja varakopio paikalleen."_s
            << u"Saving the file %1 did not finish when the program last ended, so the file may "
               u"be cut short. The whole notebook is kept in the save backup %2. Do you want to "
               u"write it into %1? If you answer No, the file stays as it is and so does the save "
               u"backup."_s;
        // The letter after & is the access key: U in the Finnish label and L in the English one.
        QTest::newRow("Find's Close has an access key")
            << Text::FindClose << u"S&ulje"_s << u"C&lose"_s;
        QTest::newRow("read-only page")
            << Text::ReadOnlyPage << u"Sivu %1: vain luku"_s << u"Page %1: read-only"_s;
    }

    void textsReadNaturallyInBothLanguages()
    {
        QFETCH(Text, text);
        QFETCH(QString, finnish);
        QFETCH(QString, english);
        QCOMPARE(TextIn(Language::Finnish, text), finnish);
        QCOMPARE(TextIn(Language::English, text), english);
    }

    // Where the Finnish texts speak of a save backup, "varakopio", the English ones say "save
    // backup", and no English text says only "copy" of it.
    void theSaveBackupHasOneNameInEachLanguage_data()
    {
        // There is no column of expected words: the test compares the two languages with each
        // other. A new text that speaks of the save backup belongs in this list.
        QTest::addColumn<Text>("text");
        QTest::newRow("not saved, backup kept") << Text::NotSavedBackupKept;
        QTest::newRow("unfinished save") << Text::UnfinishedSave;
        QTest::newRow("in a folder") << Text::InFolder;
    }

    // Finnish inflects the word, so "varakopio" is counted as a stem that also matches
    // "varakopiossa", and lower case catches it at the start of a sentence. For UnfinishedSave
    // both counts are 2.
    void theSaveBackupHasOneNameInEachLanguage()
    {
        QFETCH(Text, text);
        const QString finnish = TextIn(Language::Finnish, text).toLower();
        const QString english = TextIn(Language::English, text);
        QCOMPARE(finnish.count(u"varakopio"_s), english.count(u"save backup"_s));
        QVERIFY2(!english.contains(u"the copy"_s), qPrintable(english));
        // "tiedostossa %" would say that something is in the file whose name follows, where these
        // texts should name the save backup instead.
        QVERIFY2(!finnish.contains(u"tiedostossa %"_s), qPrintable(finnish));
    }

    // The cause alone decides: the sample reads like TooManyLinks, yet with Other it is returned
    // unchanged in both languages and its words are not interpreted.
    void otherReasonsInTheSystemsWords()
    {
        const QString system = u"Too many links"_s;
        QCOMPARE(ReasonIn(Language::Finnish, FileErrorCause::Other, system), system);
        QCOMPARE(ReasonIn(Language::English, FileErrorCause::Other, system), system);
    }
};

// Builds a QCoreApplication without a GUI, so the test needs no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TextsTest)
#include "tst_texts.moc"
