#pragma once
// The pickers the goods-in bill opens: a goods item (the goods picker SelectWare, stocked goods only) and a
// warehouse (the warehouse set-up in its picking mode). The picker windows fill them when the goods links
// are installed (InstallWareHouseLinks); tests put stand-ins in. A picker that is not there tells the
// operator so and picks nothing.
//
//     goods::TxfDetail ware;
//     if (PickWare(this, ware, true, below)) row.WareName = ware.WareName;
#include "warehouse/UWareHouse.h"
#include "warehouse/UxfDetail.h"

#include <QPoint>
#include <functional>

class QWidget;

struct TWarePickers {
    // (owner, result, stocked goods only, screen point of the picker's top-left corner) -> true when an item
    // was chosen (the result holds every column of its row); false leaves the result as it was.
    std::function<bool(QWidget *owner, goods::TxfDetail &ware, bool stockedOnly, QPoint at)> SelectWare;
    // (owner, result, screen point) -> true when a warehouse was chosen.
    std::function<bool(QWidget *owner, TWareHouse &house, QPoint at)> SelectWareHouse;
};

TWarePickers &WarePickers();

// The pickers through their links; false (after telling the operator) when the picker is not installed.
bool PickWare(QWidget *owner, goods::TxfDetail &ware, bool stockedOnly, QPoint at);
bool PickWareHouse(QWidget *owner, TWareHouse &house, QPoint at);

// The names offered as handler and approver: the operators (table Users) in name order and, when asked,
// the administrators (table GuanLiYuan) after them. Reads only: a missing table gives no names, and no
// operator, administrator or table is ever created here.
QStringList ReadOperatorNames(bool withAdministrators);
