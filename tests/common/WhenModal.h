#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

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

private:
    void poll();

    QByteArray m_className;
    std::function<void(QWidget*)> m_actions;
    QPointer<QWidget> m_before;  // the modal dialog that was up already, if any
    QTimer m_timer;
    int m_strangerPolls = 0;
    bool m_ran = false;
    bool m_leftOpen = false;
};
