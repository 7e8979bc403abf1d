// Enter in a field moves the focus on, as the windows' key-press handlers use it.
#include "platform/Keyboard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class TestPublic : public QObject
{
    Q_OBJECT
private slots:
    void enterMovesFocusWithoutPressingDefault();
};

void TestPublic::enterMovesFocusWithoutPressingDefault()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    // The default button would be pressed by Enter in a plain form; counting its clicks below
    // shows that EnterToTab keeps Enter from reaching it.
    button->setDefault(true);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(button);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QStringList seen;
    // The handler logs each key as the hook reports it and then passes it to EnterToTab, which
    // gets it by reference and so may change it in place.
    OnKeyPress(first, [&](QChar& key) {
        seen << QString(key);
        EnterToTab(key);
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    first->setFocus();
    QTRY_VERIFY(first->hasFocus());

    QTest::keyClick(first, Qt::Key_A);
    QCOMPARE(first->text(), QStringLiteral("a"));  // other keys reach the field unchanged

    // Both the main Return key and the keypad Enter must move focus from the first field to the
    // second.
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClick(first, enter);
        QTRY_VERIFY(second->hasFocus());
    }
    // The hook reports both Enter keys as a carriage return, after the "a" from the plain key.
    QCOMPARE(seen, (QStringList{"a", "\r", "\r"}));
    QCOMPARE(clicked.count(), 0);
    // Neither Enter press added text to the field.
    QCOMPARE(first->text(), QStringLiteral("a"));
}

QTEST_MAIN(TestPublic)
#include "tst_public.moc"
