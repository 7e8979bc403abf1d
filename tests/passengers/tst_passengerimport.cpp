/*
 * Imports passengers from a CSV file into the group chosen in the main window, driven as a user
 * would do it. Helpers build a database with two groups, start the window on the newer one and
 * switch to the first, then write the file bytes, queue the file name and a Yes answer on the
 * scripted dialogs, and click the import button. The tests check the dialog sequence, the rows
 * stored in _Customer in insertion order, the reloaded list and the progress panel. Further cases
 * cover painting during a long import, partial imports that stay committed after a failing line,
 * filters that hide the new rows, group validation and cancelling.
 */
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/TestFolder.h"
#include "common/TextBytes.h"
#include "data/Connection.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {
// The import skips the first line whatever it holds, so this header is only there to be dropped.
const QString Header = QStringLiteral("序号,姓名,身份证号");

QByteArray utf8(const QString& text)
{
    return Encoded(text, "UTF-8");
}

// Every call writes the same file name, so each import overwrites the previous file; an empty path
// signals that the write failed.
QString writeFile(TestFolder& folder, const QByteArray& bytes)
{
    const QString path = folder.filePath(QStringLiteral("乘客.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Groups A (key 1) and the newer B (key 2). The window starts on B; the user chooses A, so the rows
// must take the selected group's key, not the first item's.
TfrmMain* startOnGroupA(TestFolder& folder)
{
    // StartUp opens the database so that the groups can be added; ShutDown follows so that the
    // window started next loads and lists both groups.
    if (!StartUp())
        return nullptr;
    AddGroup(folder, QStringLiteral("A"));
    AddGroup(folder, QStringLiteral("B"));
    ShutDown();
    TfrmMain* main = folder.startMainWindow();
    if (!main)
        return nullptr;
    QComboBox* grouplist = Control<QComboBox>(main, "_Grouplist");
    // setCurrentIndex alone does not emit activated, so it is emitted by hand to make the window
    // react as it would to a user's choice.
    grouplist->setCurrentIndex(1);
    emit grouplist->activated(1);
    // Clears the dialog log so that each test sees only the requests of its own commands.
    folder.dialogs().clear();
    return main;
}

// A group's passengers as "Seq|CustomerName|CardID", in the order they were stored.
QStringList storedRows(int group)
{
    SqlQuery q(AppConnection());
    // The group key is formatted as an integer; ordering by Uniqid gives the order in which the
    // rows were inserted.
    q.add(QStringLiteral("select Seq,CustomerName,CardID from _Customer where uGroup=%1 order by Uniqid").arg(group));
    QStringList rows;
    for (q.open(); !q.eof(); q.next())
        rows << q.field(0).asString() + QLatin1Char('|') + q.field(1).asString() + QLatin1Char('|') +
                    q.field(2).asString();
    return rows;
}

// The tests pass -1 for the item captions (the status) and 1 for the name sub-item.
QStringList listed(const TfrmMain* main, int subItem)
{
    return ListTexts(Control<ListView>(main, "_RzListView"), subItem);
}

// Takes the field between the first and second '|', so "1|张三|110" gives "张三".
QStringList names(const QStringList& rows)
{
    QStringList result;
    for (const QString& row : rows)
        result << row.section(QLatin1Char('|'), 1, 1);
    return result;
}

// Writes the file and imports it as the user does: chooses it and answers Yes.
bool import(TestFolder& folder, TfrmMain* main, const QByteArray& file)
{
    const QString path = writeFile(folder, file);
    if (path.isEmpty())
        return false;
    // The file dialog is answered first and the confirmation question second, matching the order
    // the import asks them in.
    folder.dialogs().queueFileName(path);
    folder.dialogs().queueAnswer(MsgAnswer::Yes);
    Control<QToolButton>(main, "_ImportDetail")->click();
    return true;
}

// Records the texts the label shows each time it is painted.
class PaintedTexts : public QObject
{
public:
    // Watches only this label and records its text as each paint event arrives, before the label
    // draws it.
    explicit PaintedTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    const QStringList& texts() const { return m_texts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint)
            m_texts << m_label->text();
        // Returning false lets every paint go on, so watching never changes what is drawn.
        return false;
    }

private:
    QLabel* m_label;
    QStringList m_texts;
};

// Records the paint events of a window's widgets outside one child (the progress panel, which an
// import could paint by hand), with the progress text at that moment.
class WindowPaints : public QObject
{
public:
    WindowPaints(QWidget* window, QWidget* apart, QLabel* progress)
        : m_window(window), m_apart(apart), m_progress(progress)
    {
        // An application-wide filter, because paints of every widget in the window must be seen;
        // the destructor removes it, so the object must not outlive the window.
        qApp->installEventFilter(this);
    }
    ~WindowPaints() override { qApp->removeEventFilter(this); }
    const QStringList& progressTexts() const { return m_texts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Counts paints of the window's widgets outside the progress panel and its children, since
        // the panel itself could be repainted directly by the import.
        if (event->type() == QEvent::Paint && widget && widget->window() == m_window && widget != m_apart &&
            !m_apart->isAncestorOf(widget))
            m_texts << (m_apart->isVisible() ? m_progress->text() : QString());
        return false;
    }

private:
    QWidget* m_window;
    QWidget* m_apart;
    QLabel* m_progress;
    QStringList m_texts;
};
}

class TestPassengerImport : public QObject
{
    Q_OBJECT
private slots:
    // Called after every test function, so the application is shut down even when a check fails.
    void cleanup() { ShutDown(); }

    void importsEveryDataLine_data();
    void importsEveryDataLine();
    void windowRepaintsWhileImporting();
    void failingLineKeepsTheRowsBeforeIt_data();
    void failingLineKeepsTheRowsBeforeIt();
    void rowsHiddenByTheFilterAreStored_data();
    void rowsHiddenByTheFilterAreStored();
    void groupCheck_data();
    void groupCheck();
    void cancelOrNoChangesNothing_data();
    void cancelOrNoChangesNothing();
};

void TestPassengerImport::importsEveryDataLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");
    const QString two = QStringLiteral("1,张三,110101199001011234\r\n2,李四,11010119900101123X\r\n");
    const QStringList twoRows{"1|张三|110101199001011234", "2|李四|11010119900101123X"};
    // A header with no data lines stores nothing, and the success message then reports 0 items.
    QTest::newRow("header only") << Gb18030(Header + QStringLiteral("\r\n")) << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("GB18030, CR LF") << Gb18030(Header + QStringLiteral("\r\n") + two) << twoRows;
    QTest::newRow("UTF-8, LF, no final break")
        << utf8(Header + QStringLiteral("\n1,张三,110101199001011234\n2,李四,11010119900101123X")) << twoRows;
    // The byte-order mark is not taken as part of the header, and lone CR characters still
    // separate the lines.
    QTest::newRow("UTF-8 with byte-order mark, CR")
        << utf8(QChar(0xFEFF) + Header + QStringLiteral("\r1,张三,110101199001011234\r2,李四,11010119900101123X\r"))
        << twoRows;
    // Empty lines and lines holding only blanks or control characters, such as the tab and 0x01
    // line here, are skipped and not stored.
    QTest::newRow("blank lines skipped")
        << Gb18030(
               Header +
               QStringLiteral("\r\n\r\n1,张三,110101199001011234\r\n  \r\n\t\x01\r\n2,李四,11010119900101123X\r\n\r\n"))
        << twoRows;
    // Fields are neither trimmed nor unquoted: the blanks around the name and the quotes around
    // the card are stored as they stand.
    QTest::newRow("fields stored as they stand, GB18030")
        << Gb18030(Header + QStringLiteral("\r\n1, 张 三 ,\"110\"\r\n 2,O'Neil,3''3\r\n"))
        << QStringList{"1| 张 三 |\"110\"", " 2|O'Neil|3''3"};
    QTest::newRow("fields stored as they stand, UTF-8")
        << utf8(Header + QStringLiteral("\n\"1\",欧阳 娜娜,'\n")) << QStringList{"\"1\"|欧阳 娜娜|'"};
    // Duplicate lines are both stored; the import does no check for repeats.
    QTest::newRow("same ID card twice") << Gb18030(Header + QStringLiteral("\r\n1,张三,110\r\n1,张三,110\r\n"))
                                        << QStringList{"1|张三|110", "1|张三|110"};
    // Without a header, the first passenger line is dropped.
    QTest::newRow("line 1 is always the header")
        << Gb18030(QStringLiteral("1,张三,110\r\n2,李四,120\r\n")) << QStringList{"2|李四|120"};
}

