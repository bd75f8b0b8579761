// The language code read once into a language, and the texts looked up by it: Finnish without a
// language, the system's reasons named in the program's words for the common causes.

#include "texts.h"

#include <QTest>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(Language)
Q_DECLARE_METATYPE(FileErrorCause)

class TextsTest : public QObject
{
    Q_OBJECT

private slots:
    void languageOfCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Language>("language");
        QTest::newRow("fin") << u"fin"_s << Language::Finnish;
        QTest::newRow("usa") << u"usa"_s << Language::English;
        QTest::newRow("empty") << QString() << Language::None;
        QTest::newRow("FIN") << u"FIN"_s << Language::None;
        QTest::newRow("Usa") << u"Usa"_s << Language::None;
        QTest::newRow("fin with a blank") << u"fin "_s << Language::None;
        QTest::newRow("another code") << u"swe"_s << Language::None;
    }

    void languageOfCode()
    {
        QFETCH(QString, code);
        QFETCH(Language, language);
        QCOMPARE(LanguageOf(code), language);
    }

    void withoutALanguageTheProgramSpeaksFinnish()
    {
        QCOMPARE(TextIn(Language::None, Text::SaveQuestion),
                 u"Tiedostoa %1 on muutettu. Haluatko tallentaa muutokset?"_s);
        QCOMPARE(TextIn(Language::English, Text::SaveQuestion),
                 u"File %1 has changed. Do you want save it?"_s);
        QCOMPARE(TextIn(Language::Finnish, Text::PageSelectorName), u"Sivu"_s);
        QCOMPARE(TextIn(Language::English, Text::PageSelectorName), u"Page"_s);
    }

    void commonReasonsInTheProgramsWords_data()
    {
        QTest::addColumn<FileErrorCause>("cause");
        QTest::addColumn<QString>("finnish");
        QTest::addColumn<QString>("english");
        QTest::newRow("no space") << FileErrorCause::NoSpace << u"Levyllä ei ole tilaa"_s
                                  << u"No space left on device"_s;
        QTest::newRow("no permission")
            << FileErrorCause::NoPermission << u"Ei käyttöoikeutta"_s << u"Permission denied"_s;
        QTest::newRow("read-only")
            << FileErrorCause::ReadOnlyFileSystem << u"Tiedostojärjestelmään ei voi kirjoittaa"_s
            << u"Read-only file system"_s;
        QTest::newRow("not found") << FileErrorCause::NotFound << u"Tiedostoa tai kansiota ei ole"_s
                                   << u"No such file or directory"_s;
        QTest::newRow("folder") << FileErrorCause::IsFolder << u"Kohde on kansio"_s
                                << u"Is a directory"_s;
        QTest::newRow("not a file")
            << FileErrorCause::NotRegularFile << u"Kohde ei ole tavallinen tiedosto"_s
            << u"Not a regular file"_s;
        QTest::newRow("quota") << FileErrorCause::QuotaExceeded << u"Levykiintiö on täynnä"_s
                               << u"Disk quota exceeded"_s;
        QTest::newRow("input/output") << FileErrorCause::InputOutput
                                      << u"Luku- tai kirjoitusvirhe"_s << u"Input/output error"_s;
        QTest::newRow("in use") << FileErrorCause::InUse
                                << u"Tiedosto on toisen ohjelman käytössä"_s
                                << u"The file is in use by another program"_s;
        QTest::newRow("replaced while saving")
            << FileErrorCause::ReplacedWhileSaving
            << u"Tiedoston tilalle tuli toinen tallennuksen aikana"_s
            << u"The file was replaced while it was being saved"_s;
        QTest::newRow("no backup folder")
            << FileErrorCause::NoBackupFolder << u"Varakopiolle ei ole kansiota"_s
            << u"No folder for a save backup"_s;
        QTest::newRow("too large")
            << FileErrorCause::TooLarge << u"Tiedosto on liian suuri"_s << u"File too large"_s;
        QTest::newRow("no memory")
            << FileErrorCause::OutOfMemory << u"Muisti ei riitä"_s << u"Cannot allocate memory"_s;
        QTest::newRow("name too long")
            << FileErrorCause::NameTooLong << u"Tiedoston nimi on liian pitkä"_s
            << u"File name too long"_s;
        QTest::newRow("not a folder")
            << FileErrorCause::NotAFolder << u"Polun osa ei ole kansio"_s << u"Not a directory"_s;
        QTest::newRow("too many links")
            << FileErrorCause::TooManyLinks << u"Liian monta symbolista linkkiä peräkkäin"_s
            << u"Too many levels of symbolic links"_s;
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
        QTest::newRow("ERROR_UNABLE_TO_REMOVE_REPLACED") << 1175 << FileErrorCause::InUse;
        QTest::newRow("ERROR_BUFFER_OVERFLOW") << 111 << FileErrorCause::NameTooLong;
        QTest::newRow("ERROR_INVALID_NAME") << 123 << FileErrorCause::InvalidName;
        QTest::newRow("ERROR_BAD_PATHNAME") << 161 << FileErrorCause::InvalidName;
        QTest::newRow("ERROR_ACCESS_DENIED") << 5 << FileErrorCause::NoPermission;
        QTest::newRow("ERROR_NOT_SAME_DEVICE") << 17 << FileErrorCause::Other;
#else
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
        QCOMPARE(ReasonIn(Language::Finnish, FileErrorCause::NoSpace, u"x"_s, u"/home/a/data"_s),
                 u"Tallennuksen varakopiota ei voitu kirjoittaa kansioon /home/a/data: Levyllä ei "
                 u"ole tilaa"_s);
        QCOMPARE(ReasonIn(Language::English, FileErrorCause::Other, u"Odd error"_s, u"/d"_s),
                 u"The save backup could not be written to the folder /d: Odd error"_s);
    }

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

    void otherReasonsInTheSystemsWords()
    {
        const QString system = u"Too many links"_s;
        QCOMPARE(ReasonIn(Language::Finnish, FileErrorCause::Other, system), system);
        QCOMPARE(ReasonIn(Language::English, FileErrorCause::Other, system), system);
    }
};

QTEST_GUILESS_MAIN(TextsTest)
#include "tst_texts.moc"
