/*
 * Keeps the catalogue of categories (xfKindSet) and items (xfDetailSet) together with the copies
 * of their names in the stock and consumption rows. Renames change the row and its copies in one
 * transaction. Deletes first take the rows with an update that changes nothing, then check for
 * use, so another desk's work is either seen or has to wait. Items that lose their category move
 * to "未分类". Grid edits come in through CheckxfDetailBeforePost and KeepPostedWareInItsKind, which
 * surround the data set's own post.
 */
#include "warehouse/UxfDetail.h"

#include "core/UForbidSymbol.h"
#include "core/URecordColumns.h"
#include "core/UReservedMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "warehouse/UWareDb.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/UWareSerials.h"

#include "platform/db/UDataSet.h"

namespace {

namespace col = wareschema::col;

using K = TxfKind;
using KC = TRecordColumn<TxfKind>;
// Loading, saving and binding a category all run over this table. A new member needs an entry here
// and also a place in the insert statement, which names its columns itself.
const KC kKindColumns[] = {
    KC::Int(col::kindId, [](K &r) -> int & { return r.kindId; }),
    KC::Text(col::WareKind, [](K &r) -> QString & { return r.WareKind; }),
};

using D = goods::TxfDetail;
using DC = TRecordColumn<goods::TxfDetail>;
// The same table serves the grid's rows, the lists and the parameters of kUpdateItemSql. A column
// that an edit may change has to be added to that statement as well.
const DC kDetailColumns[] = {
    DC::Int(col::kindId, [](D &r) -> int & { return r.kindId; }),
    DC::Text(col::WareKind, [](D &r) -> QString & { return r.WareKind; }),
    DC::Int(col::WareId, [](D &r) -> int & { return r.WareId; }),
    DC::Text(col::WareCode, [](D &r) -> QString & { return r.WareCode; }),
    DC::Text(col::WareName, [](D &r) -> QString & { return r.WareName; }),
    DC::Text(col::UnitName, [](D &r) -> QString & { return r.UnitName; }),
    DC::Money(col::UnitPrice, [](D &r) -> double & { return r.UnitPrice; }),
    DC::Float(col::TaxRate, [](D &r) -> double & { return r.TaxRate; }),
    DC::Money(col::UnitCost, [](D &r) -> double & { return r.UnitCost; }),
    DC::Bool(col::BeWareHouse, [](D &r) -> bool & { return r.BeWareHouse; }),
    DC::Text(
        col::strMemo, [](D &r) -> QString & { return r.strMemo; }, cfSaveAsIs | cfBindAsIs),
};

// An item's own columns that an edit may change (its category and number stay).
const char kUpdateItemSql[] = " update xfDetailSet set WareCode = :WareCode, WareName = :WareName, "
                              " UnitName = :UnitName, UnitPrice = :UnitPrice, TaxRate = :TaxRate, "
                              " UnitCost = :UnitCost, BeWareHouse = :BeWareHouse, strMemo = :strMemo "
                              " where WareId = :WareId ";

// True when any of the tables has a row whose column equals the value.
bool AnyRowWith(const char *const tables[][2], int count, int value)
{
    // Two pairs give "select case when exists (…) or exists (…) then 1 else 0 end", one statement
    // with the same :value in each part. The count must be at least 1, or the case would have no
    // condition.
    QString sql = QStringLiteral(" select case when ");
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            sql += QStringLiteral(" or ");
        sql += QStringLiteral("exists (select 1 from %1 where %2 = :value)")
                   .arg(QLatin1String(tables[i][0]), QLatin1String(tables[i][1]));
    }
    sql += QStringLiteral(" then 1 else 0 end ");
    TqvSqlParams p;
    p.Add(QStringLiteral("value"), value, ftInteger);
    return g_SqlFunc->QueryInt(sql, p) != 0;
}

waredb::TWareParams KindParam(int kindId)
{
    return waredb::TWareParams(QStringLiteral("kindId"), kindId, ftInteger);
}

