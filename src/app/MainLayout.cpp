// The main window's left side: trip toolbar, passenger area, progress panel and status bar.
#include "app/pMain.h"
#include "platform/ReadOnlyComboBox.h"
#include "widgets/Icons.h"
#include "widgets/ProgressPanel.h"
#include "widgets/WidgetLooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// This is the filter bar's background colour. It is the same rgb(213,211,211) as the bottom stop
// of the trip toolbar's gradient, so the toolbar fades into the bar below it.
const QColor PanelGrey(213, 211, 211);

// Each caption gets 6 pixels on the left and 2 on the right. That keeps it apart from the field
// before it and close to the field it names.
QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setContentsMargins(6, 0, 2, 0);
    return l;
}

// Every trip field is a ReadOnlyComboBox with its own object name, a minimum width and the look
// that SetTooltipBackground gives. The quick-dial display fields use that same look.
QComboBox* tripField(const QString& name, int width, QWidget* parent)
{
    auto* box = new ReadOnlyComboBox(parent);
    box->setObjectName(name);
    box->setMinimumWidth(width);
    SetTooltipBackground(box);
    return box;
}
}

// The toolbar goes in before the central widget and the status bar after it. The splitter's
// stretch factors 1 and 0 mean that when the window is resized only the passenger area grows or
// shrinks, while the right panel keeps the width it asked for. Because the children can't
// collapse, neither side can be dragged down to nothing.
void TfrmMain::BuildLayout()
{
    addToolBar(Qt::TopToolBarArea, BuildTripToolbar());

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(BuildPassengerArea());
    Splitter1->addWidget(BuildRightPanel());
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    setCentralWidget(Splitter1);

    BuildStatusBar();
}

// The toolbar can't be moved or floated. PreventContextMenu also keeps a right-click from opening
// a menu on it. The stylesheet selects the toolbar by its object name, so the gradient paints only
// the toolbar itself and not the buttons and boxes placed on it.
QToolBar* TfrmMain::BuildTripToolbar()
{
    ObjectToolbar_ = new QToolBar(this);
    ObjectToolbar_->setObjectName(QStringLiteral("_ObjectToolbar"));
    ObjectToolbar_->setMovable(false);
    ObjectToolbar_->setFloatable(false);
    ObjectToolbar_->setIconSize(QSize(24, 24));
    ObjectToolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ObjectToolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    ObjectToolbar_->setAutoFillBackground(true);
    ObjectToolbar_->setStyleSheet(QStringLiteral(
        "QToolBar#_ObjectToolbar { border: none; padding: 2px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8e7e7, stop:1 rgb(213,211,211)); }"));

    // Each command button takes its picture from ImageList24 by the given index and shows its
    // caption beside it. Auto-raise keeps it flat until the pointer is over it.
    auto toolButton = [this](const QString& name, const QString& caption, int image) {
        auto* b = new QToolButton(ObjectToolbar_);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(ImageList24.value(image));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        ObjectToolbar_->addWidget(b);
        return b;
    };
    AccountAdmin_ = toolButton(QStringLiteral("_AccountAdmin"), QStringLiteral("分组管理"), Img24::Groups);
    ImportDetail_ = toolButton(QStringLiteral("_ImportDetail"), QStringLiteral("导入乘客资料"), Img24::Import);

    // This 12-pixel sunken vertical line separates the two command buttons from the group and trip
    // selectors.
    auto* spacer = new QFrame(ObjectToolbar_);
    spacer->setFrameShape(QFrame::VLine);
    spacer->setFrameShadow(QFrame::Sunken);
    spacer->setFixedWidth(12);
    ObjectToolbar_->addWidget(spacer);

    ObjectToolbar_->addWidget(label(QStringLiteral("请选择分组:"), ObjectToolbar_));
    Grouplist_ = new FocusWheelComboBox(ObjectToolbar_);
    Grouplist_->setObjectName(QStringLiteral("_Grouplist"));
    Grouplist_->setEditable(false);
    Grouplist_->setMinimumWidth(160);
    // With this policy the selector's width doesn't follow the text of its items, so a long group
    // name doesn't widen the toolbar past the 160-pixel minimum.
    Grouplist_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ObjectToolbar_->addWidget(Grouplist_);

    ObjectToolbar_->addWidget(label(QStringLiteral("车次:"), ObjectToolbar_));
    // The four trip fields ask for at least 80, 60, 50 and 50 pixels, in the order train number,
    // date, boarding station and arrival station.
    TrainNumber_ = tripField(QStringLiteral("_TrainNumber"), 80, ObjectToolbar_);
    ObjectToolbar_->addWidget(TrainNumber_);
    ObjectToolbar_->addWidget(label(QStringLiteral("日期:"), ObjectToolbar_));
    nDate_ = tripField(QStringLiteral("_nDate"), 60, ObjectToolbar_);
    ObjectToolbar_->addWidget(nDate_);
    ObjectToolbar_->addWidget(label(QStringLiteral("乘车站编号:"), ObjectToolbar_));
    nFromStation_ = tripField(QStringLiteral("_nFromStation"), 50, ObjectToolbar_);
    ObjectToolbar_->addWidget(nFromStation_);
    ObjectToolbar_->addWidget(label(QStringLiteral("到达站编号:"), ObjectToolbar_));
    nToStation_ = tripField(QStringLiteral("_nToStation"), 50, ObjectToolbar_);
    ObjectToolbar_->addWidget(nToStation_);
    return ObjectToolbar_;
}

