#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <variant>

// The one document the program edits: twenty page texts, the file they belong to and whether
// they changed since the last New or save. Page numbers run from 1 to PageCount; any other
// number is refused and changes no page.
//
// A page read from a notebook file is held as the bytes it was read as, and its text is decoded
// from them each time it is asked for; only a page that is given a text of its own holds that
// text, and a text that is written as the very bytes it was read as leaves it holding them. So a
// page that is shown and never edited, or edited back to those bytes, is saved exactly as it was
// read, and a notebook just opened takes half the memory its texts would.
class Notebook
{
public:
    static constexpr int PageCount = 20;

    explicit Notebook(QString untitledPath);

    // The texts of all pages, page 1 first.
    std::array<QString, PageCount> Pages() const;

    std::optional<QString> PageText(int page) const;
    bool SetPageText(int page, const QString &text);
    // Stores the text like SetPageText and marks the notebook modified, even for a refused page.
    bool RecordEdit(int page, const QString &text);

    // Stores a page as a notebook file holds it: bytes, the page's lines in the ANSI code page, a
    // stretch of file that the page keeps a share of (file must own its bytes, as a QByteArray
    // read from a file does). A line ends at CR, with or without an LF after it, and the page's
    // text has CR LF between its lines. Leaves the modified flag alone.
    bool SetPageBytes(int page, const QByteArray &file, QByteArrayView bytes);

    struct EncodedPage
    {
        QByteArrayView bytes;
        qsizetype replaced = 0; // characters written as "?"
    };
    // The page as a notebook file holds it: a page that holds the bytes it was read as gives
    // them as they are, any other page its text encoded into buffer. The view lives as long as
    // the page and the buffer are not changed.
    std::optional<EncodedPage> PageBytes(int page, QByteArray &buffer) const;

    // Whether the page holds the bytes it was read as: it has not been given a text since that
    // those bytes are not.
    bool PageIsAsRead(int page) const;

    const QString &CurrentPath() const { return m_currentPath; }
    void SetCurrentPath(const QString &path) { m_currentPath = path; }

    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    static bool IsPageNumber(int page) { return page >= 1 && page <= PageCount; }

private:
    struct ReadBytes
    {
        QByteArray file; // shared by the pages read from the same file, and never changed
        QByteArrayView bytes;
    };
    using Page = std::variant<QString, ReadBytes>;

    static QString textOf(const Page &page);

    std::array<Page, PageCount> m_pages;
    QString m_currentPath;
    bool m_modified = false;
};
