// The shared routines and the text file's lines, without a window.
#include "platform/TextFile.h"
#include "platform/pPublic.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

class TestPublicLogic : public QObject
{
    Q_OBJECT
private slots:
    void sqlEscape_data();
    void sqlEscape();
    void isNumberText_data();
    void isNumberText();
    void splitText_data();
    void splitText();
    void textBetween_data();
    void textBetween();
    void fileVersion_data();
    void fileVersion();
    void trimText_data();
    void trimText();
    void singleLineText_data();
    void singleLineText();
    void splitLines_data();
    void splitLines();

    void delayHandlesEventsEvenForZero();
    void delayReturnsOnceTimeHasPassed();
    void splitTextHandlesEventsPerCut();
};

void TestPublicLogic::sqlEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("empty") << "" << "";
    // Each single quote is doubled, so two quotes become four; the next row shows that double
    // quotes, percent, underscore and backslash are left as they are.
    QTest::newRow("O'Neil") << "O'Neil" << "O''Neil";
    QTest::newRow("two quotes") << "''" << "''''";
    QTest::newRow("others untouched") << "a\"b%_\\" << "a\"b%_\\";
    // clang-format on
}

void TestPublicLogic::sqlEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SqlEscape(text), expected);
}

void TestPublicLogic::isNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty") << "" << false;
    // The rows show what passes: digits, leading zeros included, and at most one dot between
    // digits. "10.5" and "1.000" pass but "100.5" and "00.5" do not, so the part before a dot is
    // held to a short form.
    for (const char* t : {"123", "007", "100", "0", "0.5", "10.5", "1.000"})
        QTest::newRow(t) << QString::fromLatin1(t) << true;
    // Signs, commas, exponents, blanks, full-width digits, a dot at either end and a second dot
    // are all refused.
    for (const char* t : {"100.5", "00.5", ".5", "5.", "1.2.3", "-1", "1,5", "1e5", "1 2", " 1", "１２"})
        QTest::newRow(t) << QString::fromUtf8(t) << false;
}

void TestPublicLogic::isNumberText()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsNumberText(text), expected);
}

void TestPublicLogic::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("max");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("a}b}c") << "a}b}c" << "}" << 9999 << QStringList{"a", "b", "c"};
    // A trailing delimiter leaves an empty last entry, and empty text gives one empty entry rather
    // than an empty list.
    QTest::newRow("a}b}") << "a}b}" << "}" << 9999 << QStringList{"a", "b", ""};
    QTest::newRow("empty") << "" << "}" << 9999 << QStringList{""};
    // max caps the number of cuts: with 1, one cut yields "a" and the rest "b,c" stays whole. The
    // 0 and -1 rows below split without limit.
    QTest::newRow("max 1") << "a,b,c" << "," << 1 << QStringList{"a", "b,c"};
    QTest::newRow("1}2") << "1}2" << "}" << 9999 << QStringList{"1", "2"};
    QTest::newRow("1}") << "1}" << "}" << 9999 << QStringList{"1", ""};
    QTest::newRow("no limit") << "a}b}c" << "}" << 0 << QStringList{"a", "b", "c"};
    QTest::newRow("long delimiter") << "a<>b" << "<>" << -1 << QStringList{"a", "b"};
    // An empty delimiter cuts nothing, so the whole text comes back as the single entry.
    QTest::newRow("empty delimiter") << "abc" << "" << 9999 << QStringList{"abc"};
    // clang-format on
}

void TestPublicLogic::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, max);
    QFETCH(QStringList, expected);
    // Counts the calls SplitText makes to the callback it is given.
    int pumped = 0;
    QCOMPARE(SplitText(text, delimiter, max, [&pumped] { ++pumped; }), expected);
    // Once for every part cut off: all entries but the rest.
    QCOMPARE(pumped, expected.size() - 1);
}

void TestPublicLogic::textBetween_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("after start") << "12{3" << "{" << "" << "3";
    QTest::newRow("before stop") << "12{3" << "" << "{" << "12";
    QTest::newRow("between") << "a[b]c" << "[" << "]" << "b";
    // A missing start, or a stop not found after the start, yields an empty string rather than the
    // rest of the text.
    QTest::newRow("no stop after start") << "a[b" << "[" << "]" << "";
    QTest::newRow("no start") << "12" << "{" << "" << "";
    QTest::newRow("whole") << "abc" << "" << "" << "abc";
    QTest::newRow("stop first") << "{5" << "" << "{" << "";
    QTest::newRow("8{1.5 start") << "8{1.5" << "{" << "" << "1.5";
    QTest::newRow("8{1.5 stop") << "8{1.5" << "" << "{" << "8";
    // The stop is searched only after the start: the leading "]" is passed over and "b" is
    // returned.
    QTest::newRow("stop only after start counts") << "]a[b]" << "[" << "]" << "b";
    QTest::newRow("empty source") << "" << "" << "" << "";
    // clang-format on
}

