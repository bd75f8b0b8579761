#include "notebook.h"

#include "ansicodec.h"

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

} // namespace

Notebook::Notebook(QString untitledPath) : m_currentPath(std::move(untitledPath)) {}

QString Notebook::textOf(const Page &page)
{
    if (const auto *read = std::get_if<ReadBytes>(&page))
        return linesText(read->bytes);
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
    // The code page writes each character as one byte, so only a text of the bytes' length can be
    // them.
    if (const auto *read = std::get_if<ReadBytes>(&m_pages[page - 1]);
        read && text.size() == read->bytes.size()) {
        QByteArray encoded;
        if (AppendAnsi(encoded, text) == 0 && QByteArrayView(encoded) == read->bytes)
            return true;
    }
    m_pages[page - 1] = text;
    return true;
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
    buffer.truncate(0);
    const qsizetype replaced = AppendAnsi(buffer, std::get<QString>(m_pages[page - 1]));
    return EncodedPage{buffer, replaced};
}

bool Notebook::PageIsAsRead(int page) const
{
    return IsPageNumber(page) && std::holds_alternative<ReadBytes>(m_pages[page - 1]);
}