// The column runs from top to bottom as the filter bar, the passenger list, the item-count line
// and the debug memo. The progress panel is a child of the same widget but is kept out of the
// column.
QWidget* TfrmMain::BuildPassengerArea()
{
    PanelObject_ = new QWidget(this);
    PanelObject_->setObjectName(QStringLiteral("_PanelObject"));
    auto* column = new QVBoxLayout(PanelObject_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Filter bar.
    auto* filterBar = new QWidget(PanelObject_);
    filterBar->setObjectName(QStringLiteral("FilterBar"));
    filterBar->setFixedHeight(35);
    // Without auto-fill the palette's Window colour wouldn't be painted, and the bar would show
    // its parent's background instead of PanelGrey.
    filterBar->setAutoFillBackground(true);
    QPalette grey = filterBar->palette();
    grey.setColor(QPalette::Window, PanelGrey);
    filterBar->setPalette(grey);
    auto* bar = new QHBoxLayout(filterBar);
    bar->setContentsMargins(6, 2, 6, 2);

    chkSelect = new QCheckBox(QStringLiteral("全选"), filterBar);
    chkSelect->setObjectName(QStringLiteral("chkSelect"));
    bar->addWidget(chkSelect);
    bar->addWidget(label(QStringLiteral("状态:"), filterBar));
    Status_ = new FocusWheelComboBox(filterBar);
    Status_->setObjectName(QStringLiteral("_Status"));
    Status_->setEditable(false);
    // The texts and values are parallel lists indexed by the same loop, so they must stay the same
    // length. For example "所有" (all) carries "-1" and "已订票" carries "2", both stored as strings.
    const QStringList statusTexts{QStringLiteral("所有"), QStringLiteral("未处理"), QStringLiteral("挂起"),
                                  QStringLiteral("已订票")};
    const QStringList statusValues{QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    for (int i = 0; i < statusTexts.size(); ++i)
        Status_->addItem(statusTexts[i], statusValues[i]);
    // The filter starts on "所有", whose data is "-1".
    Status_->setCurrentIndex(0);
    bar->addWidget(Status_);

    PlaySound_ = new QToolButton(filterBar);
    PlaySound_->setObjectName(QStringLiteral("_PlaySound"));
    PlaySound_->setText(QStringLiteral("播放录音"));
    PlaySound_->setIcon(ImageList16.value(Img16::Play));
    PlaySound_->setIconSize(QSize(16, 16));
    PlaySound_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PlaySound_->setAutoRaise(true);
    bar->addWidget(PlaySound_);
    // The stretch pushes the keyword field and the search button to the bar's right edge.
    bar->addStretch(1);

    bar->addWidget(label(QStringLiteral("关键字:"), filterBar));
    Keyword_ = new QLineEdit(filterBar);
    Keyword_->setObjectName(QStringLiteral("_Keyword"));
    Keyword_->setFixedWidth(140);
    bar->addWidget(Keyword_);
    SourceSearch_ = new QPushButton(ImageList24.value(Img24::Search), QStringLiteral("搜索"), filterBar);
    SourceSearch_->setObjectName(QStringLiteral("_SourceSearch"));
    SourceSearch_->setIconSize(QSize(24, 24));
    // This keeps the search button from becoming a default button that Enter would press.
    SourceSearch_->setAutoDefault(false);
    bar->addWidget(SourceSearch_);
    column->addWidget(filterBar);

    // Passenger list.
    RzListView_ = new ListView(PanelObject_);
    RzListView_->setObjectName(QStringLiteral("_RzListView"));
    // Each row gets a check box and can show pictures from ImageList16. In the column list, only
    // the recording column's header has an icon.
    RzListView_->model()->setCheckBoxes(true);
    RzListView_->model()->setImages(ImageList16);
    RzListView_->setIconSize(QSize(16, 16));
    RzListView_->setColumns({{QStringLiteral("状态"), 80, {}},
                             {QStringLiteral("序号"), 40, {}},
                             {QStringLiteral("姓名"), 80, {}},
                             {QStringLiteral("身份证号"), 120, {}},
                             {QStringLiteral("录音"), 30, ImageList16.value(Img16::Recording)},
                             {QStringLiteral("订单号"), 90, {}},
                             {QStringLiteral("备注"), 100, {}},
                             {QStringLiteral("监控"), 40, {}}});
    // A right-click emits customContextMenuRequested instead of showing a built-in menu.
    RzListView_->setContextMenuPolicy(Qt::CustomContextMenu);
    // For each row the model calls back with the row index and its checked state, and
    // RzListViewAdvancedCustomDrawItem_ fills in the colours the row is drawn with.
    RzListView_->model()->setDrawHook([this](int row, bool checked, ListRowColors& colors) {
        RzListViewAdvancedCustomDrawItem_(row, checked, colors);
    });
    // Stretch 1 gives the list all the height the fixed-height rows above and below it leave.
    column->addWidget(RzListView_, 1);

    // The line reads "共 0 项" (0 items in all) until the list is filled.
    PanelDetail_ = new QLabel(QStringLiteral("  共 0  项"), PanelObject_);
    PanelDetail_->setObjectName(QStringLiteral("_PanelDetail"));
    PanelDetail_->setFixedHeight(23);
    PanelDetail_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PanelDetail_->setFrameShape(QFrame::StyledPanel);
    column->addWidget(PanelDetail_);

    // The memo has a fixed height of 149 pixels but starts hidden, so the column gives it no space
    // until it is shown.
    Debug_ = new QPlainTextEdit(PanelObject_);
    Debug_->setObjectName(QStringLiteral("_Debug"));
    Debug_->setFixedHeight(149);
    Debug_->setFrameShape(QFrame::NoFrame);
    Debug_->setPlainText(QStringLiteral("_Debug"));
    Debug_->hide();
    column->addWidget(Debug_);

    // Progress panel, floating over the passenger area.
    auto* progress = new ProgressPanel(PanelObject_);
    ProcessPanel_ = progress;
    lblCaption_ = progress->caption();
    return PanelObject_;
}

void TfrmMain::PlaceProcessPanel()
{
    // This returns early if it is called before BuildPassengerArea has made the panel, for
    // instance by a layout event that comes first.
    if (!ProcessPanel_ || !PanelObject_)
        return;
    // The static_cast relies on ProcessPanel_ being the ProgressPanel made in BuildPassengerArea.
    // The list's geometry is in the passenger area's coordinates, which are also the panel's
    // coordinates, since both have the same parent.
    static_cast<ProgressPanel*>(ProcessPanel_)->centreOver(RzListView_->geometry());
}

void TfrmMain::BuildStatusBar()
{
    RzStatusBar1 = new QStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    // The bar has a fixed height of 31 pixels and no size grip. Its labels from left to right are
    // the 89-pixel version label, the 360-pixel tips label, the stretching navy tips label and the
    // 34-pixel detail picture.
    RzStatusBar1->setFixedHeight(31);
    RzStatusBar1->setSizeGripEnabled(false);
    setStatusBar(RzStatusBar1);

    VersionStatus_ = new QLabel(RzStatusBar1);
    VersionStatus_->setObjectName(QStringLiteral("_VersionStatus"));
    VersionStatus_->setFixedWidth(89);
    RzStatusBar1->addWidget(VersionStatus_);
    StatusTips_ = new QLabel(RzStatusBar1);
    StatusTips_->setObjectName(QStringLiteral("_StatusTips"));
    StatusTips_->setFixedWidth(360);
    RzStatusBar1->addWidget(StatusTips_);
    Status_TBATips_ = new QLabel(RzStatusBar1);
    Status_TBATips_->setObjectName(QStringLiteral("_Status_TBATips"));
    // The navy text colour is rgb(0,0,128), set through the WindowText role of the label's own
    // palette.
    QPalette navy = Status_TBATips_->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Status_TBATips_->setPalette(navy);
    RzStatusBar1->addWidget(Status_TBATips_, 1);
    Status_TBATips_Detail_ = new QLabel(RzStatusBar1);
    Status_TBATips_Detail_->setObjectName(QStringLiteral("_Status_TBATips_Detail"));
    Status_TBATips_Detail_->setFixedWidth(34);
    Status_TBATips_Detail_->setAlignment(Qt::AlignCenter);
    Status_TBATips_Detail_->setPixmap(ImageList16.value(Img16::Play).pixmap(16, 16));
    Status_TBATips_Detail_->setToolTip(QStringLiteral("点击显示更新日记详情"));
    // A permanent widget stays at the right end and remains visible while showMessage covers the
    // normal widgets. Its tooltip asks the user to click to see the update log's details.
    RzStatusBar1->addPermanentWidget(Status_TBATips_Detail_);
}
