#include "platform/db/UDbCommon.h"
#include <QCoreApplication>

void Abort() { throw EAbort(QStringLiteral("Operation aborted")); }

bool IsStringType(TFieldType t) { return t == ftString || t == ftWideString || t == ftFixedChar || t == ftGuid; }

bool IsIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
}

bool IsFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD; }

bool IsDateTimeType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

bool IsBlobType(TFieldType t)
{
    return t == ftMemo || t == ftWideMemo || t == ftBlob || t == ftGraphic || t == ftBytes;
}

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
    return e.Detail.isEmpty() ? e.Message() : e.Detail;
}
