/*
 * Drives the group administration window's import button end to end. Each row of import_data
 * writes CSV bytes into a fresh TestFolder, queues a file name and a Yes answer in the scripted
 * dialogs, and clicks the button. It then checks the two message boxes, the groups stored, the
 * reloaded list and the status pane. cancelled covers the two ways to stop before the file is
 * read: the file dialog getting no name, and the confirmation answered No. Each test function
 * starts its own main window, and cleanup calls ShutDown afterwards, so nothing carries over
 * between rows.
 */
#include "GroupTestSupport.h"

#include "app/Startup.h"
#include "app/pMain.h"
#include "common/TestFolder.h"
#include "common/TextBytes.h"
#include "groups/pGroupAdmin.h"
#include "platform/ListView.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {
// The first line of a file is always skipped as a header (see the row without one), so most rows
// begin with this line before their data lines.
const QByteArray Header = "组名,车次,日期,乘车站编号,到达站编号\r\n";
// Text of the first box, the confirmation asked once a file is chosen; import answers it Yes and
// cancelled answers it No.
const QString Question = QStringLiteral("请确认是否要从文件导入分组数据?");

// Expected final text when every data line went in; n counts inserted lines only, so the
// blank-lines row expects 2 from its six lines after the header.
QString success(int n)
{
    return QStringLiteral("导入成功,请确认. 共 %1 项").arg(n);
}

// Expected final text after a bad line: n is how many lines were inserted before it, and error
// follows the ERROR: marker with no space between them.
QString failure(int n, const QString& error)
{
    return QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 %1 项已被导入.ERROR:").arg(n) + error;
}

// Writes bytes to groups.csv in the folder, overwriting any earlier one, and returns its path. It
// returns an empty QString when the file cannot be opened or fewer bytes were written, which
// import checks with QVERIFY.
QString writeFile(TestFolder& folder, const QByteArray& bytes)
{
    const QString path = folder.filePath(QStringLiteral("groups.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}
}

class TestGroupImport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls cleanup after every test function and data row, so each row starts with no
    // main window left from the last.
    void cleanup() { ShutDown(); }

    void import_data();
    void import();
    void cancelled_data();
    void cancelled();
};

void TestGroupImport::import_data()
{
    // file is the raw bytes put on disk, stored is what StoredGroups() must return
    // (name|train|date|from|to), and text is the second box's text.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("text");
    // %1 is the number of values found on the offending line.
    const QString wrongCount = QStringLiteral("%1 values for 5 columns");
    const QString notNumber =
        QStringLiteral("datatype mismatch: nDate, nFromStation and nToStation take whole numbers");

    QTest::newRow("empty file") << QByteArray() << QStringList{} << success(0);
    QTest::newRow("header only") << Header << QStringList{} << success(0);
    // Blank and whitespace-only lines are skipped, but spaces inside fields are kept as typed ("
    // B ", "K2 "). The date 0115 is stored as the number 115.
    QTest::newRow("blank lines skipped and not counted")
        << Header + "\r\n   \r\n\t\r\nA,K1,0115,3,60\r\n  B ,K2 ,1231,1,2\r\n \r\n"
        << QStringList{"A|K1|115|3|60", "  B |K2 |1231|1|2"} << success(2);
    // With no header, the A line is taken as the header; LF-only line ends work as well as CRLF.
    QTest::newRow("without a header the first group is lost")
        << QByteArray("A,K1,1,2,3\nB,K2,1,2,3\n") << QStringList{"B|K2|1|2|3"} << success(1);
    // Quotes are stored literally; the double quotes around K'1 are not read as CSV quoting.
    QTest::newRow("quotes and double quotes") << Header + "O'Neil,\"K'1\",0101,1,2\n"
                                              << QStringList{"O'Neil|\"K'1\"|101|1|2"} << success(1);
    // Import stops at the first bad line: lines before it stay inserted and are counted (1 here, 2
    // in the six-field row), and C after it is never stored.
    QTest::newRow("four fields") << Header + "A,K1,1,2,3\nB,K2,1,2\nC,K3,1,2,3\n"
                                 << QStringList{"A|K1|1|2|3"} << failure(1, wrongCount.arg(4));
    QTest::newRow("six fields") << Header + "A,K1,1,2,3\nA2,K1,1,2,3\nB,K2,1,2,3,4\nC,K3,1,2,3\n"
                                << QStringList{"A|K1|1|2|3", "A2|K1|1|2|3"} << failure(2, wrongCount.arg(6));
    QTest::newRow("date not a number") << Header + "A,K1,1,2,3\nB,K2,abc,1,2\nC,K3,1,2,3\n"
                                       << QStringList{"A|K1|1|2|3"} << failure(1, notNumber);
    // The same text in three encodings must give the same stored row, so the import has to tell
    // GB18030, UTF-8 and UTF-8 with a byte-order mark apart.
    const QString chinese = QStringLiteral("组名,车次,日期,乘车站编号,到达站编号\r\n春运一组,K12,0115,3,17\r\n");
    QTest::newRow("GB18030") << Gb18030(chinese) << QStringList{"春运一组|K12|115|3|17"} << success(1);
    QTest::newRow("UTF-8") << chinese.toUtf8() << QStringList{"春运一组|K12|115|3|17"} << success(1);
    QTest::newRow("UTF-8 with byte-order mark")
        << "\xEF\xBB\xBF" + chinese.toUtf8() << QStringList{"春运一组|K12|115|3|17"} << success(1);
    // A GB18030 file with a broken byte (0xFF is no byte of either encoding): nothing is inserted, not
    // even the good line before it.
    QTest::newRow("undecodable") << Gb18030(QString::fromUtf8(Header) + QStringLiteral("甲,K1,1,2,3\r\n")) +
                                        "B\xFF,K2,1,2,3\r\n"
                                 << QStringList{} << failure(0, QStringLiteral("第 3 行含有无法识别的字符 (GB18030)"));
}

void TestGroupImport::import()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, stored);
    QFETCH(QString, text);
    // Each row gets its own folder and main window; ShowGroupAdmin opens the window that owns the
    // import button.
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);
    const QString path = writeFile(folder, file);
    QVERIFY(!path.isEmpty());

    // The scripted dialogs answer in queue order: the path goes to the file dialog, then Yes to
    // the confirmation. Both must be queued before click, because the click runs the whole import
    // before it returns.
    folder.dialogs().queueFileName(path);
    folder.dialogs().queueAnswer(MsgAnswer::Yes);
    admin->Import_->click();

    // messages() holds the message boxes only, so the file dialog is not among the two.
    const QList<ScriptedDialogs::Request> boxes = folder.dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, Question);
    QCOMPARE(boxes[1].text, text);
    QCOMPARE(boxes[1].caption, QStringLiteral("提示"));
    // Success texts get the Information icon; every failure, the undecodable file included, gets
    // Warning.
    QCOMPARE(boxes[1].icon, text.startsWith(QStringLiteral("导入成功")) ? MsgIcon::Information : MsgIcon::Warning);
    // The result box is owned by the admin window, not the main window.
    QCOMPARE(boxes[1].owner.data(), admin);
    QCOMPARE(StoredGroups(), stored);
    // The list is reloaded on both paths.
    QCOMPARE(admin->RzListView_->count(), stored.size());
    QCOMPARE(admin->StatusPane->text(), QStringLiteral(" 共 %1 项").arg(stored.size()));
    // The progress panel must be hidden again after both success and failure.
    QVERIFY(!admin->ProcessPanel_->isVisible());
}

