/*
 * Drives the main window's tools and help menu items against a recording shell and a dialog stub,
 * then checks the message boxes shown (their order, text, icon and owner) and the requests the
 * shell recorded in place of starting programs or opening pages. Each test builds a TestFolder and
 * prepares files, settings, PATH or the environment before it starts the main window. It then
 * queues the answers the dialogs will give, triggers one item and compares. init installs a fresh
 * RecordingShell for every test and keeps only a raw pointer to it, and cleanup shuts the program
 * down before it removes that shell. The about box is driven through showAbout, which acts on the
 * box from a queued timer while the box is up.
 */
#include "app/Startup.h"
#include "app/ToolsHelp.h"
#include "app/pAbout.h"
#include "app/pMain.h"
#include "common/TestFolder.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/pPublic.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

// Each data-driven slot is paired with a _data method; QTest runs the slot once per row and QFETCH
// reads that row's columns by name.
class TestToolsHelp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void questions_data();
    void questions();
    void driverMessageSaysWhatTheRegistrationDid_data();
    void driverMessageSaysWhatTheRegistrationDid();
    void updateWithoutTheUpdater();
    void calculator_data();
    void calculator();
    void helpPages_data();
    void helpPages();
    void aboutBox();
    void aboutBoxClosesOnAClick_data();
    void aboutBoxClosesOnAClick();

private:
    // The shell's record of everything the program asked to start or open, in order. Tests compare
    // it whole, so an extra or reordered request fails.
    const QStringList& started() const { return m_shell->requests(); }
    // Runs whileShown as soon as the about box is up, then closes it if it is still open; true when
    // it had to be closed so.
    bool showAbout(TfrmMain* main, const std::function<void(TfrmAbout*)>& whileShown);

    // Not owned: ownership passes to InstallShell in init, and cleanup clears the pointer.
    RecordingShell* m_shell = nullptr;
};

void TestToolsHelp::init()
{
    auto shell = std::make_unique<RecordingShell>();
    // Taken before the move, because shell is empty once it has been moved from.
    m_shell = shell.get();
    InstallShell(std::move(shell));
}

void TestToolsHelp::cleanup()
{
    // Shut down while the recording shell is still installed, then uninstall it and drop the
    // pointer so nothing reads a shell that is no longer installed.
    ShutDown();
    InstallShell(nullptr);
    m_shell = nullptr;
}

bool TestToolsHelp::showAbout(TfrmMain* main, const std::function<void(TfrmAbout*)>& whileShown)
{
    // Written from the timer's lambda, which captures by reference. It stays false when no box is
    // found or when the callback closed the box itself.
    bool leftOpen = false;
    // Queued before A1Click with main as its context, so it runs on a later event loop turn rather
    // than now, when no box exists yet.
    QTimer::singleShot(0, main, [&] {
        auto* box = main->findChild<TfrmAbout*>();
        // Without a box, whileShown never runs and the caller's captured values keep their initial
        // ones.
        if (!box)
            return;
        whileShown(box);
        // A box the callback left visible is rejected here so it does not stay up after the test,
        // and the return value reports that it had to be closed.
        if (box->isVisible()) {
            leftOpen = true;
            box->reject();
        }
    });
    main->A1Click();
    return leftOpen;
}

