// The area-code rules without a window: statements, the booking-line caption and its dial string, the
// editor's checks, where the directory opens, what each answer writes to the area-code row, and the
// area codes the phone-number library knows.
#include "FakeAreaCodeRow.h"

#include "areacodes/AreaCodeLibrary.h"
#include "areacodes/AreaCodes.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <QSet>
#include <QTest>
#include <string>

namespace {
// The area codes the library's own national format sets apart in a walk over numbers: "0571 2345 6789"
// gives 0571. Other subscriber numbers than the program tries, and the parser rather than numbers
// built by hand, so the two do not share a blind spot.
QSet<QString> CodesByNationalFormat()
{
    using i18n::phonenumbers::PhoneNumber;
    using i18n::phonenumbers::PhoneNumberUtil;
    // The library's shared instance, which is not owned here.
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    QSet<QString> codes;
    // Each national value gives a prefix from 010 to 0999; for example, 571 with 88888888 makes
    // 057188888888.
    for (int national = 10; national <= 999; ++national) {
        // Seven- and eight-digit subscriber numbers, so prefixes that allow only one of these
        // lengths are still found.
        for (const char* subscriber : {"2000000", "20000000", "5555555", "55555555", "8888888", "88888888", "6120000",
                                       "61200000", "3900000", "39000000"}) {
            PhoneNumber number;
            const std::string text = "0" + std::to_string(national) + subscriber;
            // Numbers the library cannot parse as a CN number, or does not accept as valid, are
            // skipped.
            if (util.Parse(text, "CN", &number) != PhoneNumberUtil::NO_PARSING_ERROR || !util.IsValidNumber(number))
                continue;
            const PhoneNumberUtil::PhoneNumberType type = util.GetNumberType(number);
            // Mobile and other kinds of number are skipped, so a prefix such as 0158 is never
            // counted.
            if (type != PhoneNumberUtil::FIXED_LINE && type != PhoneNumberUtil::FIXED_LINE_OR_MOBILE)
                continue;
            std::string formatted;
            util.Format(number, PhoneNumberUtil::NATIONAL, &formatted);
            // Area codes have three or four digits; the library also sets apart a few five-digit groups
            // of eleven-digit numbers in Tibet (08078 888 8888), which no one dials as an area code.
            const QString code = QString::fromStdString(formatted.substr(0, formatted.find(' ')));
            if (code.size() <= 4)
                codes.insert(code);
        }
    }
    return codes;
}
}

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
    void knownCodesAreTheLibrarys();
    void knownCodeNames_data();
    void knownCodeNames();
    void typedTextNamesAKnownCode_data();
    void typedTextNamesAKnownCode();
    void falseCodesAreTold_data();
    void falseCodesAreTold();
};

void TestAreaCodesLogic::statements_data()
{
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<QStringList>("expected");
    // Each statement is a list of lines, compared line by line as the functions build them.
    QTest::newRow("all") << AllAreaCodesStatement() << QStringList{"select * from _areanumber"};
    // The quote in the search text is doubled, and the text is matched against both code and city.
    QTest::newRow("search with a quote") << AreaCodeSearchStatement(QStringLiteral("0'1"))
                                         << QStringList{"select * from _AreaNumber", "where CodeID like '%0''1%'",
                                                        "or Tagname like '%0''1%'"};
    QTest::newRow("count when adding") << AreaCodeCountStatement(QStringLiteral("010"), 0)
                                       << QStringList{"select count(*) from _AreaNumber where CodeID='010'"};
    // A nonzero key leaves the row being changed out of the duplicate count.
    QTest::newRow("count when changing") << AreaCodeCountStatement(QStringLiteral("010"), 7)
                                         << QStringList{
                                                "select count(*) from _AreaNumber where CodeID='010' and uniqid<>7"};
    // Key 0 inserts. The city arrives already escaped, so its doubled quote is kept as given.
    QTest::newRow("insert") << SaveAreaCodeStatement(QStringLiteral("010"), QStringLiteral("北''京"), 0)
                            << QStringList{"Insert Into _AreaNumber(CodeID,Tagname)", "select", "'010'", ",'北''京'"};
    // A nonzero key updates the row with that uniqid.
    QTest::newRow("update") << SaveAreaCodeStatement(QStringLiteral("010"), QStringLiteral("北京"), 7)
                            << QStringList{"update _AreaNumber set", "CodeID='010'", ",Tagname='北京'",
                                           "where uniqid=7"};
    // The keys are used as given, order included.
    QTest::newRow("delete") << DeleteAreaCodesStatement(QStringLiteral("3,1,2"))
                            << QStringList{"Delete From _AreaNumber where Uniqid in (3,1,2)"};
    // An import line is split at its comma, and each part is escaped.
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
    // With no code, both the caption and the dial string hold only the booking number.
    QTest::newRow("none") << ""
                          << "直拨95105105"
                          << "95105105";
    // The caption joins code and number with a dash; the dial string is the digits alone.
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
    // The dial string is derived from the caption, not from the code.
    QCOMPARE(CallDialString(caption), dial);
}

