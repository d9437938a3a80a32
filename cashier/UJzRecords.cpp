/*
 * Turns the records window's choice into a parameterised query and runs the batch edits and
 * deletions on the same records. BuildJzQueryOption must run before BuildJzQuerySql, because it
 * fills the TSQLOption whose Condition the second function pastes into the select. Column names
 * are checked with IsJzQueryField before they reach a statement, and typed values go in as
 * parameters. The two batch functions loop over record numbers inside one QvTransaction, where an
 * exception for one record abandons the whole batch.
 */
#include "cashier/UJzRecords.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayQueryFields.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UDbCommon.h"

namespace {

// Indexed by TJzQueryInput::CmpCode, so the order must stay in step with those codes. Entry 7 is
// not reached through the index: BuildJzQueryOption either writes its own between or refuses code
// 7 first.
const char *const kSql[] = {"=", "like", "<>", "<", "<=", ">", ">=", "between"};

// Serves only the readable condition text; the query itself gets its times as QDateTime values.
QString DateTimeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Builds the list afresh on each call and returns copies, so the result does not depend on the
// local items.
QList<TQvCXField> JzQueryFields()
{
    TqvStrItems<TQvCXField> items;
    FillStayQueryFields(items, 1);
    QList<TQvCXField> list;
    for (int i = 0; i < items.Count(); ++i)
        list << *items.GetItem(i);
    return list;
}

// Compares without case and copies the entry to found only on a match, so on false the caller's
// field is left as it was. Callers then use the copy's FieldName, which has the list's spelling,
// rather than the name they were given.
bool IsJzQueryField(const QString &fieldName, TQvCXField *found)
{
    for (const TQvCXField &f : JzQueryFields())
        if (f.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = f;
            return true;
        }
    return false;
}

bool IsJzTimeField(const QString &fieldName)
{
    return fieldName.compare(QLatin1String("jzTime"), Qt::CaseInsensitive) == 0 ||
           fieldName.compare(QLatin1String("djTime"), Qt::CaseInsensitive) == 0;
}

// The character here must be the one LikeContains puts in front of wildcards; change both
// together. The blanks at both ends let the clause be joined straight to its neighbours.
QString LikeEscapeClause()
{
    return QStringLiteral(" escape '!' ");
}

// Puts ! before each !, % and _ and then wraps the text in %. Typing 50%_! gives %50!%!_!!%, and
// an empty text gives %%.
QString LikeContains(const QString &typed)
{
    QString v;
    for (const QChar c : typed) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            v += QLatin1Char('!');
        v += c;
    }
    return QLatin1Char('%') + v + QLatin1Char('%');
}

