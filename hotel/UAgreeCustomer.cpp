/*
 * Reads, checks, saves and deletes agreement customers and their room prices. One table,
 * kCustomerColumns, drives loading, parameter binding, the SQL text and the captions, which keeps
 * them in step. Saving and deleting run inside QvTransaction, and a broken rule throws out of the
 * block before the statements after it run. The two data-set validators apply similar rules to a
 * grid's row, but name the field concerned in their refusal.
 */
#include "hotel/UAgreeCustomer.h"

#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/UqvRefusal.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UAgreementSchema.h"
#include "platform/db/UADODataSet.h"

double TAgreeRoomPrice::Lookup(const QString &agreementCode, const QString &roomLevel)
{
    AgreementCode = agreementCode;
    RoomLevel = roomLevel;
    // Reset before the query, so that a query that throws does not leave the price of an earlier
    // lookup here.
    FangJia = 0;
    TqvSqlParams p;
    // Trimmed for the query alone; the members above keep the texts as they were passed.
    p.Add(QStringLiteral("AgreementCode"), agreementCode.trimmed(), ftString);
    p.Add(QStringLiteral("RoomLevel"), roomLevel.trimmed(), ftString);
    FangJia =
        g_SqlFunc->QueryFloat(QStringLiteral(" select FangJia from AgreementRoomPrice ") +
                                  QStringLiteral(" where AgreementCode = :AgreementCode and RoomLevel = :RoomLevel "),
                              p);
    return FangJia;
}

double GetAgreementRoomPrice(const QString &agreementCode, const QString &roomLevel)
{
    TAgreeRoomPrice price;
    return price.Lookup(agreementCode, roomLevel);
}

// --- customers ------------------------------------------------------------------------------------------

namespace {

namespace agreecustomer {

// The customer's fourteen columns, all texts (loaded and bound trimmed).
using R = TAgreeCustomer;
using C = TRecordColumn<TAgreeCustomer>;
namespace col = agreementschema::col;
// The order matters, because SetAgreementCustomerCaptions pairs its texts with these entries by
// position. Each accessor returns a reference to the member, so one entry serves both loading and
// binding.
const C kCustomerColumns[] = {
    C::Text(col::AgreementCode, [](R &r) -> QString & { return r.AgreementCode; }),
    C::Text(col::JDDX, [](R &r) -> QString & { return r.JDDX; }),
    C::Text(col::SalesMan, [](R &r) -> QString & { return r.SalesMan; }),
    C::Text(col::jddxPhone, [](R &r) -> QString & { return r.jddxPhone; }),
    C::Text(col::jddxEmail, [](R &r) -> QString & { return r.jddxEmail; }),
    C::Text(col::lxDanWei, [](R &r) -> QString & { return r.lxDanWei; }),
    C::Text(col::lxRen, [](R &r) -> QString & { return r.lxRen; }),
    C::Text(col::lxPhone, [](R &r) -> QString & { return r.lxPhone; }),
    C::Text(col::lxEmail, [](R &r) -> QString & { return r.lxEmail; }),
    C::Text(col::JieDaiRen, [](R &r) -> QString & { return r.JieDaiRen; }),
    C::Text(col::jzDanWei, [](R &r) -> QString & { return r.jzDanWei; }),
    C::Text(col::jzFuZeRen, [](R &r) -> QString & { return r.jzFuZeRen; }),
    C::Text(col::Address, [](R &r) -> QString & { return r.Address; }),
    C::Text(col::strMemo, [](R &r) -> QString & { return r.strMemo; }),
};

} // namespace agreecustomer
using agreecustomer::kCustomerColumns;

constexpr int kCustomerColumnCount = int(sizeof(kCustomerColumns) / sizeof(kCustomerColumns[0]));

// Counts rows, so an unknown code gives 0 and false rather than an empty result.
bool CodeInUse(const QString &code)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("AgreementCode"), code.trimmed(), ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(AgreementCode) as Cnt from AgreementCustomer "
                                              " where AgreementCode = :AgreementCode "),
                               p) > 0;
}

} // namespace

void TAgreeCustomer::LoadFromDataSet(TDataSet *ds)
{
    // Without an open data set the record keeps its old values; it is not cleared.
    if (!ds || !ds->Active())
        return;
    LoadColumns(kCustomerColumns, *this, ds);
}

bool TAgreeCustomer::LoadByCode(const QString &code)
{
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral(" select * from AgreementCustomer  where AgreementCode = :agreeCode "));
    q.Parameters.ParamByName(QStringLiteral("agreeCode"))->Value = code.trimmed();
    q.Open();
    // Returns before loading, so a code that is not found leaves the record as it was.
    if (q.IsEmpty())
        return false;
    LoadFromDataSet(&q);
    return true;
}

bool TAgreeCustomer::Exists() const
{
    return CodeInUse(AgreementCode);
}

