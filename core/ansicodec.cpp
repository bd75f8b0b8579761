#include "ansicodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    QStringEncoder encoder = makeEncoder();
    const qsizetype start = bytes.size();
    bytes.resize(start + encoder.requiredSpace(text.size()));
    const char *end = encoder.appendToBuffer(bytes.data() + start, text);
    bytes.truncate(end - bytes.constData());
    if (!encoder.hasError())
        return 0;
    bytes.truncate(start);
    return appendWithReplacements(bytes, encoder, text);
}

qsizetype AnsiSpace(qsizetype length)
{
    return makeEncoder().requiredSpace(length);
}

EncodedText EncodeAnsi(QStringView text)
{
    EncodedText result;
    result.replaced = AppendAnsi(result.bytes, text);
    return result;
}
