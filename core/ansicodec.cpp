#include "ansicodec.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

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

// Blocks of this many characters are checked, and copied, in one go; the loops over a block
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

template<qsizetype Length> bool allOwnBytes(const char16_t *text)
{
    // Above 0xFF, or from 0x80 to 0x9F.
    char16_t other = 0;
    for (qsizetype i = 0; i < Length; ++i)
        other |= char16_t(text[i] >> 8) | char16_t(isHighControlByte(uchar(text[i])));
    return other == 0;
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

// Through an array of its own, which the compiler knows overlaps neither side.
template<qsizetype Length> void narrow(char *out, const char16_t *text)
{
    char bytes[Length];
    for (qsizetype i = 0; i < Length; ++i)
        bytes[i] = char(text[i]);
    std::memcpy(out, bytes, Length);
}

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
    while (i < size) {
        if (size - i >= Block) {
            // Every character of the block is copied across as its own byte, and the few that
            // are not are put right afterwards; a surrogate stops that.
            narrow<Block>(out, in + i);
            qsizetype done = Block;
            if (!allOwnBytes<Block>(in + i)) {
                for (done = 0; done < Block; ++done) {
                    const char16_t c = in[i + done];
                    if (isOwnByte(c))
                        continue;
                    if (QChar::isSurrogate(c))
                        break;
                    out[done] = otherByte(c, replaced);
                }
            }
            out += done;
            i += done;
            if (done == Block)
                continue;
        }
        // Surrogates, and the end of the text, go a character at a time for a block's length
        // (or one past it, for a pair across its end).
        for (const qsizetype end = std::min(i + Block, size); i < end;)
            *out++ = encodeCharacter(text, i, replaced);
    }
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
