#include "encoding/ansicodec.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

qsizetype codePointLength(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

} // namespace

#ifdef Q_OS_WIN

// The system's ANSI code page, through the system's own conversions. A character the code page
// cannot hold would be written as a "best fit" that looks alike (G for a Greek gamma), which
// WC_NO_BEST_FIT_CHARS turns off; the default character written instead is then told of.
namespace {

// The bytes of text in the code page, appended; false when a character could not be held.
bool appendEncoded(QByteArray &bytes, QStringView text)
{
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = int(text.size());
    const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0,
                                           nullptr, nullptr);
    const qsizetype used = bytes.size();
    bytes.resize(used + size);
    BOOL lost = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data() + used, size,
                          nullptr, &lost);
    return !lost;
}

// The slow way, taken only when something was lost: one character at a time, so each lost
// character becomes exactly one "?", a surrogate pair too. ASCII is the same in every ANSI code
// page and is copied straight across.
qsizetype appendWithReplacements(QByteArray &bytes, QStringView text)
{
    qsizetype replaced = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = codePointLength(text, i);
        const QStringView character = text.sliced(i, length);
        i += length;
        if (character[0].unicode() < 0x80) {
            bytes += char(character[0].unicode());
            continue;
        }
        const qsizetype used = bytes.size();
        if (!appendEncoded(bytes, character)) {
            bytes.truncate(used);
            bytes += '?';
            ++replaced;
        }
    }
    return replaced;
}

} // namespace

QString DecodeAnsi(QByteArrayView bytes)
{
    const auto *narrow = bytes.data();
    const int length = int(bytes.size());
    const int size = ::MultiByteToWideChar(CP_ACP, 0, narrow, length, nullptr, 0);
    QString text(size, Qt::Uninitialized);
    ::MultiByteToWideChar(CP_ACP, 0, narrow, length, reinterpret_cast<wchar_t *>(text.data()),
                          size);
    return text;
}

qsizetype AppendAnsi(QByteArray &bytes, QStringView text)
{
    const qsizetype start = bytes.size();
    if (appendEncoded(bytes, text))
        return 0;
    bytes.truncate(start);
    return appendWithReplacements(bytes, text);
}

#else

// Windows-1252 is one byte a character. 224 of its bytes stand for the character of the same
// number; the 32 from 0x80 to 0x9F stand for the characters of this table, where the five bytes
// the code page leaves unassigned keep the control characters of their own number.
namespace {

constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr bool isHighControlByte(uchar byte)
{
    return (byte & 0xE0) == 0x80;
}

// A character that is its own byte: below 0x80, or from 0xA0 to 0xFF.
constexpr bool isOwnByte(char16_t c)
{
    return c < 0x100 && char16_t(c - 0x80) >= 0x20;
}

// Every byte's character, for the blocks where the two kinds are mixed too finely for a branch
// to guess which comes next.
constexpr std::array<char16_t, 256> CharacterOfByte = [] {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = isHighControlByte(uchar(byte)) ? HighControls[byte - 0x80] : char16_t(byte);
    return table;
}();

// Blocks of this many bytes are checked, and widened, in one go; the loops over a block
// have a fixed length, no early exit and no branch, so the compiler turns them into vector
// instructions.
constexpr qsizetype Block = 32;

bool blockHasHighControl(const uchar *bytes)
{
    uchar found = 0;
    for (qsizetype i = 0; i < Block; ++i)
        found |= uchar(isHighControlByte(bytes[i]));
    return found != 0;
}

// The byte of a character, not part of a surrogate pair, that is not its own byte: the one of
// the table, or "?", which is counted in replaced.
char otherByte(char16_t c, qsizetype &replaced)
{
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == c)
            return char(0x80 + i);
    }
    ++replaced;
    return '?';
}

// One character (a surrogate pair counts as one) at text[i], and i moved past it.
char encodeCharacter(QStringView text, qsizetype &i, qsizetype &replaced)
{
    const char16_t c = text[i].unicode();
    const qsizetype length = codePointLength(text, i);
    i += length;
    if (isOwnByte(c))
        return char(c);
    if (length == 1)
        return otherByte(c, replaced);
    ++replaced;
    return '?';
}

// Through an array of its own, which the compiler knows overlaps neither side.
template<qsizetype Length> void widen(char16_t *out, const uchar *bytes)
{
    char16_t text[Length];
    for (qsizetype i = 0; i < Length; ++i)
        text[i] = bytes[i];
    std::memcpy(out, text, sizeof(text));
}

// Text is encoded in pieces of this many characters: each is narrowed as though every
// character were its own byte, with a mask of those that are not.
constexpr qsizetype Piece = 16;

