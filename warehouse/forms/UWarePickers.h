#pragma once
// The pickers the goods-in bill opens: a goods item (the goods picker SelectWare, stocked goods only) and a
// warehouse (the warehouse set-up in its picking mode). The picker windows fill them when the goods links
// are installed (InstallWareHouseLinks); tests put stand-ins in (core/UqvLink.h).
//
//     goods::TxfDetail ware;
//     if (WarePickers().SelectWare(this, ware, true, below)) row.WareName = ware.WareName;
#include "core/UqvLink.h"
#include "warehouse/UWareHouse.h"
#include "warehouse/UxfDetail.h"

#include <QPoint>
#include <vector>

class QWidget;

struct TWarePickers {
    // (owner, result, stocked goods only, screen point of the picker's top-left corner) -> true when an item
    // was chosen (the result holds every column of its row); false leaves the result as it was.
    TqvLink<bool(QWidget *owner, goods::TxfDetail &ware, bool stockedOnly, QPoint at)> SelectWare{"SelectWare"};
    // (owner, result, screen point) -> true when a warehouse was chosen.
    TqvLink<bool(QWidget *owner, TWareHouse &house, QPoint at)> SelectWareHouse{"SelectWareHouse"};

    // Every slot, for the test that sees them filled.
    std::vector<const TqvLinkSlot *> Slots() const;
};

TWarePickers &WarePickers();

// The names offered as handler and approver: the operators (table Users) in name order and, when asked,
// the administrators (table GuanLiYuan) after them. Reads only: a missing table gives no names, and no
// operator, administrator or table is ever created here.
QStringList ReadOperatorNames(bool withAdministrators);
