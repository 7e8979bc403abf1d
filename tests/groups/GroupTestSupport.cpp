#include "GroupTestSupport.h"

#include "app/pMain.h"
#include "common/TestFolder.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "groups/pGroupAdmin.h"
#include "platform/ListView.h"

#include <QApplication>
#include <QStringEncoder>
#include <QTest>

namespace {
// How long a stranger modal dialog may stay up before it is closed, in polls of the event loop.
constexpr int StrangerPolls = 200;
}

WhenModal::WhenModal(const char* className, std::function<void(QWidget*)> actions)
    : m_className(className), m_actions(std::move(actions)), m_before(QApplication::activeModalWidget())
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start();
}

void WhenModal::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_before)
        return;
    if (!modal->inherits(m_className.constData())) {
        if (++m_strangerPolls >= StrangerPolls) {
            m_strangerClosed = true;
            modal->close();
        }
        return;
    }
    m_timer.stop();
    m_ran = true;
    m_actions(modal);
    if (modal->isVisible()) {
        m_leftOpen = true;
        modal->close();
    }
}

void AddPassengers(TestFolder& folder, int group, int count)
{
    for (int i = 1; i <= count; ++i)
        folder.exec(
            QStringLiteral("insert into _Customer(Seq,CustomerName,CardID,uGroup) Select '%1','乘客%1-%2','%1',%2")
                .arg(i)
                .arg(group));
}

QStringList StoredGroups()
{
    SqlQuery q(AppConnection());
    q.add(QStringLiteral("select * from _Group order by uniqid"));
    q.open();
    QStringList groups;
    for (; !q.eof(); q.next()) {
        QStringList fields;
        for (const char* name : {"GroupName", "TrainNumber", "nDate", "nFromStation", "nToStation"})
            fields << q.fieldByName(QLatin1String(name)).asString();
        groups << fields.join(QLatin1Char('|'));
    }
    return groups;
}

QList<QStringList> ListRows(const ListView* list)
{
    QList<QStringList> rows;
    for (int row = 0; row < list->count(); ++row)
        rows << (QStringList{list->item(row).caption} + list->item(row).subItems);
    return rows;
}

TfrmGroupAdmin* ShowGroupAdmin(TfrmMain* main)
{
    TfrmGroupAdmin* admin = GroupAdminWindow(main);
    admin->show();
    return admin;
}

QByteArray Gb18030(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}
