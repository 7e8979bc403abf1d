/*
 * Tests the platform layer under the application: file-filter conversion, the error guard that
 * turns exceptions into message boxes, the application folder and settings file, the list model
 * and view, decoding of user text files, and the dialogs. TestFolder stands in for the real
 * dialogs, so the message boxes a test raises are recorded, and dialogs().messages() can read them
 * back without any window appearing. Only dialogsSpeakChinese and listSelectionAndCheckMarks show
 * real widgets. They wait for the window, then drive it with key presses or mouse clicks.
 */
#include "common/TestFolder.h"
#include "common/TextBytes.h"
#include "platform/AppFolder.h"
#include "platform/Errors.h"
#include "platform/QtDialogs.h"
#include "platform/Settings.h"
#include "platform/pPublic.h"
#include "widgets/ErrorGuard.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "platform/ListView.h"
#include "platform/TextFile.h"

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void qtFilter_data();
    void qtFilter();
    void errorReportShowsTheTextAndGoesOn();
    void guardedSlotPassesArguments();
    void applicationFolder();
    void passwordFileIsPrivateAndKeepsOtherKeys();
    void listModelIsSound();
    void listRowsKeepTheirTexts_data();
    void listRowsKeepTheirTexts();
    void userText_data();
    void userText();
    void damagedUtf8OfAnyScript_data();
    void damagedUtf8OfAnyScript();
    void unreadableUserFile();
    void listSelectionAndCheckMarks();
    void dialogsSpeakChinese_data();
    void dialogsSpeakChinese();
    void messageBoxAsShown_data();
    void messageBoxAsShown();
};

// A filter is a list of description|patterns pairs. Pairs are joined with ;;, each pattern list is
// appended in brackets, and the ; between patterns becomes a blank. A description that already
// names its pattern still gets the pattern appended.
void TestPlatform::qtFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("csv") << QString::fromUtf8("csv 文件(*.csv)|*.csv") << QString::fromUtf8("csv 文件(*.csv) (*.csv)");
    QTest::newRow("two") << "Wave|*.wav|All|*.*" << "Wave (*.wav);;All (*.*)";
    QTest::newRow("several patterns") << "Text|*.txt;*.csv" << "Text (*.txt *.csv)";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void TestPlatform::qtFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(QtDialogs::toQtFilter(filter), expected);
}

// Guarded runs the lambda and catches whatever it throws. A DatabaseError shows its own text, and
// a thrown int is still reported with the error icon. The code after each call keeps running.
void TestPlatform::errorReportShowsTheTextAndGoesOn()
{
    TestFolder folder;
    QWidget owner;
    int before = 0;
    Guarded(&owner, [&] {
        ++before;
        throw DatabaseError(QStringLiteral("no such table: _X"));
    });
    Guarded(&owner, [] { throw 42; });
    QCOMPARE(before, 1);
    const auto boxes = folder.dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    // The box records the caption, the text, the icon and the owning widget passed to Guarded.
    QCOMPARE(boxes[0].caption, QStringLiteral("Velmora"));
    QCOMPARE(boxes[0].text, QStringLiteral("no such table: _X"));
    QCOMPARE(boxes[0].icon, MsgIcon::Error);
    QCOMPARE(boxes[0].owner.data(), &owner);
    QCOMPARE(boxes[1].icon, MsgIcon::Error);
}

// GuardedSlot wraps the lambda so the toggled argument still reaches it. The FileError it throws
// becomes one message box instead of escaping from the signal.
void TestPlatform::guardedSlotPassesArguments()
{
    TestFolder folder;
    QPushButton button;
    button.setCheckable(true);
    bool seen = false;
    QObject::connect(&button, &QPushButton::toggled, &button, GuardedSlot(&button, [&](bool checked) {
        seen = checked;
        throw FileError(QStringLiteral("disk full"));
    }));
    button.toggle();
    QVERIFY(seen);
    QCOMPARE(folder.dialogs().messages().size(), 1);
    QCOMPARE(folder.dialogs().messages()[0].text, QStringLiteral("disk full"));
}

