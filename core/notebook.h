#pragma once

#include <QString>

#include <array>
#include <optional>

// The one document the program edits: twenty page texts, the file they belong to and whether
// they changed since the last New or save. Page numbers run from 1 to PageCount; any other
// number is refused and changes no page.
class Notebook
{
public:
    static constexpr int PageCount = 20;

    explicit Notebook(QString untitledPath);

    const std::array<QString, PageCount> &Pages() const { return m_pages; }

    std::optional<QString> PageText(int page) const;
    bool SetPageText(int page, const QString &text);
    // Stores the text like SetPageText and marks the notebook modified, even for a refused page.
    bool RecordEdit(int page, const QString &text);

    const QString &CurrentPath() const { return m_currentPath; }
    void SetCurrentPath(const QString &path) { m_currentPath = path; }

    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    static bool IsPageNumber(int page) { return page >= 1 && page <= PageCount; }

private:
    std::array<QString, PageCount> m_pages;
    QString m_currentPath;
    bool m_modified = false;
};
