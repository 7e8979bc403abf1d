#include "app/pMain.h"

#include "data/pADOMain.h"
#include "platform/AppFolder.h"
#include "platform/pPublic.h"
#include "recordings/RecordingKeep.h"
#include "recordings/RecordingPaths.h"
#include "telephony/VoiceBoxLink.h"
#include "widgets/ErrorGuard.h"
#include "widgets/Icons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVariant>

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent),
      MSQueryTmp(AppConnection()),
      MSQueryData(AppConnection()),
      ImageList16(MakeImageList16()),
      ImageList24(MakeImageList24())
{
    setObjectName(QStringLiteral("frmMain"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    BuildLayout();
    BuildMenus();
    ConnectHandlers();
    ConnectVoiceBoxEvents();
    // The window previews every key before its controls do.
    qApp->installEventFilter(this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The controls outlive this part of the object while the base class deletes them: nothing they
    // do then may reach the window's own handlers.
    qApp->removeEventFilter(this);
    RzListView_->model()->setDrawHook({});
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::FormCreate()
{
    AppVersion = GetFileVersionText();
    VersionStatus_->setText(QStringLiteral("版本:") + AppVersion);
    AppPath = ApplicationFolder();
    RecordPath = AppPath + QStringLiteral("RecordSave/");
    QDir().mkpath(RecordPath);  // a folder that exists or cannot be made is not reported
    setWindowTitle(AppTitle + QStringLiteral(" V") + AppVersion.left(3));
    SetColor();
}

void TfrmMain::FormShow()
{
    // The taskbar shows the window's own caption. (An application display name would be appended by
    // Qt to the caption of every box and window.)
    UboxOpened = false;
    // A booking stored just before the program last ended may have left its call's recording unnamed.
    for (const KeptRecording& kept :
         RelinkMarkedRecordings(RecordingFolder(), [this](const QString& orderId) { return OrderStored(orderId); }))
        MonitorMessage(kept.message);
    GetGroupList();
    FollowSelectedGroup();
}

void TfrmMain::FormClose()
{
    m_ending = true;
    Timer_->stop();
    m_keysDeadline->stop();
    HearLine(false);
    m_voiceBox->close();
    QCoreApplication::quit();
}

void TfrmMain::X1Click(QObject*)
{
    close();
}

void TfrmMain::FormKeyDown(QObject*, int Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_I && Shift.testFlag(Qt::ControlModifier) && Shift.testFlag(Qt::AltModifier))
        Debug_->setVisible(!Debug_->isVisible());
}

void TfrmMain::AppendDebug(const QString& line)
{
    Debug_->appendPlainText(line);
}

QAction* TfrmMain::MenuItem(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    PlaceProcessPanel();
    if (m_shown)
        return;
    m_shown = true;
    Guarded(this, [this] { FormShow(); });
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    Guarded(this, [this] { FormClose(); });
    event->accept();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    PlaceProcessPanel();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // This filter is the application's: it sees every event of every object once.
    if (watched == ProcessPanel_ && event->type() == QEvent::Show)
        PlaceProcessPanel();
    if (watched == CodeID_) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Guarded(this, [this] { CodeIDDblClick_(CodeID_); });
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field for another control, not the window losing the focus to a box or menu,
            // nor Alt taking it to the menu bar.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason)
                Guarded(this, [this] { CodeIDExit_(CodeID_); });
        }
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A key event travels up from the focused control; look at it once, where it starts.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (widget == first && widget->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            Guarded(this, [&] { FormKeyDown(this, key->key(), key->modifiers()); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
