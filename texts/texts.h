#pragma once

#include "storage/atomicfile.h"

#include <QString>
#include <QStringView>

// Every text the program shows of its own lives in texts.cpp: one table of the messages, prompts,
// dialog texts and names for screen readers, and one of the causes of a failed read or write, each
// in Finnish and in English. A text with blanks to fill in marks them %1, %2, ..., filled in with
// one arg() call.

// The language the program speaks, parsed once from the language code of asetus.ini: "fin" is
// Finnish and "usa" English, compared exactly; any other code, the empty one too, is None. With
// None the program speaks Finnish, as its menus do, but the menus keep their design captions.
enum class Language { None, Finnish, English };

Language LanguageOf(QStringView code);

enum class Text {
    WindowCaption,
    LanguageSwitchCaption,
    FileFilter,
    MenuFormCaption,

    SaveQuestion,       // %1 the notebook's path
    ChangedElsewhere,   // %1 the notebook's path
    UntitledTaken,      // %1 the untitled file, %2 the file the notebook was saved to
    NotANotebookYet,    // %1 the notebook's path
    HandOverBlocked,    // %1 the folder that is not the user's alone
    NotSaved,           // %1 the path, %2 the system's reason
    NotSavedBackupKept, // %1 the path, %2 the system's reason, %3 the save backup
    NotOpened,          // %1 the path, %2 the system's reason
    EndedEarlyOnePage,  // %1 the path
    EndedEarlyPages,    // %1 the path, %2 the pages found
    LongLinesOnePage,   // %1 the path, %2 the longest line that is edited, %3 the page
    LongLines,          // %1 the path, %2 the longest line that is edited, %3 the pages
    ReplacedOne,        // %1 the path
    ReplacedMany,       // %1 the path, %2 the characters replaced
    RestoreQuestion,    // %1 the path, %2 the time the changes were kept, %3 what they hold
    RestoreShows,       // %1 the page, %2 the beginning of its text
    RestoreAllEmpty,
    CopyDropped, // %1 the recovery store's folder, %2 what was wrong with it
    CopyRecordDamaged,
    CopyNotebookDamaged,
    CopyJournalDamaged,
    CopyNoMemory,     // %1 the recovery store's folder
    CopyNotKept,      // %1 the data folder, %2 the reason
    CopyKeptAgain,    // %1 the data folder
    UnfinishedSave,   // %1 the path, %2 the whole copy
    InFolder,         // %1 the folder, %2 the reason
    LockNotUsable,    // %1 the lock file
    CopyNotAnswering, // %1 the lock file

    NoPrinter,
    NoPrinterToSetUp,
    FileNotStarted,    // %1 the file printed to
    PrinterNotStarted, // %1 the printer
    FileFailed,        // %1 the file printed to
    PrinterFailed,     // %1 the printer

    PrinterSetupCaption,
    PrinterSetupPrinter,
    PrinterSetupPages,

    AboutCaption, // %1 the product name
    AboutVersion, // %1 the version, as 1.0.0
    AboutSystem,
    AboutOK,
    AboutNotice,
    SysInfoUnavailable,

    EditorName, // %1 the page number
    PageSelectorName,
    ReadOnlyPage,        // %1 the page number
    ReadOnlyDescription, // %1 the file's name

    FindCaption,
    FindWhat,
    FindNext,
    FindMatchCase,
    FindClose,
    FindWrappedToFirst,
    FindWrappedToLast,
    FindNoHit,
    FindHitPage, // %1 the page of the hit

    LanguageName,
};

// The text in the language; None speaks Finnish.
QString TextIn(Language language, Text text);

// Why a file could not be read or written: a common cause in the program's words, any other in
// the system's own; with the folder it happened in when that is not the file's own.
QString ReasonIn(Language language, FileErrorCause cause, const QString &systemText,
                 const QString &failedFolder = {});
