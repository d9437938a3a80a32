/*
 * Builds refusals about a data set field; the empty and taken forms supply their wording and leave
 * the caption to FieldRefusal.
 */
#include "core/UqvRefusal.h"

#include "platform/db/UDbCommon.h"
#include "platform/db/UField.h"

TqvRefusal FieldRefusal(const TField *field, const QString &says, const QString &context, const QString &unnamed)
{
    QString caption = field->Caption();
    // A caption equal to the field name, ignoring case, counts as no caption: field "Dept"
    // captioned "dept" reads as `unnamed` when that is given.
    if (!unnamed.isEmpty() && caption.compare(field->FieldName(), Qt::CaseInsensitive) == 0)
        caption = unnamed; // nothing names the field: the caption it is known by
    return {field->FieldName(), FieldText(caption, says, context)};
}

TqvRefusal FieldEmptyRefusal(const TField *field, const QString &says, const QString &unnamed)
{
    return FieldRefusal(field, says.isEmpty() ? QStringLiteral("不能为空") : says, QString(), unnamed);
}

TqvRefusal FieldTakenRefusal(const TField *field, const QString &value, const QString &unnamed)
{
    return FieldRefusal(field, value.trimmed() + QStringLiteral(" 已经存在"), QString(), unnamed);
}
