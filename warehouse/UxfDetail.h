#pragma once
// The goods catalogue: categories (TxfKind, table xfKindSet) and goods items (goods::TxfDetail, table
// xfDetailSet); numbering, look-ups, the checks of names, renames carried into the stock rows and the
// hotel's consumption rows, refused deletes of what is in use, and the repair of the catalogue.
//
// Names are trimmed, refused when empty and unique on the trimmed name (ignoring case, as the database
// compares them). Categories are written by record operations (a dialog edits them); goods items are a
// settings grid posted through dmWareHouse->adoxfDetailSet, whose one before-post check is
// CheckxfDetailBeforePost.
//
//     TxfKind kind;  kind.WareKind = "饮料";  kind.Insert();              // kindId drawn, one transaction
//     kind.WareKind = "酒水饮料";
//     if (!KindInUse(kind.kindId) || QvAsk(...)) kind.UpdateWareKind();  // the rename and all its copies
//     DeleteKind(kind.kindId);                                           // refused while in use
//                                                                        // (its items go to "未分类")
//
// The goods item record is goods::TxfDetail: the hotel model declares a consumption-side TxfDetail of its
// own (the nine fields a consumption item takes over), and the two must not share one name in a program.
#include "core/UqvRefusal.h"

#include <QString>
#include <vector>

class TDataSet;

class TxfKind {
public:
    int kindId = 0;   // category identifier
    QString WareKind; // category name

    // The same object, or kindId and name equal (texts compared exactly).
    bool operator==(const TxfKind &other) const;
    bool operator!=(const TxfKind &other) const { return !(*this == other); }

    // kindId, trimmed WareKind of the current row.
    void LoadFromDataSet(TDataSet *dataSet);
    // Writes kindId and the trimmed name into the current row (the caller edits and posts it).
    void SaveToDataSet(TDataSet *dataSet) const;

    // A new category: the trimmed name is checked (CheckKindName), kindId drawn and the row inserted in one
    // transaction. Refusals raise EqvRefused.
    void Insert();
    // Stores the kind's (trimmed) name and carries it into the items, the stock rows and the hotel's
    // consumption rows of its kindId, in one transaction. Refuses an empty name, a name another category
    // has and a category that no longer exists (EqvRefused); asks nothing (the window asks first when
    // KindInUse); a database error rolls everything back and is raised.
    void UpdateWareKind();
};

namespace goods {

// One goods item.
struct TxfDetail {
    int kindId = 0;           // its category
    QString WareKind;         // copy of the category's name
    int WareId = 0;           // item identifier
    QString WareCode;         // item code
    QString WareName;         // item name
    QString UnitName;         // unit of measure
    double UnitPrice = 0;     // reference sale price per unit (money)
    double TaxRate = 0;       // tax rate in percent (5 means 5 %)
    double UnitCost = 0;      // reference cost price per unit (money)
    bool BeWareHouse = false; // a stocked good (kept in warehouses)
    QString strMemo;          // note

    // Every column of the current row (texts trimmed; money as currency).
    void LoadFromDataSet(TDataSet *dataSet);
    // Every column into the current row (texts trimmed but strMemo).
    void SaveToDataSet(TDataSet *dataSet) const;
    void AssignKind(const TxfKind &kind);

    // The copies of the item's name (UnitName) in WareHouseIn, WareHouseOut and QiTaShouFei (xfMingCheng /
    // UnitName) of its WareId become the record's; run inside the caller's transaction.
    void UpdateWareNameInRecords() const;
    void UpdateUnitNameInRecords() const;
};

} // namespace goods

// The next category / item number (the counter, see UWareSerials.h).
int NextKindId();
int NextWareId();

// The check of a category name (trimmed): empty, or the name of another category than kindId (0 for a new
// one). The refusal points at the category dialog's edit "EditWareKind".
TqvRefusal CheckKindName(const QString &name, int kindId);
// True when a category other than exceptKindId has the name (trimmed; compared as the database does).
bool KindNameExists(const QString &name, int exceptKindId = 0);
// True when stock rows or consumption rows carry the category.
bool KindInUse(int kindId);
// Why the category may not be deleted: it is in use
// ("商品类 '<name>' 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。"), or it is "未分类" and still
// holds items, which would have nowhere to go ("商品类 '未分类' 中还有商品，不允许删除，请先删除这些商品。").
TqvRefusal CheckDeleteKind(int kindId);
// Deletes the category in one transaction; its items are not deleted but move to "未分类" (made when there
// is none). Refused (EqvRefused) as CheckDeleteKind says, checked after the category's and its items'
// rows were taken.
void DeleteKind(int kindId);

bool WareNameExists(const QString &name, int exceptWareId = 0);
bool WareInUse(int WareId);
// Deletes the item; refused while it is in use ("商品 '<name>'
// 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。"), checked after the item's row was taken.
void DeleteWare(int WareId);
// Inside the caller's transaction: takes the row of the item a record names (a desk deleting or renaming
// it waits) and returns it as stored now. An item deleted meanwhile is refused (EqvRefused at the
// control): "商品 '<knownName>' 已经被删除，" followed by the tail.
goods::TxfDetail TakeWare(int WareId, const QString &knownName, const QString &control, const QString &tail);

// Every item's WareKind becomes its category's name (one statement).
void SyncDetailWareKinds();
// Run after an item's post: takes the item's category's row, so that an item posted while another desk
// deletes its category is never left without one. When the category was deleted meanwhile (and the item was
// not moved with its others), the item goes to "未分类" (made when there is none); true then. One transaction.
bool KeepWareInItsKind(int WareId);
// The after-post rule of a data set of items: KeepWareInItsKind for the item just posted.
void KeepPostedWareInItsKind(TDataSet *items);
// Repairs the catalogue in one transaction: items without a WareId get new numbers in the order of their
// row numbers; items whose category is missing move to the category "未分类" (made when there is none);
// nothing is deleted.
void RepairWareIds();
// The category that repairs take homeless items into.
inline const QString kUnsortedKind = QStringLiteral("未分类");

// The check and completion of a goods item about to be posted through the items data set: reserved names
// and forbidden characters, empty name or unit, a name another item has. A new item takes the current
// category of `kinds` and a new WareId. An edited item whose name or unit changed carries the change into
// its copies, together with the item's own row, in one transaction; while the item is in use the operator
// is asked first (QvAsk) for each change, and declining cancels the row's edit. Refusals raise.
void CheckxfDetailBeforePost(TDataSet *items, TDataSet *kinds);

// --- lists for the pickers and the goods window ---
// The categories in kindId order; with stockedOnly only those owning a stocked item.
std::vector<TxfKind> ListKinds(bool stockedOnly);
// The items of a category (kindId 0: of all) in row order; with stockedOnly only stocked items.
std::vector<goods::TxfDetail> ListWares(int kindId, bool stockedOnly);
// The items whose name contains the text (trimmed; '%', '_' and '\' taken literally) in row order.
std::vector<goods::TxfDetail> SearchWares(const QString &text, bool stockedOnly);
