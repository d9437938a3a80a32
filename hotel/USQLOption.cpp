/*
 * Carries a statement, its named values and its period from one routine to another. Each option
 * owns a separate parameter set, so copying fills the target's own set instead of sharing the
 * source's.
 */
#include "hotel/USQLOption.h"

#include "core/Uqvsqlfunc.h"
#include "platform/Exception.h"
#include "platform/db/UParameters.h"

TSQLOption::TSQLOption() : m_params(std::make_unique<TqvSqlParams>()) {}

// Delegating creates m_params first; the assignment writes through that pointer, which would
// otherwise still be null.
TSQLOption::TSQLOption(const TSQLOption &source) : TSQLOption()
{
    *this = source;
}

TSQLOption &TSQLOption::operator=(const TSQLOption &source)
{
    if (this == &source)
        return *this;
    SQL = source.SQL;
    Condition = source.Condition;
    *m_params->Params() = *source.m_params->Params();
    FromTime = source.FromTime;
    ToTime = source.ToTime;
    ConditionText = source.ConditionText;
    return *this;
}

TSQLOption::~TSQLOption() = default;

void TSQLOption::SetPeriod(const QDate &first, const QDate &last)
{
    // Passing the same day twice gives that one full day, not an empty span.
    FromTime = QDateTime(first, QTime(0, 0, 0));
    ToTime = QDateTime(last, QTime(23, 59, 59));
}

void TSQLOption::BindTo(TParameters *statementParams) const
{
    if (!statementParams)
        return;
    for (int i = 0; i < statementParams->Count(); ++i) {
        TParameter *p = statementParams->Items(i);
        // The period names are tested first, so entries called time1 or time2 in Params() are
        // ignored.
        if (p->Name.compare(QStringLiteral("time1"), Qt::CaseInsensitive) == 0) {
            p->SetAsDateTime(FromTime);
        } else if (p->Name.compare(QStringLiteral("time2"), Qt::CaseInsensitive) == 0) {
            p->SetAsDateTime(ToTime);
        } else if (const TParameter *source = m_params->Params()->FindParam(p->Name)) {
            p->DataType = source->DataType;
            p->Value = source->Value;
        } else {
            // Parameters earlier in the list stay bound when this is thrown.
            throw Exception(QStringLiteral("ParamName: %1 in sql not found.").arg(p->Name));
        }
    }
}
