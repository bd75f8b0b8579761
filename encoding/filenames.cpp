#include "encoding/filenames.h"

namespace {

constexpr char16_t EscapedByte = 0xdc00;

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when there is none: too
// short, a continuation byte where a lead byte belongs, an overlong form, a surrogate or a code
// point beyond U+10FFFF.
qsizetype validSequence(QByteArrayView bytes)
{
    const auto byte = [&](qsizetype i) { return uchar(bytes[i]); };
    const uchar lead = byte(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    }
    return length;
}

} // namespace

QString DecodeFileName(QByteArrayView name)
{
    QString decoded;
    qsizetype valid = 0; // where the run of valid bytes not yet decoded starts
    for (qsizetype at = 0; at < name.size();) {
        if (const qsizetype length = validSequence(name.sliced(at))) {
            at += length;
            continue;
        }
        decoded += QString::fromUtf8(name.sliced(valid, at - valid));
        decoded += QChar(char16_t(EscapedByte + uchar(name[at])));
        valid = ++at;
    }
    return decoded + QString::fromUtf8(name.sliced(valid));
}

QByteArray EncodeFileName(QStringView name)
{
    QByteArray encoded;
    qsizetype plain = 0; // where the run of characters not yet encoded starts
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name[at].unicode();
        const bool paired = at > 0 && name[at - 1].isHighSurrogate();
        if (unit < EscapedByte + 0x80 || unit > EscapedByte + 0xff || paired)
            continue;
        encoded += name.sliced(plain, at - plain).toUtf8();
        encoded += char(unit - EscapedByte);
        plain = at + 1;
    }
    return encoded + name.sliced(plain).toUtf8();
}
