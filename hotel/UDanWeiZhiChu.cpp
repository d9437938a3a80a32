/*
 * Stores the expense records of the table DanWeiZhiChu: it checks, inserts, changes and deletes
 * them, captions their lists and adds two later columns to the table. One column table drives
 * loading, saving and parameter binding, so these three handle the same fields. Insert and Update
 * both validate first, then bind through SetSqlParams and write inside QvTransaction; djNum is the
 * key that Update and deletion go by. The modifier's two columns stand outside the column table
 * and get real values in Update alone.
 */
#include "hotel/UDanWeiZhiChu.h"

#include "core/UColumnSpec.h"
#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFinanceSchema.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHotelSerials.h"
#include "hotel/UStayDbHelpers.h"

#include <cmath>

using namespace hotelstay;

namespace danweizhichu {

// The expense's columns, texts trimmed.
using R = TDanWeiZhiChu;
using C = TRecordColumn<TDanWeiZhiChu>;
namespace col = financeschema::expensecol;
// Each accessor returns a reference, so one entry can serve both reading and writing a field. A
// column added here reaches loading, saving and binding, but Update lists its columns by hand in
// its SQL and needs the same addition there.
const C kColumns[] = {
    C::Int(col::djNum, [](R &r) -> int & { return r.djNum; }),
    C::Text(col::BuMenName, [](R &r) -> QString & { return r.BuMenName; }),
    C::Text(col::Invoicekind, [](R &r) -> QString & { return r.Invoicekind; }),
    C::Text(col::InvoiceNum, [](R &r) -> QString & { return r.InvoiceNum; }),
    C::Text(col::PayItemName, [](R &r) -> QString & { return r.PayItemName; }),
    C::Date(col::PayTime, [](R &r) -> QDateTime & { return r.PayTime; }),
    C::Money(col::PayOutMoney, [](R &r) -> double & { return r.PayOutMoney; }),
    C::Text(col::Company, [](R &r) -> QString & { return r.Company; }),
    C::Text(col::Payee, [](R &r) -> QString & { return r.Payee; }),
    C::Text(col::ExecuteBy, [](R &r) -> QString & { return r.ExecuteBy; }),
    C::Text(col::PermitBy, [](R &r) -> QString & { return r.PermitBy; }),
    C::Date(col::djTime, [](R &r) -> QDateTime & { return r.djTime; }),
    C::Text(col::djYuan, [](R &r) -> QString & { return r.djYuan; }),
    C::Text(col::StrMemo, [](R &r) -> QString & { return r.StrMemo; }),
};

} // namespace danweizhichu

void TDanWeiZhiChu::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(danweizhichu::kColumns, *this, ds);
}

void TDanWeiZhiChu::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(danweizhichu::kColumns, *this, ds);
}

void TDanWeiZhiChu::SetSqlParams(TqvSqlParams &p) const
{
    BindColumns(danweizhichu::kColumns, *this, p);
    // Who changed the expense last and when: empty here, set by Update.
    p.Add(QLatin1String(financeschema::expensecol::ModifyYuan), QString(), ftString);
    // An invalid QVariant carries no type of its own, hence the explicit ftDateTime.
    p.Add(QLatin1String(financeschema::expensecol::ModifyTime), QVariant(), ftDateTime);
}

void TDanWeiZhiChu::Validate() const
{
    // Trimming serves the test only: a name made of spaces is refused, while the field itself
    // stays as entered.
    if (BuMenName.trimmed().isEmpty())
        throw Exception(QStringLiteral("请选择部门名称。"));
    if (PayItemName.trimmed().isEmpty())
        throw Exception(QStringLiteral("请输入支出项目。"));
    // The isfinite test is needed because NaN <= 0 is false, so NaN would otherwise pass, as would
    // positive infinity. 0 and -5 are refused, 0.01 is accepted.
    if (!std::isfinite(PayOutMoney) || PayOutMoney <= 0)
        throw Exception(QStringLiteral("支付金额必须大于 0 。"));
}

void TDanWeiZhiChu::Insert()
{
    Validate();
    // The work is done on a copy, so an exception in the transaction leaves this object with its
    // former djNum, djTime and djYuan; the copy is taken over only after QvTransaction has
    // returned.
    TDanWeiZhiChu row = *this;
    row.djYuan = g_LoginUser.strName;
    const QString sql = dmConnect->BuildInsertSql(QStringLiteral("DanWeiZhiChu"));
    QvTransaction([&] {
        // Number and server time must be set before SetSqlParams, which binds the values the row
        // holds at that moment.
        row.djNum = NextHotelSerial(THotelSerial::ExpenseNum);
        row.djTime = dmConnect->GetServerTime();
        TqvSqlParams p;
        row.SetSqlParams(p);
        g_SqlFunc->ExecSql(sql, p);
    });
    *this = row;
}

