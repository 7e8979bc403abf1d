// The area-code rules without a window: statements, the booking-line caption and its dial string, the
// editor's checks, where the directory opens, and what each answer writes to the area-code row.
#include "FakeAreaCodeRow.h"

#include "areacodes/AreaCodes.h"

#include <QTest>

class TestAreaCodesLogic : public QObject
{
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void captionAndDialString_data();
    void captionAndDialString();
    void editorChecks_data();
    void editorChecks();
    void placement_data();
    void placement();
    void giveBack_data();
    void giveBack();
};

void TestAreaCodesLogic::statements_data()
{
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << AllAreaCodesStatement() << QStringList{"select * from _areanumber"};
    QTest::newRow("search with a quote") << AreaCodeSearchStatement(QStringLiteral("0'1"))
                                         << QStringList{"select * from _AreaNumber", "where CodeID like '%0''1%'",
                                                        "or Tagname like '%0''1%'"};
    QTest::newRow("count when adding") << AreaCodeCountStatement(QStringLiteral("010"), 0)
                                       << QStringList{"select count(*) from _AreaNumber where CodeID='010'"};
    QTest::newRow("count when changing") << AreaCodeCountStatement(QStringLiteral("010"), 7)
                                         << QStringList{
                                                "select count(*) from _AreaNumber where CodeID='010' and uniqid<>7"};
    QTest::newRow("insert") << SaveAreaCodeStatement(QStringLiteral("010"), QStringLiteral("北''京"), 0)
                            << QStringList{"Insert Into _AreaNumber(CodeID,Tagname)", "select", "'010'", ",'北''京'"};
    QTest::newRow("update") << SaveAreaCodeStatement(QStringLiteral("010"), QStringLiteral("北京"), 7)
                            << QStringList{"update _AreaNumber set", "CodeID='010'", ",Tagname='北京'",
                                           "where uniqid=7"};
    QTest::newRow("delete") << DeleteAreaCodesStatement(QStringLiteral("3,1,2"))
                            << QStringList{"Delete From _AreaNumber where Uniqid in (3,1,2)"};
    QTest::newRow("import line with a quote")
        << AreaCodeImportStatement(QStringLiteral("0931,兰'州"))
        << QStringList{"insert into _AreaNumber(CodeId,Tagname)", "Select '0931','兰''州'"};
}

void TestAreaCodesLogic::statements()
{
    QFETCH(QStringList, statement);
    QFETCH(QStringList, expected);
    QCOMPARE(statement, expected);
}

void TestAreaCodesLogic::captionAndDialString_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("dial");
    QTest::newRow("none") << ""
                          << "直拨95105105"
                          << "95105105";
    QTest::newRow("010") << "010"
                         << "直拨010-95105105"
                         << "01095105105";
    QTest::newRow("0551") << "0551"
                          << "直拨0551-95105105"
                          << "055195105105";
}

void TestAreaCodesLogic::captionAndDialString()
{
    QFETCH(QString, code);
    QFETCH(QString, caption);
    QFETCH(QString, dial);
    QCOMPARE(CallCaption(code), caption);
    QCOMPARE(CallDialString(caption), dial);
}

void TestAreaCodesLogic::editorChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("text");  // empty: accepted
    QTest::addColumn<int>("field");
    const int code = AreaCodeRefusal::Code;
    const int city = AreaCodeRefusal::City;
    QTest::newRow("nothing") << ""
                             << ""
                             << "请输入区号." << code;
    QTest::newRow("no code") << ""
                             << "北京"
                             << "请输入区号." << code;
    QTest::newRow("no city") << "010"
                             << ""
                             << "请输入城市." << city;
    QTest::newRow("no city before a bad code") << "abc"
                                               << ""
                                               << "请输入城市." << city;
    QTest::newRow("letters") << "01a"
                             << "北京"
                             << "输入的区号格式不对." << code;
    QTest::newRow("quote") << "0''1"
                           << "北京"
                           << "输入的区号格式不对." << code;
    QTest::newRow("digits") << "010"
                            << "北京"
                            << "" << 0;
    QTest::newRow("city with a quote") << "0931"
                                       << "兰''州"
                                       << "" << 0;
}

void TestAreaCodesLogic::editorChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, city);
    QFETCH(QString, text);
    QFETCH(int, field);
    const auto refusal = CheckAreaCodeFields(code, city);
    QCOMPARE(refusal.has_value(), !text.isEmpty());
    if (refusal) {
        QCOMPARE(refusal->text, text);
        QCOMPARE(int(refusal->field), field);
    }
}

void TestAreaCodesLogic::placement_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");
    // A window of 260 x 360 on a screen of 800 x 600.
    QTest::newRow("room on both sides") << QPoint(100, 50) << QPoint(80, 50);
    QTest::newRow("right edge") << QPoint(700, 50) << QPoint(520, 50);
    QTest::newRow("exactly at the right limit") << QPoint(540, 50) << QPoint(520, 50);
    QTest::newRow("one pixel inside the right limit") << QPoint(539, 50) << QPoint(519, 50);
    QTest::newRow("bottom edge") << QPoint(100, 500) << QPoint(80, 210);
    QTest::newRow("exactly at the bottom limit") << QPoint(100, 220) << QPoint(80, 210);
    QTest::newRow("one pixel inside the bottom limit") << QPoint(100, 219) << QPoint(80, 219);
    QTest::newRow("corner") << QPoint(790, 590) << QPoint(520, 210);
}

void TestAreaCodesLogic::placement()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);
    QCOMPARE(DirectoryPosition(cursor, QSize(260, 360), QSize(800, 600)), expected);
}

void TestAreaCodesLogic::giveBack_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("confirmed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("confirmedAfter");
    QTest::addColumn<QString>("caption");
    QTest::newRow("choice") << "choice"
                            << "020"
                            << "010"
                            << "北京"
                            << "010"
                            << "直拨010-95105105";
    QTest::newRow("none") << "none"
                          << "020"
                          << ""
                          << ""
                          << "020"
                          << "直拨95105105";
    QTest::newRow("cancel with a confirmed code") << "cancel"
                                                  << "020"
                                                  << "020"
                                                  << "城市"
                                                  << "020"
                                                  << "直拨020-95105105";
    QTest::newRow("cancel without") << "cancel"
                                    << ""
                                    << ""
                                    << "城市"
                                    << ""
                                    << "直拨95105105";
}

void TestAreaCodesLogic::giveBack()
{
    QFETCH(QString, answer);
    QFETCH(QString, confirmed);
    FakeAreaCodeRow row;
    row.confirmed = confirmed;
    if (answer == QLatin1String("choice"))
        GiveBackChoice(row, QStringLiteral("010"), QStringLiteral("北京"));
    else if (answer == QLatin1String("none"))
        GiveBackNone(row);
    else
        GiveBackCancel(row);
    QTEST(row.code, "code");
    QTEST(row.city, "city");
    QTEST(row.confirmed, "confirmedAfter");
    QTEST(row.caption, "caption");
}

QTEST_GUILESS_MAIN(TestAreaCodesLogic)
#include "tst_areacodeslogic.moc"
