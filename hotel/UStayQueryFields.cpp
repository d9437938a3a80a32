/*
 * Builds the list of stay columns an operator can search by. It opens an empty select on the
 * in-house table, has the fields captioned and appends those named in a fixed list. The in-house
 * table serves the checked-out mode too, because both stay tables share these columns.
 */
#include "hotel/UStayQueryFields.h"

#include "core/Uqvsqlfunc.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayFields.h"

using namespace hotelstay;

void FillStayQueryFields(TqvStrItems<TQvCXField> &list, int mode)
{
    static const char *const both[] = {"djTime",   "RoomNum",  "JDDX",         "djlsh",         "Tuandui_id",
                                       "jzDanWei", "jzStyle",  "LvKeName",     "djYuan",        "zjMingCheng",
                                       "zjNumber", "gzDanWei", "LevelOfGuest", "AgreementCode", "SalesMan"};
    auto q = NewQuery();
    // No row is needed: only the columns and their captions.
    q->SQL.SetText(QStringLiteral(" select * from RuZhuDengJi where 1 = 0 "));
    q->Open();
    // Must come before the loop, so that AddCXField receives each field with its caption already
    // set.
    SetStayFieldCaptions(q.get());
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *field = q->Fields()[i];
        const QString name = field->FieldName();
        bool listed = false;
        for (const char *n : both)
            listed = listed || name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
        if (mode == 1)
            listed = listed || name.compare(QLatin1String("jzTime"), Qt::CaseInsensitive) == 0 ||
                     name.compare(QLatin1String("jzYuan"), Qt::CaseInsensitive) == 0;
        if (listed)
            AddCXField(field, list);
    }
}