// The stored name of the category (empty when it is gone).
QString StoredKindName(int kindId)
{
    QStringList names;
    g_SqlFunc->QueryStrings(QStringLiteral(" select WareKind from xfKindSet where kindId = :kindId "),
                            QStringLiteral("WareKind"), names, KindParam(kindId));
    // An empty list yields an empty text, which the item check takes to mean that the category is
    // gone.
    return names.value(0);
}

waredb::TWareParams WareParam(int WareId)
{
    return waredb::TWareParams(QStringLiteral("WareId"), WareId, ftInteger);
}

// The stored item (zero numbers and empty texts when it is gone).
goods::TxfDetail StoredWare(int WareId)
{
    goods::TxfDetail stored;
    waredb::ForEachRow(QStringLiteral(" select * from xfDetailSet where WareId = :WareId "), WareParam(WareId),
                       [&](TDataSet *ds) { stored.LoadFromDataSet(ds); });
    return stored;
}

// The category "未分类" with its row taken, made when there is none; inside the caller's transaction.
TxfKind TakeUnsortedKind()
{
    TxfKind unsorted;
    unsorted.WareKind = kUnsortedKind;
    TqvSqlParams name;
    name.Add(QStringLiteral("WareKind"), kUnsortedKind, ftString);
    unsorted.kindId =
        g_SqlFunc->QueryInt(QStringLiteral(" select kindId from xfKindSet where WareKind = :WareKind "), name);
    // The update that changes nothing both holds the row and shows whether it is still there. If
    // another desk deleted the category after the number was read, no row is hit and a new one is
    // inserted.
    if (unsorted.kindId == 0 ||
        waredb::ExecRows(QStringLiteral(" update xfKindSet set kindId = kindId where kindId = :kindId "),
                         KindParam(unsorted.kindId)) != 1)
        unsorted.Insert(); // a save point inside the caller's transaction
    return unsorted;
}

// The items the condition selects (it may name the parameter key) go to the category, with its name.
void MoveWaresToKind(const QString &where, const TxfKind &kind, int key = 0)
{
    // The condition goes into the statement as text, so the callers here pass fixed clauses and
    // hand over a number as :key; RepairWareIds needs none and leaves it 0. Number and name are
    // written together because each item carries a copy of its category's name.
    TqvSqlParams p;
    p.Add(QStringLiteral("key"), key, ftInteger);
    p.Add(QStringLiteral("kindId"), kind.kindId, ftInteger);
    p.Add(QStringLiteral("WareKind"), kind.WareKind, ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" update xfDetailSet set kindId = :kindId, WareKind = :WareKind ") + where, p);
}

QString InUseText(const QString &what, const QString &name)
{
    return what + QStringLiteral(" '") + name +
           QStringLiteral("' 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。");
}

// Carries one column's new value into the copies of the rows with the key.
void CarryInto(const char *const targets[][2], int count, const char *keyColumn, int key, const QString &value)
{
    // There is no transaction here: UpdateWareKind and CheckxfDetailBeforePost call this inside
    // their own, so that the row and its copies change together or not at all.
    TqvSqlParams p;
    p.Add(QStringLiteral("value"), value, ftString);
    p.Add(QStringLiteral("key"), key, ftInteger);
    for (int i = 0; i < count; ++i)
        g_SqlFunc->ExecSql(
            QStringLiteral(" update %1 set %2 = :value where %3 = :key ")
                .arg(QLatin1String(targets[i][0]), QLatin1String(targets[i][1]), QLatin1String(keyColumn)),
            p);
}

std::vector<goods::TxfDetail> ReadWares(const QString &sql, const TqvSqlParams &p)
{
    std::vector<goods::TxfDetail> out;
    waredb::ForEachRow(sql, p, [&](TDataSet *ds) {
        goods::TxfDetail d;
        d.LoadFromDataSet(ds);
        out.push_back(d);
    });
    return out;
}

} // namespace

// --- TxfKind -------------------------------------------------------------------------------------------------

