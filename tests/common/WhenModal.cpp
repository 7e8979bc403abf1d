#include "common/WhenModal.h"

#include <QApplication>
#include <QWidget>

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
