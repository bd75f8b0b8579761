#include "notebookfile.h"

#include "ansicodec.h"
#include "atomicfile.h"
#include "notebook.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView LineEnd = u"\r\n";
constexpr qsizetype MarkerLength = sizeof(PageMarker) - 1;

} // namespace

NotebookWriteResult WriteNotebookFile(const QString &path, const Notebook &notebook)
{
    const QString marker = QString::fromLatin1(PageMarker);
    qsizetype length = 0;
    for (const QString &page : notebook.Pages())
        length += page.size() + LineEnd.size() + MarkerLength + LineEnd.size();

    QString text;
    text.reserve(length);
    for (const QString &page : notebook.Pages()) {
        text += page;
        text += LineEnd;
        text += marker;
        text += LineEnd;
    }

    const EncodedText encoded = EncodeAnsi(text);
    const FileWriteResult written = WriteFileAtomically(path, encoded.bytes);
    return {written.ok, written.error, encoded.replaced};
}

NotebookReadResult ReadNotebookFile(const QString &path, Notebook &notebook,
                                    const std::function<void(int page)> &pageRead)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {NotebookReadResult::Status::Unreadable, 0, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {NotebookReadResult::Status::Unreadable, 0, file.errorString()};
    file.close();

    const QString text = DecodeAnsi(bytes);
    const QStringView all(text);
    const QStringView marker = u"DKSLJDSWNELDNEOOOIF";

    // A line ends at CR, and an LF straight after that CR belongs to the line end. A page is the
    // lines before its marker line joined with CR LF. While every line end of a page is CR LF
    // the page is the file's own text, taken whole without copying line by line.
    qsizetype position = 0;
    auto storePage = [&](int page, const QString &pageText) {
        notebook.SetPageText(page, pageText);
        if (pageRead)
            pageRead(page);
    };

    for (int page = 1; page <= Notebook::PageCount; ++page) {
        const qsizetype pageStart = position;
        bool plainLineEnds = true;
        QString joined;
        bool first = true;
        bool foundMarker = false;
        qsizetype contentEnd = pageStart; // end of the last line before the marker

        while (position < all.size()) {
            qsizetype lineEnd = all.indexOf(u'\r', position);
            const bool atEnd = lineEnd < 0;
            if (atEnd)
                lineEnd = all.size();
            const QStringView line = all.sliced(position, lineEnd - position);
            qsizetype next = lineEnd;
            bool crlf = false;
            if (!atEnd) {
                ++next;
                if (next < all.size() && all[next] == u'\n') {
                    ++next;
                    crlf = true;
                }
            }

            if (line == marker) {
                foundMarker = true;
                position = next;
                break;
            }

            if (!first) {
                if (!plainLineEnds)
                    joined += LineEnd;
            }
            if (!plainLineEnds)
                joined += line;
            contentEnd = lineEnd;
            first = false;
            if (plainLineEnds && !atEnd && !crlf) {
                // Lines so far had CR LF ends; from here on the page is built line by line.
                plainLineEnds = false;
                joined = all.sliced(pageStart, lineEnd - pageStart).toString();
            }
            position = next;
        }

        if (plainLineEnds)
            joined = all.sliced(pageStart, contentEnd - pageStart).toString();
        storePage(page, joined);

        if (!foundMarker) {
            for (int rest = page + 1; rest <= Notebook::PageCount; ++rest)
                storePage(rest, QString());
            return {NotebookReadResult::Status::Incomplete, page - 1, {}};
        }
    }
    return {NotebookReadResult::Status::Complete, Notebook::PageCount, {}};
}
