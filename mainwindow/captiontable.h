#pragma once

#include "texts.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The menu items whose captions follow the language, with the caption each has when its form is
// created and its Finnish ("fin") and English ("usa") captions; an ampersand marks the access key.
// The rows stand in the order in which the captions are applied. The Finnish column is not the
// design column: some items gain or move their access key once a language is applied.

enum class CaptionForm { Ohjelma, Menu };

struct CaptionRow
{
    QStringView item; // the object name of the QAction or QMenu
    CaptionForm form;
    QStringView design;
    QStringView fin;
    QStringView usa;

    // The caption of the language's column; std::nullopt without a language.
    std::optional<QStringView> caption(Language language) const;
};

extern const std::array<CaptionRow, 16> CaptionTable;

// The caption an item of the table has when its form is created; empty for any other item.
QString DesignCaption(QStringView item);
