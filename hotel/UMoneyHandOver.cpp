/*
 * Records the money one operator passes to another, one table row per item, and keeps the table
 * itself up to date. A single column list drives both loading a row and binding its parameters, so
 * a record goes from data set to fields to insert statement under the same names. The batch save
 * checks the whole list first, then stamps copies of the items and inserts them in one
 * transaction. The insert needs the table to exist, which the upgrade routine sees to.
 */
#include "hotel/UMoneyHandOver.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFinanceSchema.h"
#include "hotel/UStayDbHelpers.h"

#include <cmath>

using namespace hotelstay;

const char *const kMoneyHandOverTable = financeschema::kHandOvers;

TMoneyHandOver::TMoneyHandOver()
{
    Clear();
}

// The server clock is asked only when there is a connection object, so a record can be built
// before the database is up; its time is then null. Copying a record does not come through here
// and keeps the time it had.
void TMoneyHandOver::Clear()
{
    HandOverMoney = 0;
    MoneyKind = QStringLiteral("人民币");
    HandOverPerson.clear();
    HandOverTime = dmConnect ? dmConnect->GetServerTime() : QDateTime();
    TakeOverPerson.clear();
    strMemo.clear();
}

namespace moneyhandover {

// The hand-over item's columns: texts are read and bound as they stand.
using R = TMoneyHandOver;
using C = TRecordColumn<TMoneyHandOver>;
namespace col = financeschema::handovercol;
// Each accessor returns a reference, so one entry serves both directions: loading writes through
// it and binding reads through it. A new stored field needs an entry here, or it is neither loaded
// nor saved.
const C kColumns[] = {
    C::Money(col::HandOverMoney, [](R &r) -> double & { return r.HandOverMoney; }),
    C::Text(
        col::MoneyKind, [](R &r) -> QString & { return r.MoneyKind; }, cfLoadAsIs | cfBindAsIs),
    C::Text(
        col::HandOverPerson, [](R &r) -> QString & { return r.HandOverPerson; }, cfLoadAsIs | cfBindAsIs),
    C::Date(col::HandOverTime, [](R &r) -> QDateTime & { return r.HandOverTime; }),
    C::Text(
        col::TakeOverPerson, [](R &r) -> QString & { return r.TakeOverPerson; }, cfLoadAsIs | cfBindAsIs),
    C::Text(
        col::strMemo, [](R &r) -> QString & { return r.strMemo; }, cfLoadAsIs | cfBindAsIs),
};

} // namespace moneyhandover

void TMoneyHandOver::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(moneyhandover::kColumns, *this, ds);
}

void TMoneyHandOver::SetSqlParams(TqvSqlParams &p) const
{
    BindColumns(moneyhandover::kColumns, *this, p);
}

