#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class ListView;
class QWidget;
class TestFolder;
class TfrmGroupAdmin;
class TfrmMain;

// Runs actions inside the event loop of the next modal dialog of the given class, once it is up.
// A dialog the actions leave open is closed afterwards, and so is a modal dialog of another class
// that comes up meanwhile, so that a test that goes wrong fails instead of hanging.
class WhenModal : public QObject
{
public:
    WhenModal(const char* className, std::function<void(QWidget*)> actions);

    bool ran() const { return m_ran; }
    // The actions left the dialog open (a refusal kept it up).
    bool leftOpen() const { return m_leftOpen; }
    // Another modal dialog came up and was closed.
    bool strangerClosed() const { return m_strangerClosed; }

private:
    void poll();

    QByteArray m_className;
    std::function<void(QWidget*)> m_actions;
    QPointer<QWidget> m_before;  // the modal dialog that was up already, if any
    QTimer m_timer;
    int m_strangerPolls = 0;
    bool m_ran = false;
    bool m_leftOpen = false;
    bool m_strangerClosed = false;
};

// count passengers of the group with the key group.
void AddPassengers(TestFolder& folder, int group, int count);

// Every group as "name|train|date|from|to", oldest first.
QStringList StoredGroups();

// Every row of a list: the caption, then the sub-items.
QList<QStringList> ListRows(const ListView* list);

// The group window made as the main window makes it, shown without blocking the test.
TfrmGroupAdmin* ShowGroupAdmin(TfrmMain* main);

// Text in GB18030, as files from Chinese Windows systems hold it.
QByteArray Gb18030(const QString& text);
