// The practice line's voice menu as a table: keys and their times in, what the line says, takes, drops
// and when it hangs up out. Every prompt takes one second to say here, so the times are easy to follow.
#include "telephony/simulated/PracticeLine.h"
#include "telephony/simulated/PracticeMenu.h"
#include "telephony/simulated/PracticeScript.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Each prompt takes this long to say, so a prompt said at 0 ms ends at 1000 ms. That is why every
// row shows the welcome at Say@0 and the line listening from Listen@1000.
constexpr std::int64_t PromptMs = 1000;

// Turns one action into the one-line form the rows compare. For example, a taken key is "Took@1500
// 1", and an action with no text, such as "Listen@1000" or "HangUp@7800", is just its kind and
// time.
QString Format(const PracticeAction& action)
{
    // Indexed by action.kind, so these names must stay in the same order as PracticeAction's
    // kinds.
    static const char* const Kinds[] = {"Say", "Took", "Dropped", "Order", "HangUp", "Listen"};
    QString line = QLatin1String(Kinds[action.kind]) + QLatin1Char('@') + QString::number(action.atMs);
    if (!action.text.isEmpty())
        line += QLatin1Char(' ') + action.text;
    return line;
}

// "keys@start" entries separated by blanks: the keys one after another, 100 ms apart.
QStringList Run(const QString& scriptName, const QString& keys, std::int64_t untilMs)
{
    // An unknown script name gives the single line "no script". The row then fails its comparison
    // instead of dereferencing a missing script.
    const PracticeScripts scripts = LoadPracticeScripts(scriptName);
    if (!scripts.script)
        return {QStringLiteral("no script")};
    // Each prompt's length is PromptMs whatever its text. The order number is fixed, so the Order
    // action and the goodbye that reads it back are known in advance.
    PracticeMenu menu(
        *scripts.script, [](const QString&) { return PromptMs; }, QStringLiteral("E123456789"));
    // The call is answered at 0 ms, and the greeting is said at once.
    menu.answer(0);
    for (const QString& entry : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The last '@' splits the keys from their start. For example, "1234@4300" presses 1 at
        // 4300, 2 at 4400, 3 at 4500 and 4 at 4600.
        const qsizetype at = entry.lastIndexOf(QLatin1Char('@'));
        std::int64_t t = entry.mid(at + 1).toLongLong();
        for (const QChar key : entry.left(at)) {
            menu.key(key, t);
            t += 100;
        }
    }
    // Keys only queue input at their times. Advancing the clock lets the menu say its prompts and
    // run its timeouts up to untilMs.
    menu.advanceTo(untilMs);
    QStringList lines;
    for (const PracticeAction& action : menu.takeActions())
        lines << Format(action);
    return lines;
}

// The greeting as said on answering. Rows where it is said again copy it with "@0" replaced by the
// later time.
const QString Welcome = QStringLiteral("Say@0 您好,欢迎致电铁路客户服务中心,订票请按1");

}

class TestPracticeMenuLogic : public QObject
{
    Q_OBJECT

private slots:
    void menu_data();
    void menu();
    void scripts();
    void bookingNumber_data();
    void bookingNumber();
    void orderNumber();
};

