// The main window's right panel: voice box bar, quick-dial window, monitor box and virtual dial pad.
#include "app/pMain.h"
#include "platform/ControlTag.h"
#include "widgets/Icons.h"
#include "widgets/WidgetLooks.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The right panel asks for its start width; the splitter gives the passenger area what is left.
class RightPanel : public QWidget
{
public:
    using QWidget::QWidget;
    // The splitter uses this 418-pixel width as the panel's starting size. With stretch factor 0
    // the panel keeps it when the window is resized. The 200-pixel minimum set in BuildRightPanel
    // is as far as the user can drag it.
    QSize sizeHint() const override { return {418, QWidget::sizeHint().height()}; }
};

// A panel that asks for its full height and gives way, down to what its rows need, where the screen
// is shorter (a laptop's 768 pixels less a task bar).
class YieldingPanel : public QWidget
{
public:
    // The maximum height and the size hint are both the given height. The layout therefore gives
    // the panel that height when there is room and shrinks it only down to the minimum its own
    // rows need.
    YieldingPanel(int height, QWidget* parent) : QWidget(parent), m_height(height) { setMaximumHeight(height); }
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), m_height}; }

private:
    // This is the full height the panel asks for. The quick-dial window passes 281.
    int m_height;
};

// Buttons are text-only by default. If an icon is given and the style was left as text-only, the
// style becomes text beside icon. An explicit style such as IconOnly or TextUnderIcon is kept as
// given.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& caption, const QIcon& icon = {},
                        Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    if (!icon.isNull()) {
        b->setIcon(icon);
        if (style == Qt::ToolButtonTextOnly)
            style = Qt::ToolButtonTextBesideIcon;
    }
    b->setToolButtonStyle(style);
    return b;
}

// This is a caption in BoldFont() at its default size, used for the section titles of the
// quick-dial window and the dial pad.
QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(BoldFont());
    return l;
}
}

