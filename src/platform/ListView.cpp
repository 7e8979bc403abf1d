#include "platform/ListView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace {
// The column widths were drawn for 宋体, whose digits are half as wide as its characters, and for
// item margins of a pixel or two. The style's wider margins and a font with wider digits cut "已订票"
// beside its check box and image and an 18-digit ID-card number short. A narrow Latin face comes first
// (Chinese characters still come from the Chinese font), and items keep 1-pixel margins.
const QString NarrowDigitsFamily = QStringLiteral("Liberation Sans Narrow");

class CompactItemStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // The item layout adds 1 to this for the space around check box, image and text.
        if (metric == PM_FocusFrameHMargin && qstyleoption_cast<const QStyleOptionViewItem*>(option))
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
}

ListView::ListView(QWidget* parent) : QTreeView(parent), m_model(new ListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    m_model->setNormalTextColor(palette().color(QPalette::Text));

    auto* compact = new CompactItemStyle;
    compact->setParent(this);
    setStyle(compact);
    QFont narrow = font();
    narrow.setFamilies({NarrowDigitsFamily, narrow.family()});
    setFont(narrow);
}

void ListView::setColumns(const QList<ListColumn>& columns)
{
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width);
}

QList<int> ListView::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString ListView::selectedKeys(int subItem) const
{
    QStringList keys;
    for (int row : selectedRows())
        keys << m_model->subItem(row, subItem);
    return keys.join(QLatin1Char(','));
}

int ListView::itemIndex() const
{
    if (!selectionModel())
        return -1;
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}

void ListView::setSelected(int row, bool selected)
{
    const auto flags =
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows;
    selectionModel()->select(m_model->index(row, 0), flags);
}

void ListView::selectAllRows()
{
    if (count() == 0)
        return;
    const QItemSelection all(m_model->index(0, 0), m_model->index(count() - 1, m_model->columnCount() - 1));
    selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ListView::clearSelectionOfRows()
{
    selectionModel()->clearSelection();
}

bool ListView::onCheckBox(const QModelIndex& index, const QPoint& pos) const
{
    if (!index.isValid() || index.column() != 0 || !(m_model->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return box.contains(pos);
}

void ListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && onCheckBox(index, event->position().toPoint())) {
        m_model->setChecked(index.row(), !m_model->isChecked(index.row()));
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The check mark was toggled on the press; the item delegate must not toggle it back.
    if (onCheckBox(indexAt(event->position().toPoint()), event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (onCheckBox(index, event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
    emit itemDoubleClicked(index.isValid() ? index.row() : -1);
}