// An empty override falls back to the executable's folder. A trailing slash is added to the
// override, and the settings file is placed in that folder. The override is cleared at the end so
// that later tests see the default.
void TestPlatform::applicationFolder()
{
    SetApplicationFolderOverride(QString());
    QCOMPARE(ApplicationFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    SetApplicationFolderOverride(QStringLiteral("/tmp/some folder"));
    QCOMPARE(ApplicationFolder(), QStringLiteral("/tmp/some folder/"));
    QCOMPARE(Settings::FilePath(), QStringLiteral("/tmp/some folder/Velmora.ini"));
    SetApplicationFolderOverride(QString());
}

void TestPlatform::passwordFileIsPrivateAndKeepsOtherKeys()
{
    // The inner block closes the QSettings, so the key is on disk before the permissions are
    // changed and the password is written.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Velmora.ini"));
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Other/Key"), QStringLiteral("kept"));
    }
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    Settings::WriteDatabasePassword(dir.path(), QStringLiteral("abc"));
    // Only its owner may read or write it.
    QCOMPARE(QFile::permissions(ini) & 0x0077, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(ini).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(Settings::DatabasePasswordIn(dir.path()), QStringLiteral("abc"));
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Other/Key")).toString(),
             QStringLiteral("kept"));
}

namespace {
// Builds a row from a caption and its sub-items, leaving the other fields as ListItem defaults
// them.
ListItem row(const QString& caption, const QStringList& subItems)
{
    ListItem item;
    item.caption = caption;
    item.subItems = subItems;
    return item;
}
}

void TestPlatform::listModelIsSound()
{
    ListModel model;
    // QAbstractItemModelTester checks every signal and index the model produces, and reports any
    // breach as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCheckBoxes(true);
    model.setColumns({{QStringLiteral("A"), 50, {}}, {QStringLiteral("B"), 50, {}}});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.beginUpdate();
    model.clear();
    for (int i = 0; i < 5; ++i)
        model.addItem(row(QString::number(i), {QStringLiteral("s%1").arg(i), QStringLiteral("key%1").arg(i)}));
    model.endUpdate();
    // Rows added between beginUpdate and endUpdate cause one modelReset, not one signal per row.
    QCOMPARE(resets.count(), 1);  // one reset for the whole load
    QCOMPARE(model.rowCount(), 5);
    // The sub-item past the last column is row data, not a column.
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.data(model.index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("s2"));
    QCOMPARE(model.item(2).subItem(1), QStringLiteral("key2"));
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.item(1).checked);
    model.setSubItem(3, 0, QStringLiteral("changed"));
    // The list is unsorted and holds 0 twice, yet rows 0 and 4 are each removed once. Of five
    // rows, 1, 2 and 3 remain, and the old row 3 with the changed sub-item becomes row 2.
    model.removeRowsAt({0, 4, 0});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.item(0).caption, QStringLiteral("1"));
    QCOMPARE(model.item(2).subItem(0), QStringLiteral("changed"));
    model.addItem(row(QStringLiteral("new"), {}));
    QCOMPARE(model.rowCount(), 4);
}

void TestPlatform::listRowsKeepTheirTexts_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("subItems");
    // 70000 characters is more than the 65535 a 16-bit end could index, so a truncated length
    // would show as a changed text.
    const QString longText(70000, QChar(0x4E58));  // past what a 16-bit end could reach
    QTest::newRow("empty row") << QString() << QStringList();
    QTest::newRow("caption only") << QStringLiteral("未处理") << QStringList();
    QTest::newRow("empty texts kept") << QString() << QStringList{QString(), QString(), QString()};
    QTest::newRow("passenger") << QStringLiteral("已订票")
                               << QStringList{"1", "张三", "110105198001010011", "有", "E1", "", " 靠窗 ", "7"};
    QTest::newRow("long texts") << longText << QStringList{QStringLiteral("a"), longText + longText, QString()};
    QTest::newRow("nul and surrogates") << QStringLiteral("a\u0000b")
                                        << QStringList{QString::fromUcs4(U"\U0002000B"), QStringLiteral("\u0000")};
}

