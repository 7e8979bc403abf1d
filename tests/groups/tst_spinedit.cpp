/*
 * Checks that a SpinEdit with range 1 to 50 and value 20 corrects its input when the focus leaves.
 * Each row clears the field, types a string and moves the focus, then expects both value() and
 * text() to show the corrected number, clamped into the range.
 */
#include "groups/SpinEdit.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class TestSpinEdit : public QObject
{
    Q_OBJECT
private slots:
    void correctsWhenTheFocusLeaves_data();
    void correctsWhenTheFocusLeaves();
};

void TestSpinEdit::correctsWhenTheFocusLeaves_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("in range") << "7" << 7;
    QTest::newRow("upper bound") << "50" << 50;
    QTest::newRow("above the range") << "60" << 50;
    // A number too long for an int is clamped to the upper bound, the same as 60.
    QTest::newRow("too many digits for a number") << "999999999999999999999" << 50;
    QTest::newRow("below the range") << "0" << 1;
    // An empty field becomes the lower bound 1, not the earlier 20.
    QTest::newRow("empty becomes 1, not the previous value") << "" << 1;
    // Refused characters never enter the field, so the remaining digits form the number: "1a2"
    // gives 12 and "-4.5" gives 45.
    QTest::newRow("letters refused") << "1a2" << 12;
    QTest::newRow("signs and points refused") << "-4.5" << 45;
    QTest::newRow("leading zeros") << "007" << 7;
}

void TestSpinEdit::correctsWhenTheFocusLeaves()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* spin = new SpinEdit(&window);
    spin->setRange(1, 50);
    spin->setValue(20);
    auto* other = new QLineEdit(&window);
    layout->addWidget(spin);
    layout->addWidget(other);
    window.show();
    // Focus changes only happen in an active window, so the test waits for activation and for each
    // focus change before going on.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());

    // Selecting all and pressing Delete empties the field, so typed replaces 20 rather than
    // joining it.
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, typed);
    // Moving the focus to the other line edit is what triggers the correction.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(spin->value(), value);
    // The text is rewritten too: "007" must read "7".
    QCOMPARE(spin->text(), QString::number(value));
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
