/*
 * Builds the borderless, fixed-size about box: a one-pixel black frame holds a painted picture
 * label, and four white, see-through labels on top of it show the version and the contact data. On
 * every show, showEvent centres the box on its parent window and then FormShow fills the labels. A
 * left-button release on the picture or on any label reaches eventFilter, which closes the box;
 * Ctrl+W closes it through keyPressEvent.
 */
#include "app/pAbout.h"

#include "app/ToolsHelp.h"
#include "platform/pPublic.h"
#include "widgets/ProgramIcon.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int Width = 469;
constexpr int Height = 309;

// The picture inside the frame: the program's name and icon on the colours of the splash window.
QPixmap aboutPicture()
{
    // The picture is two pixels smaller than the box and sits at (1, 1), so the frame's one-pixel
    // line stays visible on every side.
    QPixmap pm(Width - 2, Height - 2);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, pm.width(), pm.height());
    sky.setColorAt(0, QColor(30, 70, 140));
    sky.setColorAt(1, QColor(110, 160, 220));
    p.fillRect(pm.rect(), sky);
    // The icon's left edge is 140 pixels from the right: with the picture 467 wide it starts at
    // 327 and, being 112 wide, ends 28 pixels short of the edge.
    p.drawImage(QPointF(pm.width() - 140, 40), DrawProgramIcon(112));
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 60, 280, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmora"));
    QFont sub(QStringLiteral("宋体"));
    sub.setPixelSize(18);
    p.setFont(sub);
    p.drawText(QRect(26, 118, 280, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("电话订票助手"));
    return pm;
}

// Text labels drawn in white with no background of their own, so the gradient shows through behind
// them.
QLabel* label(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(Width, Height);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(0, 0, Width, Height);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFrameShadow(QFrame::Plain);
    Shape1->setLineWidth(1);
    QPalette black = Shape1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Shape1->setPalette(black);

    Image2 = new QLabel(Shape1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(1, 1, Width - 2, Height - 2);
    Image2->setPixmap(aboutPicture());

    lblVersion = label(Image2, QStringLiteral("lblVersion"), QRect(12, 10, 240, 18));
    lblHomePage = label(Image2, QStringLiteral("lblHomePage"), QRect(26, 226, 420, 18));
    lblEmail = label(Image2, QStringLiteral("lblEmail"), QRect(26, 248, 420, 18));
    lblQQ = label(Image2, QStringLiteral("lblQQ"), QRect(26, 270, 420, 18));

    // The filter sits on the picture and on each label, so a click on any text closes the box just
    // as a click on the picture does.
    for (QLabel* l : {Image2, lblVersion, lblHomePage, lblEmail, lblQQ})
        l->installEventFilter(this);
}

void TfrmAbout::FormShow()
{
    lblVersion->setText(QStringLiteral("版本：") + AppVersion);
    const QStringList contacts = ContactLabelTexts(
        ContactValue(ContactKeys::HomePage), ContactValue(ContactKeys::FeedbackMail), ContactValue(ContactKeys::QQ));
    // Texts and labels pair by position, in the order home page, mail, QQ that contactLabels
    // gives.
    for (int i = 0; i < contacts.size(); ++i)
        contactLabels()[i]->setText(contacts[i]);
}

void TfrmAbout::Image2Click(QObject*)
{
    close();
}

void TfrmAbout::FormKeyDown(QObject*, int Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_W && Shift.testFlag(Qt::ControlModifier))
        close();
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // The box is moved before the base class shows it, so it appears centred; with no parent it
    // stays where Qt puts it.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    FormShow();
    QDialog::showEvent(event);
}

void TfrmAbout::keyPressEvent(QKeyEvent* event)
{
    // Every key comes here before any control; Esc and Enter too, which close nothing here.
    FormKeyDown(this, event->key(), event->modifiers());
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only the left button's release counts; returning true keeps the event from going any
    // further.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Image2Click(watched);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