// Whatever the row holds, including empty strings, long texts, NUL characters and surrogate pairs,
// must come back unchanged through item, caption, data and subItem.
void TestPlatform::listRowsKeepTheirTexts()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, subItems);
    ListModel model;
    model.setColumns({{QStringLiteral("A"), 50, {}}, {QStringLiteral("B"), 50, {}}});
    model.addItem(ListItem{.caption = caption, .subItems = subItems, .imageIndex = 3, .checked = true});
    const ListItem stored = model.item(0);
    QCOMPARE(stored.caption, caption);
    QCOMPARE(stored.subItems, subItems);
    QCOMPARE(stored.imageIndex, 3);
    QVERIFY(stored.checked);
    QCOMPARE(model.caption(0), caption);
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), caption);
    QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), subItems.value(0));
    // The loop starts at -1 and runs one past the end, and QStringList::value gives an empty
    // string there. So subItem must answer out-of-range indexes with an empty string.
    for (int i = -1; i <= subItems.size(); ++i)
        QCOMPARE(model.subItem(0, i), subItems.value(i));

    // Changing one text, also past the last, leaves the others as they were.
    const int changed = int(subItems.size()) + 1;
    model.setSubItem(0, changed, QStringLiteral("新"));
    QStringList expected = subItems;
    while (expected.size() <= changed)
        expected << QString();
    expected[changed] = QStringLiteral("新");
    QCOMPARE(model.item(0).subItems, expected);
    QCOMPARE(model.caption(0), caption);
    if (!subItems.isEmpty()) {
        model.setSubItem(0, 0, QString());
        expected[0] = QString();
        QCOMPARE(model.item(0).subItems, expected);
    }
}

