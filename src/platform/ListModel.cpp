#include "platform/ListModel.h"

#include <algorithm>

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListModel::setColumns(const QList<ListColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void ListModel::setImages(const QList<QIcon>& images)
{
    m_images = images;
}

void ListModel::rowChanged(int row)
{
    if (!m_updating && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

int ListModel::firstCheckedRow() const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [](const ListItem& item) { return item.checked; });
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void ListModel::setItem(int row, const ListItem& item)
{
    m_items[size_t(row)] = item;
    rowChanged(row);
}

void ListModel::setChecked(int row, bool checked)
{
    if (m_items[size_t(row)].checked == checked)
        return;
    m_items[size_t(row)].checked = checked;
    rowChanged(row);
    emit itemChecked(row);
}

void ListModel::setSubItem(int row, int subItem, const QString& text)
{
    QStringList& subs = m_items[size_t(row)].subItems;
    while (subs.size() <= subItem)
        subs.append(QString());
    subs[subItem] = text;
    rowChanged(row);
}

void ListModel::beginUpdate()
{
    if (m_updating)
        return;
    m_updating = true;
    beginResetModel();
}

void ListModel::endUpdate()
{
    if (!m_updating)
        return;
    m_updating = false;
    m_retired.clear();
    endResetModel();
}

void ListModel::clear()
{
    if (m_updating) {
        if (m_retired.empty())
            m_retired.swap(m_items);
        else
            m_items.clear();
        return;
    }
    beginResetModel();
    m_items.clear();
    endResetModel();
}

int ListModel::addItem(ListItem item)
{
    const int row = count();
    if (m_updating) {
        m_items.push_back(std::move(item));
        if (!m_retired.empty())
            m_retired.pop_front();
        return row;
    }
    beginInsertRows({}, row, row);
    m_items.push_back(std::move(item));
    endInsertRows();
    return row;
}

void ListModel::removeRowsAt(QList<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= count())
            continue;
        if (!m_updating)
            beginRemoveRows({}, row, row);
        m_items.erase(m_items.begin() + row);
        if (!m_updating)
            endRemoveRows();
    }
    // Row colours follow the position: what moved up is drawn anew.
    if (!m_updating && count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, int(m_columns.size()) - 1));
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const ListItem& it = m_items[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return column == 0 ? it.caption : it.subItem(column - 1);
    case Qt::DecorationRole:
        if (column == 0 && it.imageIndex >= 0 && it.imageIndex < m_images.size())
            return m_images[it.imageIndex];
        return {};
    case Qt::CheckStateRole:
        if (column == 0 && m_checkBoxes)
            return it.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (!m_drawHook)
            return {};
        ListRowColors colors{m_normalText, QColor()};
        m_drawHook(index.row(), it, colors);
        const QColor& c = role == Qt::ForegroundRole ? colors.text : colors.background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default: return {};
    }
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || !m_checkBoxes)
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::DecorationRole && !m_columns[section].icon.isNull())
        return m_columns[section].icon;
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0 && m_checkBoxes)
        f |= Qt::ItemIsUserCheckable;
    return f;
}
