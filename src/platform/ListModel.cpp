/*
 * Holds list rows for a Qt table model: each row's texts sit packed in one ListRowTexts block,
 * with the image index and check state beside them in a deque. Reads build QStrings from the
 * block, and edits pack the whole block anew. Between beginUpdate and endUpdate, clear and addItem
 * send no signals and the single model reset covers them; rows cleared then are kept in m_retired
 * and freed one per added row. The draw hook is asked for colours on each data call.
 */
#include "platform/ListModel.h"

#include <algorithm>

ListRowTexts::ListRowTexts(QStringView caption, std::span<const QString> subItems)
{
    const size_t count = 1 + subItems.size();
    size_t characters = size_t(caption.size());
    for (const QString& text : subItems)
        characters += size_t(text.size());
    // An empty caption with no sub-items keeps no block, so count() is 0 and text(0) is empty.
    if (characters == 0 && subItems.empty())
        return;
    Q_ASSERT(count <= 0xFFFF && characters <= 0xFFFFFFFFu);
    // Layout is [count][end low, end high] for each text, then the characters. Example: caption
    // "ab" and sub-item "c" give count 2, ends 2 and 3, and 1 + 4 + 3 = 8 units.
    m_block.reset(new char16_t[1 + 2 * count + characters]);
    char16_t* ends = m_block.get() + 1;
    char16_t* out = ends + 2 * count;
    m_block[0] = char16_t(count);
    quint32 end = 0;
    const auto put = [&](QStringView text) {
        // Ends are cumulative and split into low and high 16 bits, so a row's characters may pass
        // 65535.
        std::copy_n(text.utf16(), text.size(), out + end);
        end += quint32(text.size());
        *ends++ = char16_t(end & 0xFFFF);
        *ends++ = char16_t(end >> 16);
    };
    put(caption);
    for (const QString& text : subItems)
        put(text);
}

QStringView ListRowTexts::text(int i) const
{
    if (i < 0 || i >= count())
        return {};
    const char16_t* ends = m_block.get() + 1;
    const auto endOf = [ends](int k) { return quint32(ends[2 * k]) | quint32(ends[2 * k + 1]) << 16; };
    // Text i runs from the end of text i − 1 to its own end; with ends 2 and 3, text 1 is the
    // single character "c".
    const quint32 begin = i == 0 ? 0 : endOf(i - 1);
    return QStringView(ends + 2 * count() + begin, qsizetype(endOf(i) - begin));
}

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
    // During an update the final reset repaints everything, so no signal is sent; with no columns
    // there is no last column to name.
    if (!m_updating && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

int ListModel::firstCheckedRow() const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [](const StoredRow& row) { return row.checked; });
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

ListItem ListModel::item(int row) const
{
    const StoredRow& stored = m_items[size_t(row)];
    ListItem item;
    item.caption = stored.texts.text(0).toString();
    for (int i = 1; i < stored.texts.count(); ++i)
        item.subItems.append(stored.texts.text(i).toString());
    item.imageIndex = stored.imageIndex;
    item.checked = stored.checked;
    return item;
}

QString ListModel::subItem(int row, int subItem) const
{
    // Sub-item k is text k + 1 of the block, so a negative k, or one past the last, gives an empty
    // string.
    return subItem < 0 ? QString() : m_items[size_t(row)].texts.text(subItem + 1).toString();
}

void ListModel::setItem(int row, const ListItem& item)
{
    m_items[size_t(row)] = StoredRow{ListRowTexts(item.caption, item.subItems), item.imageIndex, item.checked};
    rowChanged(row);
}

void ListModel::setChecked(int row, bool checked)
{
    if (m_items[size_t(row)].checked == checked)
        return;
    m_items[size_t(row)].checked = checked;
    rowChanged(row);
}

void ListModel::setSubItem(int row, int subItem, const QString& text)
{
    ListItem changed = item(row);
    // Pads with empty sub-items: writing sub-item 3 of a row that has one sub-item leaves it with
    // four.
    while (changed.subItems.size() <= subItem)
        changed.subItems.append(QString());
    changed.subItems[subItem] = text;
    // The packed block cannot grow in place, so the row is copied out and packed again.
    m_items[size_t(row)].texts = ListRowTexts(changed.caption, changed.subItems);
    rowChanged(row);
}

void ListModel::beginUpdate()
{
    // Nested begins are not counted: the first endUpdate ends the update, and later ones do
    // nothing.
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
    // Retired rows that no added row released are freed here, before the reset ends.
    m_retired.clear();
    endResetModel();
}

void ListModel::clear()
{
    if (m_updating) {
        // The first clear moves all rows into m_retired at once; a later clear, made while rows
        // are still retired, frees its own rows directly.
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

int ListModel::addItem(const ListItem& item)
{
    return addItem(item.caption, item.subItems, item.imageIndex, item.checked);
}

int ListModel::addItem(QStringView caption, std::span<const QString> subItems, int imageIndex, bool checked)
{
    const int row = count();
    StoredRow stored{ListRowTexts(caption, subItems), imageIndex, checked};
    if (m_updating) {
        m_items.push_back(std::move(stored));
        // Each added row frees one retired row, so its memory is ready for the next allocation.
        if (!m_retired.empty())
            m_retired.pop_front();
        return row;
    }
    beginInsertRows({}, row, row);
    m_items.push_back(std::move(stored));
    endInsertRows();
    return row;
}

void ListModel::removeRowsAt(QList<int> rows)
{
    // Removing from the highest row down keeps the positions still to remove valid. Example: {1,
    // 3, 1} becomes {3, 1}, so row 1 is not removed twice; out-of-range rows are skipped.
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
    const StoredRow& it = m_items[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return it.texts.text(column).toString();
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
        // Without a hook the view's own colours apply. The hook runs afresh for each role,
        // starting from the normal text colour and an invalid background; any colour it leaves
        // invalid is returned as no value.
        if (!m_drawHook)
            return {};
        ListRowColors colors{m_normalText, QColor()};
        m_drawHook(index.row(), it.checked, colors);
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
