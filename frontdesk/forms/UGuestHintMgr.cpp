/*
 * Fills the two-column guest grid in one of three ways, chosen by the kind passed to Create. Each
 * FillGrid stores Grid, Stay and QueryTime, asks a row builder for label and value pairs, sizes
 * the grid with SetUp and then writes the cells. The two fillers with a photo share WriteStayRows,
 * which reads Grid and Stay from the object, so they must be set first. The consumption filler
 * colours its own rows and shows no photo.
 */
#include "frontdesk/forms/UGuestHintMgr.h"

#include "hotel/URoomOption.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace {
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kTeal(0, 128, 128);

QTableWidgetItem *Cell(QTableWidget *grid, int row, int col, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    grid->setItem(row, col, item);
    return item;
}

// Row heights are taken from the vertical header's default section size, so a filler that wants
// another height must set that before calling this.
void SetUp(QTableWidget *grid, int rows, int w0, int w1)
{
    grid->clearContents();
    grid->setColumnCount(2);
    grid->setRowCount(rows);
    grid->setColumnWidth(0, w0);
    grid->setColumnWidth(1, w1);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int r = 0; r < rows; ++r)
        grid->setRowHeight(r, grid->verticalHeader()->defaultSectionSize());
    grid->setWordWrap(true);
}
} // namespace

// A kind other than 1 or 2 gives the in-house filler.
std::unique_ptr<TGuestHintMgr> TGuestHintMgr::Create(int kind)
{
    switch (kind) {
    case 1:
        return std::make_unique<TJzGuestHintMgr>();
    case 2:
        return std::make_unique<TGuestXiaoFeiHintMgr>();
    default:
        return std::make_unique<TZzGuestHintMgr>();
    }
}

// Measures the text wrapped to the column width less 4 pixels, so a 150 pixel column wraps at 146;
// the max keeps the width positive for very narrow columns. A missing or empty cell counts as 0.
int TGuestHintMgr::CalcCellHeight(QTableWidget *grid, int column, int row)
{
    const QTableWidgetItem *item = grid->item(row, column);
    if (!item || item->text().isEmpty())
        return 0;
    const QFontMetrics fm(item->font());
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, grid->columnWidth(column) - 4), 100000),
                                    Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item->text());
    return r.height() + 1;
}

int TGuestHintMgr::CalcRowHeight(QTableWidget *grid, int row)
{
    int h = grid->verticalHeader()->defaultSectionSize();
    for (int c = 0; c < grid->columnCount(); ++c)
        h = std::max(h, CalcCellHeight(grid, c, row));
    return h;
}

// Values from firstMoneyRow to row 20 are right-aligned: 15 gives rows 15 to 20, 14 gives 14 to
// 20. Row 21 takes wrapped text and row 22 the photo, so the grid must already have 23 rows.
void TGuestHintMgr::WriteStayRows(const QList<TGuestHintRow> &rows, int firstMoneyRow, int photoWidth, int photoHeight)
{
    QTableWidget *grid = Grid;
    for (int r = 0; r < rows.size(); ++r) {
        QTableWidgetItem *label = Cell(grid, r, 0, rows.at(r).Label);
        label->setForeground(Qt::black);
        label->setTextAlignment(r <= 20 ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignHCenter | Qt::AlignTop));
        QTableWidgetItem *value = Cell(grid, r, 1, rows.at(r).Value);
        value->setForeground(kNavy);
        if (r == 21)
            value->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        else if (r >= firstMoneyRow && r <= 20)
            value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else
            value->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Measured only now because the height depends on the text just written and on the column
    // widths from SetUp.
    grid->setRowHeight(21, CalcRowHeight(grid, 21));
    const QImage &picture = Photo.Load(Stay->djlsh, photoWidth, photoHeight);
    auto *photo = new QLabel;
    photo->setObjectName(QStringLiteral("GuestPhoto"));
    photo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    photo->setPixmap(QPixmap::fromImage(picture));
    grid->setCellWidget(22, 1, photo);
    grid->setRowHeight(22, picture.height());
    grid->scrollToTop();
    grid->setCurrentCell(0, 0);
}

void TZzGuestHintMgr::FillGrid(QTableWidget *grid, TRoomOption *stay)
{
    Grid = grid;
    Stay = stay;
    QueryTime = stay->jzTime;
    const QList<TGuestHintRow> rows = BuildInHouseGuestRows(*stay, QueryTime);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    grid->setFont(font);
    // Has to precede SetUp, which copies this size to each row.
    grid->verticalHeader()->setDefaultSectionSize(18);
    SetUp(grid, 23, 80, 150);
    WriteStayRows(rows, 15, 210, 210);
}

void TJzGuestHintMgr::FillGrid(QTableWidget *grid, TRoomOption *stay)
{
    Grid = grid;
    Stay = stay;
    QueryTime = stay->jzTime;
    const QList<TGuestHintRow> rows = BuildCheckedOutGuestRows(*stay);
    grid->setVisible(true);
    SetUp(grid, 23, 85, 140);
    WriteStayRows(rows, 14, 102, 126);
}

void TGuestXiaoFeiHintMgr::FillGrid(QTableWidget *grid, TRoomOption *stay)
{
    Grid = grid;
    Stay = stay;
    QueryTime = stay->jzTime;
    const QList<TGuestHintRow> rows = BuildCheckedOutConsumptionRows(*stay, Items);
    grid->setVisible(true);
    SetUp(grid, rows.size(), 130, 95);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    const bool hasItems = !Items.empty();
    for (int r = 0; r < rows.size(); ++r) {
        const TGuestHintRow &row = rows.at(r);
        // The last row is the total only when there are items: with 4 rows it is row 3, and with
        // Items empty no row is marked.
        const bool total = hasItems && r + 1 == rows.size();
        QTableWidgetItem *cells[2] = {Cell(grid, r, 0, row.Label), Cell(grid, r, 1, row.Value)};
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem *it = cells[c];
            it->setFont(font);
            it->setTextAlignment((c == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            QColor fg = c == 1 ? kNavy : QColor(Qt::black);
            // Later colours win: maroon replaces navy or black on a reversal, and white on teal
            // replaces both on the total.
            if (row.Reversal)
                fg = kMaroon;
            if (total) {
                it->setBackground(kTeal);
                fg = Qt::white;
            }
            it->setForeground(fg);
        }
    }
    grid->scrollToTop();
}
