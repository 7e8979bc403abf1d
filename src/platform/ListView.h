#pragma once

#include "platform/ListModel.h"

#include <QList>
#include <QString>
#include <QTreeView>

// A report-style list view over ListModel: uniform rows, whole-row multi-selection, optional check
// boxes. Clicking a check box toggles it without changing the selection.
class ListView : public QTreeView
{
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    ListModel* model() const { return m_model; }
    void setColumns(const QList<ListColumn>& columns);

    int count() const { return m_model->count(); }
    ListItem item(int row) const { return m_model->item(row); }
    // The first selected row in list order, -1 when none.
    int itemIndex() const;
    // The selected rows in list order.
    QList<int> selectedRows() const;
    // Sub-item subItem (a row's key) of every selected row, in list order, joined by "," without blanks.
    QString selectedKeys(int subItem) const;
    void setSelected(int row, bool selected);
    void selectAllRows();
    void clearSelectionOfRows();

signals:
    void itemDoubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool onCheckBox(const QModelIndex& index, const QPoint& pos) const;

    ListModel* m_model;
};