// A real view is shown and clicked, because which click toggles a check box and which one selects
// a row is decided by the style's layout.
void TestPlatform::listSelectionAndCheckMarks()
{
    ListView view;
    view.model()->setCheckBoxes(true);
    view.setColumns({{QStringLiteral("A"), 120, {}}, {QStringLiteral("B"), 80, {}}});
    for (int i = 0; i < 4; ++i)
        view.model()->addItem(row(QString::number(i), {QString::number(i * 10)}));
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Nothing is selected yet, so itemIndex is -1.
    QCOMPARE(view.itemIndex(), -1);

    // The item index is the first selected row in list order, whatever was selected last.
    view.setSelected(2, true);
    view.setSelected(1, true);
    QCOMPARE(view.itemIndex(), 1);
    QCOMPARE(view.selectedRows(), (QList<int>{1, 2}));

    // Clicking a check box toggles it and leaves the selection alone.
    QStyleOptionViewItem option;
    // The check box's rectangle is asked from the style for row 3's cell, so the click lands on
    // the box whatever the style draws.
    option.initFrom(&view);
    option.rect = view.visualRect(view.model()->index(3, 0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint onBox = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onBox);
    QVERIFY(view.item(3).checked);
    QCOMPARE(view.selectedRows(), (QList<int>{1, 2}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onBox);
    QVERIFY(!view.item(3).checked);

    // A click on the text selects that row only.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(0, 1)).center());
    QCOMPARE(view.selectedRows(), (QList<int>{0}));
    QVERIFY(!view.item(0).checked);
    view.selectAllRows();
    QCOMPARE(view.selectedRows(), (QList<int>{0, 1, 2, 3}));
}

// Each row has the raw bytes, the text expected when they decode, and the first bad line when they
// do not (0 means the bytes decode). Bytes that are valid UTF-8 are read as UTF-8, and other bytes
// are read as GB18030. Damaged UTF-8 must be refused rather than passed to GB18030.
void TestPlatform::userText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");  // expected text, when it decodes
    QTest::addColumn<int>("badLine");   // expected first bad line, 0 when it decodes
    const QString chinese = QString::fromUtf8("序号,姓名\r\n1,张三\r\n");
    const QByteArray gbBytes = Gb18030(chinese);
    QTest::newRow("GB18030") << gbBytes << chinese << 0;
    QTest::newRow("UTF-8") << chinese.toUtf8() << chinese << 0;
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + chinese.toUtf8() << chinese << 0;
    QTest::newRow("ASCII") << QByteArray("a,b\n1,2") << QStringLiteral("a,b\n1,2") << 0;
    QTest::newRow("empty") << QByteArray() << QString() << 0;
    QTest::newRow("GB18030 broken on line 3") << gbBytes + QByteArray("2,\x81\x20\r\n") << QString() << 3;
    QTest::newRow("UTF-8 with mark broken on line 2") << QByteArray("\xEF\xBB\xBFh\n\xC3\x28\n") << QString() << 2;
    // A passenger file whose GB18030 bytes now and then form a well-formed UTF-8 character (模 is C4 A3).
    const QString names =
        QString::fromUtf8("序号,姓名,身份证号\r\n1,模范,110\r\n2,张三,120\r\n3,李四,130\r\n4,王五,140\r\n");
    // These GB18030 bytes hold some pairs that are also well-formed UTF-8, and they must still
    // decode as GB18030.
    QTest::newRow("GB18030 passengers") << Gb18030(names) << names << 0;
    QString manyNames = QString::fromUtf8("序号,姓名,身份证号\r\n");
    for (int i = 1; i <= 50; ++i)
        manyNames += QString::fromUtf8("%1,乘客%1,1101011990%1\r\n").arg(i);
    QTest::newRow("GB18030, names that read as UTF-8 pairs") << Gb18030(manyNames) << manyNames << 0;
    QTest::newRow("GB18030, one character") << Gb18030(QString::fromUtf8("a\n张")) << QString::fromUtf8("a\n张") << 0;
    // Damaged UTF-8 is refused, not read as GB18030 gibberish.
    QByteArray truncated = names.toUtf8();
    truncated.remove(truncated.indexOf("张") + 2, 1);
    QTest::newRow("UTF-8, truncated character on line 3") << truncated << QString() << 3;
    QByteArray badByte = names.toUtf8();
    badByte[badByte.indexOf("王") + 1] = '\xFF';
    QTest::newRow("UTF-8, one bad byte on line 5") << badByte << QString() << 5;
    QTest::newRow("UTF-8, truncated at the end")
        << names.toUtf8().chopped(3) + QByteArray("\xE5\xBC") << QString() << 5;
    // Not only Chinese: accented Latin and Cyrillic with one damaged byte read as GB18030 gibberish
    // (Ëdïfôàé as 脣d茂f么脿茅) unless refused.
    const QByteArray latin("Seq,Name,Card\r\n1,\xC3\x8B"
                           "d\xC3\xAF"
                           "f\xC3\xB4\xC3\xA0\xC3\xA9,110\r\n");
    QByteArray latinLead = latin;
    latinLead[latin.indexOf("\xC3\xAF")] = 'x';
    QTest::newRow("UTF-8 Latin, a lead byte lost") << latinLead << QString() << 2;
    QByteArray latinTrail = latin;
    latinTrail[latin.indexOf("\xC3\xB4") + 1] = '\xFF';
    QTest::newRow("UTF-8 Latin, a damaged byte") << latinTrail << QString() << 2;
    const QString cyrillic = QString::fromUtf8("Seq,Name,Card\r\n1,Пётр Ильич,110\r\n2,Ёлка,120\r\n");
    QByteArray cyrillicBad = cyrillic.toUtf8();
    cyrillicBad[cyrillicBad.indexOf("Ё") + 1] = '\xD0';
    QTest::newRow("UTF-8 Cyrillic, a damaged byte on line 3") << cyrillicBad << QString() << 3;
    // Chinese names in GB18030, with Latin letters too, are still GB18030.
    const QString mixed = QString::fromUtf8("Seq,Name,Card\r\n1,张三 Zhang San,110\r\n2,李四Li Si,120\r\n");
    QTest::newRow("GB18030, names with Latin letters") << Gb18030(mixed) << mixed << 0;
    const QString rare = QString::fromUtf8("序号,姓名\r\n1,王喆\r\n2,李𠀀\r\n");
    QTest::newRow("GB18030, names beyond GB2312") << Gb18030(rare) << rare << 0;
}

// Every way of damaging one byte of accented Latin or Cyrillic UTF-8 that leaves it invalid is
// refused, naming the damaged line.
void TestPlatform::damagedUtf8OfAnyScript_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Latin") << QString::fromUtf8("Seq,Name,Card\r\n1,Ëdïfôàé,110\r\n2,Zoë Brontë,120\r\n");
    QTest::newRow("Latin, one passenger") << QString::fromUtf8("Seq,Name,Card\r\n1,Ëdïfôàé,110\r\n");
    QTest::newRow("Cyrillic") << QString::fromUtf8("Seq,Name,Card\r\n1,Пётр Ильич,110\r\n2,Ёлка,120\r\n");
    QTest::newRow("Cyrillic, one passenger") << QString::fromUtf8("Seq,Name,Card\r\n1,Пётр Ильич,110\r\n");
}

