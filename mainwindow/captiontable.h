#pragma once

#include "texts/texts.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

class Ohjelma;

// The menu items whose captions follow the language, with the caption each has when its form is
// created and its Finnish ("fin") and English ("usa") captions; an ampersand marks the access key.
// The rows stand in the order in which the captions are applied. The Finnish column is not the
// design column: some items gain or move their access key once a language is applied. Beside
// each row stands what the item runs, so the menus are built from the table.

enum class CaptionForm { Ohjelma, Menu };

// What a menu item runs and where it stands. A top-level menu runs nothing; the items after its
// row, up to the next menu, are its items.
struct MenuCommand
{
    // The window's handler that the item runs; none for a menu.
    void (Ohjelma::*handler)() = nullptr;
    // In QKeySequence's portable form, "Ctrl+N"; empty for none.
    QStringView shortcut = {};
    // The object name of a separator line above the item; empty for none.
    QStringView separatorAbove = {};
    // The item of the same menu that this one is shown above although its caption is applied
    // later; empty to follow the items before it.
    QStringView shownAbove = {};
};

struct CaptionRow
{
    QStringView item; // the object name of the QAction or QMenu
    CaptionForm form;
    QStringView design;
    QStringView fin;
    QStringView usa;
    MenuCommand command = {};

    // The caption of the language's column; std::nullopt without a language.
    std::optional<QStringView> caption(Language language) const;
};

extern const std::span<const CaptionRow> CaptionTable;

// The caption an item of the table has when its form is created; empty for any other item.
QString DesignCaption(QStringView item);
