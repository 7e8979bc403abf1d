#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class TfrmMain;

// The splash window: the program's first window, shown for a second while the main window is made,
// then kept hidden for the rest of the run.
class TfrmLoginShow : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmLoginShow(QWidget* parent = nullptr);
    ~TfrmLoginShow() override;

    void FormShow();
    // Makes and shows the main window; an error ends the program after a box that tells it.
    void TimerTimer_(QObject* Sender = nullptr);

    // Registers a library through its self-registration entry, reporting nothing.
    static void RegisterDll(const QString& path);

    QTimer* Timer_ = nullptr;
    QLabel* Picture_ = nullptr;
    QLabel* Loading_ = nullptr;

    TfrmMain* mainWindow() const { return m_main.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TfrmMain> m_main;
};

extern TfrmLoginShow* frmLoginShow;
