// What the program writes about its passengers is its user's alone, whatever umask it was started
// with: the data folder and its folders 0700, the database with its journal files, recordings and
// exports 0600; data an older version left open is closed at the next start. The programs it starts
// for the desktop keep the user's own umask.
#include "app/Startup.h"
#include "app/pMain.h"
#include "common/Controls.h"
#include "common/TestFolder.h"
#include "data/DataFolder.h"
#include "data/DatabaseCreation.h"
#include "platform/ListView.h"
#include "platform/Shell.h"
#include "platform/pPublic.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

namespace {
// The rights of group and others; none on private files and folders.
constexpr QFileDevice::Permissions OthersRights{0x0077};

QFileDevice::Permissions OthersOf(const QString& path)
{
    return QFile::permissions(path) & OthersRights;
}

// The program starts under a umask that lets everyone read what it makes, as a desktop's usually is.
class OpenUmask
{
public:
    OpenUmask() : m_before(umask(022)) {}
    ~OpenUmask() { umask(m_before); }
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;

private:
    mode_t m_before;
};
}

class TestPrivateData : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void newDataIsPrivate();
    void olderDataIsMadePrivate();
    void startedProgramsKeepTheUsersUmask();
};

void TestPrivateData::cleanup()
{
    ShutDown();
    InstallShell(nullptr);
    ResetSimulatedUbox();
}

void TestPrivateData::newDataIsPrivate()
{
    OpenUmask open;
    TestFolder folder;
    // Made beside the program as the build makes it, before the program ever ran.
    const QString database = DatabaseFilePath(folder.path());
    QCOMPARE(OthersOf(database), QFileDevice::Permissions());
    QCOMPARE(OthersOf(folder.filePath(QStringLiteral("VoiceData"))), QFileDevice::Permissions());

    TfrmMain* main = StartWith(folder, {{QStringLiteral("甲"), QStringLiteral("110105198001010011")}});
    QVERIFY(main);
    QVERIFY(QFile::exists(database + QStringLiteral("-wal")));
    for (const QString& path : {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm"),
                                folder.filePath(QStringLiteral("RecordSave"))})
        QVERIFY2(OthersOf(path) == QFileDevice::Permissions(), qPrintable(path));
    // The user's own data folder, as an installed program makes it at its first start.
    QTemporaryDir home;
    const QString userFolder = home.filePath(QStringLiteral("share/velmora"));
    QCOMPARE(PrepareDataFolder(home.filePath(QStringLiteral("program")), userFolder), userFolder + QLatin1Char('/'));
    for (const QString& path : {home.filePath(QStringLiteral("share")), userFolder,
                                userFolder + QStringLiteral("/VoiceData"), DatabaseFilePath(userFolder)})
        QVERIFY2(OthersOf(path) == QFileDevice::Permissions(), qPrintable(path));

    // A call's recording, in a group folder the box makes.
    Control<QToolButton>(main, "_Connect")->click();
    QVERIFY(QTest::qWaitFor([] { return UboxHandle == SimulatedUbox::DeviceHandle; }));
    const QString recording = folder.filePath(QStringLiteral("RecordSave/新组/RecordWav.~tmp"));
    QCOMPARE(ubox_record_file(UboxHandle, recording.toUtf8().constData(), 0), 1);
    ubox_stop_record(UboxHandle);
    QVERIFY(QFile::exists(recording));
    QCOMPARE(OthersOf(recording), QFileDevice::Permissions());
    QCOMPARE(OthersOf(folder.filePath(QStringLiteral("RecordSave/新组"))), QFileDevice::Permissions());

    // An export of the passengers, wherever the user saves it.
    QTemporaryDir elsewhere;
    const QString exported = elsewhere.filePath(QStringLiteral("out.csv"));
    Control<ListView>(main, "_RzListView")->setSelected(0, true);
    folder.dialogs().queueFileName(exported);
    main->MenuItem(QStringLiteral("N20"))->trigger();
    QVERIFY(QFile::exists(exported));
    QCOMPARE(OthersOf(exported), QFileDevice::Permissions());
}

void TestPrivateData::olderDataIsMadePrivate()
{
    TestFolder folder;
    QVERIFY(StartUp());
    ShutDown();
    const QString database = DatabaseFilePath(folder.path());
    const QStringList folders{
        folder.path(), folder.filePath(QStringLiteral("VoiceData")), folder.filePath(QStringLiteral("RecordSave")),
        folder.filePath(QStringLiteral("RecordSave/京沪")), folder.filePath(QStringLiteral("PracticeLine"))};
    const QFileDevice::Permissions openFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& path : folders) {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(QFile::setPermissions(path, openFolder));
    }
    QVERIFY(QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));

    QVERIFY(StartUp());
    for (const QString& path : folders + QStringList{database})
        QVERIFY2(OthersOf(path) == QFileDevice::Permissions(), qPrintable(path));
    // The owner keeps every right.
    QCOMPARE(QFile::permissions(folder.filePath(QStringLiteral("RecordSave/京沪"))) & 0x0700,
             QFileDevice::Permissions(0x0700));
}

void TestPrivateData::startedProgramsKeepTheUsersUmask()
{
    OpenUmask open;
    TestFolder folder;
    QVERIFY(StartUp());
    // The desktop's own shell, which really starts the program.
    InstallShell(nullptr);
    QTemporaryDir dir;
    const QString seen = dir.filePath(QStringLiteral("umask"));
    QVERIFY(
        AppShell().startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("umask > ") + seen}));
    QTRY_VERIFY(QFile(seen).size() > 0);
    QFile file(seen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().trimmed(), QByteArray("0022"));
    // The program's own files stay private meanwhile.
    QTemporaryDir mine;
    QFile made(mine.filePath(QStringLiteral("new")));
    QVERIFY(made.open(QIODevice::WriteOnly));
    QCOMPARE(OthersOf(made.fileName()), QFileDevice::Permissions());
}

QTEST_MAIN(TestPrivateData)
#include "tst_privatedata.moc"
