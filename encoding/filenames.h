#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names as the system holds them. On Linux a name is any bytes, most often UTF-8; Qt reads
// a byte that is not part of a valid UTF-8 sequence as U+FFFD, and the name no longer names the
// file. Here such a name round-trips: each byte outside a valid sequence is held as one of the
// lone surrogates U+DC80..U+DCFF, which no valid UTF-8 decodes to, and is written back as the
// byte it was. Every other name reads as Qt reads it.
QString DecodeFileName(QByteArrayView name);
QByteArray EncodeFileName(QStringView name);