bool TxfKind::operator==(const TxfKind &other) const
{
    // Names are compared exactly, letter case included.
    return this == &other || (kindId == other.kindId && WareKind == other.WareKind);
}

void TxfKind::LoadFromDataSet(TDataSet *dataSet)
{
    LoadColumns(kKindColumns, *this, dataSet);
}

void TxfKind::SaveToDataSet(TDataSet *dataSet) const
{
    SaveColumns(kKindColumns, *this, dataSet);
}

// The name is checked twice. The first check refuses a bad name before any number is drawn; the
// second, made while the counter row is held, is the one that counts against other desks.
void TxfKind::Insert()
{
    WareKind = WareKind.trimmed();
    RaiseIfRefused(CheckKindName(WareKind, 0));
    // The work is done on a copy, so when the insert fails the record keeps its old kindId; only
    // the trimming of the name remains.
    TxfKind stored = *this;
    QvTransaction([&] {
        // The number is drawn first: it takes the counter row, so a second desk adding a category waits
        // here and then sees this one's name.
        stored.kindId = NextKindId();
        RaiseIfRefused(CheckKindName(stored.WareKind, 0));
        TqvSqlParams p;
        BindColumns(kKindColumns, stored, p);
        g_SqlFunc->ExecSql(QStringLiteral(" insert into xfKindSet (kindId, WareKind) values (:kindId, :WareKind) "), p);
    });
    kindId = stored.kindId;
}

void TxfKind::UpdateWareKind()
{
    WareKind = WareKind.trimmed();
    QvTransaction([&] {
        // The category's own number is passed along, so saving it under its unchanged name is not
        // refused as a duplicate.
        RaiseIfRefused(CheckKindName(WareKind, kindId));
        TqvSqlParams p;
        p.Add(QStringLiteral("WareKind"), WareKind, ftString);
        p.Add(QStringLiteral("kindId"), kindId, ftInteger);
        // When no row is hit, another desk has deleted the category; the throw comes before any
        // copy is touched.
        if (waredb::ExecRows(QStringLiteral(" update xfKindSet set WareKind = :WareKind where kindId = :kindId "), p) !=
            1)
            throw EqvRefused({QString(), QStringLiteral("商品类别已经不存在，请刷新商品类别列表。")});
        static const char *const copies[][2] = {{"xfDetailSet", "WareKind"},
                                                {"WareHouseIn", "WareKind"},
                                                {"WareHouseOut", "WareKind"},
                                                {"QiTaShouFei", "WareKind"}};
        // The 4 is the number of pairs in the list above and has to grow with it, or the added
        // table would keep the old name.
        CarryInto(copies, 4, "kindId", kindId, WareKind);
    });
}

// --- goods::TxfDetail --------------------------------------------------------------------------------------

namespace goods {

void TxfDetail::LoadFromDataSet(TDataSet *dataSet)
{
    LoadColumns(kDetailColumns, *this, dataSet);
}

void TxfDetail::SaveToDataSet(TDataSet *dataSet) const
{
    SaveColumns(kDetailColumns, *this, dataSet);
}

void TxfDetail::AssignKind(const TxfKind &kind)
{
    kindId = kind.kindId;
    WareKind = kind.WareKind;
}

// QiTaShouFei keeps its copy of the name in xfMingCheng, unlike the two stock tables. The rows are
// found by WareId, so the old name is not needed. Call it inside the transaction that renames the
// item.
void TxfDetail::UpdateWareNameInRecords() const
{
    static const char *const copies[][2] = {
        {"WareHouseIn", "WareName"}, {"WareHouseOut", "WareName"}, {"QiTaShouFei", "xfMingCheng"}};
    CarryInto(copies, 3, "WareId", WareId, WareName.trimmed());
}

void TxfDetail::UpdateUnitNameInRecords() const
{
    static const char *const copies[][2] = {
        {"WareHouseIn", "UnitName"}, {"WareHouseOut", "UnitName"}, {"QiTaShouFei", "UnitName"}};
    CarryInto(copies, 3, "WareId", WareId, UnitName.trimmed());
}

} // namespace goods

