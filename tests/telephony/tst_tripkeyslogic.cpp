// What the trip keys put on the line, without a window.
#include "passengers/PassengerList.h"
#include "platform/ListModel.h"
#include "telephony/TripKeys.h"

#include <QTest>

// Each slot is paired with a data table of the same name plus _data, and QTEST compares the
// function's result against the named column of the current row.
class TestTripKeysLogic : public QObject
{
    Q_OBJECT

private slots:
    void trainDigits_data()
    {
        QTest::addColumn<QString>("train");
        QTest::addColumn<QString>("digits");
        // Letters are dropped and the digits keep their order: "K1234" gives "1234".
        QTest::newRow("letter before") << "K1234"
                                       << "1234";
        // Digits are picked out across letters, a dash and a space: 3, 0 and 1 in that order give
        // "301".
        QTest::newRow("letters and signs between") << "D3-0 1a"
                                                   << "301";
        QTest::newRow("digits only") << "1461"
                                     << "1461";
        // With no pad digit at all, the result is the empty string, the same as for empty input.
        QTest::newRow("no digits") << "K"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
        // Only the keys of the pad count: full-width digits are no keys.
        QTest::newRow("full-width digits") << "Ｋ１２"
                                           << "";
    }
    void trainDigits()
    {
        QFETCH(QString, train);
        QTEST(TrainDigits(train), "digits");
    }

    // Rows are given by their status codes from the top.
    void firstUnprocessedRows_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("fewer than wanted") << QList<int>{0, 0, 0, 0} << 5 << QList<int>{0, 1, 2, 3};
        QTest::newRow("stops at the count") << QList<int>{0, 0, 0, 0, 0, 0} << 5 << QList<int>{0, 1, 2, 3, 4};
        // Rows 1 and 3 carry status 0, so they are taken. Row 4 is also 0, but the wanted count of
        // 2 is already reached.
        QTest::newRow("passes over the others") << QList<int>{1, 0, 2, 0, 0} << 2 << QList<int>{1, 3};
        QTest::newRow("one wanted") << QList<int>{2, 0, 0} << 1 << QList<int>{1};
        // Here no row has status 0, so nothing is returned whatever the count.
        QTest::newRow("none unprocessed") << QList<int>{1, 2} << 5 << QList<int>{};
        QTest::newRow("empty list") << QList<int>{} << 5 << QList<int>{};
    }
    void firstUnprocessedRows()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(int, wanted);
        // Only each item's caption is set, so FirstUnprocessedRows can tell rows apart only by the
        // text that StatusText gives for each code.
        ListModel passengers;
        for (const int status : statuses) {
            ListItem item;
            item.caption = StatusText(status);
            passengers.addItem(item);
        }
        QTEST(FirstUnprocessedRows(passengers, wanted), "rows");
    }
};

QTEST_GUILESS_MAIN(TestTripKeysLogic)
#include "tst_tripkeyslogic.moc"
