#include "notebook.h"

#include "ansicodec.h"

#include <algorithm>
#include <utility>

namespace {

// Whether a CR in bytes has no LF after it. Blocks of a fixed length are looked at without a
// branch, which the compiler turns into vector instructions.
bool hasLoneCr(QByteArrayView bytes)
{
    constexpr qsizetype Block = 32;
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    // Each block looks at the byte after its last one too.
    for (; size - at > Block; at += Block) {
        uchar lone = 0;
        for (qsizetype i = 0; i < Block; ++i)
            lone |= uchar(data[at + i] == '\r') & uchar(data[at + i + 1] != '\n');
        if (lone != 0)
            return true;
    }
    for (; at < size; ++at) {
        if (data[at] == '\r' && (at + 1 == size || data[at + 1] != '\n'))
            return true;
    }
    return false;
}

// The lines of a page read from a file, joined with CR LF. Only a file made elsewhere has a CR
// without an LF after it, so the decoded text is nearly always the page's text as it is.
QString linesText(QByteArrayView bytes)
{
    QString text = DecodeAnsi(bytes);
    if (!hasLoneCr(bytes))
        return text;
    QString joined;
    joined.reserve(text.size() + text.count(u'\r'));
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == u'\n')
            continue;
        joined += QStringView(text).sliced(from, at + 1 - from);
        joined += u'\n';
        from = at + 1;
    }
    joined += QStringView(text).sliced(from);
    return joined;
}

// Whether the bytes, one for each character of text, decode to it. Looked at in pieces, so that
// no second copy of a large page is made only to be compared.
bool decodesTo(QByteArrayView bytes, QStringView text)
{
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += Piece) {
        const qsizetype size = std::min(Piece, bytes.size() - at);
        if (DecodeAnsi(bytes.sliced(at, size)) != text.sliced(at, size))
            return false;
    }
    return true;
}

} // namespace

Notebook::Notebook(QString untitledPath) : m_currentPath(std::move(untitledPath)) {}

QString Notebook::textOf(const Page &page)
{
    if (const auto *read = std::get_if<ReadBytes>(&page))
        return linesText(read->bytes);
    if (const auto *own = std::get_if<TextBytes>(&page))
        return DecodeAnsi(own->bytes);
    return std::get<QString>(page);
}

std::array<QString, Notebook::PageCount> Notebook::Pages() const
{
    std::array<QString, PageCount> texts;
    for (int page = 0; page < PageCount; ++page)
        texts[page] = textOf(m_pages[page]);
    return texts;
}

std::optional<QString> Notebook::PageText(int page) const
{
    if (!IsPageNumber(page))
        return std::nullopt;
    return textOf(m_pages[page - 1]);
}

bool Notebook::SetPageText(int page, const QString &text)
{
    if (!IsPageNumber(page))
        return false;
    // The code page writes each character as one byte, so the bytes are made to the text's size
    // once and never grow.
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype replaced = AppendAnsi(bytes, text);
    const auto *read = std::get_if<ReadBytes>(&m_pages[page - 1]);
    if (read && replaced == 0 && QByteArrayView(bytes) == read->bytes)
        return true;
    const QByteArray file = read ? read->file : QByteArray();
    // A code page of the system's may map a character it lacks to a near one without a "?".
    if (replaced == 0 && bytes.size() == text.size() && decodesTo(bytes, text))
        m_pages[page - 1] = TextBytes{std::move(bytes)};
    else
        m_pages[page - 1] = text;
    if (!file.isNull())
        letGoOf(file);
    return true;
}

void Notebook::letGoOf(const QByteArray &file)
{
    qsizetype kept = 0;
    for (const Page &page : m_pages) {
        if (const auto *read = std::get_if<ReadBytes>(&page);
            read && read->file.constData() == file.constData())
            kept += read->bytes.size();
    }
    if (kept * 2 >= file.size())
        return;
    for (Page &page : m_pages) {
        if (auto *read = std::get_if<ReadBytes>(&page);
            read && read->file.constData() == file.constData()) {
            const QByteArray own = read->bytes.toByteArray();
            page = ReadBytes{own, own};
        }
    }
}

bool Notebook::RecordEdit(int page, const QString &text)
{
    const bool stored = SetPageText(page, text);
    m_modified = true;
    return stored;
}

bool Notebook::SetPageBytes(int page, const QByteArray &file, QByteArrayView bytes)
{
    if (!IsPageNumber(page))
        return false;
    m_pages[page - 1] = ReadBytes{file, bytes};
    return true;
}

std::optional<Notebook::EncodedPage> Notebook::PageBytes(int page, QByteArray &buffer) const
{
    if (!IsPageNumber(page))
        return std::nullopt;
    if (const auto *read = std::get_if<ReadBytes>(&m_pages[page - 1]))
        return EncodedPage{read->bytes, 0};
    if (const auto *own = std::get_if<TextBytes>(&m_pages[page - 1]))
        return EncodedPage{own->bytes, 0};
    buffer.truncate(0);
    const qsizetype replaced = AppendAnsi(buffer, std::get<QString>(m_pages[page - 1]));
    return EncodedPage{buffer, replaced};
}

bool Notebook::PageIsAsRead(int page) const
{
    return IsPageNumber(page) && std::holds_alternative<ReadBytes>(m_pages[page - 1]);
}