void TestPlatform::damagedUtf8OfAnyScript()
{
    QFETCH(QString, text);
    const QByteArray whole = text.toUtf8();
    int damaged = 0;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (static_cast<unsigned char>(whole[i]) < 0x80)
            continue;
        for (const char value : {'\x80', '\xA0', '\xBF', '\xC3', '\xD0', '\xE9', '\xFF', 'x'}) {
            QByteArray bytes = whole;
            bytes[i] = value;
            if (QString::fromUtf8(bytes).toUtf8() == bytes)
                continue;  // still valid UTF-8: nothing to see
            ++damaged;
            const int line = int(whole.left(i).count('\n')) + 1;
            try {
                const QString decoded = DecodeUserText(bytes);
                QFAIL(qPrintable(
                    QStringLiteral("byte %1 as %2 imported as %3").arg(i).arg(int(uchar(value))).arg(decoded)));
            } catch (const TextDecodeError& e) {
                QCOMPARE(e.line(), line);
            }
        }
    }
    QVERIFY(damaged > 40);
}

void TestPlatform::userText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, badLine);
    try {
        const QString decoded = DecodeUserText(bytes);
        QCOMPARE(badLine, 0);
        QCOMPARE(decoded, text);
    } catch (const TextDecodeError& e) {
        QCOMPARE(e.line(), badLine);
        QVERIFY(e.text().contains(QString::number(badLine)));
    }
}

// A missing path and a path naming a folder both throw FileError.
void TestPlatform::unreadableUserFile()
{
    QVERIFY_THROWS_EXCEPTION(FileError, ReadUserTextLines(QStringLiteral("/nonexistent/file.csv")));
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(FileError, ReadUserTextLines(dir.path()));
}

QTEST_MAIN(TestPlatform)
void TestPlatform::dialogsSpeakChinese_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("label");  // a text of the dialog's own besides the caller's, if any
    // clang-format off
    QTest::newRow("question") << "question" << QStringList{"是(&Y)", "否(&N)"} << "";
    QTest::newRow("message") << "message" << QStringList{"确定"} << "";
    QTest::newRow("input box") << "input" << QStringList{"确定", "取消"} << "";
    QTest::newRow("open file") << "open" << QStringList{"打开(&O)", "取消"} << "文件名称(&N)：";
    QTest::newRow("save file") << "save" << QStringList{"保存(&S)", "取消"} << "文件名称(&N)：";
    // clang-format on
}