void TestGroupImport::cancelled_data()
{
    // When false, nothing is queued, so the file dialog returns no name as if cancelled. When
    // true, a real file is chosen and the confirmation gets No.
    QTest::addColumn<bool>("fileChosen");
    QTest::newRow("file dialog cancelled") << false;
    QTest::newRow("question answered no") << true;
}

void TestGroupImport::cancelled()
{
    QFETCH(bool, fileChosen);
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    TfrmGroupAdmin* admin = ShowGroupAdmin(main);
    // A group the window has not listed yet: a reload would show it.
    AddGroup(folder, QStringLiteral("甲"));
    if (fileChosen) {
        folder.dialogs().queueFileName(writeFile(folder, Header + "A,K1,1,2,3\n"));
        folder.dialogs().queueAnswer(MsgAnswer::No);
    }
    admin->Import_->click();

    const QList<ScriptedDialogs::Request> requests = folder.dialogs().requests();
    // Without a file the confirmation is never asked, so there is only the file dialog request.
    QCOMPARE(requests.size(), fileChosen ? 2 : 1);
    const FileDialogOptions& dialog = requests[0].file;
    QCOMPARE(requests[0].kind, ScriptedDialogs::Kind::OpenFile);
    // The title spells out the expected header columns; the filter offers .csv and .txt files in
    // one pipe-separated entry.
    QCOMPARE(dialog.title, QStringLiteral("导入格式(带标题):组名,车次,日期,乘车站编号,到达站编号"));
    QCOMPARE(dialog.filter, QStringLiteral("*.csv(csv格式)|*.csv;*.txt"));
    QCOMPARE(dialog.defaultExt, QStringLiteral("csv"));
    QCOMPARE(requests[0].owner.data(), admin);
    if (fileChosen) {
        QCOMPARE(requests[1].text, Question);
        QCOMPARE(requests[1].icon, MsgIcon::Question);
    }
    // The A line of the chosen file was never inserted; only the group added directly is stored.
    QCOMPARE(StoredGroups(), QStringList{"甲|K12|115|3|17"});
    QCOMPARE(admin->RzListView_->count(), 0);
}

QTEST_MAIN(TestGroupImport)
#include "tst_groupimport.moc"