void TestAreaCodesLogic::editorChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("text");  // empty: accepted
    QTest::addColumn<int>("field");
    // Field values are stored as int and compared with the refusal's field cast to int.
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
    // A missing city is reported before the code's format is checked.
    QTest::newRow("no city before a bad code") << "abc"
                                               << ""
                                               << "请输入城市." << city;
    QTest::newRow("letters") << "01a"
                             << "北京"
                             << "输入的区号格式不对." << code;
    // A quote is refused in the code but accepted in the city, as the last row shows.
    QTest::newRow("quote") << "0''1"
                           << "北京"
                           << "输入的区号格式不对." << code;
    // The field column is not checked when the fields are accepted.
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
    // A refusal exists exactly when the row gives a text.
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
    // x stops at 520: cursors at 540 and 700 both give 520, while 539 gives 519.
    QTest::newRow("exactly at the right limit") << QPoint(540, 50) << QPoint(520, 50);
    QTest::newRow("one pixel inside the right limit") << QPoint(539, 50) << QPoint(519, 50);
    QTest::newRow("bottom edge") << QPoint(100, 500) << QPoint(80, 210);
    // From cursor y 220 on, the window moves to y 210, ending at 570 (210 + 360); at 219 it stays
    // at the cursor and ends at 579.
    QTest::newRow("exactly at the bottom limit") << QPoint(100, 220) << QPoint(80, 210);
    QTest::newRow("one pixel inside the bottom limit") << QPoint(100, 219) << QPoint(80, 219);
    // Both limits apply at once.
    QTest::newRow("corner") << QPoint(790, 590) << QPoint(520, 210);
}

void TestAreaCodesLogic::placement()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);
    // The window and screen sizes are the same for every row.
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
    // A choice writes the chosen code and city and makes that code the confirmed one.
    QTest::newRow("choice") << "choice"
                            << "020"
                            << "010"
                            << "北京"
                            << "010"
                            << "直拨010-95105105";
    // None clears code and city but keeps the confirmed code, and the caption goes back to the
    // bare number.
    QTest::newRow("none") << "none"
                          << "020"
                          << ""
                          << ""
                          << "020"
                          << "直拨95105105";
    // Cancel puts the confirmed code back into the code and leaves the city as it was.
    QTest::newRow("cancel with a confirmed code") << "cancel"
                                                  << "020"
                                                  << "020"
                                                  << "城市"
                                                  << "020"
                                                  << "直拨020-95105105";
    // Cancel with no confirmed code leaves the code empty, and the caption shows the bare number.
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
    // The fake starts with the code "typed", so any row that expects another code shows the
    // give-back wrote it.
    FakeAreaCodeRow row;
    row.confirmed = confirmed;
    if (answer == QLatin1String("choice"))
        GiveBackChoice(row, QStringLiteral("010"), QStringLiteral("北京"));
    else if (answer == QLatin1String("none"))
        GiveBackNone(row);
    else
        GiveBackCancel(row);
    // QTEST takes each expected value from the current row by column name.
    QTEST(row.code, "code");
    QTEST(row.city, "city");
    QTEST(row.confirmed, "confirmedAfter");
    QTEST(row.caption, "caption");
}

QTEST_GUILESS_MAIN(TestAreaCodesLogic)
#include "tst_areacodeslogic.moc"

