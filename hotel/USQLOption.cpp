#include "hotel/USQLOption.h"

#include "platform/db/UParameters.h"

TSQLOption::TSQLOption(const TSQLOption &other)
{
    *this = other;
}

TSQLOption &TSQLOption::operator=(const TSQLOption &other)
{
    if (this == &other)
        return *this;
    SqlText = other.SqlText;
    Condition = other.Condition;
    *Params.Params() = *other.Params.Params();
    FromTime = other.FromTime;
    ToTime = other.ToTime;
    ConditionText = other.ConditionText;
    return *this;
}

void BindSqlOption(TParameters *statementParams, const TSQLOption &option)
{
    if (!statementParams)
        return;
    for (int i = 0; i < statementParams->Count(); ++i) {
        TParameter *p = statementParams->Items(i);
        const QString name = p->Name.startsWith(QLatin1Char(':')) ? p->Name.mid(1) : p->Name;
        if (name.compare(QLatin1String("time1"), Qt::CaseInsensitive) == 0) {
            p->DataType = ftDateTime;
            p->Value = option.FromTime;
        } else if (name.compare(QLatin1String("time2"), Qt::CaseInsensitive) == 0) {
            p->DataType = ftDateTime;
            p->Value = option.ToTime;
        } else if (const TParameter *source = option.Params.Params()->FindParam(name)) {
            if (source->DataType != ftUnknown)
                p->DataType = source->DataType;
            p->Value = source->Value;
        }
    }
}
