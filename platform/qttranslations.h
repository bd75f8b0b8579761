#pragma once

#include "texts/texts.h"

#include <QString>
#include <QTranslator>

// Qt's own texts in the program's language: the buttons of message boxes, the file, colour,
// print and page set-up dialogs. Qt's Finnish translation (qtbase_fi.qm) is installed for the
// application while the program speaks Finnish, which it also does without a language, and
// removed for English. Where the translation is missing Qt speaks English, as it does without.
class QtTranslations
{
public:
    // folder holds Qt's translations; by default where the program's Qt keeps them (beside the
    // program on Windows).
    explicit QtTranslations(QString folder = {});
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    void use(Language language);

private:
    QString m_folder;
    QTranslator m_finnish;
    bool m_loaded = false;
    bool m_tried = false;
    bool m_installed = false;
};
