#include "platform/db/UDbCommon.h"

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