void TestToolsHelp::questions_data()
{
    // One row per menu item and answer: the question's caption and text, the answer queued for it,
    // the shell requests expected and an optional second box.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("requests");  // "<folder>" stands for the program's folder
    QTest::addColumn<QString>("after");         // the box that follows the question; empty for none
    const QString installer = QStringLiteral("是否要安装语音盒动态库?");
    const QString update = QStringLiteral("是否要执行在线升级?");
    // Answering No to any of these questions shows no further box and requests nothing.
    QTest::newRow("installer, No") << "N8"
                                   << "提示" << installer << false << QStringList{} << QString();
    // The voice box here is the program's own: there is no library to install, and the item says so.
    QTest::newRow("installer, Yes") << "N8"
                                    << "提示" << installer << true << QStringList{}
                                    << "本程序在此系统上使用自带的语音盒 (模拟语音盒或 SIP 线路),无需安装语音盒动态库.";
    QTest::newRow("update, No") << "U1"
                                << "在线升级" << update << false << QStringList{} << QString();
    // The program is told to end before the updater starts, so the updater finds it ending. The
    // updater is beside the program here; without it the program keeps running (updateWithoutTheUpdater).
    QTest::newRow("update, Yes") << "U1"
                                 << "在线升级" << update << true
                                 << QStringList{QStringLiteral("quit"), QStringLiteral("start <folder>Update.exe")}
                                 << QString();
    // Only No is tested here; for Yes the registration's outcome decides the second box, which
    // driverMessageSaysWhatTheRegistrationDid covers.
    QTest::newRow("driver, No") << "SQLCE1"
                                << "提示" << QStringLiteral("是否要安装 SQL CE 驱动?") << false << QStringList{}
                                << QString();
}

void TestToolsHelp::questions()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    QFETCH(QStringList, requests);
    QFETCH(QString, after);
    // Each row gets a fresh folder and main window.
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // An empty file is enough for the updater to count as present. It is made for every row, but
    // only the update Yes row turns it into requests.
    QFile updater(folder.filePath(QStringLiteral("Update.exe")));
    QVERIFY(updater.open(QIODevice::WriteOnly));
    updater.close();
    // Queued before the trigger, so the dialog stub answers the question from this queue instead
    // of waiting for a click.
    folder.dialogs().queueAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);

    main->MenuItem(item)->trigger();

    // The question, and what follows it.
    const auto boxes = folder.dialogs().messages();
    // The count is checked first, so boxes[1] is read only when a second box exists.
    QCOMPARE(boxes.size(), after.isEmpty() ? 1 : 2);
    if (!after.isEmpty()) {
        QCOMPARE(boxes[1].text, after);
        QCOMPARE(boxes[1].icon, MsgIcon::Information);
    }
    QCOMPARE(boxes[0].caption, caption);
    QCOMPARE(boxes[0].text, question);
    QCOMPARE(boxes[0].icon, MsgIcon::Question);
    QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
    QCOMPARE(boxes[0].owner.data(), main);
    // The placeholder is replaced in the expected list, not in what the shell recorded, so the
    // comparison is on real paths.
    requests.replaceInStrings(QStringLiteral("<folder>"), folder.path());
    QCOMPARE(started(), requests);
}

void TestToolsHelp::driverMessageSaysWhatTheRegistrationDid_data()
{
    QTest::addColumn<bool>("libraryPresent");
    QTest::addColumn<QString>("text");
    // With the library present, registration leaves the mark file behind and the box reports a
    // successful install.
    QTest::newRow("driver registered") << true << "成功安装 SQL CE 驱动,请重新运行Velmora.";
    // The usual case here: there is no such driver, and the program's own engine needs none.
    QTest::newRow("no driver") << false << NoDriverNeededText();
}

void TestToolsHelp::driverMessageSaysWhatTheRegistrationDid()
{
    QFETCH(bool, libraryPresent);
    QFETCH(QString, text);
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // The mark file's path reaches the registering library through REGISTER_MARK. The file exists
    // afterwards only if registration ran, which is what separates the two rows.
    const QString mark = folder.filePath(QStringLiteral("registered.txt"));
    qputenv("REGISTER_MARK", mark.toUtf8());
    if (libraryPresent)
        QVERIFY(QFile::copy(QStringLiteral(REGISTERING_LIBRARY), folder.filePath(QStringLiteral("sqlceoledb30.dll"))));
    // Yes to the question, so registration is attempted in both rows.
    folder.dialogs().queueAnswer(MsgAnswer::Yes);

    main->SQLCE1Click();
    // Unset straight after the item and before any check can end the test, so later tests do not
    // inherit it.
    qunsetenv("REGISTER_MARK");

    QCOMPARE(QFile::exists(mark), libraryPresent);
    const auto boxes = folder.dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].caption, QStringLiteral("提示"));
    QCOMPARE(boxes[1].text, text);
    QCOMPARE(boxes[1].icon, MsgIcon::Information);
    // Registration happens inside the program and not through the shell, so nothing is recorded.
    QVERIFY(started().isEmpty());
}