// PanelRight_ has to exist before BuildQuickDial and BuildMonitorAndPad run, because both use it
// as the parent of their panels. The column stacks the 37-pixel voice bar, the quick-dial window
// and then the monitor and pad. Only the last of these has stretch 1, so it takes any extra
// height.
QWidget* TfrmMain::BuildRightPanel()
{
    PanelRight_ = new RightPanel(this);
    PanelRight_->setObjectName(QStringLiteral("_PanelRight"));
    PanelRight_->setMinimumWidth(200);
    auto* column = new QVBoxLayout(PanelRight_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* voiceBar = new QWidget(PanelRight_);
    voiceBar->setObjectName(QStringLiteral("VoiceBoxBar"));
    voiceBar->setFixedHeight(37);
    auto* bar = new QHBoxLayout(voiceBar);
    bar->setContentsMargins(4, 2, 4, 2);
    Connect_ = toolButton(voiceBar, QStringLiteral("_Connect"), QStringLiteral("打开语音盒通讯"),
                          ImageList24.value(Img24::Connect));
    Connect_->setIconSize(QSize(24, 24));
    bar->addWidget(Connect_);
    Tool_ = toolButton(voiceBar, QStringLiteral("_Tool"), QStringLiteral("语音盒状态检测"),
                       ImageList24.value(Img24::Status));
    // With InstantPopup a press opens the button's menu straight away instead of clicking the
    // button.
    Tool_->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(Tool_);
    RecordVoice_ =
        toolButton(voiceBar, QStringLiteral("_RecordVoice"), QStringLiteral("录音"), ImageList24.value(Img24::Record));
    // The recording button starts with tag 0, as Playing_ does in the quick-dial window.
    SetTag(RecordVoice_, 0);
    bar->addWidget(RecordVoice_);
    bar->addStretch(1);
    column->addWidget(voiceBar);

    column->addWidget(BuildQuickDial());
    column->addWidget(BuildMonitorAndPad(), 1);
    return PanelRight_;
}

QWidget* TfrmMain::BuildQuickDial()
{
    // The quick-dial window asks for 281 pixels and yields on shorter screens.
    PanelDiag_ = new YieldingPanel(281, PanelRight_);
    PanelDiag_->setObjectName(QStringLiteral("_PanelDiag"));
    auto* rows = new QVBoxLayout(PanelDiag_);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(3);

    rows->addWidget(boldLabel(QStringLiteral("快速拨号窗口"), PanelDiag_));

    auto* areaRow = new QHBoxLayout;
    areaRow->addWidget(new QLabel(QStringLiteral("区号:"), PanelDiag_));
    CodeID_ = new QLineEdit(PanelDiag_);
    CodeID_->setObjectName(QStringLiteral("_CodeID"));
    CodeID_->setFixedWidth(90);
    // The area-code button is an action drawn inside the line edit's trailing end with the style's
    // standard contents-view icon. Its triggered signal takes the place of a separate button's
    // click.
    CodeIDButton_ =
        CodeID_->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    CodeIDButton_->setObjectName(QStringLiteral("_CodeIDButton"));
    areaRow->addWidget(CodeID_);
    Tagname_ = new QLineEdit(PanelDiag_);
    Tagname_->setObjectName(QStringLiteral("_Tagname"));
    Tagname_->setReadOnly(true);
    Tagname_->setFixedWidth(90);
    SetTooltipBackground(Tagname_);
    areaRow->addWidget(Tagname_);
    CALLNUMBER_ = toolButton(PanelDiag_, QStringLiteral("_CALLNUMBER"), QStringLiteral("直拨95105105"),
                             ImageList24.value(Img24::CallLine));
    CALLNUMBER_->setFont(BoldFont());
    areaRow->addWidget(CALLNUMBER_, 1);
    rows->addLayout(areaRow);

    auto* titleRow = new QHBoxLayout;
    Title_ = new QLineEdit(PanelDiag_);
    Title_->setObjectName(QStringLiteral("_Title"));
    Title_->setReadOnly(true);
    // Being read-only and disabled, the title field takes no focus or selection and only shows
    // text that the code puts there.
    Title_->setEnabled(false);
    Title_->setFont(BoldFont());
    titleRow->addWidget(Title_, 1);
    RzToolButton1 = toolButton(PanelDiag_, QStringLiteral("RzToolButton1"), QString(),
                               ImageList24.value(Img24::ManualInput), Qt::ToolButtonIconOnly);
    RzToolButton1->setToolTip(QStringLiteral("手动输入号码"));
    titleRow->addWidget(RzToolButton1);
    RzToolButton3 = toolButton(PanelDiag_, QStringLiteral("RzToolButton3"), QString(), ImageList24.value(Img24::Clear),
                               Qt::ToolButtonIconOnly);
    RzToolButton3->setToolTip(QStringLiteral("清屏"));
    titleRow->addWidget(RzToolButton3);
    rows->addLayout(titleRow);

    auto* digitRow = new QHBoxLayout;
    ShowDigit_ = new QPlainTextEdit(PanelDiag_);
    ShowDigit_->setObjectName(QStringLiteral("_ShowDigit"));
    ShowDigit_->setReadOnly(true);
    ShowDigit_->setFont(BoldFont(56));
    // The scroll bar is always shown, so the width of the text area never changes, and the centred
    // digits don't shift sideways when the text grows past one screen.
    ShowDigit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ShowDigit_->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
    // 80 pixels where there is room; on a short screen it gives way down to one line of its font.
    ShowDigit_->setMaximumHeight(80);
    // The minimum height is one line of the 56-point font plus the frame on both sides plus the
    // document margin on both sides. With Qt's default document margin of 4 and a 1-pixel frame,
    // that adds 10 pixels to the line height.
    ShowDigit_->setMinimumHeight(QFontMetrics(ShowDigit_->font()).height() + 2 * ShowDigit_->frameWidth() +
                                 2 * int(ShowDigit_->document()->documentMargin()));
    SetTooltipBackground(ShowDigit_);
    digitRow->addWidget(ShowDigit_, 1);
    Playing_ = toolButton(PanelDiag_, QStringLiteral("_Playing"), QStringLiteral("开始拨出"),
                          ImageList24.value(Img24::Dial), Qt::ToolButtonTextUnderIcon);
    Playing_->setIconSize(QSize(32, 32));
    Playing_->setFixedWidth(80);
    Playing_->setMaximumHeight(80);
    // The dial button's width is fixed at 80, and it grows vertically up to 80. This way it
    // follows the digit box's height when the panel yields.
    Playing_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    SetTag(Playing_, 0);
    digitRow->addWidget(Playing_);
    rows->addLayout(digitRow);

    auto* tripRow = new QHBoxLayout;
    tripRow->setSpacing(2);
    CustomerCountTxt_ = new QSpinBox(PanelDiag_);
    CustomerCountTxt_->setObjectName(QStringLiteral("_CustomerCountTxt"));
    // The passenger count can be 1 to 5 and starts at 5.
    CustomerCountTxt_->setRange(1, 5);
    CustomerCountTxt_->setValue(5);
    CustomerCountTxt_->setFont(BoldFont(29));
    tripRow->addWidget(CustomerCountTxt_);
    TB0_ = toolButton(PanelDiag_, QStringLiteral("_TB0"), QStringLiteral("乘客数量"));
    TB1_ = toolButton(PanelDiag_, QStringLiteral("_TB1"), QStringLiteral("车次"));
    TB2_ = toolButton(PanelDiag_, QStringLiteral("_TB2"), QStringLiteral("日期"));
    RzToolButton29 = toolButton(PanelDiag_, QStringLiteral("RzToolButton29"), QStringLiteral("乘车站编号"));
    RzToolButton30 = toolButton(PanelDiag_, QStringLiteral("RzToolButton30"), QStringLiteral("达到站编号"));
    // From left to right the buttons are passenger count, train number, date, boarding station and
    // arrival station, laid out after the spin box.
    for (QToolButton* b : {TB0_, TB1_, TB2_, RzToolButton29, RzToolButton30})
        tripRow->addWidget(b);
    rows->addLayout(tripRow);

    auto* batchRow = new QHBoxLayout;
    RzToolButton4 = toolButton(PanelDiag_, QStringLiteral("RzToolButton4"), QStringLiteral("乘客身份证号批量直拨"),
                               ImageList24.value(Img24::Batch));
    batchRow->addWidget(RzToolButton4);
    chkKeyPlaying = new QCheckBox(QStringLiteral("按键即拨"), PanelDiag_);
    chkKeyPlaying->setObjectName(QStringLiteral("chkKeyPlaying"));
    // By default, key-to-dial starts off and automatic recording after the ID number starts on.
    chkKeyPlaying->setChecked(false);
    batchRow->addWidget(chkKeyPlaying);
    chkRecord_ = new QCheckBox(QStringLiteral("身份证拨完后,开始自动录音"), PanelDiag_);
    chkRecord_->setObjectName(QStringLiteral("_chkRecord"));
    chkRecord_->setChecked(true);
    batchRow->addWidget(chkRecord_);
    batchRow->addStretch(1);
    rows->addLayout(batchRow);

    auto* orderRow = new QHBoxLayout;
    InputOrderID_ = new QLineEdit(PanelDiag_);
    InputOrderID_->setObjectName(QStringLiteral("_InputOrderID"));
    InputOrderID_->setFont(BoldFont(29));
    orderRow->addWidget(InputOrderID_, 1);
    ComfirmOrderID_ = toolButton(PanelDiag_, QStringLiteral("_ComfirmOrderID"), QStringLiteral("确认保存订单号"),
                                 ImageList24.value(Img24::Confirm));
    orderRow->addWidget(ComfirmOrderID_);
    rows->addLayout(orderRow);
    return PanelDiag_;
}

QWidget* TfrmMain::BuildMonitorAndPad()
{
    PanleVDiag_ = new QWidget(PanelRight_);
    PanleVDiag_->setObjectName(QStringLiteral("_PanleVDiag"));
    // It takes what the quick-dial window leaves, 407 pixels when the screen has room; on a shorter one
    // the monitor memo shrinks first, down to what the dial pad needs.
    PanleVDiag_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* sideBySide = new QHBoxLayout(PanleVDiag_);
    sideBySide->setContentsMargins(4, 2, 4, 2);

    MonitorBox_ = new QGroupBox(QStringLiteral("监视器"), PanleVDiag_);
    MonitorBox_->setObjectName(QStringLiteral("MonitorBox"));
    auto* monitorColumn = new QVBoxLayout(MonitorBox_);
    RzToolButton5 = toolButton(MonitorBox_, QStringLiteral("RzToolButton5"), QStringLiteral("清屏"));
    // Beside the clear button, the mark that shows whether the line is speaking.
    auto* monitorTop = new QHBoxLayout;
    LineActivity_ = new QLabel(MonitorBox_);
    LineActivity_->setObjectName(QStringLiteral("LineActivity"));
    // What it says never changes the panel's layout.
    LineActivity_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    monitorTop->addWidget(LineActivity_, 1);
    monitorTop->addWidget(RzToolButton5);
    monitorColumn->addLayout(monitorTop);
    Monitor_ = new QPlainTextEdit(MonitorBox_);
    Monitor_->setObjectName(QStringLiteral("_Monitor"));
    Monitor_->setReadOnly(true);
    SetTooltipBackground(Monitor_);
    monitorColumn->addWidget(Monitor_, 1);
    sideBySide->addWidget(MonitorBox_, 1);

    auto* pad = new QWidget(PanleVDiag_);
    pad->setObjectName(QStringLiteral("VirtualDialPad"));
    auto* padColumn = new QVBoxLayout(pad);
    padColumn->setContentsMargins(0, 0, 0, 0);
    padColumn->setSpacing(2);
    auto* padTitle = new QHBoxLayout;
    padTitle->addWidget(boldLabel(QStringLiteral("虚拟拨号盘"), pad));
    RzToolButton2 = toolButton(pad, QStringLiteral("RzToolButton2"), QStringLiteral("清屏"));
    padTitle->addWidget(RzToolButton2);
    padColumn->addLayout(padTitle);
    VShowDigit_ = new QLineEdit(pad);
    VShowDigit_->setObjectName(QStringLiteral("_VShowDigit"));
    VShowDigit_->setReadOnly(true);
    VShowDigit_->setFont(BoldFont(24));
    SetTooltipBackground(VShowDigit_);
    padColumn->addWidget(VShowDigit_);

    struct Key
    {
        const char* name;
        int tag;
        const char* face;
    };
    // The tags are 1 to 9 for the digits, 10 for "*", 0 for "0" and 11 for "#". In the array's
    // order, the row is i / 3 and the column is i % 3. For example, i = 10 ("0") lands in row 3,
    // column 1, between "*" and "#".
    static const Key keys[12] = {
        {"_Num1", 1, "1"},        {"RzBmpButton1", 2, "2"},  {"RzBmpButton2", 3, "3"},  {"RzBmpButton3", 4, "4"},
        {"RzBmpButton4", 5, "5"}, {"RzBmpButton5", 6, "6"},  {"RzBmpButton6", 7, "7"},  {"RzBmpButton7", 8, "8"},
        {"RzBmpButton8", 9, "9"}, {"RzBmpButton9", 10, "*"}, {"RzBmpButton10", 0, "0"}, {"RzBmpButton11", 11, "#"},
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < 12; ++i) {
        auto* b = new QToolButton(pad);
        b->setObjectName(QString::fromLatin1(keys[i].name));
        SetTag(b, keys[i].tag);
        QIcon face;
        // The key has one face for Normal mode and a second face, drawn with the flag set, for
        // Active mode, which an auto-raised button uses while the pointer is over it.
        face.addPixmap(MakeDialKeyFace(QString::fromLatin1(keys[i].face), false), QIcon::Normal);
        face.addPixmap(MakeDialKeyFace(QString::fromLatin1(keys[i].face), true), QIcon::Active);
        b->setIcon(face);
        b->setIconSize(QSize(48, 48));
        // A picture button is its picture: no padding, so that the pad fits a laptop's screen.
        b->setFixedSize(b->iconSize() + QSize(2, 2));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromLatin1(keys[i].face));
        grid->addWidget(b, i / 3, i % 3);
        // DialKeys holds the buttons in the array's order, so DialKeys[i] matches keys[i].
        DialKeys.append(b);
    }
    padColumn->addLayout(grid);
    padColumn->addStretch(1);
    sideBySide->addWidget(pad);
    // This minimum is read only after the grid and the stretch are in place, so it covers the
    // whole dial pad. The monitor memo is what shrinks first when height runs short.
    PanleVDiag_->setMinimumHeight(sideBySide->minimumSize().height());
    return PanleVDiag_;
}
