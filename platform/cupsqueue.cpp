// Jobs for a CUPS queue: drawn to a temporary PDF and sent with cupsPrintFile, with the options
// Qt's CUPS engine would have sent for the same printer, so the printout is the same and only a
// refusal is reported differently.
//
// libcups is opened for the first job rather than linked: linked, it and what it needs in turn
// (GnuTLS, Kerberos, Avahi) were loaded and bound at every start of the program, which took an
// eighth of the work before the window was shown. By the first job Qt's own CUPS support has
// usually loaded it.
#include "platform/printqueue.h"

#include "texts/product.h"

#include <QByteArray>
#include <QDir>
#include <QLibrary>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <cups/cups.h>

#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where Qt's print dialog leaves the CUPS options it was given (job and device options, pages
// per sheet), as name and value in turn.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The functions of libcups a job uses.
struct Cups
{
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsPrintFile) printFile = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
};

template<typename Function> bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

// libcups, loaded once and kept; nullptr when the system has none.
const Cups *cups()
{
    static const std::optional<Cups> loaded = []() -> std::optional<Cups> {
        QLibrary library(u"cups"_s, 2);
        Cups found;
        if (library.load() && resolve(library, "cupsGetNamedDest", found.getNamedDest) &&
            resolve(library, "cupsAddOption", found.addOption) &&
            resolve(library, "cupsFreeDests", found.freeDests) &&
            resolve(library, "cupsPrintFile", found.printFile) &&
            resolve(library, "cupsFreeOptions", found.freeOptions) &&
            resolve(library, "cupsLastErrorString", found.lastErrorString))
            return found;
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

using Options = QList<std::pair<QByteArray, QByteArray>>;

Options jobOptions(QPrinter &printer)
{
    Options options;
    options.emplaceBack("media", printer.pageLayout().pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        options.emplaceBack("copies", QByteArray::number(printer.copyCount()));
        options.emplaceBack("Collate", printer.collateCopies() ? "True" : "False");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplaceBack("sides", "one-sided");
        break;
    case QPrinter::DuplexLongSide:
        options.emplaceBack("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplaceBack("sides", "two-sided-short-edge");
        break;
    case QPrinter::DuplexAuto:
        options.emplaceBack("sides", printer.pageLayout().orientation() == QPageLayout::Portrait
                                         ? "two-sided-long-edge"
                                         : "two-sided-short-edge");
        break;
    }
    if (printer.pageLayout().orientation() == QPageLayout::Landscape)
        options.emplaceBack("landscape", "");
    const QStringList chosen = printer.printEngine()->property(CupsOptionsKey).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.emplaceBack(chosen[i].toUtf8(), chosen[i + 1].toUtf8());
    return options;
}

class CupsJob : public QueueJob
{
public:
    CupsJob(const Cups &cups, QPrinter &queuePrinter)
        : m_cups(cups), m_queue(queuePrinter.printerName().toUtf8()),
          m_options(jobOptions(queuePrinter))
    {
        m_title = queuePrinter.docName().isEmpty() ? ProductName : queuePrinter.docName();
        // An instance ("queue/instance") keeps the options saved for it; the job goes to its queue.
        if (const qsizetype slash = m_queue.indexOf('/'); slash >= 0) {
            m_instance = m_queue.mid(slash + 1);
            m_queue.truncate(slash);
        }
        m_file.setFileTemplate(QDir::tempPath() + u"/vihkura-XXXXXX.pdf"_s);
        // A file that cannot be made leaves the PDF printer without one, and the job unstarted.
        if (m_file.open())
            m_file.close();
        m_pdf.setOutputFormat(QPrinter::PdfFormat);
        m_pdf.setOutputFileName(m_file.fileName());
        m_pdf.setResolution(queuePrinter.resolution());
        m_pdf.setFullPage(queuePrinter.fullPage());
        m_pdf.setPageLayout(queuePrinter.pageLayout());
        m_pdf.setColorMode(queuePrinter.colorMode());
        m_pdf.setDocName(m_title);
        m_pdf.setCreator(queuePrinter.creator());
    }

    QPrinter &printer() override { return m_pdf; }

    std::optional<QString> submit() override
    {
        cups_option_t *options = nullptr;
        int count = 0;
        // The saved options of the destination first, as lp takes them; the job's own win.
        if (cups_dest_t *dest =
                m_cups.getNamedDest(CUPS_HTTP_DEFAULT, m_queue.constData(),
                                    m_instance.isEmpty() ? nullptr : m_instance.constData())) {
            for (int i = 0; i < dest->num_options; ++i)
                count = m_cups.addOption(dest->options[i].name, dest->options[i].value, count,
                                         &options);
            m_cups.freeDests(1, dest);
        }
        for (const auto &[name, value] : std::as_const(m_options))
            count = m_cups.addOption(name.constData(), value.constData(), count, &options);
        const int job =
            m_cups.printFile(m_queue.constData(), QFile::encodeName(m_file.fileName()).constData(),
                             m_title.toUtf8().constData(), count, options);
        m_cups.freeOptions(count, options);
        if (job > 0)
            return std::nullopt;
        return QString::fromUtf8(m_cups.lastErrorString());
    }

private:
    const Cups &m_cups;
    QByteArray m_queue;
    QByteArray m_instance;
    QString m_title;
    Options m_options;
    QTemporaryFile m_file;
    QPrinter m_pdf{QPrinter::HighResolution};
};

} // namespace

std::unique_ptr<QueueJob> QueueJob::forPrinter(QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty() ||
        !printer.outputFileName().isEmpty())
        return nullptr;
    const Cups *const service = cups();
    if (!service)
        return nullptr;
    return std::make_unique<CupsJob>(*service, printer);
}