void TestToolsHelp::updateWithoutTheUpdater()
{
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // Precondition: the fresh folder has no updater, unlike in questions, which creates one.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("Update.exe"))));
    folder.dialogs().queueAnswer(MsgAnswer::Yes);

    main->MenuItem(QStringLiteral("U1"))->trigger();

    // Nothing is started and the program is not told to end: it keeps running and says why.
    QVERIFY(started().isEmpty());
    const auto boxes = folder.dialogs().messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].caption, QStringLiteral("提示"));
    QCOMPARE(boxes[1].text, NoUpdaterText());
    // A warning, rather than the information icon used after the installer question.
    QCOMPARE(boxes[1].icon, MsgIcon::Warning);
    QCOMPARE(boxes[1].owner.data(), main);
}

void TestToolsHelp::calculator_data()
{
    QTest::addColumn<QStringList>("onPath");
    QTest::addColumn<QStringList>("requests");
    // Both names are on the path but only kcalc is started, so the program's own order of names
    // decides, not the order the files were made.
    QTest::newRow("found") << QStringList{QStringLiteral("xcalc"), QStringLiteral("kcalc")}
                           << QStringList{QStringLiteral("start kcalc")};
    QTest::newRow("none found") << QStringList{} << QStringList{};
}

void TestToolsHelp::calculator()
{
    QFETCH(QStringList, onPath);
    QFETCH(QStringList, requests);
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // A private directory becomes the whole PATH, so only the files made here can be found.
    QTemporaryDir path;
    for (const QString& name : onPath) {
        QFile program(path.filePath(name));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // Owner read and execute permission is enough for an empty file to count as runnable.
        QVERIFY(program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QByteArray systemPath = qgetenv("PATH");
    // encodeName gives the directory in the local file-name encoding that PATH holds.
    qputenv("PATH", QFile::encodeName(path.path()));

    main->MenuItem(QStringLiteral("C1"))->trigger();
    // Restored before any check, so a failing comparison cannot leave the process with the test's
    // PATH.
    qputenv("PATH", systemPath);

    // Started by its plain name, so the system path decides which file runs.
    QCOMPARE(started(), requests);
    const auto boxes = folder.dialogs().messages();
    // With nothing started the user gets one warning; a started calculator shows no box at all.
    if (requests.isEmpty()) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, NoCalculatorText());
        QCOMPARE(boxes[0].icon, MsgIcon::Warning);
    } else {
        QVERIFY(boxes.isEmpty());
    }
}

