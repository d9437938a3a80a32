#pragma once
// Departments (BuMenSheZhi: Id, BuMenName): the picked department, the labels and the rules of a data set
// of the table. The connection module's tbbumen and the department pick's own query take the same events
// through AttachDepartmentEvents, so the rules live here once.
#include "platform/db/UDbCommon.h"

#include <QString>

class TADOQuery;
class TDataSet;
class TqvSqlFunc;

class TBuMenOpt {
public:
    QString BuMenName;
    void LoadFromDataSet(TDataSet *dataSet);
};

// The column label "部门名称" of BuMenName (after open).
void SetDepartmentLabels(TDataSet *dataSet);
// Before-post check of a department data set, its duplicate test run on `sql`: a name, unique; renaming
// onto a taken name cancels the edit with a warning.
void ValidateDepartment(TDataSet *dataSet, TqvSqlFunc &sql);
// After post: the data set is read again and stands on the posted row (by Id).
void DepartmentAfterPost(TDataSet *dataSet);
// A failed post cancels the row and aborts quietly.
void DepartmentPostError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action);
// Installs the four events above on a query of BuMenSheZhi (after open, before post with `sql`, after post,
// post error); `sql` must outlive the query.
void AttachDepartmentEvents(TADOQuery *query, TqvSqlFunc &sql);