void TestPublicLogic::textBetween()
{
    QFETCH(QString, source);
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(QString, expected);
    QCOMPARE(TextBetween(source, start, stop), expected);
}

void TestPublicLogic::fileVersion_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("plain") << "1.1.0.4" << "1.1.0.4";
    QTest::newRow("leading zeros") << "01.02.000.4" << "1.2.0.4";
    // Empty text, three parts or a non-numeric part all give "0".
    QTest::newRow("none") << "" << "0";
    QTest::newRow("three parts") << "1.2.3" << "0";
    QTest::newRow("not a number") << "1.a.0.4" << "0";
    // clang-format on
}

void TestPublicLogic::fileVersion()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(FormatFileVersion(raw), expected);
}

void TestPublicLogic::trimText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("blanks and controls") << QString::fromUtf8(" \t\x01 a b\r\n") << "a b";
    // The ideographic space survives at both ends, so trimming does not treat it as a blank.
    QTest::newRow("ideographic space kept") << QString::fromUtf8("\u3000名\u3000") << QString::fromUtf8("\u3000名\u3000");
    QTest::newRow("all blank") << "  " << "";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void TestPublicLogic::singleLineText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // NUL, CR and LF are removed wherever they are and the pieces are joined: "E\n9" becomes "E9".
    QTest::newRow("NUL inside") << QString(QStringLiteral("E") + QChar(0) + QStringLiteral("9")) << "E9";
    QTest::newRow("pasted line feed") << "E\n9"
                                      << "E9";
    QTest::newRow("CR LF at the end") << "E9\r\n"
                                      << "E9";
    // Unlike TrimText, blanks and tabs are kept, even at the ends.
    QTest::newRow("blanks and tabs stay") << " E\t9 "
                                          << " E\t9 ";
    QTest::newRow("plain") << "E123456"
                           << "E123456";
}

void TestPublicLogic::singleLineText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SingleLineText(text), expected);
}

void TestPublicLogic::trimText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TrimText(text), expected);
}

void TestPublicLogic::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("CR") << "a\rb\r" << QStringList{"a", "b"};
    // CR LF, a lone LF and a lone CR each end one line, so "\r\n\n" leaves an empty line between
    // "a" and "b" and "\r\r" one between "b" and "c".
    QTest::newRow("mixed and blank") << "a\r\n\nb\r\rc" << QStringList{"a", "", "b", "", "c"};
    // A final break adds no empty last line: empty text gives no lines and "\r\n" gives one empty
    // line.
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("only a break") << "\r\n" << QStringList{""};
}

void TestPublicLogic::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(SplitLines(text), expected);
}

void TestPublicLogic::delayHandlesEventsEvenForZero()
{
    // A zero or negative wait still handles pending events, so the zero-delay timer queued first
    // must have run by the time Delay returns.
    for (int ms : {0, -5}) {
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        Delay(ms);
        QVERIFY2(ran, qPrintable(QStringLiteral("Delay(%1) handled no event").arg(ms)));
    }
}

void TestPublicLogic::delayReturnsOnceTimeHasPassed()
{
    // A timer due shortly before the end of the wait fires inside it; one due long after does not.
    bool early = false;
    bool late = false;
    // A precise timer is used so that the 30 ms margin before the 150 ms wait ends holds.
    QTimer::singleShot(120, Qt::PreciseTimer, this, [&] { early = true; });
    QTimer lateTimer;
    lateTimer.setSingleShot(true);
    connect(&lateTimer, &QTimer::timeout, this, [&] { late = true; });
    // The sixty-second timer must not fire, which shows Delay returns after about its own time
    // instead of waiting for every timer.
    lateTimer.start(60000);
    Delay(150);
    QVERIFY(early);
    QVERIFY(!late);
}

void TestPublicLogic::splitTextHandlesEventsPerCut()
{
    // The pump handles pending events once per call, so each cut lets queued timers fire.
    const auto pump = [] { QCoreApplication::processEvents(); };
    int ran = 0;
    for (int i = 0; i < 2; ++i)
        QTimer::singleShot(0, this, [&] { ++ran; });
    // The first cut handles both pending events.
    SplitText(QStringLiteral("a}b"), QStringLiteral("}"), 9999, pump);
    QCOMPARE(ran, 2);
    ran = 0;
    QTimer::singleShot(0, this, [&] { ++ran; });
    // Text without the delimiter comes back whole and the pump is never called.
    SplitText(QStringLiteral("ab"), QStringLiteral("}"), 9999, pump);
    QCOMPARE(ran, 0);  // nothing was cut, so no events were handled
    // Without a pump, cutting handles no events at all.
    SplitText(QStringLiteral("a}b}c"), QStringLiteral("}"), 9999, {});
    QCOMPARE(ran, 0);
    // The event queued before the last two splits was still pending, so handling events now runs
    // it exactly once.
    QCoreApplication::processEvents();
    QCOMPARE(ran, 1);
}

QTEST_GUILESS_MAIN(TestPublicLogic)
#include "tst_publiclogic.moc"