void TestToolsHelp::helpPages_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("requests");  // "<folder>" stands for the program's folder
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("opens");  // the desktop has a handler for what is opened
    QTest::addColumn<bool>("guide");  // the guide lies beside the program
    // The guide is opened through the shell as a file URL built from the program folder.
    QTest::newRow("guide") << "N4" << QString() << QString()
                           << QStringList{QStringLiteral("open file://<folder>guide/index.html")} << QString() << true
                           << true;
    // The request is still made and recorded. Only the shell's refusal (opens false) turns it into
    // a warning that names the page.
    QTest::newRow("guide, nothing to open it")
        << "N4" << QString() << QString() << QStringList{QStringLiteral("open file://<folder>guide/index.html")}
        << QStringLiteral("无法打开 <folder>guide/index.html:\r\n系统中没有可以打开网页的程序 (浏览器). "
                          "请安装浏览器, 或用浏览器打开这个文件.")
        << false << true;
    // With the guide's files absent nothing is requested, and the missing file is reported
    // instead.
    QTest::newRow("guide missing") << "N4" << QString() << QString() << QStringList{}
                                   << QStringLiteral("找不到文件:\r\n<folder>guide/index.html\r\n请重新安装本程序.")
                                   << true << false;
    QTest::newRow("home page") << "K1" << QString::fromLatin1(ContactKeys::HomePage)
                               << QStringLiteral("https://velmora.example/")
                               << QStringList{QStringLiteral("open https://velmora.example/")} << QString() << true
                               << true;
    QTest::newRow("home page, no browser")
        << "K1" << QString::fromLatin1(ContactKeys::HomePage) << QStringLiteral("https://velmora.example/")
        << QStringList{QStringLiteral("open https://velmora.example/")}
        << QStringLiteral("无法打开网页:\r\n系统中没有浏览器. 网址是 https://velmora.example/") << false << true;
    // With no home page set, the item falls back to the guide's page about the program.
    QTest::newRow("no home page: the guide's page about the program")
        << "K1" << QString() << QString() << QStringList{QStringLiteral("open file://<folder>guide/about.html")}
        << QString() << true << true;
    // The stored address has spaces around it; the mailto request shows them trimmed.
    QTest::newRow("feedback") << "N5" << QString::fromLatin1(ContactKeys::FeedbackMail)
                              << QStringLiteral(" help@velmora.example ")
                              << QStringList{QStringLiteral("open mailto:help@velmora.example")} << QString() << true
                              << true;
    QTest::newRow("feedback, no mail program")
        << "N5" << QString::fromLatin1(ContactKeys::FeedbackMail) << QStringLiteral("help@velmora.example")
        << QStringList{QStringLiteral("open mailto:help@velmora.example")}
        << QStringLiteral("无法写邮件:\r\n系统中没有邮件程序. 请用您的邮箱写信到 help@velmora.example.") << false
        << true;
    // An unset address requests nothing, and the warning points to the setting's key in the
    // program folder's settings file.
    QTest::newRow("no feedback address")
        << "N5" << QString() << QString() << QStringList{}
        << QStringLiteral("尚未设置反馈邮箱.\r\n请在设置文件 <folder>Velmora.ini 中设置 Contact/FeedbackMail 项.")
        << true << true;
}

void TestToolsHelp::helpPages()
{
    QFETCH(QString, item);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, requests);
    QFETCH(QString, box);
    QFETCH(bool, opens);
    QFETCH(bool, guide);
    TestFolder folder;
    // Both guide pages are made empty, since only their presence matters.
    if (guide) {
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("guide"))));
        for (const char* page : {"guide/index.html", "guide/about.html"}) {
            QFile file(folder.filePath(QString::fromLatin1(page)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // Tells the recording shell whether to report an open as handled. The rows show the request is
    // recorded either way.
    m_shell->setOpens(opens);
    // Written before the window starts so the program reads the value at start. The QSettings
    // object goes out of scope at the end of this block, which writes it to the file.
    if (!key.isEmpty()) {
        QSettings settings(folder.filePath(QStringLiteral("Velmora.ini")), QSettings::IniFormat);
        settings.setValue(key, value);
    }
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);

    main->MenuItem(item)->trigger();

    requests.replaceInStrings(QStringLiteral("<folder>"), folder.path());
    QCOMPARE(started(), requests);
    const auto boxes = folder.dialogs().messages();
    // Any box here is a warning, and no row expects more than one.
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        // The expected text is copied before the replace, so the fetched value stays unchanged.
        QCOMPARE(boxes[0].text, QString(box).replace(QStringLiteral("<folder>"), folder.path()));
        QCOMPARE(boxes[0].icon, MsgIcon::Warning);
    }
}