// --- numbers, look-ups and deletes ------------------------------------------------------------------------

int NextKindId()
{
    return NextWareSerial(TWareSerial::KindId);
}

int NextWareId()
{
    return NextWareSerial(TWareSerial::WareId);
}

// A kindId of 0 stands for a category still to be added and also chooses the wording. The result
// is returned, not thrown, so a window can show it at the control; Insert and UpdateWareKind raise
// it. An empty refusal means the name may be used.
TqvRefusal CheckKindName(const QString &name, int kindId)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {QStringLiteral("EditWareKind"), QStringLiteral("请输入商品类别名称。")};
    if (KindNameExists(trimmed, kindId))
        return {QStringLiteral("EditWareKind"), kindId == 0
                                                    ? QStringLiteral("商品类别名 '%1' 已经存在。 ").arg(trimmed)
                                                    : QStringLiteral("商品类别名称  '%1'  已经存在。 ").arg(trimmed)};
    return {};
}

// Drawn numbers start at 1, so an exceptKindId of 0 leaves no numbered category out. For category
// 5 named "Tea", asking for "Tea" with 5 finds nothing, while asking with 0 finds it.
bool KindNameExists(const QString &name, int exceptKindId)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("WareKind"), name.trimmed(), ftString);
    p.Add(QStringLiteral("kindId"), exceptKindId, ftInteger);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from xfKindSet "
                                              " where WareKind = :WareKind and kindId <> :kindId "),
                               p) > 0;
}

// Items in xfDetailSet do not count as use: DeleteKind moves them to "未分类", while stock and
// consumption rows keep the number and so block the delete.
bool KindInUse(int kindId)
{
    static const char *const users[][2] = {
        {"WareHouseIn", "kindId"}, {"WareHouseOut", "kindId"}, {"QiTaShouFei", "KindId"}};
    return AnyRowWith(users, 3, kindId);
}

// This can be asked ahead of a delete, but the answer holds only for that moment; DeleteKind asks
// again once it has taken the rows.
TqvRefusal CheckDeleteKind(int kindId)
{
    const QString name = StoredKindName(kindId);
    if (KindInUse(kindId))
        return {QString(), InUseText(QStringLiteral("商品类"), name)};
    // Its items would move into the category itself.
    if (name == kUnsortedKind &&
        g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from xfDetailSet where kindId = :kindId "),
                            KindParam(kindId)) > 0)
        return {QString(), QStringLiteral("商品类 '%1' 中还有商品，不允许删除，请先删除这些商品。").arg(name)};
    return {};
}

void DeleteKind(int kindId)
{
    QvTransaction([&] {
        // The category's row is taken first, then its items' rows: a desk renaming or deleting the category
        // waits, and a bill or a consumption naming one of its items meanwhile is stored first (and then
        // the category is in use) or waits for this delete and takes the item from "未分类".
        const waredb::TWareParams p = KindParam(kindId);
        // If no row is hit, the category is already gone and the delete ends without a message.
        if (waredb::ExecRows(QStringLiteral(" update xfKindSet set kindId = kindId where kindId = :kindId "), p) == 0)
            return;
        const int items =
            waredb::ExecRows(QStringLiteral(" update xfDetailSet set kindId = kindId where kindId = :kindId "), p);
        RaiseIfRefused(CheckDeleteKind(kindId));
        // "未分类" is looked up or made only when there are items to move, so deleting an empty
        // category does not create it. It is never the category being deleted here, since the
        // check has refused that case when it still holds items.
        if (items > 0) {
            const TxfKind unsorted = TakeUnsortedKind();
            MoveWaresToKind(QStringLiteral(" where kindId = :key "), unsorted, kindId);
        }
        g_SqlFunc->ExecSql(QStringLiteral(" delete from xfKindSet where kindId = :kindId "), p);
    });
}

// Called as the AfterPost event of the item set, which still stands on the row just posted, so its
// WareId names the item to look at.
void KeepPostedWareInItsKind(TDataSet *items)
{
    KeepWareInItsKind(items->FieldByName(QLatin1String(wareschema::col::WareId))->AsInteger());
}

