/*
 * Splash window that makes the main window. Each show starts a one-second single-shot timer and
 * centres the window on the primary screen. On timeout, TimerTimer_ builds the main window into
 * m_main, publishes it as frmMain, hides the splash and shows the main window maximised. A
 * std::exception thrown while building it becomes an error box and exit code 1.
 */
#include "app/pLoginShow.h"

#include "app/pMain.h"
#include "platform/Dialogs.h"
#include "platform/LibraryLoader.h"
#include "widgets/Icons.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TfrmLoginShow* frmLoginShow = nullptr;

TfrmLoginShow::TfrmLoginShow(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLoginShow"));
    Picture_ = new QLabel(this);
    Picture_->setObjectName(QStringLiteral("Image1"));
    Picture_->setPixmap(MakeSplashPicture());
    Picture_->setGeometry(0, 0, 467, 307);
    Loading_ = new QLabel(QStringLiteral("Loading..."), this);
    Loading_->setObjectName(QStringLiteral("Label1"));
    Loading_->setStyleSheet(QStringLiteral("color: white;"));
    Loading_->move(21, 277);
    Timer_ = new QTimer(this);
    Timer_->setObjectName(QStringLiteral("_Timer"));
    Timer_->setSingleShot(true);
    Timer_->setInterval(1000);
    connect(Timer_, &QTimer::timeout, this, [this] { TimerTimer_(Timer_); });
}

TfrmLoginShow::~TfrmLoginShow()
{
    // The global is cleared only while it still points at this window.
    if (frmLoginShow == this)
        frmLoginShow = nullptr;
}

void TfrmLoginShow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TfrmLoginShow::FormShow()
{
    Timer_->start();
    resize(467, 307);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmLoginShow::TimerTimer_(QObject*)
{
    Timer_->stop();
    try {
        // m_main owns the main window, so the main window lives as long as the splash; frmMain is
        // set only once construction has succeeded.
        m_main = std::make_unique<TfrmMain>();
        frmMain = m_main.get();
        hide();
        m_main->showMaximized();
    } catch (const std::exception& e) {
        ShowMessage(this, QStringLiteral("错误"), QString::fromUtf8(e.what()), MsgIcon::Error);
        // The event loop's exec then returns 1, which main passes on as the program's status.
        QCoreApplication::exit(1);
    }
}

void TfrmLoginShow::RegisterDll(const QString& path)
{
    ::RegisterDll(path);
}