// Checks the column and comparison code first, then takes one of two routes: a time column is
// filtered by the period alone, while another column gets a comparison with :value plus the period
// on jzTime. Exceptions can come after opt has been partly filled, so a caller must not use opt
// after a throw.
void BuildJzQueryOption(const TJzQueryInput &in, TSQLOption &opt)
{
    TQvCXField field;
    if (!IsJzQueryField(in.FieldName, &field))
        throw Exception(QStringLiteral("查询字段 %1 无效。").arg(in.FieldName));
    if (in.CmpCode < 0 || in.CmpCode > 7)
        throw Exception(QStringLiteral("请选择比较符。 "));
    // The column is the list's own spelling, never the operator's text.
    const QString column = QStringLiteral("jz.") + field.FieldName;
    // Both ends are inclusive to the second: with From and To on the same day the period runs from
    // 00:00:00 to 23:59:59 of that day.
    opt.FromTime = QDateTime(in.From, QTime(0, 0, 0));
    opt.ToTime = QDateTime(in.To, QTime(23, 59, 59));
    // An option may be reused for another search, so an earlier "value" parameter must go before a
    // new one is added.
    opt.Params().Clear();
    const QString period =
        QStringLiteral(" 从 ") + DateTimeText(opt.FromTime) + QStringLiteral(" 至 ") + DateTimeText(opt.ToTime);
    // The period applies to the chosen time column itself, so djTime is filtered by djTime and not
    // by jzTime. Comparison and typed value are ignored here, and no "value" parameter is added.
    if (IsJzTimeField(field.FieldName)) {
        opt.Condition = QStringLiteral(" ") + column + QStringLiteral(" between :time1 and :time2 ");
        opt.ConditionText = in.FieldCaption + period;
        return;
    }
    // Code 7 passes the range check above for the sake of time columns; elsewhere there is only
    // one typed value, so between cannot be formed.
    if (in.CmpCode == 7)
        throw Exception(QStringLiteral("请选择比较符。 "));
    const bool like = in.CmpCode == 1;
    QString lhs = column;
    if (like) {
        // LIKE works on text, so other types are cast first; typing 12 for a numeric column then
        // finds 112 and 1200 as well.
        if (!IsStringType(field.DataType))
            lhs = QStringLiteral("cast(") + column + QStringLiteral(" as varchar(100))");
        opt.Params().Add(QStringLiteral("value"), LikeContains(in.Value), ftString);
    } else if (IsIntegerType(field.DataType) || IsFloatType(field.DataType)) {
        bool ok = false;
        const double number = in.Value.trimmed().toDouble(&ok);
        if (!ok)
            throw Exception(QStringLiteral("%1 的查询值必须是数字。").arg(in.FieldCaption));
        opt.Params().Add(QStringLiteral("value"), number, ftFloat);
    } else if (IsDateTimeType(field.DataType)) {
        // A full time is tried first, then a bare date, which stands for midnight. With "=" a bare
        // date therefore matches only values at exactly 00:00:00.
        QDateTime t = QDateTime::fromString(in.Value.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid())
            t = QDateTime(QDate::fromString(in.Value.trimmed(), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!t.isValid())
            throw Exception(QStringLiteral("%1 的查询值必须是日期。").arg(in.FieldCaption));
        opt.Params().Add(QStringLiteral("value"), t, ftDateTime);
    } else {
        opt.Params().Add(QStringLiteral("value"), in.Value, ftString);
    }
    // Only the operator from kSql and the checked column are joined in as text. The escape clause
    // has to follow :value directly, ahead of the "and" that starts the period.
    opt.Condition = QStringLiteral(" ") + lhs + QStringLiteral(" ") + QLatin1String(kSql[in.CmpCode]) +
                    QStringLiteral(" :value ") + (like ? LikeEscapeClause() : QString()) +
                    QStringLiteral(" and jz.jzTime between :time1 and :time2 ");
    // An empty LIKE value becomes %%, which matches any non-null value, so the text says "all"
    // instead of showing a blank.
    if (in.Value.isEmpty() && like)
        opt.ConditionText = in.FieldCaption + QStringLiteral(" ") + in.CmpCaption + QStringLiteral(" ") +
                            QStringLiteral("所有") + in.FieldCaption + QStringLiteral(",结帐时间从") +
                            DateTimeText(opt.FromTime) + QStringLiteral(" 至 ") + DateTimeText(opt.ToTime);
    else
        opt.ConditionText = in.FieldCaption + QStringLiteral(" ") + in.CmpCaption + QStringLiteral(" ") + in.Value +
                            QStringLiteral("  ,结帐时间从") + DateTimeText(opt.FromTime) + QStringLiteral(" 至 ") +
                            DateTimeText(opt.ToTime);
}

// Unlike the search column, an unknown sort name is not an error: the order falls back to djlsh.
// jzMoney and RentStyle are let through by name even when the searchable list lacks them.
QString BuildJzQuerySql(TSQLOption &opt, const QString &sortField)
{
    TQvCXField field;
    QString sort = QStringLiteral("djlsh");
    if (IsJzQueryField(sortField, &field))
        sort = field.FieldName;
    else if (sortField.compare(QLatin1String("jzMoney"), Qt::CaseInsensitive) == 0 ||
             sortField.compare(QLatin1String("RentStyle"), Qt::CaseInsensitive) == 0)
        sort = sortField;
    opt.SQL = QStringLiteral(" select * from lvkejiezhangjilu jz where ") + opt.Condition +
              QStringLiteral(" order by jz.") + sort;
    return opt.SQL;
}

// An unknown column gives an empty list without touching the database. Otherwise the name from the
// list is used both in the select and to read the result, since a column name cannot be bound as a
// parameter.
QStringList JzFieldValues(const QString &fieldName, const QDate &from, const QDate &to)
{
    TQvCXField field;
    if (!IsJzQueryField(fieldName, &field))
        return {};
    TqvSqlParams p;
    p.Add(QStringLiteral("fromtime"), QDateTime(from.addDays(-100), QTime(0, 0)), ftDateTime);
    p.Add(QStringLiteral("totime"), QDateTime(to, QTime(23, 59, 59)), ftDateTime);
    QStringList values;
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct ") + field.FieldName +
                                QStringLiteral(" from LvkeJieZhangJiLu where jzTime between :fromtime and :totime "),
                            field.FieldName, values, p);
    // Values the database counts as distinct may still arrive as equal strings; the first of them
    // is kept.
    values.removeDuplicates();
    return values;
}