void TestAreaCodesLogic::knownCodesAreTheLibrarys()
{
    const QList<KnownAreaCode>& known = KnownAreaCodes();
    QStringList codes;
    for (const KnownAreaCode& code : known) {
        // Every known code has a city; the code is printed on failure.
        QVERIFY2(!code.city.isEmpty(), qPrintable(code.code));
        codes << code.code;
    }
    // As sets, the known codes are exactly those the library's formatting walk sets apart.
    QCOMPARE(QSet<QString>(codes.begin(), codes.end()), CodesByNationalFormat());
    // Each once, in dialing order: 010, 020 ... 029, 03xx ... 09xx.
    QStringList sorted = codes;
    // A plain string sort is dialing order here, because every code starts with 0. The list must
    // equal its sorted copy without duplicates.
    sorted.sort();
    sorted.removeDuplicates();
    QCOMPARE(codes, sorted);
}

void TestAreaCodesLogic::knownCodeNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("city");  // a part of the library's wording
    QTest::newRow("Beijing") << "010"
                             << "北京";
    QTest::newRow("Shanghai") << "021"
                              << "上海";
    QTest::newRow("Hangzhou") << "0571"
                              << "杭州";
    QTest::newRow("Shijiazhuang") << "0311"
                                  << "石家庄";
    QTest::newRow("Haikou") << "0898"
                            << "海口";
    QTest::newRow("Lhasa") << "0891"
                           << "拉萨";
}

void TestAreaCodesLogic::knownCodeNames()
{
    QFETCH(QString, code);
    QFETCH(QString, city);
    const std::optional<QString> name = AreaCodeCity(code);
    QVERIFY(name);
    // The library's name need only contain the row's city.
    QVERIFY2(name->contains(city), qPrintable(*name));
    const QList<KnownAreaCode>& known = KnownAreaCodes();
    const auto found = std::find_if(known.begin(), known.end(), [&](const KnownAreaCode& k) { return k.code == code; });
    QVERIFY(found != known.end());
    // The known list stores the library's name unchanged.
    QCOMPARE(found->city, *name);
}

void TestAreaCodesLogic::typedTextNamesAKnownCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");  // empty: none
    QTest::newRow("code") << "0571"
                          << "0571";
    // Typed digits without their leading 0 still find the code.
    QTest::newRow("code without its 0") << "571"
                                        << "0571";
    QTest::newRow("only city of the name") << "杭州"
                                           << "0571";
    // Text that matches several known codes names none of them.
    QTest::newRow("a province: several") << "浙江"
                                         << "";
    QTest::newRow("mobile prefix") << "0158"
                                   << "";
    QTest::newRow("unassigned") << "026"
                                << "";
    // 031 is only the start of longer codes, not a code of its own.
    QTest::newRow("opens longer codes only") << "031"
                                             << "";
    QTest::newRow("the booking line") << "95105105"
                                      << "";
    QTest::newRow("nothing") << ""
                             << "";
    QTest::newRow("no such name") << "伦敦"
                                  << "";
}

void TestAreaCodesLogic::typedTextNamesAKnownCode()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    const std::optional<KnownAreaCode> known = KnownAreaCodeFor(text);
    // No match is compared as an empty code.
    QCOMPARE(known ? known->code : QString(), code);
    if (known)
        QCOMPARE(known->city, AreaCodeCity(code).value_or(QString()));
}

void TestAreaCodesLogic::falseCodesAreTold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only a digit string gets the second line saying it is not an area code; names, quotes and
    // points get the plain line alone.
    QTest::newRow("digits") << "0158"
                            << "没有符合条件的数据\r\n0158 不是中国的长途区号 (区号如 010、021、0571).";
    QTest::newRow("a name") << "伦敦"
                            << "没有符合条件的数据";
    QTest::newRow("a quote") << "0'1"
                             << "没有符合条件的数据";
    QTest::newRow("a point") << "1.5"
                             << "没有符合条件的数据";
}

void TestAreaCodesLogic::falseCodesAreTold()
{
    QFETCH(QString, text);
    QTEST(NoMatchText(text), "expected");
    // The caption of a chosen false code gives that code back for the check before dialing.
    QCOMPARE(CallCaptionCode(CallCaption(text)), text);
    // An empty code gives a caption that gives back no code.
    QCOMPARE(CallCaptionCode(CallCaption(QString())), QString());
}
