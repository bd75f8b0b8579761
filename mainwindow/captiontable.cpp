#include "captiontable.h"

using namespace Qt::Literals::StringLiterals;

const std::array<CaptionRow, 16> CaptionTable{{
    {u"mnuTiedosto", CaptionForm::Ohjelma, u"&Tiedosto", u"&Tiedosto", u"&File"},
    {u"mnuUusi", CaptionForm::Ohjelma, u"&Uusi", u"&Uusi", u"&New"},
    {u"mnuAvaa", CaptionForm::Ohjelma, u"&Avaa...", u"&Avaa...", u"&Open..."},
    {u"mnuTallenna", CaptionForm::Ohjelma, u"&Tallenna", u"&Tallenna", u"&Save"},
    {u"mnuTallennaNimella", CaptionForm::Ohjelma, u"Tallenna &nimellä...", u"Tallenna &nimellä...",
     u"Save &As..."},
    {u"mnuTulosta", CaptionForm::Ohjelma, u"T&ulosta...", u"Tu&losta...", u"&Print..."},
    {u"mnuTulostimenAsetukset", CaptionForm::Ohjelma, u"Tulo&stimen asetukset...",
     u"Tul&ostimen asetukset...", u"P&rinter Setup..."},
    {u"mnuLopeta", CaptionForm::Ohjelma, u"&Lopeta", u"&Lopeta", u"E&xit"},
    {u"mnuMuokkaa", CaptionForm::Ohjelma, u"&Muokkaa", u"&Muokkaa", u"&Edit"},
    {u"mnuLeikkaa", CaptionForm::Ohjelma, u"&Leikkaa", u"&Leikkaa", u"&Cut"},
    {u"mnuLiita", CaptionForm::Ohjelma, u"L&iitä", u"L&iitä", u"&Paste"},
    {u"mnuKopioi", CaptionForm::Ohjelma, u"&Kopioi", u"&Kopioi", u"C&opy"},
    {u"mnuOhje", CaptionForm::Ohjelma, u"&Ohje", u"&Ohje", u"&Help"},
    {u"mnuTietoja", CaptionForm::Ohjelma, u"Tietoja...", u"&Tietoja...", u"&About..."},
    {u"mnuTaustavari", CaptionForm::Menu, u"&Taustan väri...", u"T&austan väri...",
     u"&Background color..."},
    {u"mnuTekstinVari", CaptionForm::Menu, u"T&ekstin väri...", u"T&ekstin väri...",
     u"F&oreground color..."},
}};

std::optional<QStringView> CaptionRow::caption(Language language) const
{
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
    for (const CaptionRow &row : CaptionTable) {
        if (row.item == item)
            return row.design.toString();
    }
    return {};
}
