// Check marks and selection of the passenger list, and the export of the selected rows to CSV.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/FailingDevice.h"
#include "common/FileContents.h"
#include "common/TestFolder.h"
#include "passengers/PassengerExport.h"
#include "passengers/PassengerRow.h"
#include "platform/Errors.h"
#include "platform/pPublic.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

namespace {
const QList<TestPassenger> Passengers{{.name = "张三", .card = "110"},
                                      {.name = "李四", .card = "120", .remark = "靠窗,下铺"},
                                      {.name = "王五", .card = "130"},
                                      {.name = "赵六", .card = "140"}};

// Walks every item and collects the indices whose checked flag is set, so the result is always in
// ascending row order and the expected lists must be ascending too.
QList<int> checkedRows(const TfrmMain* main)
{
    QList<int> rows;
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    for (int row = 0; row < rzListView->count(); ++row)
        if (rzListView->item(row).checked)
            rows << row;
    return rows;
}

// Returns the list's own report of selected rows; the tests compare it with ascending lists, so
// rows chosen out of order are expected back in list order.
QList<int> selectedRows(const TfrmMain* main)
{
    return Control<ListView>(main, "_RzListView")->selectedRows();
}

// Only turns marks on, through the model rather than by a click; rows not named keep whatever mark
// they already had.
void setChecks(TfrmMain* main, const QList<int>& rows)
{
    for (int row : rows)
        Control<ListView>(main, "_RzListView")->model()->setChecked(row, true);
}

// Records as RFC 4180 reads them: fields split at commas outside double quotes, "" inside quotes for
// one quote, records ended by CR LF.
QList<QStringList> readCsv(const QString& text)
{
    // One pass with a quoted flag: quotes switch the flag, commas end a field and CR LF ends a
    // record only while the flag is off. Example: `"O""Neil",x` then CR LF yields one record
    // {O"Neil, x}.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes: ++i skips the second quote and a single quote is
            // appended, leaving quoted mode on.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            // A quote outside quoted mode opens quoting wherever it appears, not only at the start
            // of a field.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            // Skips the LF of the pair so it is not read as field text.
            ++i;
        } else {
            field += c;
        }
    }
    // Text without a final CR LF still yields its last record, so "a," gives {a, ""}; text ending
    // in CR LF adds nothing here, and empty text gives no records.
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

// The export writes GB18030, so its files are decoded the same way before being read as CSV.
QString fromGb18030(const QByteArray& bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

// The eight column captions the export must write as its first record, in the list's column order.
const QStringList Header{"状态", "序号", "姓名", "身份证号", "录音", "订单号", "备注", "监控"};

}

// Each test starts the main window on a fresh TestFolder with the passengers above; Qt Test calls
// cleanup after every test function, so ShutDown runs even when a check fails midway.
class TestCheckMarksAndExport : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ShutDown(); }

    void checkAndSelectCommands_data();
    void checkAndSelectCommands();
    void checkBoxFollowsOnlyItsOwnClicks();
    void firstCheckedAndBatchRowsAreSelected();
    void exportValue_data();
    void exportValue();
    void exportLinesFollowTheColumns();
    void writtenBytes();
    void failingDevice();
    void exportSelectedRows();
    void exportOfOneRowIsTwoLines();
    void exportOfAFilteredList();
    void exportStops_data();
    void exportStops();
    void unwritableTarget_data();
    void unwritableTarget();
};

void TestCheckMarksAndExport::checkAndSelectCommands_data()
{
    // Columns: the menu item to trigger, the rows selected before it, and the check marks and
    // selection expected after it.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QList<int>>("selectedAfter");

    // Rows 1 and 2 carry check marks before each command.
    const QList<int> some{0, 1};
    // Select all leaves the marks on rows 1 and 2 alone and selects all four rows.
    QTest::newRow("select all") << "N13" << some << QList<int>{1, 2} << QList<int>{0, 1, 2, 3};
    QTest::newRow("check all") << "N14" << some << QList<int>{0, 1, 2, 3} << some;
    QTest::newRow("uncheck all") << "N15" << some << QList<int>{} << some;
    // Check selected adds marks to the selected rows 0 and 1 and keeps row 2's mark: {1,2} plus
    // {0,1} gives {0,1,2}.
    QTest::newRow("check selected") << "N17" << some << QList<int>{0, 1, 2} << some;
    // Uncheck selected removes marks only from the selected rows: {1,2} minus {0,1} leaves {2}.
    QTest::newRow("uncheck selected") << "N18" << some << QList<int>{2} << some;
    // With nothing selected, both selection commands leave the marks exactly as they were set up.
    QTest::newRow("check selected without a selection") << "N17" << QList<int>{} << QList<int>{1, 2} << QList<int>{};
    QTest::newRow("uncheck selected without a selection") << "N18" << QList<int>{} << QList<int>{1, 2} << QList<int>{};
}

