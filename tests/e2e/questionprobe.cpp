// Stands in for the program in the Windows end-to-end test of Qt's own texts: put in the folder
// the zip unpacks to, beside vihkura.exe, it asks the program's Yes/No question (the one the save
// question and the other questions use) in Finnish, and writes the texts of its buttons to its
// output, one a line, before it answers No.
#include "platform/qtdialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtDialogs dialogs;
    dialogs.setLanguage(Language::Finnish);

    QStringList texts;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &app, [&texts] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->button(QMessageBox::Yes) || !box->button(QMessageBox::No))
            return;
        texts = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
        box->button(QMessageBox::No)->click();
    });
    look.start(50);
    dialogs.question(nullptr, u"Vihkura 99"_s, u"?"_s);
    if (texts.isEmpty())
        return 1;
    const QByteArray lines = texts.join(u'\n').toUtf8() + '\n';
    return std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout) == size_t(lines.size())
               ? 0
               : 1;
}