void TestPassengerImport::importsEveryDataLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);
    TestFolder folder;
    TfrmMain* main = startOnGroupA(folder);
    QVERIFY(main);
    QVERIFY(import(folder, main, file));

    const auto requests = folder.dialogs().requests();
    // Three requests in order: the open-file dialog, the Yes/No question and the success message
    // with the count.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(requests[0].file.title, QStringLiteral("导入格式(带标题):序号,姓名,身份证号"));
    QCOMPARE(requests[0].file.filter, QStringLiteral("*.csv(csv格式)|*.csv;*.txt"));
    QCOMPARE(requests[0].file.defaultExt, QStringLiteral("csv"));
    QCOMPARE(requests[1].caption, QStringLiteral("提示"));
    QCOMPARE(requests[1].text, QStringLiteral("请确认是否要从文件导入乘客资料?"));
    QCOMPARE(requests[1].icon, MsgIcon::Question);
    QCOMPARE(requests[1].buttons, MsgButtons::YesNo);
    QCOMPARE(requests[2].caption, QStringLiteral("提示"));
    QCOMPARE(requests[2].icon, MsgIcon::Information);
    QCOMPARE(requests[2].text, QStringLiteral("导入成功,请确认. 共 %1 项").arg(rows.size()));

    QCOMPARE(storedRows(1), rows);
    // Every row goes to group A (key 1), even though the window started on group B.
    QCOMPARE(folder.number(QStringLiteral("select count(*) from _Customer where uGroup<>1")), 0);
    // The list is reloaded, and new passengers are unprocessed.
    QCOMPARE(listed(main, 1), names(rows));
    // The list is reloaded from the database after the import, with its count shown in the detail
    // panel.
    QCOMPARE(listed(main, -1), QStringList(rows.size(), QStringLiteral("未处理")));
    QCOMPARE(Control<QLabel>(main, "_PanelDetail")->text(), QStringLiteral(" 共 %1 项").arg(rows.size()));
    QVERIFY(!Control<QFrame>(main, "_ProcessPanel")->isVisible());
}

