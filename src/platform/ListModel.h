#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <deque>
#include <functional>
#include <memory>
#include <span>

// One row of a list: a caption (column 0) with an image and a check mark, then sub-items. Sub-item i
// is shown in column i + 1; sub-items past the last column (the row's database key) are row data.
// Rows are given to the model and read back in this form; the model keeps their texts packed.
struct ListItem
{
    QString caption;
    QStringList subItems;
    // Side by side, so that a row of a long list takes no padding.
    int imageIndex = 0;
    bool checked = false;

    QString subItem(int i) const { return i >= 0 && i < subItems.size() ? subItems[i] : QString(); }
};

struct ListColumn
{
    QString caption;
    int width = 80;
    QIcon icon;
};

// The texts of one stored row, caption first and then the sub-items, in one block of memory: a long
// list then holds one allocation a row, where a caption, a list of sub-items and each sub-item would
// take one each. The block holds the count, each text's end (two halves) and the characters.
class ListRowTexts
{
public:
    ListRowTexts() = default;
    ListRowTexts(QStringView caption, std::span<const QString> subItems);

    int count() const { return m_block ? int(m_block[0]) : 0; }
    // Text i (0 is the caption); empty past the last.
    QStringView text(int i) const;

private:
    std::unique_ptr<char16_t[]> m_block;
};

// The colours of one row as it is drawn; a draw hook may change them.
struct ListRowColors
{
    QColor text;
    QColor background;
};

// The rows and columns of a list, without a view: the list view shows it, and code that walks or
// changes the rows (the handlers' logic, tests) uses it alone.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using DrawHook = std::function<void(int row, bool checked, ListRowColors& colors)>;

    explicit ListModel(QObject* parent = nullptr);

    void setColumns(const QList<ListColumn>& columns);
    const QList<ListColumn>& columns() const { return m_columns; }
    void setImages(const QList<QIcon>& images);
    void setCheckBoxes(bool on) { m_checkBoxes = on; }
    void setDrawHook(DrawHook hook) { m_drawHook = std::move(hook); }
    void setNormalTextColor(const QColor& color) { m_normalText = color; }

    int count() const { return int(m_items.size()); }
    // The first row with a check mark, -1 when none has one.
    int firstCheckedRow() const;
    // A copy of a row; reading one text needs none.
    ListItem item(int row) const;
    QString caption(int row) const { return m_items[size_t(row)].texts.text(0).toString(); }
    // Sub-item subItem of a row, empty past its last.
    QString subItem(int row, int subItem) const;
    bool isChecked(int row) const { return m_items[size_t(row)].checked; }
    int imageIndex(int row) const { return m_items[size_t(row)].imageIndex; }
    // Changes a row in place and repaints it.
    void setItem(int row, const ListItem& item);
    void setChecked(int row, bool checked);
    void setSubItem(int row, int subItem, const QString& text);

    // "Suspend painting, clear, add rows, resume" as one model reset.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_updating; }
    void clear();
    int addItem(const ListItem& item);
    int addItem(QStringView caption, std::span<const QString> subItems, int imageIndex, bool checked);
    void removeRowsAt(QList<int> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct StoredRow
    {
        ListRowTexts texts;
        int imageIndex = 0;
        bool checked = false;
    };

    void rowChanged(int row);

    QList<ListColumn> m_columns;
    QList<QIcon> m_images;
    // Grows in small blocks: a list of many rows keeps no spare room, and a row stays where it is
    // while rows are added after it.
    std::deque<StoredRow> m_items;
    // The rows a clear during an update removed, let go one by one as new rows are added: the memory
    // of one serves the next at once, where freeing them all first and asking again costs more than
    // the rows' own reading.
    std::deque<StoredRow> m_retired;
    DrawHook m_drawHook;
    QColor m_normalText;
    bool m_checkBoxes = false;
    bool m_updating = false;
};
