#include "app/pPublic.h"
#include "common/TestFolder.h"
#include "platform/AppFolder.h"
#include "platform/ErrorGuard.h"
#include "platform/Errors.h"
#include "platform/QtDialogs.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>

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
};

void TestPlatform::qtFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("csv") << QString::fromUtf8("csv 文件(*.csv)|*.csv") << QString::fromUtf8("csv 文件(*.csv) (*.csv)");
    QTest::newRow("two") << "Wave|*.wav|All|*.*" << "Wave (*.wav);;All (*.*)";
    QTest::newRow("several patterns") << "Text|*.txt;*.csv" << "Text (*.txt *.csv)";
    QTest::newRow("empty") << "" << "";
}

void TestPlatform::qtFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(QtDialogs::toQtFilter(filter), expected);
}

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
    QCOMPARE(boxes[0].caption, QStringLiteral("Velmora"));
    QCOMPARE(boxes[0].text, QStringLiteral("no such table: _X"));
    QCOMPARE(boxes[0].icon, MsgIcon::Error);
    QCOMPARE(boxes[0].owner.data(), &owner);
    QCOMPARE(boxes[1].icon, MsgIcon::Error);
}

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
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Other/Key")).toString(), QStringLiteral("kept"));
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
