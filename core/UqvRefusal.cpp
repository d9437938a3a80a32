#include "core/UqvRefusal.h"

#include "platform/db/UDbCommon.h"
#include "platform/db/UField.h"

TqvRefusal FieldRefusal(const TField *field, const QString &says, const QString &context)
{
    return {field->FieldName(), FieldText(field->Caption(), says, context)};
}

TqvRefusal FieldEmptyRefusal(const TField *field, const QString &says)
{
    return FieldRefusal(field, says.isEmpty() ? QStringLiteral("不能为空") : says);
}

TqvRefusal FieldTakenRefusal(const TField *field, const QString &value)
{
    return FieldRefusal(field, value.trimmed() + QStringLiteral(" 已经存在"));
}