// Loads each record into a fresh TRoomOption, sets the one field and calls the matching Apply
// method. The progress text is sent before the write, so it announces a step and does not confirm
// it. An empty list writes nothing.
void ChangeJzRecords(const std::vector<int> &djlshs, TJzBatchColumn column, const QString &value,
                     const std::function<void(const QString &)> &progress)
{
    QvTransaction([&] {
        for (int number : djlshs) {
            TRoomOption stay;
            stay.LoadByDjlsh(number, QStringLiteral("LvKeJieZhangJiLu"));
            if (column == TJzBatchColumn::JzDanWei) {
                stay.jzDanWei = value;
                if (progress)
                    progress(QStringLiteral("正在修改流水号为 %1 结帐记录的结帐单位，请稍后... ").arg(number));
                stay.ApplyJzDanWei();
            } else {
                stay.jzStyle = value;
                if (progress)
                    progress(QStringLiteral("正在修改流水号为 %1 结帐记录的结帐方式，请稍后...").arg(number));
                stay.ApplyJzStyle();
            }
        }
    });
}

// A number given twice makes the whole deletion fail: its second delete finds no row, and the
// exception ends the transaction.
void DeleteJzRecords(const std::vector<int> &djlshs, const std::function<void(const QString &)> &progress)
{
    QvTransaction([&] {
        for (int number : djlshs) {
            TqvSqlParams p;
            p.Add(QStringLiteral("djlsh"), number, ftInteger);
            // The team number must be read before the delete, because it is stored in the row
            // about to go and DeleteCheckOutDependants needs it.
            const int team = g_SqlFunc->QueryInt(
                QStringLiteral(" select Tuandui_id from LvKeJieZhangJiLu where djlsh = :djlsh "), p);
            if (progress)
                progress(QStringLiteral("正在删除流水号为 %1 的结帐记录及相关记录，请稍后...").arg(number));
            // Only a record that is still there: one undone meanwhile (its stay in house again, with its
            // consumption, deposits and room changes) or deleted at another desk refuses the whole deletion.
            if (hotelstay::ExecSqlRows(QStringLiteral(" delete from LvKeJieZhangJiLu where djlsh = :djlsh "), p) != 1)
                throw Exception(
                    QStringLiteral("流水号为 %1 的结帐记录不存在（已被反结帐或删除），没有删除任何记录。").arg(number));
            // Reached only when exactly one row was deleted, so dependants are not touched for a
            // record that was already gone.
            DeleteCheckOutDependants(number, team);
        }
    });
}
