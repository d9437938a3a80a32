#pragma once
// The fillers of the guest information grid (a two-column QTableWidget): an in-house guest with the
// charges up to the query time and the photo (kind 0), a checked-out guest with the settled figures as
// stored and the photo (kind 1), and the consumption items of a checked-out stay with their total (kind 2).
// Each filler sets the grid up, writes its rows and gives each cell its colours and alignment.
#include "frontdesk/UGuestHintRows.h"
#include "hotel/UGuestInfo.h"

#include <QDateTime>
#include <memory>
#include <vector>

class QTableWidget;
class TRoomOption;

class TGuestHintMgr {
public:
    TGuestHintMgr() = default;
    virtual ~TGuestHintMgr() = default;
    TGuestHintMgr(const TGuestHintMgr &) = delete;
    TGuestHintMgr &operator=(const TGuestHintMgr &) = delete;

    // Remembers grid and stay, copies the stay's jzTime into QueryTime and fills the grid. Works on the
    // caller's stay object (recomputed or reloaded money fields).
    virtual void FillGrid(QTableWidget *grid, TRoomOption *stay) = 0;

    // The height a row needs so that every cell's text fits word-wrapped in its column; never less than
    // the grid's default row height.
    static int CalcRowHeight(QTableWidget *grid, int row);
    static int CalcCellHeight(QTableWidget *grid, int column, int row);

    QTableWidget *Grid = nullptr;
    TRoomOption *Stay = nullptr;
    QDateTime QueryTime;

    static std::unique_ptr<TGuestHintMgr> Create(int kind);

protected:
    // Writes the 23 label-and-value rows with their look, the remark row's height and the photo.
    void WriteStayRows(const QList<TGuestHintRow> &rows, int firstMoneyRow, int photoWidth, int photoHeight);
    TLvKePhoto Photo;
};

class TZzGuestHintMgr : public TGuestHintMgr {
public:
    void FillGrid(QTableWidget *grid, TRoomOption *stay) override;
};

class TJzGuestHintMgr : public TGuestHintMgr {
public:
    void FillGrid(QTableWidget *grid, TRoomOption *stay) override;
};

class TGuestXiaoFeiHintMgr : public TGuestHintMgr {
public:
    void FillGrid(QTableWidget *grid, TRoomOption *stay) override;
    std::vector<TQiTaShouFei> Items;
};