void TestCheckMarksAndExport::checkAndSelectCommands()
{
    QFETCH(QString, item);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, checked);
    QFETCH(QList<int>, selectedAfter);
    TestFolder folder;
    TfrmMain* main = StartWith(folder, Passengers);
    QVERIFY(main);
    setChecks(main, {1, 2});
    for (int row : selected)
        Control<ListView>(main, "_RzListView")->setSelected(row, true);
    // Clears the dialog log so that only the requests made by the command itself are checked.
    folder.dialogs().clear();

    main->MenuItem(item)->trigger();

    QCOMPARE(checkedRows(main), checked);
    QCOMPARE(selectedRows(main), selectedAfter);
    // None of these commands shows a dialog, and none of them changes the select-all box.
    QVERIFY(folder.dialogs().requests().isEmpty());
    QVERIFY(!Control<QCheckBox>(main, "chkSelect")->isChecked());
}

void TestCheckMarksAndExport::checkBoxFollowsOnlyItsOwnClicks()
{
    TestFolder folder;
    TfrmMain* main = StartWith(folder, Passengers);
    QVERIFY(main);
    const QList<int> all{0, 1, 2, 3};
    QVERIFY(!Control<QCheckBox>(main, "chkSelect")->isChecked());

    // A click on the box checks it and marks every row.
    QTest::mouseClick(Control<QCheckBox>(main, "chkSelect"), Qt::LeftButton);
    QVERIFY(Control<QCheckBox>(main, "chkSelect")->isChecked());
    QCOMPARE(checkedRows(main), all);

    // The menu leaves the box as it is; its next click unchecks it and every row.
    main->MenuItem(QStringLiteral("N15"))->trigger();
    QVERIFY(Control<QCheckBox>(main, "chkSelect")->isChecked());
    // Row 2 is marked by hand, so the next click is seen to clear marks the box never set.
    setChecks(main, {2});
    QTest::mouseClick(Control<QCheckBox>(main, "chkSelect"), Qt::LeftButton);
    QVERIFY(!Control<QCheckBox>(main, "chkSelect")->isChecked());
    QCOMPARE(checkedRows(main), QList<int>{});

    // A reload starts without check marks, whatever the box shows.
    Control<QCheckBox>(main, "chkSelect")->click();
    main->MenuItem(QStringLiteral("R2"))->trigger();
    QVERIFY(Control<QCheckBox>(main, "chkSelect")->isChecked());
    QCOMPARE(checkedRows(main), QList<int>{});
    QVERIFY(selectedRows(main).isEmpty());
}

void TestCheckMarksAndExport::firstCheckedAndBatchRowsAreSelected()
{
    TestFolder folder;
    TfrmMain* main = StartWith(folder, Passengers);
    QVERIFY(main);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    rzListView->setSelected(0, true);
    // A selected row is not a checked one: with no marks, GetCheckItemIndex gives -1.
    QCOMPARE(main->GetCheckItemIndex(), -1);
    QCOMPARE(selectedRows(main), QList<int>{0});

    // The first checked row in list order is selected too; other selections stay.
    setChecks(main, {3, 2});
    // Marks are set on row 3 first and then row 2, yet the index is 2, so the first checked row is
    // chosen in list order, not in the order the marks were set.
    QCOMPARE(main->GetCheckItemIndex(), 2);
    QCOMPARE(selectedRows(main), (QList<int>{0, 2}));

    // The batch's current passenger, the first checked row without monitor text: its row is selected and
    // its card number comes without blanks.
    rzListView->model()->setSubItem(2, PassengerRow::Monitor, QStringLiteral("完成拨号"));
    rzListView->model()->setSubItem(3, PassengerRow::Card, QStringLiteral(" 140 "));
    QCOMPARE(main->GetCardID(), QStringLiteral("140"));
    QCOMPARE(selectedRows(main), (QList<int>{0, 2, 3}));
    // Once every checked row has monitor text, GetCardID returns an empty string and the selection
    // stays as it was.
    rzListView->model()->setSubItem(3, PassengerRow::Monitor, QStringLiteral("完成拨号"));
    QCOMPARE(main->GetCardID(), QString());
    QCOMPARE(selectedRows(main), (QList<int>{0, 2, 3}));
}

