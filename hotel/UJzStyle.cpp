/*
 * Reads, checks, lists and reorders the settlement styles of table JzStyle. Loading and saving
 * share one column table, so a record read by any function here has the same fields filled in the
 * same way. The order of the list is the order of the Ids, and MoveJzStyle therefore changes it by
 * exchanging the contents of two rows while their keys stay put.
 */
#include "hotel/UJzStyle.h"

#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/UqvRefusal.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UHotelFieldTexts.h"
#include "hotel/USettlementSchema.h"
#include "hotel/UStayDbHelpers.h"

#include "platform/db/UADODataSet.h"

void TJzStyle::Clear()
{
    JzStyle.clear();
    BZeroYingBu = true;
}

namespace jzstyle {

// The style's columns: the name trimmed; the key is not part of the record.
using R = TJzStyle;
using C = TRecordColumn<TJzStyle>;
namespace col = settlementschema::stylecol;
// LoadFromDataSet and SaveToDataSet both walk this table, so a column added here is read and
// written alike.
const C kColumns[] = {
    C::Text(col::JzStyle, [](R &r) -> QString & { return r.JzStyle; }),
    C::Bool(col::BZeroYingBu, [](R &r) -> bool & { return r.BZeroYingBu; }),
};

} // namespace jzstyle

void TJzStyle::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(jzstyle::kColumns, *this, ds);
}

void TJzStyle::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(jzstyle::kColumns, *this, ds);
}

bool JzStyleExists(const QString &name)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("JzStyle"), name, ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(JzStyle) from JzStyle "
                                              " where JzStyle = :JzStyle  "),
                               p) > 0;
}

void ValidateJzStyle(TDataSet *ds)
{
    TJzStyle style;
    style.LoadFromDataSet(ds);
    TField *name = ds->FieldByName(QStringLiteral("JzStyle"));
    if (style.JzStyle.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(name, QString(), QStringLiteral("结帐方式")));
    const TqvRefusal taken = FieldTakenRefusal(name, style.JzStyle, QStringLiteral("结帐方式"));
    // On insert any row with the name is a duplicate.
    if (ds->State() == dsInsert) {
        if (JzStyleExists(style.JzStyle))
            throw EqvRefused(taken);
    } else if (ds->State() == dsEdit) {
        // An edited row already owns its old name, so the lookup runs only when the name has
        // changed; otherwise the row would be refused because of itself.
        if (name->OldValue().toString() != style.JzStyle && JzStyleExists(style.JzStyle))
            throw EqvRefused(taken);
    }
}

void SetJzStyleCaptions(TDataSet *ds)
{
    if (!ds)
        return;
    if (TField *f = ds->FindField(QStringLiteral("JzStyle")))
        f->SetDisplayLabel(QStringLiteral("结帐方式"));
    if (TField *f = ds->FindField(QStringLiteral("BZeroYingBu"))) {
        f->SetDisplayLabel(QStringLiteral("结帐时须结清帐款"));
        AttachGetText(f, hoteltext::EmptyGetText);
    }
}

void EnsureJzStyleTable()
{
    if (!dmConnect->TableExists(QStringLiteral("JzStyle")))
        dmConnect->RecreateTable(QStringLiteral("JzStyle"));
}

void FillJzStyles(TqvStrItems<TJzStyle> &list)
{
    // Comes before the query, which would fail on a database that does not have the table yet.
    EnsureJzStyleTable();
    const auto q = hotelstay::NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from JzStyle order by Id "));
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        TJzStyle style;
        style.LoadFromDataSet(q.get());
        list.Add(style.JzStyle, style);
    }
}

int MoveJzStyle(int id, bool up)
{
    int target = id;
    try {
        QvTransaction([&] {
            TqvSqlParams key;
            key.Add(QStringLiteral("Id"), id, ftInteger);
            // The nearest Id is searched for because Ids may have gaps: with rows 1, 4 and 7,
            // moving 7 up finds 4 and moving 1 down also finds 4.
            const int other = g_SqlFunc->QueryInt(up ? QStringLiteral(" select max(Id) from JzStyle where Id < :Id ")
                                                     : QStringLiteral(" select min(Id) from JzStyle where Id > :Id "),
                                                  key);
            // Leaves only the lambda: nothing is written and target still equals id.
            if (other <= 0)
                return;
            auto read = [](int rowId) {
                const auto q = hotelstay::NewQuery();
                q->SQL.SetText(QStringLiteral(" select * from JzStyle where Id = :Id "));
                q->Parameters.ParamByName(QStringLiteral("Id"))->Value = rowId;
                q->Open();
                // Raising here ends the transaction before the first write, so a row deleted at
                // another desk is not half swapped.
                if (q->IsEmpty())
                    throw Exception(QStringLiteral("结帐方式已被删除，请刷新后再试。"));
                TJzStyle style;
                style.LoadFromDataSet(q.get());
                return style;
            };
            const TJzStyle a = read(id), b = read(other);
            auto write = [](int rowId, const QString &name, bool zero) {
                TqvSqlParams p;
                p.Add(QStringLiteral("JzStyle"), name, ftString).Add(QStringLiteral("BZeroYingBu"), zero, ftBoolean);
                p.Add(QStringLiteral("Id"), rowId, ftInteger);
                g_SqlFunc->ExecSql(QStringLiteral(" update JzStyle set JzStyle = :JzStyle, "
                                                  " BZeroYingBu = :BZeroYingBu where Id = :Id "),
                                   p);
            };
            // Moving row 3 "A" down past row 4 "B": row 4 gets the placeholder, row 3 becomes "B",
            // row 4 becomes "A". Both records were read beforehand, so overwriting the rows loses
            // nothing.
            write(other, NewGuidText(), true);
            write(id, b.JzStyle, b.BZeroYingBu);
            write(other, a.JzStyle, a.BZeroYingBu);
            // Set only after all three writes, so the returned Id names the neighbour only when
            // the swap went through.
            target = other;
        });
    } catch (const Exception &) {
        // Exceptions of the program's own type pass unchanged; the handler below turns other
        // standard ones into that type, so callers have one type to catch.
        throw;
    } catch (const std::exception &e) {
        throw Exception(QString::fromUtf8(e.what()));
    }
    return target;
}
