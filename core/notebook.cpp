#include "notebook.h"

#include <utility>

Notebook::Notebook(QString untitledPath) : m_currentPath(std::move(untitledPath)) {}

std::optional<QString> Notebook::PageText(int page) const
{
    if (!IsPageNumber(page))
        return std::nullopt;
    return m_pages[page - 1];
}

bool Notebook::SetPageText(int page, const QString &text)
{
    if (!IsPageNumber(page))
        return false;
    m_pages[page - 1] = text;
    return true;
}

bool Notebook::RecordEdit(int page, const QString &text)
{
    const bool stored = SetPageText(page, text);
    m_modified = true;
    return stored;
}
