/*
 * Sets up one test's application folder and the helpers that look into it. A TestFolder points the
 * program's folder, title, dialogs and simulated box at a temporary or given folder and undoes
 * this when it goes. startMainWindow then starts the program there; exec, number and the free
 * functions reach the database through AppConnection, so they need the program started first.
 * StartWith fills a folder with the program up, shuts it down and starts it again.
 */
#include "common/TestFolder.h"
#include "common/Controls.h"

#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "app/pMain.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "platform/AppFolder.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <memory>

TestFolder::TestFolder()
{
    // Without a temporary folder nothing is redirected and isValid stays false.
    if (!m_dir.isValid())
        return;
    becomeTheProgramsFolder();
    m_valid = CreateDeliveredDatabase(path()) == CreationResult::Created;
}

TestFolder::TestFolder(const QString& existing) : m_dir(QDir::tempPath() + QStringLiteral("/unused-XXXXXX"))
{
    m_existing = QDir::fromNativeSeparators(existing);
    // Normalized to forward slashes with one trailing '/', the same form path() gives for a fresh
    // folder.
    if (!m_existing.endsWith(QLatin1Char('/')))
        m_existing += QLatin1Char('/');
    becomeTheProgramsFolder();
    // Valid when the database file another run made is there; nothing is created.
    m_valid = QFileInfo::exists(path() + QStringLiteral("VoiceData/VoiceData.db"));
}

void TestFolder::becomeTheProgramsFolder()
{
    ResetSimulatedUbox();
    AppTitle = QStringLiteral("Velmora");
    SetApplicationFolderOverride(path());
    AppPath = ApplicationFolder();
    InstallDialogs(std::make_unique<ScriptedDialogs>());
}

TestFolder::~TestFolder()
{
    SetApplicationFolderOverride(QString());
    // Fresh scripted dialogs replace the test's, so scripts it left behind do not reach the next
    // test.
    InstallDialogs(std::make_unique<ScriptedDialogs>());
    ResetSimulatedUbox();
}

QString TestFolder::path() const
{
    // A given existing folder takes precedence over the temporary one.
    if (!m_existing.isEmpty())
        return m_existing;
    return QDir::fromNativeSeparators(m_dir.path()) + QLatin1Char('/');
}

QString TestFolder::filePath(const QString& name) const
{
    return path() + name;
}

ScriptedDialogs& TestFolder::dialogs()
{
    return *InstalledScriptedDialogs();
}

QStringList ListTexts(const ListView* list, int subItem)
{
    QStringList values;
    for (int row = 0; row < list->count(); ++row)
        values << (subItem < 0 ? list->item(row).caption : list->item(row).subItem(subItem));
    return values;
}

QList<QStringList> ListRows(const ListView* list)
{
    QList<QStringList> rows;
    for (int row = 0; row < list->count(); ++row)
        rows << (QStringList{list->item(row).caption} + list->item(row).subItems);
    return rows;
}

QStringList MonitorMessages(const TfrmMain* window)
{
    static const QRegularExpression prefix(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    QStringList messages;
    for (QString line :
         Control<QPlainTextEdit>(window, "_Monitor")->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A single line without the prefix replaces the whole result, so a comparison with the
        // expected messages fails and shows that line.
        if (!prefix.match(line).hasMatch())
            return {QStringLiteral("no time prefix: ") + line};
        messages << line.remove(prefix);
    }
    return messages;
}

TfrmMain* TestFolder::startMainWindow()
{
    if (!m_valid || !StartUp())
        return nullptr;
    frmLoginShow->show();
    // The login window's timer handler is called directly rather than waiting for its timer to
    // fire.
    frmLoginShow->TimerTimer_();
    return frmLoginShow->mainWindow();
}

void TestFolder::exec(const QString& sql)
{
    SqlQuery q(AppConnection());
    q.add(sql);
    q.execute();
}

qint64 TestFolder::number(const QString& sql)
{
    SqlQuery q(AppConnection());
    q.add(sql);
    q.open();
    // No row gives 0.
    return q.eof() ? 0 : q.field(0).asInteger();
}

QStringList StoredPassengers()
{
    SqlQuery q(AppConnection());
    q.add(QStringLiteral("select CustomerName,Status,OrderID from _Customer order by Uniqid"));
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << QStringList{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()}.join(QLatin1Char(' '));
    return rows;
}

void AddRoadTrip(TestFolder& folder, TfrmMain* main)
{
    AddGroup(folder, QStringLiteral("京沪"), QStringLiteral("K1234"), 215, 3, 17);
    folder.exec(
        QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) select 1,'甲','110105198001010011',1"));
    folder.exec(
        QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) select 2,'乙','11010519800101002x',1"));
    // The group list is reloaded and the selection followed so main shows the new rows.
    main->GetGroupList();
    main->FollowSelectedGroup();
}

void AddGroup(TestFolder& folder, const QString& name, const QString& train, int date, int from, int to)
{
    // The first arg fills %1 and %2; each later arg fills the lowest placeholder left, so %3, %4
    // and %5 take date, from and to.
    folder.exec(QStringLiteral("insert into _Group(GroupName,TrainNumber,nDate,nFromStation,nToStation) "
                               "Select '%1','%2',%3,%4,%5")
                    .arg(SqlEscape(name), SqlEscape(train))
                    .arg(date)
                    .arg(from)
                    .arg(to));
}

TfrmMain* StartWith(TestFolder& folder, const QList<TestPassenger>& passengers, const QStringList& recordings)
{
    // The program is started here only to reach its connection; ShutDown follows the inserts so
    // that the window startMainWindow opens loads these rows.
    if (!StartUp())
        return nullptr;
    AddGroup(folder, QStringLiteral("A"));
    for (int i = 0; i < passengers.size(); ++i) {
        const TestPassenger& p = passengers[i];
        // Seq is i + 1, so the passengers keep the order of the list.
        folder.exec(QStringLiteral("insert into _Customer(uGroup,Seq,CustomerName,CardID,OrderID,Status,Remark) "
                                   "Select 1,'%1','%2','%3','%4',%5,'%6'")
                        .arg(QString::number(i + 1), SqlEscape(p.name), SqlEscape(p.card), SqlEscape(p.order),
                             QString::number(p.status), SqlEscape(p.remark)));
    }
    ShutDown();
    const QString groupFolder = folder.path() + QStringLiteral("RecordSave/A/");
    QDir().mkpath(groupFolder);
    for (const QString& name : recordings) {
        QFile f(groupFolder + name);
        // Each recording is created as an empty file; one that cannot be created makes the result
        // null.
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
    }
    return folder.startMainWindow();
}