void TestPassengerImport::windowRepaintsWhileImporting()
{
    TestFolder folder;
    TfrmMain* main = startOnGroupA(folder);
    QVERIFY(main);
    // 700 lines after the header, three of them blank.
    QString text = Header + QStringLiteral("\r\n");
    // The blank lines sit at positions 3, 100 and 300, so 700 - 3 = 697 rows are stored.
    for (int i = 1; i <= 700; ++i)
        text += (i == 3 || i == 100 || i == 300) ? QStringLiteral("\r\n") : QStringLiteral("%1,乘客%1,%1\r\n").arg(i);
    // Painting needs a window on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QLabel* lblCaption = Control<QLabel>(main, "_lblCaption");
    PaintedTexts painted(lblCaption);
    // A timer due at once fires only if the import lets events through; it asks the whole window to
    // paint again, as a desktop does when another window moves off it.
    QString progressWhenTimerRan;
    QTimer::singleShot(0, main, [&] {
        progressWhenTimerRan = Control<QFrame>(main, "_ProcessPanel")->isVisible() ? lblCaption->text() : QString();
        main->update();
    });
    // Created after the timer is set up; it records the progress text whenever part of the window
    // outside the panel is painted.
    WindowPaints windowPaints(main, Control<QFrame>(main, "_ProcessPanel"), lblCaption);

    QVERIFY(import(folder, main, Gb18030(text)));

    QCOMPARE(folder.dialogs().messages().last().text, QStringLiteral("导入成功,请确认. 共 697 项"));
    QCOMPARE(folder.number(QStringLiteral("select count(*) from _Customer")), 697);
    // The timer ran while the import was under way, and the window beyond the progress panel was
    // painted before the last line was in.
    QVERIFY2(progressWhenTimerRan.startsWith(QStringLiteral("正在")), qPrintable(progressWhenTimerRan));
    // The total is 700, which counts the blank lines but not the header; group 1 captures the
    // current line number.
    static const QRegularExpression progress(QStringLiteral("^正在从文件导入\\.\\.\\.\\((\\d+)/700\\)$"));
    const auto during = [](const QStringList& texts) {
        return std::any_of(texts.begin(), texts.end(), [](const QString& t) { return progress.match(t).hasMatch(); });
    };
    QVERIFY2(during(windowPaints.progressTexts()), qPrintable(windowPaints.progressTexts().join(u'|')));

    // The label must be painted at least twice: once with the loading text and at least once with
    // a count.
    QVERIFY(painted.texts().size() >= 2);
    QCOMPARE(painted.texts().first(), QStringLiteral("正在加载导入文件..."));
    QCOMPARE(painted.texts().last(), QStringLiteral("正在从文件导入...(700/700)"));
    // The count never goes back; the blank lines are part of the total.
    int previous = 0;
    // Skips the loading text; every other paint must show a count no smaller than the one painted
    // before it.
    for (const QString& shown : painted.texts()) {
        if (shown == painted.texts().first())
            continue;
        const QRegularExpressionMatch match = progress.match(shown);
        QVERIFY2(match.hasMatch(), qPrintable(shown));
        QVERIFY2(match.captured(1).toInt() >= previous, qPrintable(shown));
        previous = match.captured(1).toInt();
    }
}