// Takes the statement from the caller so that a batch builds it once. It checks nothing and opens
// no transaction; SaveMoneyHandOverItems does both around it.
void TMoneyHandOver::Insert(const QString &insertSql) const
{
    TqvSqlParams p;
    SetSqlParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

QString HandOverMoneyText(double value)
{
    // Two decimals, thousands grouped, always a digit before the point.
    QString digits = QString::number(std::fabs(value), 'f', 2);
    // Works from the point leftwards, so a comma already inserted never shifts the places still to
    // come. For 1234567.80 the point is at 7 and commas go in at 4 and 1; for 123.00 the start is
    // 0 and nothing is inserted.
    for (int i = int(digits.indexOf(QLatin1Char('.'))) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    // The sign is added after grouping: a minus among the digits would count as a digit, and
    // -123.00 would come out as "-,123.00". So -1234.5 reads "￥-1,234.50".
    return QStringLiteral("￥") + (value < 0 ? QStringLiteral("-") : QString()) + digits;
}

QString TMoneyHandOver::HtmlInfo() const
{
    // The value goes into the markup as it stands, so the caller must escape it. The four typed
    // texts are escaped below; time and amount are formatted here from a date and a number. The
    // label brings its own complete cell.
    auto row = [](const char *label, const QString &value, const char *end) {
        return QStringLiteral("<tr border=1 >") + QString::fromUtf8(label) + QStringLiteral("<td align=left><a>") +
               value + QStringLiteral("</a></td>") + QLatin1String(end);
    };
    QString html = QStringLiteral("<center><h4>财务交接信息</h4></center><br>") +
                   QStringLiteral("<hr color=red ><br>") +
                   QStringLiteral("<table border=1 borderwidth=thin bordercolor=lightslategray style='border-collapse: "
                                  "collapse' cellspacing=1 cellpadding=2 >");
    html += row("<td align=left>交接时间:</td>", HandOverTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), "</tr>");
    html += row("<td align=left >交接金额:</td>", HandOverMoneyText(HandOverMoney), "</tr align='left' >");
    html += row("<td align=left>币种:</td>", MoneyKind.toHtmlEscaped(), "</tr>");
    html += row("<td align=left>移交人:</td>", HandOverPerson.toHtmlEscaped(), "</tr>");
    html += row("<td align=left>接管人:</td>", TakeOverPerson.toHtmlEscaped(), "</tr>");
    html += row("<td align=left>备注:</td>", strMemo.toHtmlEscaped(), "</tr>");
    html += QStringLiteral("</table>");
    return html;
}

// Overwrites this record with the current row before describing it, so unsaved values in the
// object are lost.
QString TMoneyHandOver::GetHtmlInfo(TDataSet *ds)
{
    LoadFromDataSet(ds);
    return HtmlInfo();
}

QString GetMoneyHandOverInsertSql()
{
    return dmConnect->BuildInsertSql(QLatin1String(kMoneyHandOverTable));
}

void SaveMoneyHandOverItems(const TqvItems<TMoneyHandOver> &items, const TLoginUser &handOver,
                            const TLoginUser &takeOver, const double *expectedTotal)
{
    if (items.Count() == 0)
        throw Exception(QStringLiteral("请输入要移交的款项。"));
    if (!handOver.IsLoggedIn() || !takeOver.IsLoggedIn())
        throw Exception(QStringLiteral("移交人和接管人都必须通过密码验证。"));
    // Trimmed and compared without case, so "desk1" and " DESK1 " count as one operator.
    if (handOver.strName.trimmed().compare(takeOver.strName.trimmed(), Qt::CaseInsensitive) == 0)
        throw Exception(QStringLiteral("移交人和接管人不能是同一个操作员。"));
    double total = 0;
    for (int i = 0; i < items.Count(); ++i) {
        const TMoneyHandOver *item = items.GetItem(i);
        // The finite test is needed beside the sign test: NaN <= 0 is false, so NaN would pass as
        // a valid amount and spoil the total.
        if (!std::isfinite(item->HandOverMoney) || item->HandOverMoney <= 0)
            throw Exception(QStringLiteral("移交金额必须大于 0 。"));
        if (item->MoneyKind.trimmed().isEmpty())
            throw Exception(QStringLiteral("请选择币种。"));
        total += item->HandOverMoney;
    }
    // Compared in whole cents, because sums of doubles drift: 0.1 + 0.2 is not exactly 0.3, but
    // both round to 30. A null pointer skips the comparison.
    if (expectedTotal && std::llround(total * 100) != std::llround(*expectedTotal * 100))
        throw Exception(QStringLiteral("移交款项合计 %1 与应交金额 %2 不符，请核对。")
                            .arg(HandOverMoneyText(total), HandOverMoneyText(*expectedTotal)));
    const QString sql = GetMoneyHandOverInsertSql();
    try {
        QvTransaction([&] {
            for (int i = 0; i < items.Count(); ++i) {
                // Stamps a copy, so the caller's list stays as typed and can be corrected and
                // saved again after a failure. Names or times already in the items are ignored.
                TMoneyHandOver item = *items.GetItem(i);
                item.HandOverPerson = handOver.strName;
                item.TakeOverPerson = takeOver.strName;
                item.HandOverTime = takeOver.LoginTime();
                item.Insert(sql);
            }
        });
    } catch (const EFieldTooLong &) {
        throw; // a text too long for its column, said at the box the operator typed it into
    } catch (const Exception &e) {
        // Only the message survives this rethrow, not the exception's type, which is why the
        // too-long text has to be caught ahead of it.
        throw Exception(e.Message());
    }
}

void UpgradeMoneyHandOverTable()
{
    const QString table = QLatin1String(kMoneyHandOverTable);
    QvTransaction([&] {
        if (dmConnect->TableExists(table)) {
            TqvSqlParams p;
            p.Add(QStringLiteral("MoneyKind"), QStringLiteral("人民币"), ftString);
            g_SqlFunc->ExecSql(
                QStringLiteral(" update MoneyHandOver set MoneyKind = :MoneyKind where MoneyKind is null "), p);
            // Leaves only the lambda, so the transaction still ends normally with the update in
            // it.
            return;
        }
        // Reached only when the table is missing, so there are no hand-over rows to lose.
        dmConnect->RecreateTable(table);
        if (!dmConnect->TableExists(QStringLiteral("ReadyMoneyHandOver")))
            return;
        TqvSqlParams p;
        p.Add(QStringLiteral("MoneyKind"), QStringLiteral("人民币"), ftString);
        g_SqlFunc->ExecSql(
            QStringLiteral(" Insert into MoneyHandOver "
                           "( HandOverMoney,MoneyKind,HandOverPerson,HandOverTime,TakeOverPerson,strMemo )"
                           " select ReadyMoney, :MoneyKind, HandOverPerson, HandOverTime, TakeOverPerson, BeiZhu"
                           " from ReadyMoneyHandOver "),
            p);
        // Dropped only after the copy has succeeded, in the same transaction. Later runs find the
        // new table and take the branch above, so the old rows cannot be copied twice.
        dmConnect->DropTableIfExists(QStringLiteral("ReadyMoneyHandOver"));
    });
}

void SetMoneyHandOverCaptions(TDataSet *ds)
{
    const std::pair<const char *, const char *> captions[] = {
        {"HandOverMoney", "移交金额"}, {"MoneyKind", "币种"},        {"HandOverPerson", "移交人"},
        {"HandOverTime", "移交时间"},  {"TakeOverPerson", "接管人"}, {"strMemo", "备注"}};
    for (const auto &c : captions)
        Req(ds, c.first)->SetDisplayLabel(QString::fromUtf8(c.second));
    // The captioned columns are used without a test, so the data set must contain them; Id may be
    // absent and is hidden when present.
    Req(ds, "HandOverMoney")->OnGetText = &TdmConnect::CurrencyGetText;
    if (TField *id = Opt(ds, "Id"))
        id->SetVisible(false);
}
