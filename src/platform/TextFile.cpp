#include "platform/TextFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {
bool hasNonAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// Decodes strictly: nullopt-like empty result with ok=false when any byte sequence is invalid.
QString decodeStrict(QStringDecoder& decoder, QByteArrayView bytes, bool& ok)
{
    QString text = decoder.decode(bytes);
    ok = !decoder.hasError();
    return text;
}

// The first line (from 1) of bytes that the decoder refuses; bytes are split at CR and LF, which
// stand for themselves in both UTF-8 and GB18030.
int firstBadLine(const QByteArray& bytes, const char* encoding)
{
    int line = 1;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        bool ok = false;
        decodeStrict(decoder, QByteArrayView(bytes).sliced(start, i - start), ok);
        if (!ok)
            return line;
        if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        ++line;
        start = i + 1;
    }
    return line;
}
}

QString DecodeUserText(const QByteArray& bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        bool ok = false;
        const QString text = decodeStrict(utf8, QByteArrayView(bytes).sliced(bom.size()), ok);
        if (!ok) {
            const int line = firstBadLine(bytes.mid(bom.size()), "UTF-8");
            throw TextDecodeError(line, QStringLiteral("第 %1 行含有无法识别的字符 (UTF-8)").arg(line));
        }
        return text;
    }
    if (hasNonAscii(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        bool ok = false;
        const QString text = decodeStrict(utf8, bytes, ok);
        if (ok)
            return text;
    }
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb.isValid())
        throw FileError(QStringLiteral("系统不支持 GB18030 编码"));
    bool ok = false;
    const QString text = decodeStrict(gb, bytes, ok);
    if (!ok) {
        const int line = firstBadLine(bytes, "GB18030");
        throw TextDecodeError(line, QStringLiteral("第 %1 行含有无法识别的字符 (GB18030)").arg(line));
    }
    return text;
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype lineStart = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(lineStart, i - lineStart);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        lineStart = i + 1;
    }
    if (lineStart < n)
        lines << text.mid(lineStart);
    return lines;
}

QString ReadUserText(QIODevice& device)
{
    const QByteArray bytes = device.readAll();
    if (bytes.isEmpty() && !device.atEnd())
        throw FileError(QStringLiteral("无法读取文件: ") + device.errorString());
    return DecodeUserText(bytes);
}

QStringList ReadUserTextLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法打开文件 %1: %2").arg(path, file.errorString()));
    return SplitLines(ReadUserText(file));
}
