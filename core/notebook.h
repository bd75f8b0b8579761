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
// from them each time it is asked for; a text that is written as the very bytes it was read as
// leaves it holding them. So a page that is shown and never edited, or edited back to those
// bytes, is saved exactly as it was read, and a notebook just opened takes half the memory its
// texts would. A page given a text of its own holds it as the code page's bytes too when they give
// it back exactly, and as the text only when they do not. Pages read from one file share its
// bytes until most of them hold texts of their own; the rest then keep a copy of their own bytes,
// so the file's bytes go.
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
    // A text of the page's own, as the bytes that decode to it.
    struct TextBytes
    {
        QByteArray bytes;
    };
    using Page = std::variant<QString, ReadBytes, TextBytes>;

    static QString textOf(const Page &page);
    // The pages still read from file keep bytes of their own once they hold less than half of it.
    void letGoOf(const QByteArray &file);

    std::array<Page, PageCount> m_pages;
    QString m_currentPath;
    bool m_modified = false;
};
