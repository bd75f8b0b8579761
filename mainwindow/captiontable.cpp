/*
 * Keeps the menu items in one constant table and finds captions in it, by language within a row or
 * by object name across the rows. The order of the rows carries meaning: a row without a handler
 * opens a menu, and the rows below it belong to that menu until the next such row. Where an item
 * is shown in another place than its row has, the row names the item it stands above, as the copy
 * item does with the paste item.
 */
#include "mainwindow/captiontable.h"

#include "mainwindow/ohjelma.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One row to a line, or two where the captions are long.
// clang-format off
constexpr CaptionRow Rows[] = {
    {u"mnuTiedosto", CaptionForm::Ohjelma, u"&Tiedosto", u"&Tiedosto", u"&File"},
    {u"mnuUusi", CaptionForm::Ohjelma, u"&Uusi", u"&Uusi", u"&New",
        {&Ohjelma::mnuUusi_Click, u"Ctrl+N"}},
    {u"mnuAvaa", CaptionForm::Ohjelma, u"&Avaa...", u"&Avaa...", u"&Open...",
        {&Ohjelma::mnuAvaa_Click, u"Ctrl+O"}},
    {u"mnuTallenna", CaptionForm::Ohjelma, u"&Tallenna", u"&Tallenna", u"&Save",
        {&Ohjelma::mnuTallenna_Click, u"Ctrl+S"}},
    {u"mnuTallennaNimella", CaptionForm::Ohjelma, u"Tallenna &nimellä...", u"Tallenna &nimellä...",
        u"Save &As...", {&Ohjelma::mnuTallennaNimella_Click}},
    {u"mnuTulosta", CaptionForm::Ohjelma, u"T&ulosta...", u"Tu&losta...", u"&Print...",
        {&Ohjelma::mnuTulosta_Click, u"Ctrl+P", u"mnuTiedostoViiva1"}},
    {u"mnuTulostimenAsetukset", CaptionForm::Ohjelma, u"Tulo&stimen asetukset...",
        u"Tul&ostimen asetukset...", u"P&rinter Setup...",
        {&Ohjelma::mnuTulostimenAsetukset_Click}},
    {u"mnuLopeta", CaptionForm::Ohjelma, u"&Lopeta", u"&Lopeta", u"E&xit",
        {&Ohjelma::mnuLopeta_Click, {}, u"mnuTiedostoViiva2"}},
    {u"mnuMuokkaa", CaptionForm::Ohjelma, u"&Muokkaa", u"&Muokkaa", u"&Edit"},
    {u"mnuLeikkaa", CaptionForm::Ohjelma, u"&Leikkaa", u"&Leikkaa", u"&Cut",
        {&Ohjelma::mnuLeikkaa_Click, u"Ctrl+X"}},
    {u"mnuLiita", CaptionForm::Ohjelma, u"L&iitä", u"L&iitä", u"&Paste",
        {&Ohjelma::mnuLiita_Click, u"Ctrl+V"}},
    {u"mnuKopioi", CaptionForm::Ohjelma, u"&Kopioi", u"&Kopioi", u"C&opy",
        {&Ohjelma::mnuKopioi_Click, u"Ctrl+C", {}, u"mnuLiita"}},
    {u"mnuEtsi", CaptionForm::Ohjelma, u"&Etsi...", u"&Etsi...", u"&Find...",
        {&Ohjelma::mnuEtsi_Click, u"Ctrl+F", u"mnuMuokkaaViiva2"}},
    {u"mnuOhje", CaptionForm::Ohjelma, u"&Ohje", u"&Ohje", u"&Help"},
    {u"mnuTietoja", CaptionForm::Ohjelma, u"Tietoja...", u"&Tietoja...", u"&About...",
        {&Ohjelma::mnuTietoja_Click}},
    {u"mnuTaustavari", CaptionForm::Menu, u"&Taustan väri...", u"T&austan väri...",
        u"&Background color...", {&Ohjelma::mnuTaustavari_Click}},
    {u"mnuTekstinVari", CaptionForm::Menu, u"T&ekstin väri...", u"T&ekstin väri...",
        u"F&oreground color...", {&Ohjelma::mnuTekstinVari_Click}},
};
// clang-format on

} // namespace

// The span only points at the rows, which live as long as the program. A const object is private
// to its file by default; the extern declaration in the header makes this one visible to others.
const std::span<const CaptionRow> CaptionTable(Rows);

std::optional<QStringView> CaptionRow::caption(Language language) const
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a language is added.
    switch (language) {
    case Language::Finnish:
        return fin;
    case Language::English:
        return usa;
    case Language::None:
        break;
    }
    return std::nullopt;
}

QString DesignCaption(QStringView item)
{
    // The first row with exactly this name wins, so names must stay unique; "mnuTulosta" gives
    // "T&ulosta...", not the Finnish column's "Tu&losta...".
    for (const CaptionRow &row : CaptionTable) {
        if (row.item == item)
            return row.design.toString();
    }
    // Separator names such as "mnuTiedostoViiva1" end here too, since they stand in a row's
    // command and not as its item.
    return {};
}