bool KeepWareInItsKind(int WareId)
{
    bool moved = false;
    QvTransaction([&] {
        // The category's row is taken after the item's insert: a desk deleting the category meanwhile has
        // moved the item with the category's others (it was stored before the delete took the items), or
        // this waits for the delete and finds the category gone. (On SQLite the insert itself waited.)
        const int kindId = StoredWare(WareId).kindId;
        // A kindId of 0 means the item was not found or has no category number, and there is
        // nothing to follow. One row hit means the category exists and is held until the
        // transaction ends, so the item can stay.
        if (kindId == 0 ||
            waredb::ExecRows(QStringLiteral(" update xfKindSet set kindId = kindId where kindId = :kindId "),
                             KindParam(kindId)) == 1)
            return;
        // The item is read again because the update may have waited. If category 5 was deleted
        // meanwhile and the item now stands in 2, the numbers differ and the result stays false:
        // it reports only a move made by this call.
        if (StoredWare(WareId).kindId != kindId)
            return; // moved by the delete
        MoveWaresToKind(QStringLiteral(" where WareId = :key "), TakeUnsortedKind(), WareId);
        moved = true;
    });
    return moved;
}

// Names are compared over the whole catalogue, so two categories cannot both have an item of the
// same name. The item's own number is left out when it is renamed.
bool WareNameExists(const QString &name, int exceptWareId)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("WareName"), name.trimmed(), ftString);
    p.Add(QStringLiteral("WareId"), exceptWareId, ftInteger);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from xfDetailSet "
                                              " where WareName = :WareName and WareId <> :WareId "),
                               p) > 0;
}

// These are the tables into which an item's name and unit are copied, so the answer also tells the
// item check whether a rename reaches beyond the catalogue.
bool WareInUse(int WareId)
{
    static const char *const users[][2] = {
        {"WareHouseIn", "WareId"}, {"WareHouseOut", "WareId"}, {"QiTaShouFei", "WareId"}};
    return AnyRowWith(users, 3, WareId);
}

void DeleteWare(int WareId)
{
    QvTransaction([&] {
        // The item's row is taken before the check: a bill or a consumption naming the item meanwhile is
        // stored first (and then the item is in use), or waits for this delete and is refused.
        const waredb::TWareParams p = WareParam(WareId);
        if (waredb::ExecRows(QStringLiteral(" update xfDetailSet set WareId = WareId where WareId = :WareId "), p) == 0)
            return;
        // Read after the row is taken, so the refusal names the item as it is stored now.
        const goods::TxfDetail stored = StoredWare(WareId);
        if (WareInUse(WareId))
            throw EqvRefused({QString(), InUseText(QStringLiteral("商品"), stored.WareName)});
        g_SqlFunc->ExecSql(QStringLiteral(" delete from xfDetailSet where WareId = :WareId "), p);
    });
}

// Call it inside a transaction, otherwise the row is not held beyond the update. The returned item
// is read after the row is taken and so has the current name, category and prices; knownName
// serves only the refusal, where tail finishes the sentence and control tells where to show it.
goods::TxfDetail TakeWare(int WareId, const QString &knownName, const QString &control, const QString &tail)
{
    if (waredb::ExecRows(QStringLiteral(" update xfDetailSet set WareId = WareId where WareId = :WareId "),
                         WareParam(WareId)) != 1)
        throw EqvRefused({control, QStringLiteral("商品 '%1' 已经被删除，%2").arg(knownName.trimmed(), tail)});
    return StoredWare(WareId);
}

// The exists condition leaves items without a stored category alone; without it the inner select
// would find nothing and empty their WareKind.
void SyncDetailWareKinds()
{
    g_SqlFunc->ExecSql(
        QStringLiteral(" update xfDetailSet set WareKind = "
                       "   (select k.WareKind from xfKindSet k where k.kindId = xfDetailSet.kindId) "
                       " where exists (select 1 from xfKindSet k where k.kindId = xfDetailSet.kindId) "));
}