void TestCheckMarksAndExport::exportValue_data()
{
    // The written form quotes a value only when it holds a comma, a double quote, CR or LF, and
    // doubles any quote inside it; blanks and single quotes are written as they stand.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    // clang-format off
    QTest::newRow("plain") << "张三" << "张三";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks kept") << " 靠窗 " << " 靠窗 ";
    QTest::newRow("single quote") << "O'Neil" << "O'Neil";
    QTest::newRow("comma") << "靠窗,下铺" << "\"靠窗,下铺\"";
    // Example: O"Neil becomes "O""Neil", with the inner quote doubled and the whole value wrapped
    // in quotes.
    QTest::newRow("double quote") << "O\"Neil" << "\"O\"\"Neil\"";
    QTest::newRow("line break") << "a\r\nb" << "\"a\r\nb\"";
    QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
    // clang-format on
}

void TestCheckMarksAndExport::exportValue()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(ExportValue(value), written);
    // Whatever it holds, a reader gets the value back as one field.
    QCOMPARE(readCsv(written + QStringLiteral(",x\r\n")), (QList<QStringList>{{value, QStringLiteral("x")}}));
}

void TestCheckMarksAndExport::exportLinesFollowTheColumns()
{
    const QList<ListColumn> three{
        {QStringLiteral("状态"), 80, {}}, {QStringLiteral("序号"), 40, {}}, {QStringLiteral("姓,名"), 80, {}}};
    // imageIndex and checked never reach the output; only the caption and the sub-items are
    // written.
    const QList<ListItem> rows{
        {.caption = QStringLiteral("已订票"),
         .subItems = {"1", "张三", "110", "有", "7"},
         .imageIndex = 2,
         .checked = true},
        {.caption = QStringLiteral("未处理"), .subItems = {"2"}, .imageIndex = 0, .checked = false}};
    // One sub-item for every column after the first; the key past the columns is never written.
    QCOMPARE(PassengerExportLines(three, rows), (QStringList{"状态,序号,\"姓,名\"", "已订票,1,张三", "未处理,2,"}));
    // With no rows, the output is the header line alone; the third caption is quoted because it
    // holds a comma.
    QCOMPARE(PassengerExportLines(three, {}), QStringList{"状态,序号,\"姓,名\""});
}

void TestCheckMarksAndExport::writtenBytes()
{
    // An in-memory buffer captures exactly the bytes that WriteExportLines produces for four
    // lines, the last of them empty.
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // 𠀀 is not in GBK; GB18030 writes it in four bytes instead of "?".
    WriteExportLines(buffer, {QStringLiteral("状态,有"), QStringLiteral("a"), QStringLiteral("𠀀"), QString()},
                     QStringLiteral("x.csv"));
    // The bytes are compared as hex, so a mismatch shows which byte differs.
    QCOMPARE(buffer.data().toHex(), QByteArray("d7b4ccac2cd3d00d0a610d0a953282360d0a0d0a"));
}

void TestCheckMarksAndExport::failingDevice()
{
    // The device fails on write; WriteExportLines must turn that into a FileError instead of
    // returning quietly.
    FailingDevice device;
    QVERIFY(device.open(QIODevice::WriteOnly));
    try {
        WriteExportLines(device, {QStringLiteral("a")}, QStringLiteral("/data/out.csv"));
        QFAIL("no error");
    } catch (const FileError& e) {
        // The message must hold both the file name passed in and the device's own failure text.
        QVERIFY2(e.text().contains(QStringLiteral("/data/out.csv")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("No space left on device")), qPrintable(e.text()));
    }
}