void TestPassengerImport::failingLineKeepsTheRowsBeforeIt_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("imported");
    QTest::addColumn<QString>("error");
    // The blank line inside "before" is skipped, so rows 1 and 2 are stored before the failing
    // line.
    const QString before = QStringLiteral("1,张三,110\r\n\r\n2,李四,120\r\n");
    const QString after = QStringLiteral("4,赵六,140\r\n");
    // A line with the wrong number of fields stops the import, and the message ends with the given
    // error text.
    QTest::newRow("two fields, GB18030") << Gb18030(Header + QStringLiteral("\r\n") + before +
                                                    QStringLiteral("3,王五\r\n") + after)
                                         << 2 << QStringLiteral("3 values for 4 columns");
    QTest::newRow("four fields, UTF-8") << utf8(Header + QStringLiteral("\n") + before +
                                                QStringLiteral("3,王五,130,\n") + after)
                                        << 2 << QStringLiteral("5 values for 4 columns");
    QTest::newRow("refused after the row is written")
        << Gb18030(Header + QStringLiteral("\r\n") + before + QStringLiteral("3,拒收,130\r\n") + after) << 2
        << QStringLiteral("拒收此行");
    QTest::newRow("undecodable GB18030") << Gb18030(Header + QStringLiteral("\r\n1,张三,110\r\n")) +
                                                "2,\xFF\xFF,120\r\n"
                                         << 0 << QStringLiteral("第 3 行含有无法识别的字符 (GB18030)");
    QTest::newRow("undecodable UTF-8 after byte-order mark")
        << utf8(QChar(0xFEFF) + Header + QStringLiteral("\n1,张三,110\n")) + "2,\xE5\xBC,120\n"
        << 0 << QStringLiteral("第 3 行含有无法识别的字符 (UTF-8)");
}