void RepairWareIds()
{
    QvTransaction([] {
        // The rows are collected first and numbered afterwards, so the table is not changed while
        // it is still being read.
        QList<int> rows;
        waredb::ForEachRow(
            QStringLiteral(" select id from xfDetailSet where WareId = 0 or WareId is null order by id "), nullptr,
            [&](TDataSet *ds) { rows << ds->FieldByName(QStringLiteral("id"))->AsInteger(); });
        for (int row : rows) {
            TqvSqlParams p;
            // Each draw passes the largest stored number: with 12 as the largest, two unnumbered
            // rows get 13 and 14, the one with the lower id first.
            p.Add(QStringLiteral("WareId"), NextWareId(), ftInteger);
            p.Add(QStringLiteral("id"), row, ftInteger);
            g_SqlFunc->ExecSql(QStringLiteral(" update xfDetailSet set WareId = :WareId where id = :id "), p);
        }
        const QString homeless =
            QStringLiteral(" where not exists (select 1 from xfKindSet k where k.kindId = xfDetailSet.kindId) ");
        // The count comes first so that "未分类" is not made when every item has its category.
        if (g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from xfDetailSet ") + homeless) == 0)
            return;
        MoveWaresToKind(homeless, TakeUnsortedKind());
    });
}

// Runs before the data set writes an item and stops the post by throwing. A new item gets its
// category and number here. For an edited one, a changed name or unit must be confirmed if stock
// or consumption rows carry it, and is then written to the item and those rows together. Other
// edits, such as a new price, go straight to the data set's own post.
void CheckxfDetailBeforePost(TDataSet *items, TDataSet *kinds)
{
    goods::TxfDetail r;
    r.LoadFromDataSet(items);
    TField *name = items->FieldByName(QLatin1String(wareschema::col::WareName));
    TField *unit = items->FieldByName(QLatin1String(wareschema::col::UnitName));
    try {
        TXfReservedMgr().CheckName(r.WareName);
        TKfForbidSymbol().CheckText(r.WareName);
    } catch (const Exception &e) {
        throw EqvRefused({name->FieldName(), e.Message()}); // at the name's cell
    }
    if (r.WareName.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(name));
    if (r.UnitName.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(unit));
    const TqvRefusal exists = FieldTakenRefusal(name, r.WareName);

    if (items->State() == dsInsert) {
        if (WareNameExists(r.WareName))
            throw EqvRefused(exists);
        if (!kinds || !kinds->Active() || kinds->IsEmpty())
            throw EqvRefused({QString(), QStringLiteral("请先增加商品类别。 ")});
        TxfKind kind;
        kind.LoadFromDataSet(kinds);
        // The category is looked up in the table again, because the open list may still show one
        // that another desk has deleted.
        if (StoredKindName(kind.kindId).isEmpty())
            throw EqvRefused(
                {QString(), QStringLiteral("商品类别 '%1' 已经不存在，请刷新商品类别列表。").arg(kind.WareKind)});
        r.AssignKind(kind);
        // The number is drawn after the refusals above, so a refused item uses none up.
        r.WareId = NextWareId();
        r.SaveToDataSet(items);
        return;
    }

    // OldValue is the text the row held before the edit, so the comparison shows what this edit
    // changed.
    const QString oldName =
        items->FieldByName(QLatin1String(wareschema::col::WareName))->OldValue().toString().trimmed();
    const QString oldUnit =
        items->FieldByName(QLatin1String(wareschema::col::UnitName))->OldValue().toString().trimmed();
    const bool nameChanged = oldName != r.WareName;
    const bool unitChanged = oldUnit != r.UnitName;
    if (nameChanged && WareNameExists(r.WareName, r.WareId))
        throw EqvRefused(exists);
    // Without copies there is nothing to confirm. When both name and unit changed, two questions
    // are asked, and a no to either gives up the whole edit, a changed price included.
    if ((nameChanged || unitChanged) && WareInUse(r.WareId)) {
        const QString tail = QStringLiteral("或旅客消费记录中相同商品标识的%1，确认继续吗？");
        if ((nameChanged &&
             !QvAsk(QStringLiteral("修改商品名称将同时修改商品出入库记录中") + tail.arg(QStringLiteral("商品名称")))) ||
            (unitChanged && !QvAsk(QStringLiteral("修改商品计量单位将同时修改商品出入库记录中") +
                                   tail.arg(QStringLiteral("计量单位"))))) {
            items->Cancel();
            return;
        }
    }
    if (nameChanged || unitChanged) {
        // The item's row and every copy of its name and unit change together; the data set's own post
        // then writes the same values again.
        QvTransaction([&] {
            TqvSqlParams p;
            // The statement writes every column an edit may change, so a price altered along with
            // the name is stored in the same step. If no row is hit, the item is gone and no copy
            // is changed.
            BindColumns(kDetailColumns, r, p);
            if (waredb::ExecRows(QLatin1String(kUpdateItemSql), p) != 1)
                throw EqvRefused({QString(), QStringLiteral("商品 '%1' 已经不存在，请刷新商品列表。").arg(oldName)});
            if (nameChanged)
                r.UpdateWareNameInRecords();
            if (unitChanged)
                r.UpdateUnitNameInRecords();
        });
    }
    r.SaveToDataSet(items);
}

// --- lists -------------------------------------------------------------------------------------------------

std::vector<TxfKind> ListKinds(bool stockedOnly)
{
    TqvSqlParams p;
    QString sql = QStringLiteral(" select * from xfKindSet ");
    if (stockedOnly) {
        // A category is listed when at least one of its items is stocked; one without items is
        // left out.
        sql += QStringLiteral(" where kindId in ( select distinct kindId from xfDetailSet "
                              "                   where BeWareHouse = :BeWareHouse ) ");
        p.Add(QStringLiteral("BeWareHouse"), true, ftBoolean);
    }
    std::vector<TxfKind> out;
    waredb::ForEachRow(sql + QStringLiteral(" order by kindId "), p, [&](TDataSet *ds) {
        TxfKind k;
        k.LoadFromDataSet(ds);
        out.push_back(k);
    });
    return out;
}

std::vector<goods::TxfDetail> ListWares(int kindId, bool stockedOnly)
{
    TqvSqlParams p;
    QString sql = QStringLiteral(" select * from xfDetailSet where 1 = 1 ");
    // A kindId of 0 adds no condition and so lists the items of all categories.
    if (kindId != 0) {
        sql += QStringLiteral(" and kindId = :kindId ");
        p.Add(QStringLiteral("kindId"), kindId, ftInteger);
    }
    if (stockedOnly) {
        sql += QStringLiteral(" and BeWareHouse = :BeWareHouse ");
        p.Add(QStringLiteral("BeWareHouse"), true, ftBoolean);
    }
    return ReadWares(sql + QStringLiteral(" order by id "), p);
}

// Finds the text anywhere in the name. An empty text becomes the pattern "%%", which matches every
// name.
std::vector<goods::TxfDetail> SearchWares(const QString &text, bool stockedOnly)
{
    QString pattern = text.trimmed();
    // The backslash is doubled first; done later, it would also double the ones put before % and
    // _. The text 5%_a becomes 5\%\_a and is searched for literally.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    pattern.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    pattern.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    TqvSqlParams p;
    p.Add(QStringLiteral("pattern"), QLatin1Char('%') + pattern + QLatin1Char('%'), ftString);
    // The escape character is named in the statement because SQLite has none by default.
    QString sql = QStringLiteral(" select * from xfDetailSet where WareName like :pattern escape '\\' ");
    if (stockedOnly) {
        sql += QStringLiteral(" and BeWareHouse = :BeWareHouse ");
        p.Add(QStringLiteral("BeWareHouse"), true, ftBoolean);
    }
    return ReadWares(sql + QStringLiteral(" order by id "), p);
}
