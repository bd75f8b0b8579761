#include "ansicodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Qt's windows-1252 encoder writes this byte for a character the code page cannot hold.
constexpr char EncoderSubstitute = 0x1A;

#ifdef Q_OS_WIN
QStringDecoder makeDecoder()
{
    return QStringDecoder(QStringConverter::System);
}
QStringEncoder makeEncoder()
{
    return QStringEncoder(QStringConverter::System);
}
#else
QStringDecoder makeDecoder()
{
    return QStringDecoder("windows-1252");
}
QStringEncoder makeEncoder()
{
    return QStringEncoder("windows-1252");
}
#endif

} // namespace

QString DecodeAnsi(QByteArrayView bytes)
{
    QStringDecoder decoder = makeDecoder();
    return decoder.decode(bytes);
}

EncodedText EncodeAnsi(QStringView text)
{
    QStringEncoder encoder = makeEncoder();
    EncodedText result;
    result.bytes = encoder.encode(text);
    if (!result.bytes.contains(EncoderSubstitute))
        return result;

    // Put "?" where a character was lost, keeping a real U+001A as it is. Walk the text by code
    // point so that a character outside the basic plane counts once.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
        const QStringView character = text.mid(i, length);
        QByteArray encoded = encoder.encode(character);
        if (encoded.size() != 1 || (encoded[0] == EncoderSubstitute && character != u"\x1A")) {
            encoded = "?";
            ++result.replaced;
        }
        bytes += encoded;
        i += length;
    }
    result.bytes = bytes;
    return result;
}
