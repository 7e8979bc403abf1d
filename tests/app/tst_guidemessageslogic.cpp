// The user guide's table of messages tells of texts the program really shows. Each text the table
// quotes (<samp>), its placeholders (<var>, "…") taken as any text, must be made of pieces that the
// program's own texts hold: its string literals, and the result texts it builds from the codes. A text
// reworded in the program, or in the guide alone, fails here until both say the same.
#include "telephony/VoiceBoxTexts.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace {

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString UnescapeHtml(QString text)
{
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The texts the table of the section with the id quotes, each as the pieces between its placeholders.
QList<QStringList> QuotedTexts(const QString& html, const QString& sectionId)
{
    const qsizetype start = html.indexOf(QStringLiteral("id=\"%1\"").arg(sectionId));
    const qsizetype end = html.indexOf(QStringLiteral("</table>"), start);
    if (start < 0 || end < 0)
        return {};
    const QString table = html.mid(start, end - start);
    static const QRegularExpression samp(QStringLiteral("<samp>(.*?)</samp>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression placeholder(QStringLiteral("<var>.*?</var>|…"));
    QList<QStringList> texts;
    for (auto match = samp.globalMatch(table); match.hasNext();) {
        QString text = match.next().captured(1);
        text.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
        QStringList pieces;
        for (const QString& piece : text.split(placeholder, Qt::SkipEmptyParts))
            pieces << UnescapeHtml(piece);
        texts << pieces;
    }
    return texts;
}

// Every string literal of the program's source, its escapes read as the compiler reads them.
QStringList ProgramLiterals(const QString& sourceFolder)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QStringList literals;
    QDirIterator files(sourceFolder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = ReadText(files.next());
        for (auto match = literal.globalMatch(source); match.hasNext();) {
            QString text = match.next().captured(1);
            text.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
                .replace(QStringLiteral("\\n"), QStringLiteral("\n"))
                .replace(QStringLiteral("\\\""), QStringLiteral("\""))
                .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            literals << text;
        }
    }
    return literals;
}

}

class TestGuideMessagesLogic : public QObject
{
    Q_OBJECT

private slots:
    void tableQuotesTheProgramsTexts()
    {
        const QString html = ReadText(QStringLiteral(VELMORA_SOURCE_DIR "/docs/guide/index.html"));
        const QList<QStringList> quoted = QuotedTexts(html, QStringLiteral("tips"));
        QVERIFY(quoted.size() > 40);
        QStringList program = ProgramLiterals(QStringLiteral(VELMORA_SOURCE_DIR "/src"));
        QVERIFY(program.size() > 1000);
        // The result codes' texts are built from the code and its words.
        for (int code = -20; code <= 20; ++code)
            program << ResultText(code);
        QStringList unknown;
        for (const QStringList& pieces : quoted)
            for (const QString& piece : pieces)
                if (!std::any_of(program.begin(), program.end(),
                                 [&](const QString& text) { return text.contains(piece); }))
                    unknown << piece;
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(" | "))));
    }

    // The quoted texts are read as the user reads them: placeholders apart, line breaks and entities
    // as the program writes them.
    void quotedTextsAreReadAsShown()
    {
        const QString html = QStringLiteral("<samp>before</samp><h2 id=\"tips\"></h2><table><tr><td><samp>甲 "
                                            "<var>N</var> 乙</samp> <samp>a&lt;b<br>c…</samp></td></tr></table>"
                                            "<samp>after</samp>");
        const QList<QStringList> quoted = QuotedTexts(html, QStringLiteral("tips"));
        QCOMPARE(quoted, (QList<QStringList>{{"甲 ", " 乙"}, {"a<b\r\nc"}}));
    }
};

QTEST_GUILESS_MAIN(TestGuideMessagesLogic)
#include "tst_guidemessageslogic.moc"
