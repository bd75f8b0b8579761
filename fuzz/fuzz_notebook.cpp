// libFuzzer target for the notebook reader. Besides not crashing, every page the reader makes
// must be made of whole lines joined with CR LF, none of them a marker line, must be what reading
// the file line by line makes of it, and must survive a save and a load unchanged: the pages
// written back read back the same, and writing them again gives the same bytes.

#include "encoding/ansicodec.h"
#include "formats/notebookfile.h"
#include "notebook/notebook.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Lines inside a page are joined with CR LF; a lone CR or a marker line cannot be part of one.
bool wholeLines(const QString &page)
{
    for (qsizetype i = page.indexOf(u'\r'); i >= 0; i = page.indexOf(u'\r', i + 1)) {
        if (i + 1 == page.size() || page[i + 1] != u'\n')
            return false;
    }
    const QString marker = QString::fromLatin1(PageMarker);
    for (const QStringView line : QStringView(page).split(u"\r\n"))
        if (line == marker)
            return false;
    return true;
}

QString joinedLines(const QList<QByteArrayView> &lines)
{
    QStringList texts;
    for (const QByteArrayView line : lines)
        texts += DecodeAnsi(line);
    return texts.join(u"\r\n"_s);
}

// The pages as reading the file one line at a time makes them: the lines before each marker
// line joined with CR LF, what was read of the page the file ends in, and empty pages after it.
QList<QString> pagesLineByLine(QByteArrayView bytes)
{
    QList<QString> pages;
    QList<QByteArrayView> lines;
    qsizetype at = 0;
    while (at < bytes.size() && pages.size() < Notebook::PageCount) {
        const qsizetype end = bytes.indexOf('\r', at);
        const QByteArrayView line = bytes.sliced(at, (end < 0 ? bytes.size() : end) - at);
        at = end < 0 ? bytes.size() : end + 1;
        if (end >= 0 && at < bytes.size() && bytes[at] == '\n')
            ++at;
        if (line == QByteArrayView(PageMarker)) {
            pages += joinedLines(lines);
            lines.clear();
        } else {
            lines += line;
        }
    }
    if (pages.size() < Notebook::PageCount)
        pages += joinedLines(lines);
    while (pages.size() < Notebook::PageCount)
        pages += QString();
    return pages;
}

// What the notebook's writer writes, and how many characters it wrote as "?".
EncodedText written(const Notebook &notebook)
{
    EncodedText file;
    const PieceSource source = NotebookFilePieces(notebook, &file.replaced)();
    while (const std::optional<QByteArrayView> piece = source())
        file.bytes += *piece;
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    using Status = NotebookReadResult::Status;

    Notebook notebook(u"untitled"_s);
    int steps = 0;
    const NotebookReadResult read =
        ReadNotebookBytes(bytes, notebook, [&](int page) { check(page == ++steps); });
    check(steps == Notebook::PageCount);
    check(read.status != Status::Unreadable);
    check((read.status == Status::Complete) == (read.completePages == Notebook::PageCount));
    check(read.completePages >= 0 && read.completePages <= Notebook::PageCount);
    check(!notebook.Modified());
    for (const QString &page : notebook.Pages())
        check(wholeLines(page));
    const auto pages = notebook.Pages();
    check(QList<QString>(pages.begin(), pages.end()) == pagesLineByLine(bytes));

    const EncodedText file = written(notebook);
    check(file.replaced == 0);
    Notebook again(u"untitled"_s);
    const NotebookReadResult reread = ReadNotebookBytes(file.bytes, again);
    check(reread.status == Status::Complete);
    check(again.Pages() == notebook.Pages());
    check(written(again).bytes == file.bytes);
    return 0;
}
