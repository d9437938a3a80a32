/*
 * Builds the count and select statements of the guest search from one column, one operator and one
 * value or day range. Column names cannot be bound as parameters, so they are checked against an
 * identifier pattern before they are joined into the SQL, while the value goes into Params. Both
 * statements share the same condition and the same parameters, so the count matches the rows
 * selected. Bad input is reported by exception.
 */
#include "frontdesk/UFindGuestQuery.h"

#include "core/UdmConnect.h"
#include "platform/Exception.h"
#include "platform/db/UDbCommon.h"

#include <QRegularExpression>

namespace {

// Names that can stand in a statement as they are: a plain identifier.
bool IsPlainName(const QString &name)
{
    // Static, so the pattern is compiled once. It refuses an empty name, a leading digit and names
    // with spaces, dots or quotes inside.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

} // namespace

bool IsFindGuestDateField(const TQvCXField &field)
{
    return field.DataType == ftDateTime || field.DataType == ftDate;
}

QString FindGuestLikeValue(const QString &value)
{
    // Example: "50%_" becomes "%50!%!_%". The "!" itself is escaped too, otherwise a typed "!"
    // would change the meaning of the character after it.
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

void BuildFindGuestQuery(const TQvCXField &field, const TqvCmpSymbol &cmp, const QString &value, const QDate &from,
                         const QDate &to, const QString &sortColumn, TFindGuestQuery &q)
{
    // The number checks further down throw after Where and Params have been changed, so q is not
    // usable after an exception.
    if (!IsPlainName(field.FieldName))
        throw Exception(QStringLiteral("请选择查询字段。"));
    // By comparison code.
    static const QStringList operators = {QStringLiteral("="),  QStringLiteral("like"),   QStringLiteral("<>"),
                                          QStringLiteral("<"),  QStringLiteral("<="),     QStringLiteral(">"),
                                          QStringLiteral(">="), QStringLiteral("Between")};
    // The code is the index into the operator list, so this range must follow the length of that
    // list.
    if (cmp.Code < 0 || cmp.Code > 7)
        throw Exception(QStringLiteral("请选择比较符。"));
    const QString column = field.FieldName;
    const QString op = operators[cmp.Code];
    q.Params.Clear();
    // A date column is searched by range whichever operator was picked, and "Between" uses the two
    // days for any column type; value is ignored in both cases.
    if (IsFindGuestDateField(field) || cmp.Code == 7) {
        q.Where = QStringLiteral(" where %1 between :time1 and :time2 ").arg(column);
        q.Params.Add(QStringLiteral("time1"), QDateTime(from, QTime(0, 0, 0)), ftDateTime);
        // BETWEEN includes both ends, so the same day given twice covers that day from 00:00:00 to
        // 23:59:59.
        q.Params.Add(QStringLiteral("time2"), QDateTime(to, QTime(23, 59, 59)), ftDateTime);
    } else if (cmp.Code == 1) {
        // A number column is searched in its text form.
        const QString subject = IsIntegerType(field.DataType) || IsFloatType(field.DataType)
                                    ? QStringLiteral("cast(%1 as varchar(40))").arg(column)
                                    : column;
        q.Where = QStringLiteral(" where %1 like :CxValue escape '!' ").arg(subject);
        q.Params.Add(QStringLiteral("CxValue"), FindGuestLikeValue(value), ftString);
    } else {
        q.Where = QStringLiteral(" where %1 %2 :CxValue ").arg(column, op);
        // The value is bound in the column's own type. " 12 " is accepted for an integer column,
        // "12.5" is not.
        if (IsIntegerType(field.DataType)) {
            bool ok = false;
            const qlonglong number = value.trimmed().toLongLong(&ok);
            if (!ok)
                throw Exception(QStringLiteral("请输入数字。"));
            q.Params.Add(QStringLiteral("CxValue"), number, ftInteger);
        } else if (IsFloatType(field.DataType)) {
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            if (!ok)
                throw Exception(QStringLiteral("请输入数字。"));
            q.Params.Add(QStringLiteral("CxValue"), number, ftFloat);
        } else {
            q.Params.Add(QStringLiteral("CxValue"), value, ftString);
        }
    }
    // The sort column is joined into the text, so it must look like an identifier and exist in the
    // table; an empty one falls back to djlsh.
    const QString order = IsPlainName(sortColumn) && dmConnect->FieldExists(QStringLiteral("RuZhuDengJi"), sortColumn)
                              ? sortColumn
                              : QStringLiteral("djlsh");
    q.CountSql = QStringLiteral(" select count(*) from RuZhuDengJi ") + q.Where;
    q.SelectSql = QStringLiteral(" select * from RuZhuDengJi ") + q.Where + QStringLiteral(" order by ") + order;
}
