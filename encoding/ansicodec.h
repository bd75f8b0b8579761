#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Notebook and settings files hold 8-bit text. On Windows that is the system's ANSI code page;
// elsewhere Windows-1252, the code page of Finnish and English Windows, so files move between
// systems unchanged. Every byte decodes to a character that encodes back to the same byte.

struct EncodedText
{
    QByteArray bytes;
    // Characters the code page cannot hold; each was written as "?".
    qsizetype replaced = 0;
};

QString DecodeAnsi(QByteArrayView bytes);
EncodedText EncodeAnsi(QStringView text);

// Appends the encoded text to bytes and returns how many characters were written as "?". In a
// single-byte code page the text takes one byte a character, so a caller that reserves the total
// length first builds a whole file without reallocating.
qsizetype AppendAnsi(QByteArray &bytes, QStringView text);
