// A program of the fault tests' own: the real main window, with scripted dialogs, on the program
// folder and data folder it is given, types the typing script of seed into the given page, a key
// at a time from the event loop as a user would, until it is killed. Given a notebook, it first
// opens it as Open does, selects the page and puts the caret at the start of the line nearest the
// page's middle, and logs that place in the page's characters (its lines ended by CR LF):
//   caret PLACE
// After each key it appends a line to the log file, written straight to the system so that a kill
// loses none:
//   MONOTONIC_MS KEYS_TYPED
// Usage: typingprobe PROGRAM_FOLDER DATA_FOLDER LOG PAGE SEED [NOTEBOOK]

#include "mainwindow/ohjelma.h"
#include "support/testplatform.h"
#include "typingscript.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <functional>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// As a keyboard sends a letter: QTest's own key clicks take only ASCII.
void typeCharacter(QWidget &editor, QChar character)
{
    const auto key = Qt::Key(character.toUpper().unicode());
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&editor, &event);
    }
}

// Puts the caret at the start of the line nearest the middle of the editor's text and returns
// that place as the page holds it, where each line break before it is CR LF.
qsizetype caretToMiddle(QPlainTextEdit &editor)
{
    const QTextDocument &document = *editor.document();
    const int middle = document.characterCount() / 2;
    QTextBlock line = document.findBlock(middle);
    if (const QTextBlock next = line.next();
        next.isValid() && next.position() - middle < middle - line.position())
        line = next;
    QTextCursor cursor(line);
    editor.setTextCursor(cursor);
    return cursor.position() + line.blockNumber();
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 6 && arguments.size() != 7)
        return 2;
    const QString programFolder = arguments[1];
    QFile log(arguments[3]);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return 1;

    TestPlatform test(QDir(programFolder).filePath(u"printed.pdf"_s));
    Ohjelma window(test.platform, programFolder, arguments[2]);
    window.show();
    if (arguments.size() == 7)
        window.openFile(arguments[6]);
    window.findChild<QScrollBar *>(u"Palkki"_s)->setValue(arguments[4].toInt());
    QPlainTextEdit *editor = window.findChild<QPlainTextEdit *>(u"Teksti"_s);
    if (arguments.size() == 7)
        log.write("caret " + QByteArray::number(caretToMiddle(*editor)) + '\n');

    const QList<faults::TypedKey> script = faults::typingScript(arguments[5].toUInt(), 100'000);
    qsizetype typed = 0;
    std::function<void()> typeNext = [&] {
        if (script[typed].character == u'\n')
            QTest::keyClick(editor, Qt::Key_Return);
        else
            typeCharacter(*editor, script[typed].character);
        ++typed;
        log.write(QByteArray::number(QDeadlineTimer::current().deadline()) + ' ' +
                  QByteArray::number(typed) + '\n');
        if (typed < script.size())
            QTimer::singleShot(script[typed].pauseBeforeMs, &window, typeNext);
    };
    QTimer::singleShot(0, &window, typeNext);
    return app.exec();
}