void TAgreeCustomer::Validate(const QString &oldCode) const
{
    if (AgreementCode.trimmed().isEmpty())
        throw Exception(QStringLiteral("会员(协议)编号不能为空。"));
    if (JDDX.trimmed().isEmpty())
        throw Exception(QStringLiteral("会员(协议)客户名称不能为空。"));
    // Comes last because it is the one check that may query the database, and by now the code is
    // known to be filled.
    if (CodeTaken(oldCode))
        throw Exception(QStringLiteral("会员(协议)编号 %1 已经存在。").arg(AgreementCode.trimmed()));
}

bool TAgreeCustomer::CodeTaken(const QString &oldCode) const
{
    // An empty old code means a new customer. Going from hz001 to HZ001 is no change here, so a
    // customer does not collide with its own row; going from hz001 to hz002 is looked up.
    const bool changed =
        oldCode.trimmed().isEmpty() || oldCode.trimmed().compare(AgreementCode.trimmed(), Qt::CaseInsensitive) != 0;
    return changed && Exists();
}

void SaveAgreementCustomer(const TAgreeCustomer &customer, const QString &oldCode)
{
    customer.Validate(oldCode);
    TqvSqlParams p;
    BindColumns(kCustomerColumns, customer, p);
    // Each column yields three pieces: for JDDX the name JDDX, the placeholder :JDDX and the
    // assignment JDDX = :JDDX. The SQL text is built from column names alone, while the values
    // travel as parameters.
    QStringList columns, values, sets;
    for (const auto &c : kCustomerColumns) {
        const QString name = QLatin1String(c.name);
        columns << name;
        values << QLatin1Char(':') + name;
        sets << name + QStringLiteral(" = :") + name;
    }
    // The old code needs a parameter of its own, since the update writes the new AgreementCode
    // while searching for the old one.
    p.Add(QStringLiteral("oldCode"), oldCode.trimmed(), ftString);
    QvTransaction([&] {
        if (oldCode.trimmed().isEmpty()) {
            g_SqlFunc->ExecSql(QStringLiteral(" insert into AgreementCustomer (") + columns.join(QLatin1Char(',')) +
                                   QStringLiteral(") values (") + values.join(QLatin1Char(',')) + QStringLiteral(")"),
                               p);
            return;
        }
        // Without this check, updating a customer that has been deleted meanwhile would match no
        // row and look like a successful save.
        if (!CodeInUse(oldCode))
            throw Exception(QStringLiteral("编号为 %1 的会员(协议)客户不存在。").arg(oldCode.trimmed()));
        g_SqlFunc->ExecSql(QStringLiteral(" update AgreementCustomer set ") + sets.join(QLatin1Char(',')) +
                               QStringLiteral(" where AgreementCode = :oldCode "),
                           p);
        // Prices refer to their customer by code, so they have to move to a changed code in the
        // same transaction, or the customer would lose them.
        g_SqlFunc->ExecSql(
            QStringLiteral(
                " update AgreementRoomPrice set AgreementCode = :AgreementCode where AgreementCode = :oldCode "),
            p);
    });
}

void DeleteAgreementCustomer(const QString &code)
{
    QvTransaction([&] {
        // The prices carry the customer's code and would be left without an owner if the customer
        // row alone were deleted.
        DeleteAgreementRoomPrices(code);
        TqvSqlParams p;
        p.Add(QStringLiteral("AgreementCode"), code.trimmed(), ftString);
        g_SqlFunc->ExecSql(QStringLiteral(" delete from AgreementCustomer where AgreementCode = :AgreementCode "), p);
    });
}

void SaveAgreementRoomPrices(const QString &code, const QList<TAgreeRoomPrice> &prices)
{
    const QString member = code.trimmed();
    // The checks that need no database run before the transaction opens. The trimmed levels
    // collected here serve both the duplicate check and the lookup of existing levels further
    // down.
    QStringList levels;
    for (const TAgreeRoomPrice &price : prices) {
        const QString level = price.RoomLevel.trimmed();
        if (level.isEmpty())
            throw Exception(QStringLiteral("请选择客房等级。"));
        // Written as a negated >= so that NaN, for which every ordered comparison is false, is
        // refused too; a test for < 0 would let it through. A price of 0 is accepted.
        if (!(price.FangJia >= 0))
            throw Exception(QStringLiteral("%1 的会员房价不能小于 0 。").arg(level));
        // Case is ignored, so Deluxe and DELUXE count as the same level given twice.
        if (levels.contains(level, Qt::CaseInsensitive))
            throw Exception(QStringLiteral("客房等级 %1 的会员房价重复设置。").arg(level));
        levels << level;
    }
    QvTransaction([&] {
        if (!CodeInUse(member))
            throw Exception(QStringLiteral("编号为 %1 的会员(协议)客户不存在。").arg(member));
        for (const QString &level : levels) {
            // A level is known through the rooms that carry it. One that no room has is refused
            // here, before the old prices are deleted.
            TqvSqlParams p;
            p.Add(QStringLiteral("kfDengJi"), level, ftString);
            if (g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from FangJianSheZhi where kfDengJi = :kfDengJi "),
                                    p) == 0)
                throw Exception(QStringLiteral("客房等级 %1 不存在，请重新选择。").arg(level));
        }
        // The old prices go and the whole list is inserted, so a level missing from the list loses
        // its price, and an empty list removes them all.
        DeleteAgreementRoomPrices(member);
        for (const TAgreeRoomPrice &price : prices) {
            TqvSqlParams p;
            p.Add(QStringLiteral("AgreementCode"), member, ftString);
            p.Add(QStringLiteral("RoomLevel"), price.RoomLevel.trimmed(), ftString);
            p.Add(QStringLiteral("FangJia"), price.FangJia, ftCurrency);
            g_SqlFunc->ExecSql(QStringLiteral(" insert into AgreementRoomPrice (AgreementCode, RoomLevel, FangJia) "
                                              " values (:AgreementCode, :RoomLevel, :FangJia) "),
                               p);
        }
    });
}