void TestPracticeMenuLogic::menu_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<qint64>("until");
    QTest::addColumn<QStringList>("expected");

    const QString count = QStringLiteral("请输入乘车人数");
    const QString wrong = QStringLiteral("输入有误,请重新输入");

    // A key taken at 1500 leads to the next prompt 300 ms later, at 1800. That gap appears after
    // every taken or wrong answer below.
    QTest::newRow("answered after the prompt")
        << "default"
        << "1@1500" << qint64(2000) << QStringList{Welcome, "Listen@1000", "Took@1500 1", "Say@1800 " + count};
    // The default script keeps the early key until the prompt ends at 1000, takes it there, and
    // speaks again at 1300.
    QTest::newRow("a key during the prompt is kept for it")
        << "default"
        << "1@500" << qint64(2000) << QStringList{Welcome, "Listen@1000", "Took@1000 1", "Say@1300 " + count};
    QTest::newRow("strict: a key during the prompt is dropped")
        << "strict"
        << "1@500 1@1500" << qint64(2000)
        << QStringList{Welcome, "Dropped@500 1", "Listen@1000", "Took@1500 1", "Say@1800 " + count};
    // The wrong key at 1500 gives the wrong-input prompt at 1800. That prompt lasts one second, so
    // the greeting starts again at 2800.
    QTest::newRow("a wrong key: the prompt again")
        << "default"
        << "2@1500" << qint64(3000)
        << QStringList{Welcome, "Listen@1000", "Say@1800 " + wrong,
                       QString(Welcome).replace(QStringLiteral("@0"), QStringLiteral("@2800"))};
    // Listening starts at 1000, and after ten seconds with no key, at 11000, the wrong-input
    // prompt follows 300 ms later, at 11300.
    QTest::newRow("no answer in ten seconds: the prompt again")
        << "default"
        << "" << qint64(12000)
        << QStringList{Welcome, "Listen@1000", "Say@11300 " + wrong,
                       QString(Welcome).replace(QStringLiteral("@0"), QStringLiteral("@12300"))};
    // The third wrong answer is told goodbye instead of the prompt again. The hang-up comes when
    // the goodbye ends, one second after 6800.
    QTest::newRow("three wrong answers: goodbye and hang up")
        << "default"
        << "2@1500 2@4000 2@6500" << qint64(9000)
        << QStringList{Welcome,
                       "Listen@1000",
                       "Say@1800 " + wrong,
                       QString(Welcome).replace(QStringLiteral("@0"), QStringLiteral("@2800")),
                       "Listen@3800",
                       "Say@4300 " + wrong,
                       QString(Welcome).replace(QStringLiteral("@0"), QStringLiteral("@5300")),
                       "Listen@6300",
                       "Say@6800 输入错误次数过多,再见",
                       "HangUp@7800"};
    // 7 is not accepted as a passenger count. The line says the wrong-input prompt at 3200 and
    // then asks for the count again at 4200, with no repeated greeting.
    QTest::newRow("a count out of range")
        << "default"
        << "1@1500 7@2900" << qint64(4000)
        << QStringList{Welcome,       "Listen@1000",       "Took@1500 1",      "Say@1800 " + count,
                       "Listen@2800", "Say@3200 " + wrong, "Say@4200 " + count};
    // The last key of "1234@4300" is at 4600, and three seconds later the entry is taken as
    // "Took@7600 1234".
    QTest::newRow("an entry without an end key ends three seconds after its last key")
        << "default"
        << "1@1500 2@2900 1234@4300" << qint64(8000)
        << QStringList{Welcome,
                       "Listen@1000",
                       "Took@1500 1",
                       "Say@1800 " + count,
                       "Listen@2800",
                       "Took@2900 2",
                       "Say@3200 请输入车次中的数字",
                       "Listen@4200",
                       "Took@7600 1234",
                       "Say@7900 请输入乘车日期,月和日共四位"};
    // The card number starts at 21000, and its 19th key, '#', is at 22800. The end key closes the
    // entry at once, with no three-second wait. The order is placed at 24500, the same moment its
    // goodbye starts.
    QTest::newRow("one passenger booked from start to end")
        << "default"
        << "1@1500 1@2900 1234@4300 0215@9000 3@10700 17@15100 1@19600 11010519800101002*#@21000 1@24200"
        << qint64(30000)
        << QStringList{Welcome,
                       "Listen@1000",
                       "Took@1500 1",
                       "Say@1800 " + count,
                       "Listen@2800",
                       "Took@2900 1",
                       "Say@3200 请输入车次中的数字",
                       "Listen@4200",
                       "Took@7600 1234",
                       "Say@7900 请输入乘车日期,月和日共四位",
                       "Listen@8900",
                       "Took@9300 0215",
                       "Say@9600 请输入乘车站编号",
                       "Listen@10600",
                       "Took@13700 3",
                       "Say@14000 请输入到达站编号",
                       "Listen@15000",
                       "Took@18200 17",
                       "Say@18500 添加第1位乘客请按1",
                       "Listen@19500",
                       "Took@19600 1",
                       "Say@19900 请输入身份证号码,以井号键结束",
                       "Listen@20900",
                       "Took@22800 11010519800101002*#",
                       "Say@23100 您输入的是11010519800101002*,确认请按1",
                       "Listen@24100",
                       "Took@24200 1",
                       "Order@24500 E123456789",
                       "Say@24500 订票成功,您的订单号是E123456789,再说一遍,订单号E123456789,再见",
                       "HangUp@25500"};
}