#if defined(__SSE2__)

__m128i loadEight(const char16_t *text)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
}

// All ones in each character of the eight that is its own byte: none above 0xFF, and none from
// 0x80 to 0x9F.
__m128i ownBytes(__m128i text)
{
    const __m128i fitsInByte =
        _mm_cmpeq_epi16(_mm_and_si128(text, _mm_set1_epi16(short(0xFF00))), _mm_setzero_si128());
    const __m128i highControl =
        _mm_cmpeq_epi16(_mm_and_si128(text, _mm_set1_epi16(short(0xFFE0))), _mm_set1_epi16(0x80));
    return _mm_andnot_si128(highControl, fitsInByte);
}

// The piece's bytes written to out, and a bit set for each character whose byte is wrong there.
quint32 narrowPiece(char *out, const char16_t *text)
{
    const __m128i first = loadEight(text);
    const __m128i second = loadEight(text + 8);
    // Saturating, which keeps every character that is its own byte.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(first, second));
    const int own = _mm_movemask_epi8(_mm_packs_epi16(ownBytes(first), ownBytes(second)));
    return ~quint32(own) & 0xFFFF;
}

bool pieceHasSurrogate(const char16_t *text)
{
    const __m128i mask = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    const __m128i first = _mm_cmpeq_epi16(_mm_and_si128(loadEight(text), mask), surrogate);
    const __m128i second = _mm_cmpeq_epi16(_mm_and_si128(loadEight(text + 8), mask), surrogate);
    return _mm_movemask_epi8(_mm_or_si128(first, second)) != 0;
}

#else

// The piece's bytes written to out, and a bit set for each character whose byte is wrong there.
quint32 narrowPiece(char *out, const char16_t *text)
{
    // Through arrays of their own, which the compiler knows overlap neither side; the loop has
    // no branch, for the compiler to turn into vector instructions.
    char bytes[Piece];
    uchar other[Piece];
    for (qsizetype i = 0; i < Piece; ++i) {
        bytes[i] = char(text[i]);
        // Above 0xFF, or from 0x80 to 0x9F.
        other[i] = uchar((text[i] >> 8) != 0) | uchar(isHighControlByte(uchar(text[i])));
    }
    std::memcpy(out, bytes, Piece);
    // Read eight flags at a time for the common case of none.
    quint64 first = 0;
    quint64 second = 0;
    std::memcpy(&first, other, 8);
    std::memcpy(&second, other + 8, 8);
    if ((first | second) == 0)
        return 0;
    quint32 others = 0;
    for (qsizetype i = 0; i < Piece; ++i)
        others |= quint32(other[i]) << i;
    return others;
}

bool pieceHasSurrogate(const char16_t *text)
{
    bool found = false;
    for (qsizetype i = 0; i < Piece; ++i)
        found |= QChar::isSurrogate(text[i]);
    return found;
}

#endif

} // namespace

QString DecodeAnsi(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    QString text(size, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    auto *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype at = 0;
    for (; size - at >= Block; at += Block) {
        if (!blockHasHighControl(in + at)) {
            widen<Block>(out + at, in + at);
            continue;
        }
        for (qsizetype i = at; i < at + Block; ++i)
            out[i] = CharacterOfByte[in[i]];
    }
    for (; at < size; ++at)
        out[at] = CharacterOfByte[in[at]];
    return text;
}

qsizetype AppendAnsi(QByteArray &bytes, QStringView text)
{
    // One byte a character at most: a surrogate pair becomes a single "?".
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    char *out = bytes.data() + start;
    const auto *in = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype replaced = 0;
    qsizetype i = 0;
    while (size - i >= Piece) {
        // The few characters that are not their own byte are put right after the piece is
        // narrowed, each by its bit of the mask; a surrogate sends the piece the slow way.
        const quint32 others = narrowPiece(out, in + i);
        if (others == 0 || !pieceHasSurrogate(in + i)) {
            for (quint32 left = others; left != 0; left &= left - 1) {
                const int at = std::countr_zero(left);
                out[at] = otherByte(in[i + at], replaced);
            }
            out += Piece;
            i += Piece;
            continue;
        }
        // A character at a time for a piece's length, or one past it for a pair across its end.
        for (const qsizetype end = i + Piece; i < end;)
            *out++ = encodeCharacter(text, i, replaced);
    }
    while (i < size)
        *out++ = encodeCharacter(text, i, replaced);
    bytes.truncate(out - bytes.constData());
    return replaced;
}

#endif

EncodedText EncodeAnsi(QStringView text)
{
    EncodedText result;
    result.replaced = AppendAnsi(result.bytes, text);
    return result;
}