void DeleteAgreementRoomPrices(const QString &code)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("AgreementCode"), code.trimmed(), ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" delete from AgreementRoomPrice   where AgreementCode = :AgreementCode "), p);
}

void SetAgreementCustomerCaptions(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    // The texts stand in the order of kCustomerColumns, fourteen in both. A new column needs its
    // caption at the same position: the loop runs to kCustomerColumnCount and would otherwise mix
    // up captions or read past the end of this array.
    const char *const captions[] = {"会员(协议)编号",
                                    "会员名称.协议单位",
                                    "销售员",
                                    "会员电话",
                                    "会员Email ",
                                    "联系单位",
                                    "联系人",
                                    "联系电话",
                                    "联系 Email",
                                    "总台接待人",
                                    "结帐单位(由谁付款)",
                                    "负责人或结帐人",
                                    "会员地址",
                                    "备注"};
    for (int i = 0; i < kCustomerColumnCount; ++i)
        ds->FieldByName(QLatin1String(kCustomerColumns[i].name))->SetDisplayLabel(QString::fromUtf8(captions[i]));
    // Id may be absent from the query, unlike the customer columns, so it is looked up with
    // FindField and checked for null.
    if (TField *id = ds->FindField(QStringLiteral("Id")))
        id->SetVisible(false);
}

void SetAgreeRoomPriceCaptions(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    for (const char *name : {"Id", "AgreementCode"})
        if (TField *f = ds->FindField(QLatin1String(name)))
            f->SetVisible(false);
    TField *level = ds->FieldByName(QStringLiteral("RoomLevel"));
    level->SetDisplayLabel(QStringLiteral("客房等级"));
    level->SetDisplayWidth(30);
    TField *price = ds->FieldByName(QStringLiteral("FangJia"));
    price->SetDisplayLabel(QStringLiteral("会员房价"));
    price->OnGetText = &TdmConnect::CurrencyGetText;
}

void ValidateAgreementCustomer(TDataSet *ds)
{
    // The grid's row is read into a record, so that CodeTaken decides for the grid exactly as it
    // does for Validate.
    TAgreeCustomer customer;
    customer.LoadFromDataSet(ds);
    TField *code = ds->FieldByName(QStringLiteral("AgreementCode"));
    QString oldCode;
    // A row being inserted has no stored code, and an empty oldCode tells CodeTaken so. For an
    // edited row the field already holds the new text, hence OldValue for the code before the
    // edit.
    if (ds->State() != dsInsert) {
        oldCode = code->OldValue().toString().trimmed();
        if (oldCode.isEmpty())
            oldCode = customer.AgreementCode;
    }
    // The rules of Validate, each refusing its field at the grid's cell.
    if (customer.AgreementCode.trimmed().isEmpty())
        throw EqvRefused(FieldEmptyRefusal(code));
    if (customer.JDDX.trimmed().isEmpty())
        throw EqvRefused(FieldEmptyRefusal(ds->FieldByName(QStringLiteral("JDDX"))));
    if (customer.CodeTaken(oldCode))
        throw EqvRefused(FieldTakenRefusal(code, customer.AgreementCode));
}

void ValidateAgreeRoomPrice(TDataSet *ds)
{
    if (TField *level = ds->FieldByName(QStringLiteral("RoomLevel")); level->AsString().trimmed().isEmpty())
        throw EqvRefused(FieldEmptyRefusal(level));
    // A price of 0 passes, as it does in SaveAgreementRoomPrices.
    if (TField *price = ds->FieldByName(QStringLiteral("FangJia")); price->AsCurrency() < 0)
        throw EqvRefused(FieldRefusal(price, QStringLiteral("不能小于 0")));
}
