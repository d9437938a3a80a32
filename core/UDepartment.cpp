/*
 * Keeps department names filled in and unique while rows are edited, and steers what the data set
 * does after a save or a failed one. The functions run as data set events: a post first passes the
 * name check, which queries the table through the SQL helper, and a successful post reloads the
 * rows.
 */
#include "core/UDepartment.h"

#include "core/UqvRefusal.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADODataSet.h"

void TBuMenOpt::LoadFromDataSet(TDataSet *dataSet)
{
    if (!dataSet || !dataSet->Active())
        return;
    TField *f = dataSet->FindField(QStringLiteral("BuMenName"));
    BuMenName = f ? f->AsString().trimmed() : QString();
}

void SetDepartmentLabels(TDataSet *dataSet)
{
    if (TField *f = dataSet ? dataSet->FindField(QStringLiteral("BuMenName")) : nullptr)
        f->SetDisplayLabel(QStringLiteral("部门名称"));
}

void ValidateDepartment(TDataSet *dataSet, TqvSqlFunc &sql)
{
    TField *field = dataSet->FieldByName(QStringLiteral("BuMenName"));
    const QString name = field->AsString().trimmed();
    if (name.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(field, QString(), QStringLiteral("部门名称")));
    TqvSqlParams params;
    params.Add(QStringLiteral("BuMenName"), name, ftString);
    const int count =
        sql.QueryInt(QStringLiteral(" select count(*) from BuMenSheZhi where BuMenName = :BuMenName "), params);
    // The new row is not stored yet, so one existing row with the name is enough to refuse it.
    if (dataSet->State() == dsInsert && count > 0)
        throw EqvRefused(FieldTakenRefusal(field, name, QStringLiteral("部门名称")));
    // A row saved under its own name also counts 1, so the old value decides: "A" saved as "A"
    // passes, while "A" changed to "B" is cancelled if a "B" exists.
    if (dataSet->State() == dsEdit && count > 0 && name != field->OldValue().toString().trimmed()) {
        const QString taken = FieldTakenRefusal(field, name, QStringLiteral("部门名称")).Text;
        dataSet->Cancel();
        QvTell(taken, TqvMsgIcon::Warning);
    }
}

void DepartmentAfterPost(TDataSet *dataSet)
{
    TField *id = dataSet->FindField(QStringLiteral("Id"));
    // The key is copied before the close; without an Id field it stays invalid and no row is
    // searched for.
    const QVariant key = id ? id->Value() : QVariant();
    dataSet->Close();
    dataSet->Open();
    if (key.isValid())
        dataSet->Locate(QStringLiteral("Id"), key);
}

void DepartmentPostError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action)
{
    Q_UNUSED(error);
    dataSet->Cancel();
    action = daAbort;
}

void AttachDepartmentEvents(TADOQuery *query, TqvSqlFunc &sql)
{
    query->AfterOpen = [](TDataSet *ds) { SetDepartmentLabels(ds); };
    query->BeforePost = [&sql](TDataSet *ds) { ValidateDepartment(ds, sql); };
    query->AfterPost = [](TDataSet *ds) { DepartmentAfterPost(ds); };
    query->OnPostError = [](TDataSet *ds, EDatabaseError &e, TDataAction &a) { DepartmentPostError(ds, e, a); };
}
