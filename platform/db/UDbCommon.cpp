/*
 * Sorts field types into families and builds the sentences an operator reads when a value, a
 * record or a login is refused. The families decide which word names what a field accepts, and
 * that word goes into FieldText, which frames the refusals of a wrong value, an empty field and a
 * read-only field alike. Operator texts are looked up in one translation context, and the Chinese
 * source text stands when no translation is installed.
 */
#include "platform/db/UDbCommon.h"
#include <QCoreApplication>

// EAbort is declared over Exception and not over EDatabaseError, so a handler for database errors
// does not catch it.
void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}

bool IsStringType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftGuid;
}

bool IsIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
}

bool IsFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD;
}

bool IsDateTimeType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime;
}

bool IsBlobType(TFieldType t)
{
    return t == ftMemo || t == ftWideMemo || t == ftBlob || t == ftGraphic || t == ftBytes;
}

// Groups types differently from the predicates: ftCurrency and ftBCD are floats to IsFloatType but
// read as currency here, and ftVariant falls to "unknown".
QString FieldTypeName(TFieldType t)
{
    switch (t) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
        return QStringLiteral("string");
    case ftGuid:
        return QStringLiteral("GUID");
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
        return QStringLiteral("integer");
    case ftBoolean:
        return QStringLiteral("boolean");
    case ftFloat:
        return QStringLiteral("floating point");
    case ftCurrency:
    case ftBCD:
        return QStringLiteral("currency");
    case ftDate:
        return QStringLiteral("date");
    case ftTime:
        return QStringLiteral("time");
    case ftDateTime:
        return QStringLiteral("date and time");
    case ftMemo:
    case ftWideMemo:
        return QStringLiteral("memo");
    case ftBlob:
    case ftGraphic:
    case ftBytes:
        return QStringLiteral("binary");
    default:
        return QStringLiteral("unknown");
    }
}

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("vexo", text);
}

// What a field of the type takes, as the operator reads it.
QString ValueKindText(TFieldType t)
{
    if (IsIntegerType(t))
        return Tr("整数");
    // Money types are compared directly because IsFloatType would put them together with ftFloat.
    if (t == ftCurrency || t == ftBCD)
        return Tr("金额");
    if (t == ftFloat)
        return Tr("数值");
    if (t == ftBoolean)
        return Tr("是/否值");
    if (t == ftDate)
        return Tr("日期");
    if (t == ftTime)
        return Tr("时间");
    if (t == ftDateTime)
        return Tr("日期时间");
    return Tr("值");
}
} // namespace

QString FieldText(const QString &caption, const QString &says, const QString &context)
{
    // Trailing full stops, Latin or Chinese, are dropped because the pattern adds its own: "不能为空"
    // and "不能为空。" give the same sentence.
    QString text = says.trimmed();
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x3002)))
        text.chop(1);
    // One arg() call fills all places at once, so a "%1" inside a caption or a typed value stays
    // as it is.
    return Tr("%1\"%2\" %3。").arg(context, caption.trimmed(), text.trimmed());
}

QString InvalidFieldValueText(const QString &value, TFieldType type, const QString &field)
{
    return FieldText(field, Tr("须为%1，\"%2\" 不是%1").arg(ValueKindText(type), value));
}

QString FieldRequiredText(const QString &field)
{
    return FieldText(field, Tr("不能为空"));
}

int TextCharacters(const QString &text)
{
    // A surrogate pair advances the index twice but the count once: "𠮷a" has three UTF-16 units
    // and gives 2. An unpaired surrogate still counts as one.
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return count;
}

QString FieldTooLongText(const QString &field, int size, int length)
{
    return Tr("\"%1\" 最多只能有 %2 个字符，这里有 %3 个。").arg(field).arg(size).arg(length);
}

QString FieldReadOnlyText(const QString &field)
{
    return FieldText(field, Tr("不能修改"));
}

QString RowChangedText(bool deleting)
{
    return deleting ? Tr("这条记录已经被别的操作员修改或删除，没有删除。请刷新后再试。")
                    : Tr("这条记录已经被别的操作员修改或删除，没有保存。请刷新后再改。");
}

QString ConnectFailureReason(const EConnectFailed &e)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("vexo", text); };
    switch (e.Kind) {
    case EConnectFailed::ckUnreachable:
        return tr("数据库服务器 %1 无法连接（服务器没有运行，或者地址、端口不对，或者网络不通）。").arg(e.Server);
    case EConnectFailed::ckLoginRefused:
        return tr("数据库服务器 %1 拒绝了登录名 \"%2\" 的登录（登录名或口令不对，或者不允许从本机登录）。")
            .arg(e.Server, e.User.isEmpty() ? tr("本机用户") : e.User);
    case EConnectFailed::ckNoDatabase:
        return tr("数据库服务器 %1 上不存在数据库 \"%2\"。").arg(e.Server, e.Database);
    case EConnectFailed::ckOther:
        break;
    }
    // Reached for ckOther: the driver's own reason is preferred, and the exception's message
    // stands in when there is none.
    return e.Detail.isEmpty() ? e.Message() : e.Detail;
}
