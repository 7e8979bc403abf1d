#pragma once

#include <QDialog>
#include <QList>

class QFrame;
class QLabel;

// The about box: a borderless picture with the version and the contact data, centred on the main
// window. A click anywhere on it, or Ctrl+W, closes it.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    void FormShow();
    void Image2Click(QObject* Sender = nullptr);
    void FormKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);

    QFrame* Shape1 = nullptr;  // the one-pixel black frame
    QLabel* Image2 = nullptr;  // the picture
    QLabel* lblVersion = nullptr;
    QLabel* lblHomePage = nullptr;
    QLabel* lblEmail = nullptr;
    QLabel* lblQQ = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QLabel*> contactLabels() const { return {lblHomePage, lblEmail, lblQQ}; }
};
