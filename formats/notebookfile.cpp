#include "formats/notebookfile.h"

#include "encoding/ansicodec.h"
#include "notebook/notebook.h"
#include "storage/atomicfile.h"

#include <array>
#include <new>
#include <utility>
#include <variant>

namespace {

constexpr QByteArrayView LineEnd = "\r\n";
constexpr QByteArrayView Marker = PageMarker;

// A line ends at CR, and an LF straight after that CR belongs to the line end; a lone LF is an
// ordinary character of its line.
class LineReader
{
public:
    explicit LineReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_position >= m_bytes.size(); }
    // Where the next line starts.
    const char *position() const { return m_bytes.data() + m_position; }

    QByteArrayView next()
    {
        const qsizetype start = m_position;
        const qsizetype end = m_bytes.indexOf('\r', start);
        if (end < 0) {
            m_position = m_bytes.size();
            return m_bytes.sliced(start);
        }
        m_position = end + 1;
        if (m_position < m_bytes.size() && m_bytes[m_position] == '\n')
            ++m_position;
        return m_bytes.sliced(start, end - start);
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

// What follows each page's text in its record.
const QByteArray RecordEnd = LineEnd.toByteArray() + Marker.toByteArray() + LineEnd.toByteArray();

} // namespace

FilePieces NotebookFilePieces(const Notebook &notebook, qsizetype *replaced, ContentHash *hash)
{
    // Each page goes to the file straight from the notebook; only a page that holds a text of
    // its own is encoded first, into one buffer that every such page reuses. The count and the
    // hash are of the content given last, read again from the start.
    return [&notebook, replaced, hash] {
        if (replaced)
            *replaced = 0;
        if (hash)
            *hash = ContentHash();
        return PieceSource([&notebook, replaced, hash, buffer = QByteArray(), page = 0,
                            recordEndNext = false]() mutable -> std::optional<QByteArrayView> {
            if (std::exchange(recordEndNext, false)) {
                if (hash)
                    hash->add(RecordEnd);
                return QByteArrayView(RecordEnd);
            }
            if (page == Notebook::PageCount)
                return std::nullopt;
            const Notebook::EncodedPage encoded = *notebook.PageBytes(++page, buffer);
            if (replaced)
                *replaced += encoded.replaced;
            if (hash)
                hash->add(encoded.bytes);
            recordEndNext = true;
            return encoded.bytes;
        });
    };
}

NotebookWriteResult WriteNotebookFile(const QString &path, const Notebook &notebook,
                                      const QString &dataFolder)
{
    qsizetype replaced = 0;
    ContentHash hash;
    const FileWriteResult written =
        WriteFileSafely(path, NotebookFilePieces(notebook, &replaced, &hash), dataFolder);
    return {written.ok,
            written.error,
            written.cause,
            replaced,
            written.saveBackup,
            written.failedFolder,
            written.ok ? std::optional(hash.value()) : std::nullopt};
}

NotebookReadResult ReadNotebookBytes(const QByteArray &bytes, Notebook &notebook,
                                     const std::function<void(int page)> &pageRead)
{
    std::array<QByteArrayView, Notebook::PageCount> texts;
    auto store = [&](int page, QByteArrayView text) {
        texts[page - 1] = text;
        notebook.SetPageBytes(page, bytes, text);
        if (pageRead)
            pageRead(page);
    };

    LineReader lines(bytes);
    for (int page = 1; page <= Notebook::PageCount; ++page) {
        // The page is the stretch of the file from its first line to the end of its last one.
        QByteArrayView text(lines.position(), qsizetype(0));
        bool markerFound = false;
        while (!markerFound && !lines.atEnd()) {
            const QByteArrayView line = lines.next();
            markerFound = line == Marker;
            if (!markerFound)
                text = QByteArrayView(text.begin(), line.end());
        }
        store(page, text);
        if (!markerFound) {
            for (int rest = page + 1; rest <= Notebook::PageCount; ++rest)
                store(rest, {});
            return {NotebookReadResult::Status::Incomplete, page - 1, {}};
        }
    }
    // Nothing after the 20th marker line is looked at. When that is most of the file, the pages
    // keep a copy of their own stretch of it rather than all of it.
    const qsizetype used = lines.position() - bytes.constData();
    if (bytes.size() - used > used) {
        const QByteArray kept(bytes.constData(), used);
        for (int page = 1; page <= Notebook::PageCount; ++page) {
            const QByteArrayView text = texts[page - 1];
            notebook.SetPageBytes(
                page, kept,
                QByteArrayView(kept).sliced(text.data() - bytes.constData(), text.size()));
        }
    }
    return {NotebookReadResult::Status::Complete, Notebook::PageCount, {}};
}

NotebookReadResult ReadNotebookFile(const QString &path, Notebook &notebook,
                                    const std::function<void(int page)> &pageRead)
{
    const auto content = ReadWholeFile(path);
    if (const auto *failure = std::get_if<FileReadError>(&content))
        return {NotebookReadResult::Status::Unreadable, 0, failure->reason, failure->cause};

    // A file whose pages do not fit in memory (the step that shows a page decodes it) is refused
    // whole: the notebook gets back what it held (a copy that shares the pages, so it costs no
    // memory of its own), and each page is stepped through again so that the caller shows what
    // the notebook holds.
    const Notebook before = notebook;
    try {
        const QByteArray &bytes = std::get<QByteArray>(content);
        NotebookReadResult read = ReadNotebookBytes(bytes, notebook, pageRead);
        read.contentHash = ContentHashOf(bytes);
        return read;
    } catch (const std::bad_alloc &) {
        notebook = before;
        if (pageRead) {
            for (int page = 1; page <= Notebook::PageCount; ++page)
                pageRead(page);
        }
        const FileReadError failure = NoMemoryReadError();
        return {NotebookReadResult::Status::Unreadable, 0, failure.reason, failure.cause};
    }
}