void TestPassengerImport::failingLineKeepsTheRowsBeforeIt()
{
    QFETCH(QByteArray, file);
    QFETCH(int, imported);
    QFETCH(QString, error);
    TestFolder folder;
    TfrmMain* main = startOnGroupA(folder);
    QVERIFY(main);
    // A failure inside the transaction after the row is in: that statement alone must be undone.
    folder.exec(QStringLiteral("create trigger Refuse after insert on _Customer when NEW.CustomerName='拒收' "
                               "begin select raise(abort, '拒收此行'); end"));
    QVERIFY(import(folder, main, file));

    const auto boxes = folder.dialogs().messages();
    // Two boxes: the confirmation question, then the warning with the imported count and the error
    // text.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].caption, QStringLiteral("提示"));
    QCOMPARE(boxes[1].icon, MsgIcon::Warning);
    QCOMPARE(boxes[1].text,
             QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 %1 项已被导入.ERROR:").arg(imported) + error);
    // The first imported rows of the two good ones are expected, in file order.
    const QStringList kept = QStringList{"1|张三|110", "2|李四|120"}.mid(0, imported);
    QCOMPARE(storedRows(1), kept);
    QCOMPARE(listed(main, 1), names(kept));
    // The progress panel is hidden again after a failure, just as after a success.
    QVERIFY(!Control<QFrame>(main, "_ProcessPanel")->isVisible());
    // Committed, not left in an open transaction: another connection sees the rows.
    QVERIFY(!AppConnection().inTransaction());
    // A separate connection reads the database file itself, so it can only count rows that were
    // committed.
    Connection other;
    other.open(DatabaseFilePath(folder.path()), Settings::DatabasePasswordIn(folder.path()));
    SqlQuery count(other);
    count.add(QStringLiteral("select count(*) from _Customer"));
    count.open();
    QCOMPARE(count.field(0).asInteger(), imported);
}

void TestPassengerImport::rowsHiddenByTheFilterAreStored_data()
{
    QTest::addColumn<int>("status");  // index in the status filter
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("shown");
    // Index 3 shows none of the new rows, since newly imported passengers are unprocessed.
    QTest::newRow("booked only") << 3 << "" << QStringList();
    QTest::newRow("keyword matches none") << 0 << "无此人" << QStringList();
    QTest::newRow("keyword matches one") << 1 << "李" << QStringList{"李四"};
}

void TestPassengerImport::rowsHiddenByTheFilterAreStored()
{
    QFETCH(int, status);
    QFETCH(QString, keyword);
    QFETCH(QStringList, shown);
    TestFolder folder;
    TfrmMain* main = startOnGroupA(folder);
    QVERIFY(main);
    // activated is emitted by hand so the window applies the filter, as it would on a user's
    // choice.
    Control<QComboBox>(main, "_Status")->setCurrentIndex(status);
    emit Control<QComboBox>(main, "_Status")->activated(status);
    // The keyword is set but no search is run; the reload after the import applies it.
    Control<QLineEdit>(main, "_Keyword")->setText(keyword);

    QVERIFY(import(folder, main, Gb18030(Header + QStringLiteral("\r\n1,张三,110\r\n2,李四,120\r\n3,王五,130\r\n"))));

    QCOMPARE(folder.dialogs().messages().last().text, QStringLiteral("导入成功,请确认. 共 3 项"));
    // All three rows are stored whatever the filter shows.
    QCOMPARE(storedRows(1), (QStringList{"1|张三|110", "2|李四|120", "3|王五|130"}));
    QCOMPARE(listed(main, 1), shown);
    // The detail panel counts only the rows the list shows.
    QCOMPARE(Control<QLabel>(main, "_PanelDetail")->text(), QStringLiteral(" 共 %1 项").arg(shown.size()));
}

void TestPassengerImport::groupCheck_data()
{
    // How the selector is left before the command: no groups at all, groups but none selected, the
    // selected item without a value, or a value that is not a key.
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("no groups") << "empty" << int(MsgIcon::Warning) << "请选择分组.";
    QTest::newRow("none selected") << "none" << int(MsgIcon::Warning) << "请选择分组.";
    QTest::newRow("no value") << "" << int(MsgIcon::Warning) << "请选择分组.";
    // A value that is not a whole number is refused with an error box that quotes the value, and
    // nothing is stored.
    QTest::newRow("not a whole number") << "1 or 1=1" << int(MsgIcon::Error) << "分组编号无效: 1 or 1=1";
}

void TestPassengerImport::groupCheck()
{
    QFETCH(QString, selector);
    QFETCH(int, icon);
    QFETCH(QString, text);
    TestFolder folder;
    // "empty" starts a window with no groups at all; every other case starts on group A.
    TfrmMain* main = selector == QLatin1String("empty") ? folder.startMainWindow() : startOnGroupA(folder);
    QVERIFY(main);
    QComboBox* grouplist = Control<QComboBox>(main, "_Grouplist");
    if (selector == QLatin1String("none"))
        grouplist->setCurrentIndex(-1);
    else if (selector != QLatin1String("empty"))
        grouplist->setItemData(grouplist->currentIndex(), selector);
    // Focus is put somewhere else first, so the check below shows that the warning moves focus to
    // the group selector.
    Control<QLineEdit>(main, "_Keyword")->setFocus();
    folder.dialogs().queueFileName(writeFile(folder, Gb18030(Header + QStringLiteral("\r\n1,张三,110\r\n"))));
    folder.dialogs().queueAnswer(MsgAnswer::Yes);

    QAction* menuItem = main->MenuItem(QStringLiteral("N12"));
    QVERIFY(menuItem);
    menuItem->trigger();

    const auto requests = folder.dialogs().requests();
    // The group is checked before any dialog opens, so the queued file name and Yes answer are
    // never used.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, ScriptedDialogs::Kind::Message);
    QCOMPARE(int(requests[0].icon), icon);
    QCOMPARE(requests[0].text, text);
    if (requests[0].icon == MsgIcon::Warning) {
        QCOMPARE(requests[0].caption, QStringLiteral("提示"));
        QCOMPARE(main->focusWidget(), grouplist);
    }
    QCOMPARE(folder.number(QStringLiteral("select count(*) from _Customer")), 0);
}

void TestPassengerImport::cancelOrNoChangesNothing_data()
{
    QTest::addColumn<bool>("cancelAtDialog");
    QTest::newRow("cancel at the dialog") << true;
    QTest::newRow("No at the question") << false;
}

void TestPassengerImport::cancelOrNoChangesNothing()
{
    QFETCH(bool, cancelAtDialog);
    TestFolder folder;
    TfrmMain* main = startOnGroupA(folder);
    QVERIFY(main);
    // A row the list does not show yet: a reload would bring it in.
    folder.exec(QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) Select '9','旧','990',1"));
    const QString path = writeFile(folder, Gb18030(Header + QStringLiteral("\r\n1,张三,110\r\n")));
    QVERIFY(!path.isEmpty());
    // An empty name cancels the open dialog; otherwise the file is chosen and the question is
    // answered No.
    folder.dialogs().queueFileName(cancelAtDialog ? QString() : path);
    folder.dialogs().queueAnswer(MsgAnswer::No);

    Control<QToolButton>(main, "_ImportDetail")->click();

    // Cancelling ends at the file dialog; answering No ends after the question.
    QCOMPARE(folder.dialogs().requests().size(), cancelAtDialog ? 1 : 2);
    // Only the row inserted beforehand is stored.
    QCOMPARE(storedRows(1), QStringList{"9|旧|990"});
    // The list stays empty, so neither path reloads it; a reload would have shown the inserted
    // row.
    QCOMPARE(Control<ListView>(main, "_RzListView")->count(), 0);
    QVERIFY(!Control<QFrame>(main, "_ProcessPanel")->isVisible());
}

QTEST_MAIN(TestPassengerImport)
#include "tst_passengerimport.moc"