void TDanWeiZhiChu::Update() const
{
    Validate();
    TqvSqlParams p;
    SetSqlParams(p);
    // Replaces the empty values that SetSqlParams has just added, so it has to come after that
    // call. The object itself has no field for the modifier and stays unchanged.
    p.Params()->FindParam(QStringLiteral("ModifyYuan"))->Value = g_LoginUser.strName;
    p.Params()->FindParam(QStringLiteral("ModifyTime"))->Value = dmConnect->GetServerTime();
    QvTransaction([&] {
        // djTime and djYuan are bound too but missing from the set list, so a change keeps the
        // original entry time and operator.
        const int rows =
            ExecSqlRows(QStringLiteral(" update DanWeiZhiChu set BuMenName = :BuMenName , Invoicekind = :Invoicekind , "
                                       " InvoiceNum = :InvoiceNum , PayItemName = :PayItemName , PayTime = :PayTime , "
                                       " PayOutMoney = :PayOutMoney , Company = :Company , Payee = :Payee , "
                                       " ExecuteBy = :ExecuteBy , PermitBy = :PermitBy , StrMemo = :StrMemo , "
                                       " ModifyYuan = :ModifyYuan , ModifyTime = :ModifyTime where djNum = :djNum "),
                        p);
        // If another desk has deleted the expense, the update matches 0 rows; throwing inside the
        // transaction body reports this instead of letting the change pass as stored.
        if (rows != 1)
            throw Exception(QStringLiteral("登记序号为 %1 的支出记录已经不存在。").arg(djNum));
    });
}

// Highest stored number plus one, so 41 gives 42. Nothing is reserved, and Insert takes its number
// from NextHotelSerial instead.
int NextDanWeiZhiChuNum()
{
    return g_SqlFunc->QueryInt(QStringLiteral(" select max(djNum) from DanWeiZhiChu ")) + 1;
}

void DeleteDanWeiZhiChu(int djNum)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djNum"), djNum, ftInteger);
    QvTransaction([&] { g_SqlFunc->ExecSql(QStringLiteral(" delete from DanWeiZhiChu where djNum = :djNum "), p); });
}

void SetDanWeiZhiChuCaptions(TDataSet *ds)
{
    // Display widths in characters.
    static constexpr TqvColumnSpec columns[] = {{"djNum", "登记序号", 0, colLeft},
                                                {"BuMenName", "部门名称", 15},
                                                {"Invoicekind", "凭证种类", 15},
                                                {"InvoiceNum", "凭证号码", 15},
                                                {"PayItemName", "支出项目", 20},
                                                {"PayTime", "支付日期", 10},
                                                {"PayOutMoney", "支付金额", 15, colMoney},
                                                {"Company", "收款单位", 20},
                                                {"Payee", "收款人", 10},
                                                {"ExecuteBy", "经办人", 10},
                                                {"PermitBy", "批准人", 10},
                                                {"djTime", "登记时间", 20},
                                                {"djYuan", "登记员", 10},
                                                {"StrMemo", "备注", 0, colHidden},
                                                {"Id", "", 0, colHidden | colOptional},
                                                {"ModifyYuan", "修改员", 0, colOptional},
                                                {"ModifyTime", "修改时间", 0, colOptional}};
    ApplyFieldSpecs(ds, columns);
}

void UpgradeDanWeiZhiChuTable()
{
    if (!dmConnect->TableExists(QStringLiteral("DanWeiZhiChu")))
        return;
    const bool sqlite = dmConnect->Dialect() == TSqlDialect::Sqlite;
    dmConnect->AddFieldIfMissing(QStringLiteral("DanWeiZhiChu"), QStringLiteral("ModifyYuan"), HotelTextColumn());
    // Update names both columns in its SQL, so the table must have them before an expense can be
    // changed.
    dmConnect->AddFieldIfMissing(QStringLiteral("DanWeiZhiChu"), QStringLiteral("ModifyTime"),
                                 sqlite ? QStringLiteral(" datetime ") : QStringLiteral(" timestamp(0) "));
}
