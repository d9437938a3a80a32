/*
 * Draws and edits the cells of a bill grid through callbacks that the owning window supplies.
 * SetupBillGrid lays out columns and leaves one numbered row; SetBillGridLook then installs the
 * delegate, which asks the window for each cell's look and hands typed text back to it. Callbacks
 * and helpers count data rows from 1 while Qt's model counts from 0, so the shift by one is made
 * here, at every crossing. Column 0 holds the row number and is rewritten whenever a row is
 * removed.
 */
#include "warehouse/forms/UWareBillGrid.h"

#include "platform/db/UDbFormat.h"
#include "ui/Uqvcolor.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

class TBillGridDelegate : public QStyledItemDelegate {
public:
    TBillGridDelegate(QTableWidget *grid, std::function<void(int, int, TBillCellLook &)> look, TBillGridEditing editing)
        : QStyledItemDelegate(grid), m_look(std::move(look)), m_editing(std::move(editing))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        edit->setText(index.data(Qt::EditRole).toString());
        // Runs after the cell's text is in place, so the window can replace or select it.
        if (m_editing.prepare)
            m_editing.prepare(index.row() + 1, index.column(), edit);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<QLineEdit *>(editor)->text();
        // With a commit callback the model is left untouched here; without one the text goes
        // straight into the cell.
        if (m_editing.commit)
            m_editing.commit(index.row() + 1, index.column(), text);
        else
            model->setData(index, text, Qt::EditRole);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TBillCellLook look;
        look.Background = ColorToQColor(clBtnFace);
        look.TextColor = Qt::black;
        look.Text = index.data(Qt::DisplayRole).toString();
        // The defaults are already filled in, so the callback sets only what differs. The option's
        // selection state is not read: a selected or current cell stands out only if the callback
        // makes it so.
        if (m_look)
            m_look(index.row() + 1, index.column(), look);
        // The painter is shared between cells; restoring it keeps this cell's clip, font and pen
        // from reaching the next.
        painter->save();
        painter->fillRect(option.rect, look.Background);
        QFont font(QStringLiteral("宋体"));
        font.setPointSizeF(look.PointSize);
        painter->setFont(font);
        painter->setPen(look.TextColor);
        const QRect text = option.rect.adjusted(3, 0, -1, 0);
        painter->setClipRect(option.rect);
        painter->drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), look.Text);
        painter->restore();
    }

private:
    std::function<void(int, int, TBillCellLook &)> m_look;
    TBillGridEditing m_editing;
};

} // namespace

void SetupBillGrid(QTableWidget *grid, std::span<const TBillGridColumn> columns)
{
    grid->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const TBillGridColumn &c : columns)
        captions << QString::fromUtf8(c.Caption);
    grid->setHorizontalHeaderLabels(captions);
    for (int i = 0; i < int(columns.size()); ++i)
        grid->setColumnWidth(i, columns[i].Width);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    grid->horizontalHeader()->setFont(font);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->verticalHeader()->setMinimumSectionSize(18);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    grid->setRowCount(1);
    NumberBillRows(grid);
}

void SetBillGridLook(QTableWidget *grid, std::function<void(int row, int col, TBillCellLook &look)> look,
                     TBillGridEditing editing)
{
    // The grid does not take ownership through this call; the delegate is freed because the grid
    // is its parent.
    grid->setItemDelegate(new TBillGridDelegate(grid, std::move(look), std::move(editing)));
}

QString BillRowNumber(int row, QChar marker)
{
    // Pads to three digits without cutting: 7 gives "007", 1234 stays "1234".
    QString text = QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0'));
    if (!marker.isNull())
        text += QLatin1Char(' ') + marker;
    return text;
}

void NumberBillRows(QTableWidget *grid)
{
    for (int r = 1; r <= grid->rowCount(); ++r)
        SetBillCellText(grid, r, 0, QString::number(r));
}

void RemoveBillRow(QTableWidget *grid, int row)
{
    if (row < 1 || row > grid->rowCount())
        return;
    // Removing row 2 of 3 moves the old row 3 up still showing 3, hence the renumbering below. A
    // sole row is emptied from column 1 on, keeping its number.
    if (grid->rowCount() > 1) {
        grid->removeRow(row - 1);
    } else {
        for (int c = 1; c < grid->columnCount(); ++c)
            SetBillCellText(grid, 1, c, QString());
    }
    NumberBillRows(grid);
}

QString BillCellText(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row - 1, col);
    return item ? item->text() : QString();
}

void SetBillCellText(QTableWidget *grid, int row, int col, const QString &text)
{
    QTableWidgetItem *item = grid->item(row - 1, col);
    if (!item) {
        item = new QTableWidgetItem;
        // New cells lack the editable flag, so typing needs it set separately; an existing cell
        // keeps its flags.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row - 1, col, item);
    }
    item->setText(text);
}

QString BillMoneyText(double value)
{
    return dbfmt::FormatFloat(QStringLiteral("￥###,###,##0.00"), value);
}

QString BillRateText(double value)
{
    // The value is already in percent and is not scaled: 5 gives "5.00%".
    return dbfmt::FormatFloat(QStringLiteral("##0.00"), value) + QLatin1Char('%');
}

QString ShortNumberText(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. From 1e15 upwards
    // the text turns exponential.
    return QString::number(value, 'g', 15);
}