void TestToolsHelp::aboutBox()
{
    TestFolder folder;
    {
        // Scoped so the settings reach the file before the window starts. The feedback address is
        // left unset, so its label shows the placeholder checked below.
        QSettings settings(folder.filePath(QStringLiteral("Velmora.ini")), QSettings::IniFormat);
        settings.setValue(QString::fromLatin1(ContactKeys::HomePage), QStringLiteral("https://velmora.example/"));
        settings.setValue(QString::fromLatin1(ContactKeys::QQ), QStringLiteral("12345"));
    }
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    // No about box exists until it is first shown.
    QVERIFY(!main->findChild<TfrmAbout*>());

    QString version, statusVersion;
    QStringList contacts;
    // openAfterCtrlW starts true and the other flags false, so if the callback never runs, every
    // check below fails instead of passing on its default.
    bool modal = false, frameless = false, centred = false, openAfterW = false, openAfterCtrlW = true;
    QSize size;
    // Everything is read inside the callback while the box is up, and checked only after showAbout
    // returns.
    const bool leftOpen = showAbout(main, [&](TfrmAbout* box) {
        version = box->lblVersion->text();
        statusVersion = main->VersionStatus_->text();
        contacts = {box->lblHomePage->text(), box->lblEmail->text(), box->lblQQ->text()};
        modal = box->isModal();
        frameless = box->windowFlags().testFlag(Qt::FramelessWindowHint);
        size = box->size();
        // Centred means the two frame centres lie within 2 pixels, counted as x distance plus y
        // distance.
        centred = (box->frameGeometry().center() - main->frameGeometry().center()).manhattanLength() <= 2;
        // A plain W leaves the box open while Ctrl+W closes it, so the box is already closed by
        // the time showAbout would reject it.
        QTest::keyClick(box, Qt::Key_W);
        openAfterW = box->isVisible();
        QTest::keyClick(box, Qt::Key_W, Qt::ControlModifier);
        openAfterCtrlW = box->isVisible();
    });
    // False because Ctrl+W had already closed the box, so showAbout had nothing left to close.
    QVERIFY(!leftOpen);
    QVERIFY(openAfterW);
    QVERIFY(!openAfterCtrlW);
    QVERIFY(modal);
    QVERIFY(frameless);
    QVERIFY(centred);
    QCOMPARE(size, QSize(469, 309));
    // The same version as the status bar, after a full-width colon instead of its "版本:".
    QCOMPARE(version, QStringLiteral("版本：") + AppVersion);
    QCOMPARE(statusVersion, QStringLiteral("版本:") + AppVersion);
    QCOMPARE(contacts, (QStringList{QStringLiteral("网址：https://velmora.example/"), QStringLiteral("邮箱：未设置"),
                                    QStringLiteral("QQ：12345")}));

    // Kept for the rest of the run, and its version set anew at every showing.
    TfrmAbout* first = main->findChild<TfrmAbout*>();
    // AppVersion changes between showings, so a box that kept its first text would fail the check
    // below.
    AppVersion = QStringLiteral("9.8.7.6");
    showAbout(main, [&](TfrmAbout* box) { version = box->lblVersion->text(); });
    // Exactly one about box child, and it is the same object as before.
    QCOMPARE(main->findChildren<TfrmAbout*>(), QList<TfrmAbout*>{first});
    QCOMPARE(version, QStringLiteral("版本：9.8.7.6"));
}

void TestToolsHelp::aboutBoxClosesOnAClick_data()
{
    QTest::addColumn<QString>("target");
    // One row per label of the box, each looked up by object name.
    for (const char* name : {"Image2", "lblVersion", "lblHomePage", "lblEmail", "lblQQ"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestToolsHelp::aboutBoxClosesOnAClick()
{
    QFETCH(QString, target);
    TestFolder folder;
    TfrmMain* main = folder.startMainWindow();
    QVERIFY(main);
    bool found = false;
    const bool leftOpen = showAbout(main, [&](TfrmAbout* box) {
        // Looked up as a QLabel, so the image must be a label too. found stays false if the name
        // is missing, and the row then fails.
        auto* widget = box->findChild<QLabel*>(target);
        found = widget != nullptr;
        // (230, 150) lands well inside the image, near the middle of a 469 x 309 box; (4, 4) is
        // inside even a short label.
        if (found)
            QTest::mouseClick(widget, Qt::LeftButton, {},
                              target == QStringLiteral("Image2") ? QPoint(230, 150) : QPoint(4, 4));
    });
    QVERIFY(found);
    // The click closed the box by itself.
    QVERIFY(!leftOpen);
}

QTEST_MAIN(TestToolsHelp)
#include "tst_toolshelp.moc"