void TestCheckMarksAndExport::exportSelectedRows()
{
    TestFolder folder;
    TfrmMain* main = StartWith(folder, Passengers);
    QVERIFY(main);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    // Sub-item 6 is the eighth column in the header, so row 3's value is expected in the last CSV
    // field.
    rzListView->model()->setSubItem(3, 6, QStringLiteral("已拨"));
    // Rows are selected in the order 3, 1, 0, but the file lists them as 0, 1, 3.
    for (int row : {3, 1, 0})
        rzListView->setSelected(row, true);
    // An existing file is replaced, not appended to.
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    {
        // A 4096-byte file already at the path; the newline counts below show that none of its
        // bytes remain.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
    }
    folder.dialogs().clear();
    // The queued name answers the save dialog that the export opens.
    folder.dialogs().queueFileName(path);

    main->MenuItem(QStringLiteral("N20"))->trigger();

    const auto requests = folder.dialogs().requests();
    // Exactly two requests: the save dialog, then the completion message.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].kind, ScriptedDialogs::Kind::SaveFile);
    // The suggested file name is "Order" followed by 14 digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^Order\\d{14}$")).match(requests[0].file.fileName).hasMatch(),
             qPrintable(requests[0].file.fileName));
    QCOMPARE(requests[0].file.filter, QStringLiteral("csv 文件(*.csv)|*.csv"));
    QCOMPARE(requests[0].file.defaultExt, QStringLiteral("csv"));
    QCOMPARE(requests[1].kind, ScriptedDialogs::Kind::Message);
    QCOMPARE(requests[1].caption, QStringLiteral("提示"));
    QCOMPARE(requests[1].text, QStringLiteral("完成选中项另存为,请确认."));
    QCOMPARE(requests[1].icon, MsgIcon::Information);

    const QByteArray bytes = FileContents(path);
    QVERIFY(bytes.endsWith("\r\n"));
    // Four line breaks in all, each of them CR LF: the header and the three selected rows, with no
    // bare LF.
    QCOMPARE(bytes.count('\n'), 4);
    QCOMPARE(bytes.count("\r\n"), 4);
    // Rows in list order; the remark with a comma stays in its own column.
    const QList<QStringList> records = readCsv(fromGb18030(bytes));
    QCOMPARE(records, (QList<QStringList>{Header,
                                          {"未处理", "1", "张三", "110", "无", "", "", ""},
                                          {"未处理", "2", "李四", "120", "无", "", "靠窗,下铺", ""},
                                          {"未处理", "4", "赵六", "140", "无", "", "", "已拨"}}));
    // The export only reads the list; the database still holds all four passengers.
    QCOMPARE(folder.number(QStringLiteral("select count(*) from _Customer")), 4);
}

void TestCheckMarksAndExport::exportOfOneRowIsTwoLines()
{
    TestFolder folder;
    TfrmMain* main = StartWith(folder, Passengers);
    QVERIFY(main);
    ListView* rzListView = Control<ListView>(main, "_RzListView");
    // Row 0 is replaced by an item with eight sub-items; the header has only seven columns after
    // the first, so the eighth is not written. The item is unchecked but selected, so the export
    // goes by selection, not by check marks.
    rzListView->model()->setItem(0, ListItem{.caption = QStringLiteral("已订票"),
                                             .subItems = {"1", "张三", "110", "有", "E1", " 靠窗 ", "", "1"},
                                             .imageIndex = 2,
                                             .checked = false});
    rzListView->setSelected(0, true);
    const QString path = folder.filePath(QStringLiteral("one.csv"));
    folder.dialogs().queueFileName(path);

    main->MenuItem(QStringLiteral("N20"))->trigger();

    // Without a value to protect, the file is the rows as shown, byte for byte.
    QCOMPARE(FileContents(path).toHex(),
             QByteArray("d7b4ccac2cd0f2bac52cd0d5c3fb2cc9edb7ddd6a4bac52cc2bcd2f42cb6a9b5a5bac52cb1b8d7a22cbce0bfd8"
                        "0d0a"
                        "d2d1b6a9c6b12c312cd5c5c8fd2c3131302cd3d02c45312c20bfbfb4b0202c"
                        "0d0a"));
}

