#include "platform/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// A Windows program carries Qt's translations in translations/ beside it, as its packages put
// them there; elsewhere they are where this Qt was installed.
QString installedTranslations()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + u"/translations"_s;
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

} // namespace

QtTranslations::QtTranslations(QString folder)
    : m_folder(folder.isEmpty() ? installedTranslations() : std::move(folder))
{}

QtTranslations::~QtTranslations()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_finnish);
}

// The file is read the first time Finnish is wanted, so a program that speaks English never
// reads it.
void QtTranslations::use(Language language)
{
    const bool finnish = language != Language::English;
    if (finnish && !std::exchange(m_tried, true))
        m_loaded = m_finnish.load(u"qtbase_fi"_s, m_folder);
    const bool install = finnish && m_loaded;
    if (install == m_installed)
        return;
    if (install)
        QCoreApplication::installTranslator(&m_finnish);
    else
        QCoreApplication::removeTranslator(&m_finnish);
    m_installed = install;
}
