#include "ansicodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

// Qt's windows-1252 encoder writes this byte for a character the code page cannot hold.
constexpr char EncoderSubstitute = 0x1A;

// Stateless, so that a high surrogate at the very end of the text counts as lost instead of
// being held back for a low surrogate that never comes.
constexpr auto EncoderFlags = QStringConverter::Flag::Stateless;

#ifdef Q_OS_WIN
QStringDecoder makeDecoder()
{
    return QStringDecoder(QStringConverter::System);
}
QStringEncoder makeEncoder()
{
    return QStringEncoder(QStringConverter::System, EncoderFlags);
}
#else
QStringDecoder makeDecoder()
{
    return QStringDecoder("windows-1252");
}
QStringEncoder makeEncoder()
{
    return QStringEncoder("windows-1252", EncoderFlags);
}
#endif

qsizetype codePointLength(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// The slow way, taken only when the encoder lost something: one character at a time, so each
// lost character becomes exactly one "?" and a real U+001A stays as it is. ASCII is the same in
// every ANSI code page and is copied straight across.
qsizetype appendWithReplacements(QByteArray &bytes, QStringEncoder &encoder, QStringView text)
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
        const QByteArray encoded = encoder.encode(character);
        if (encoded.isEmpty() || encoded == QByteArrayView(&EncoderSubstitute, 1)) {
            bytes += '?';
            ++replaced;
        } else {
            bytes += encoded;
        }
    }
    return replaced;
}

} // namespace

QString DecodeAnsi(QByteArrayView bytes)
{
    QStringDecoder decoder = makeDecoder();
    return decoder.decode(bytes);
}

qsizetype AppendAnsi(QByteArray &bytes, QStringView text)
{
    // The encoder wants room for the worst case of a piece, twice its length; in pieces of this
    // size that room stays small, so a buffer reserved for the whole file is not outgrown.
    constexpr qsizetype Piece = 1 << 16;
    QStringEncoder encoder = makeEncoder();
    const qsizetype start = bytes.size();
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min(Piece, text.size() - at);
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
            ++length; // keep a surrogate pair in one piece
        const QStringView piece = text.sliced(at, length);
        const qsizetype used = bytes.size();
        bytes.resize(used + encoder.requiredSpace(piece.size()));
        const char *end = encoder.appendToBuffer(bytes.data() + used, piece);
        bytes.truncate(end - bytes.constData());
        at += length;
    }
    if (!encoder.hasError())
        return 0;
    bytes.truncate(start);
    return appendWithReplacements(bytes, encoder, text);
}

EncodedText EncodeAnsi(QStringView text)
{
    EncodedText result;
    result.replaced = AppendAnsi(result.bytes, text);
    return result;
}
