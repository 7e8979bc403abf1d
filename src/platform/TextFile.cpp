#include "platform/TextFile.h"

#include <QFile>
#include <QLocale>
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

// How a text reads as UTF-8: its well-formed characters of two or more bytes (and of three or four,
// which Chinese characters are), its bytes that belong to no well-formed character and the runs they
// form, and its words (runs of bytes from 0x80 up, between ASCII bytes) that read whole or not.
struct Utf8Tally
{
    qsizetype characters = 0;
    qsizetype longCharacters = 0;
    qsizetype strayBytes = 0;
    qsizetype strayRuns = 0;
    qsizetype wholeWords = 0;
    qsizetype damagedWords = 0;
};

Utf8Tally tallyUtf8(QByteArrayView bytes)
{
    Utf8Tally tally;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const qsizetype n = bytes.size();
    bool inWord = false, wordDamaged = false, lastStray = false;
    const auto endWord = [&] {
        if (inWord)
            ++(wordDamaged ? tally.damagedWords : tally.wholeWords);
        inWord = wordDamaged = lastStray = false;
    };
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            endWord();
            ++i;
            continue;
        }
        inWord = true;
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range (no overlong forms, no surrogates)
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool whole = length > 0 && i + length <= n && at(i + 1) >= low && at(i + 1) <= high;
        for (int k = 2; whole && k < length; ++k)
            whole = at(i + k) >= 0x80 && at(i + k) <= 0xBF;
        if (whole) {
            ++tally.characters;
            if (length >= 3)
                ++tally.longCharacters;
            i += length;
            lastStray = false;
        } else {
            ++tally.strayBytes;
            if (!lastStray)
                ++tally.strayRuns;
            wordDamaged = lastStray = true;
            ++i;
        }
    }
    endWord();
    return tally;
}

// Whether the bytes, read as GB18030, hold a character outside GB2312 (the common characters that
// names are written in): a rare double-byte one or a four-byte one.
bool beyondGb2312(QByteArrayView bytes)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            ++i;
        } else if (i + 3 < n && at(i + 1) >= 0x30 && at(i + 1) <= 0x39) {
            return true;
        } else if (i + 1 < n) {
            if (lead < 0xA1 || lead > 0xF7 || at(i + 1) < 0xA1 || at(i + 1) > 0xFE)
                return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

// A file that is not valid UTF-8 but mostly reads as it, is UTF-8 with damage, whatever its script.
// GB18030 Chinese forms a UTF-8 character now and then (乘 客 is B3 CB BF CD) but leaves stray bytes in
// nearly every word; damaged UTF-8 has a stray run or two where a byte was damaged and reads whole
// everywhere else. So it is damaged UTF-8 when
// - three- or four-byte characters are many against the stray bytes (Chinese in UTF-8), or
// - more of its words read whole than not (accented Latin and Cyrillic mix ASCII between them), or
// - its characters are more than twice its stray runs, and as GB18030 it would hold characters that
//   names seldom use.
bool isDamagedUtf8(QByteArrayView bytes)
{
    const Utf8Tally tally = tallyUtf8(bytes);
    return tally.longCharacters * 4 > tally.strayBytes || tally.wholeWords > tally.damagedWords ||
           (tally.characters > 2 * tally.strayRuns && beyondGb2312(bytes));
}

[[noreturn]] void refuse(const QByteArray& bytes, const char* encoding)
{
    const int line = firstBadLine(bytes, encoding);
    throw TextDecodeError(line,
                          QStringLiteral("第 %1 行含有无法识别的字符 (%2)").arg(line).arg(QLatin1String(encoding)));
}
}

QString DecodeUserText(const QByteArray& bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        bool ok = false;
        const QString text = decodeStrict(utf8, QByteArrayView(bytes).sliced(bom.size()), ok);
        if (!ok)
            refuse(bytes.mid(bom.size()), "UTF-8");
        return text;
    }
    if (hasNonAscii(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        bool ok = false;
        const QString text = decodeStrict(utf8, bytes, ok);
        if (ok)
            return text;
        // Read as GB18030 it would decode to gibberish without a word.
        if (isDamagedUtf8(bytes))
            refuse(bytes, "UTF-8");
    }
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb.isValid())
        throw FileError(QStringLiteral("系统不支持 GB18030 编码"));
    bool ok = false;
    const QString text = decodeStrict(gb, bytes, ok);
    if (!ok)
        refuse(bytes, "GB18030");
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

QString ReadUserText(QIODevice& device, qint64 maxBytes)
{
    const auto tooLarge = [&](qint64 size) {
        const auto shown = [](qint64 bytes) {
            return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
        };
        return FileError(QStringLiteral("文件太大 (%1): 一次最多导入 %2, 请把它分成几个较小的文件.")
                             .arg(shown(size), shown(maxBytes)));
    };
    // Refused before it is read: the lines take many times the file's size in memory.
    if (!device.isSequential() && device.size() > maxBytes)
        throw tooLarge(device.size());
    const QByteArray bytes = device.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        throw tooLarge(bytes.size());
    if (bytes.isEmpty() && !device.atEnd())
        throw FileError(QStringLiteral("无法读取文件: ") + device.errorString());
    return DecodeUserText(bytes);
}

QStringList ReadUserTextLines(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法打开文件 %1: %2").arg(path, file.errorString()));
    return SplitLines(ReadUserText(file, maxBytes));
}
