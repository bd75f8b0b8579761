#include "notebookfile.h"

#include "ansicodec.h"
#include "atomicfile.h"
#include "notebook.h"

#include <variant>

namespace {

constexpr QByteArrayView LineEnd = "\r\n";
constexpr QByteArrayView Marker = PageMarker;
constexpr qsizetype RecordLength = LineEnd.size() + Marker.size() + LineEnd.size();

// The lines of one page joined with CR LF. As long as every line end between them is CR LF
// the page is a stretch of the file itself and nothing is copied; a lone CR between two lines
// becomes CR LF, so from there on the page is built line by line.
class PageLines
{
public:
    void add(QByteArrayView line)
    {
        if (m_lines++ == 0) {
            m_stretch = line;
        } else if (!m_copied && line.data() - m_stretch.end() == LineEnd.size()) {
            m_stretch = QByteArrayView(m_stretch.begin(), line.end());
        } else {
            if (!m_copied)
                m_copy = m_stretch.toByteArray();
            m_copied = true;
            m_copy += LineEnd;
            m_copy += line;
        }
    }

    QByteArrayView bytes() const { return m_copied ? QByteArrayView(m_copy) : m_stretch; }

private:
    qsizetype m_lines = 0;
    bool m_copied = false;
    QByteArrayView m_stretch;
    QByteArray m_copy;
};

// A line ends at CR, and an LF straight after that CR belongs to the line end; a lone LF is an
// ordinary character of its line.
class LineReader
{
public:
    explicit LineReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_position >= m_bytes.size(); }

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

// One page's record: its text, CR LF, the marker line, CR LF.
qsizetype appendRecord(QByteArray &bytes, const QString &page)
{
    const qsizetype replaced = AppendAnsi(bytes, page);
    bytes += LineEnd;
    bytes += Marker;
    bytes += LineEnd;
    return replaced;
}

} // namespace

EncodedText NotebookFileBytes(const Notebook &notebook)
{
    qsizetype length = 0;
    for (const QString &page : notebook.Pages())
        length += page.size() + RecordLength;

    EncodedText file;
    file.bytes.reserve(length);
    for (const QString &page : notebook.Pages())
        file.replaced += appendRecord(file.bytes, page);
    return file;
}

NotebookWriteResult WriteNotebookFile(const QString &path, const Notebook &notebook)
{
    // Record by record through one buffer, which stays in the processor's cache where the bytes
    // of a whole large notebook would not.
    qsizetype replaced = 0;
    QByteArray record;
    int page = 0;
    const FileWriteResult written =
        WriteFileAtomically(path, [&]() -> std::optional<QByteArrayView> {
            if (page == Notebook::PageCount)
                return std::nullopt;
            record.truncate(0);
            replaced += appendRecord(record, notebook.Pages()[page++]);
            return QByteArrayView(record);
        });
    return {written.ok, written.error, written.cause, replaced};
}

NotebookReadResult ReadNotebookBytes(QByteArrayView bytes, Notebook &notebook,
                                     const std::function<void(int page)> &pageRead)
{
    auto store = [&](int page, const QString &text) {
        notebook.SetPageText(page, text);
        if (pageRead)
            pageRead(page);
    };

    LineReader lines(bytes);
    for (int page = 1; page <= Notebook::PageCount; ++page) {
        PageLines text;
        bool markerFound = false;
        while (!markerFound && !lines.atEnd()) {
            const QByteArrayView line = lines.next();
            markerFound = line == Marker;
            if (!markerFound)
                text.add(line);
        }
        store(page, DecodeAnsi(text.bytes()));
        if (!markerFound) {
            for (int rest = page + 1; rest <= Notebook::PageCount; ++rest)
                store(rest, QString());
            return {NotebookReadResult::Status::Incomplete, page - 1, {}};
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
    return ReadNotebookBytes(std::get<QByteArray>(content), notebook, pageRead);
}