void TestPracticeMenuLogic::menu()
{
    QFETCH(QString, script);
    QFETCH(QString, keys);
    QFETCH(qint64, until);
    QFETCH(QStringList, expected);
    QCOMPARE(Run(script, keys, until), expected);
}

// The loaded scripts must agree with what the other rows assume: the same steps and wrong-input
// handling in both, and type-ahead kept only by the default one.
void TestPracticeMenuLogic::scripts()
{
    const PracticeScripts standard = LoadPracticeScripts(QStringLiteral("default"));
    const PracticeScripts strict = LoadPracticeScripts(QStringLiteral("strict"));
    QVERIFY(standard.script && strict.script);
    QCOMPARE(standard.bookingNumber, QStringLiteral("95105105"));
    QVERIFY(standard.script->typeAhead);
    // The strict line is the same menu that drops type-ahead.
    QVERIFY(!strict.script->typeAhead);
    QCOMPARE(strict.script->steps.size(), standard.script->steps.size());
    QCOMPARE(strict.script->wrong, standard.script->wrong);
    // An unknown script name loads no script.
    QVERIFY(!LoadPracticeScripts(QStringLiteral("nosuch")).script);
    // A step that leads nowhere makes the script unusable rather than a line that stops mid-call.
    QVERIFY(!ParsePracticeScripts(R"({"scripts":{"x":{"steps":[{"id":"a","say":"?","keys":"1","next":"b"}]}}})",
                                  QStringLiteral("x"))
                 .script);
    // A step whose next is itself is a valid target, so this script loads.
    QVERIFY(ParsePracticeScripts(R"({"scripts":{"x":{"steps":[{"id":"a","say":"?","keys":"1","next":"a"}]}}})",
                                 QStringLiteral("x"))
                .script);
}

// The number is accepted bare, or after a leading 0 plus two or three more digits. Anything in
// front of it or after it makes it another number.
void TestPracticeMenuLogic::bookingNumber_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("booking");
    QTest::newRow("the line itself") << "95105105" << true;
    QTest::newRow("with a three-digit area code") << "01095105105" << true;
    QTest::newRow("with a four-digit area code") << "075595105105" << true;
    QTest::newRow("another number") << "95105106" << false;
    QTest::newRow("digits in front that are no area code") << "195105105" << false;
    QTest::newRow("too short an area code") << "0195105105" << false;
    QTest::newRow("the number followed by keys") << "951051051" << false;
}

void TestPracticeMenuLogic::bookingNumber()
{
    QFETCH(QString, keys);
    QFETCH(bool, booking);
    QCOMPARE(PracticeLine::IsBookingNumber(keys, QStringLiteral("95105105")), booking);
}

void TestPracticeMenuLogic::orderNumber()
{
    // A letter and nine digits; never a letter a user could copy as a digit from the list (O I Z S B G
    // D Q) or from the line's voice (E is read yi, R er, W with a liu in it).
    static const QRegularExpression form(QStringLiteral("^[A-Z][0-9]{9}$"));
    QSet<QChar> letters;
    // Five hundred draws give room for a forbidden letter or a malformed number to turn up.
    for (int i = 0; i < 500; ++i) {
        const QString number = PracticeLine::MakeOrderNumber();
        QVERIFY2(form.match(number).hasMatch(), qPrintable(number));
        // The excluded letters cover both lists named above: the ones that look like digits and
        // the ones the voice reads like digits.
        QVERIFY2(!QStringLiteral("OIZSBGDQERW").contains(number.at(0)), qPrintable(number));
        letters.insert(number.at(0));
    }
    // Made up per call, from more than a few letters.
    QVERIFY(letters.size() >= 10);
}

QTEST_GUILESS_MAIN(TestPracticeMenuLogic)
#include "tst_practicemenulogic.moc"