void TestCheckMarksAndExport::exportOfAFilteredList()
{
    TestFolder folder;
    TfrmMain* main = StartWith(folder, Passengers);
    QVERIFY(main);
    // Only the keyword is set before the search button is clicked; the count check makes sure the
    // filter leaves a single row.
    Control<QLineEdit>(main, "_Keyword")->setText(QStringLiteral("李"));
    QTest::mouseClick(Control<QPushButton>(main, "_SourceSearch"), Qt::LeftButton);
    QCOMPARE(Control<ListView>(main, "_RzListView")->count(), 1);
    // Select all selects only the rows the filter shows, so the file holds the header and that one
    // row.
    main->MenuItem(QStringLiteral("N13"))->trigger();
    const QString path = folder.filePath(QStringLiteral("filtered.csv"));
    folder.dialogs().queueFileName(path);

    main->MenuItem(QStringLiteral("N20"))->trigger();

    const QList<QStringList> records = readCsv(fromGb18030(FileContents(path)));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].value(2), QStringLiteral("李四"));
}

void TestCheckMarksAndExport::exportStops_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("requests");
    // In both rows exactly one dialog request is expected: either the warning or the save dialog.
    QTest::newRow("nothing selected") << false << 1;
    QTest::newRow("save dialog cancelled") << true << 1;
}

void TestCheckMarksAndExport::exportStops()
{
    QFETCH(bool, selected);
    QFETCH(int, requests);
    TestFolder folder;
    TfrmMain* main = StartWith(folder, Passengers);
    QVERIFY(main);
    if (selected)
        Control<ListView>(main, "_RzListView")->setSelected(1, true);
    folder.dialogs().clear();
    // An empty queued name answers the save dialog as cancelled; when nothing is selected, the
    // save dialog is never opened.
    folder.dialogs().queueFileName(QString());

    main->MenuItem(QStringLiteral("N20"))->trigger();

    const auto all = folder.dialogs().requests();
    QCOMPARE(all.size(), requests);
    if (selected) {
        QCOMPARE(all[0].kind, ScriptedDialogs::Kind::SaveFile);
    } else {
        QCOMPARE(all[0].kind, ScriptedDialogs::Kind::Message);
        QCOMPARE(all[0].caption, QStringLiteral("提示"));
        QCOMPARE(all[0].text, QStringLiteral("请选择要另存为的项"));
        QCOMPARE(all[0].icon, MsgIcon::Warning);
    }
    // Neither stop leaves a .csv file in the folder.
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList{});
}

void TestCheckMarksAndExport::unwritableTarget_data()
{
    QTest::addColumn<QString>("name");
    // Both paths fail to open for writing: one lies under a folder that does not exist, the other
    // names a folder that the test creates.
    QTest::newRow("missing folder") << "missing/out.csv";
    QTest::newRow("a folder") << "RecordSave";
}

void TestCheckMarksAndExport::unwritableTarget()
{
    QFETCH(QString, name);
    TestFolder folder;
    TfrmMain* main = StartWith(folder, Passengers);
    QVERIFY(main);
    // Creates the folder that the "a folder" row points at.
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("RecordSave"))));
    Control<ListView>(main, "_RzListView")->setSelected(0, true);
    const QString path = folder.filePath(name);
    folder.dialogs().clear();
    folder.dialogs().queueFileName(path);

    main->MenuItem(QStringLiteral("N20"))->trigger();

    // The standard error report names the file; the completion box does not come.
    const auto boxes = folder.dialogs().messages();
    // Exactly one box is shown, with an error icon and the application title as caption, and it
    // names the path.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, MsgIcon::Error);
    QCOMPARE(boxes[0].caption, AppTitle);
    QVERIFY2(boxes[0].text.contains(path), qPrintable(boxes[0].text));
    // The failed export leaves no file at the path.
    QVERIFY(!QFileInfo(path).isFile());
}

QTEST_MAIN(TestCheckMarksAndExport)
#include "tst_passengerexport.moc"