// The dialog call blocks in its own event loop, so a 10 ms timer looks for the modal dialog. When
// it finds it, it records the visible buttons and the label texts, then presses Escape to close
// it. seen shows the timer found a dialog at all.
void TestPlatform::dialogsSpeakChinese()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QString, label);
    // The Chinese Qt translations must be loaded before any dialog is built, so the standard
    // buttons show 是(&Y) and not the English text.
    QVERIFY(QtDialogs::installChineseQtTexts());
    QtDialogs dialogs;
    QStringList shownButtons, shownLabels;
    bool seen = false;
    // Reads the dialog once it is up, then cancels it.
    QTimer reader;
    reader.setInterval(10);
    QObject::connect(&reader, &QTimer::timeout, &reader, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        reader.stop();
        seen = true;
        for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            for (const QAbstractButton* button : box->buttons())
                if (button->isVisible())
                    shownButtons << button->text();
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            shownLabels << l->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    reader.start();
    FileDialogOptions file;
    file.filter = QStringLiteral("csv 文件(*.csv)|*.csv");
    if (kind == QLatin1String("question"))
        dialogs.message(nullptr, QStringLiteral("提示"), QStringLiteral("是否?"), MsgIcon::Question, MsgButtons::YesNo);
    else if (kind == QLatin1String("message"))
        dialogs.message(nullptr, QStringLiteral("提示"), QStringLiteral("好"), MsgIcon::Information, MsgButtons::Ok);
    else if (kind == QLatin1String("input")) {
        QString value;
        dialogs.inputQuery(nullptr, QStringLiteral("提示"), QStringLiteral("订单号"), value);
    } else if (kind == QLatin1String("open"))
        dialogs.openFileName(nullptr, file);
    else
        dialogs.saveFileName(nullptr, file);
    QVERIFY(seen);
    QCOMPARE(shownButtons, buttons);
    if (!label.isEmpty())
        QVERIFY2(shownLabels.contains(label), qPrintable(shownLabels.join(QLatin1Char('|'))));
}

// The box message() shows, before its loop runs: the caller's caption and text, the icon asked for, the
// buttons and which one Enter presses.
void TestPlatform::messageBoxAsShown_data()
{
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QMessageBox::Icon>("qtIcon");
    QTest::addColumn<QMessageBox::StandardButtons>("qtButtons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    // clang-format off
    QTest::newRow("none") << MsgIcon::None << MsgButtons::Ok << QMessageBox::NoIcon
                          << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::NoButton;
    QTest::newRow("information") << MsgIcon::Information << MsgButtons::Ok << QMessageBox::Information
                                 << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::NoButton;
    QTest::newRow("warning") << MsgIcon::Warning << MsgButtons::Ok << QMessageBox::Warning
                             << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::NoButton;
    QTest::newRow("question") << MsgIcon::Question << MsgButtons::YesNo << QMessageBox::Question << yesNo
                              << QMessageBox::Yes;
    QTest::newRow("error") << MsgIcon::Error << MsgButtons::YesNo << QMessageBox::Critical << yesNo
                           << QMessageBox::Yes;
    // clang-format on
}

void TestPlatform::messageBoxAsShown()
{
    QFETCH(MsgIcon, icon);
    QFETCH(MsgButtons, buttons);
    QFETCH(QMessageBox::Icon, qtIcon);
    QFETCH(QMessageBox::StandardButtons, qtButtons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QWidget owner;
    const std::unique_ptr<QMessageBox> box =
        QtDialogs::messageBox(&owner, QStringLiteral("提示"), QStringLiteral("第一行\r\n第二行"), icon, buttons);
    QCOMPARE(box->parentWidget(), &owner);
    QCOMPARE(box->windowTitle(), QStringLiteral("提示"));
    QCOMPARE(box->text(), QStringLiteral("第一行\r\n第二行"));
    QCOMPARE(box->icon(), qtIcon);
    QCOMPARE(box->standardButtons(), qtButtons);
    QCOMPARE(box->standardButton(box->defaultButton()), defaultButton);
    QVERIFY(!box->isVisible());
}

#include "tst_platform.moc"
