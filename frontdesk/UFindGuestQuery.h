#pragma once
// The condition of the in-house guest query: one searchable stay column (from FillStayQueryFields) compared
// with a typed value, or a date-time column within a range of whole days. The column name and the operator
// come only from their fixed lists; the value is a bound parameter, for "包含" wrapped in "%" with the LIKE
// wildcards it contains escaped, so that they are searched for literally.
//
//     TFindGuestQuery q;  BuildFindGuestQuery(field, cmp, typedValue, from, to, q);
//     int n = g_SqlFunc->QueryInt(q.CountSql, q.Params);
#include "core/Uqvsqlfunc.h"

#include <QDate>
#include <QString>

struct TFindGuestQuery {
    QString Where;     // " where ... "
    QString CountSql;  // count of the matching in-house stays
    QString SelectSql; // every column of them, in the sort column's ascending order
    TqvSqlParams Params;
};

// True for the date-time columns that are searched by a range of days.
bool IsFindGuestDateField(const TQvCXField &field);
// "abc" -> "%abc%", with "!", "%" and "_" of the value escaped by "!" (the statement says escape '!').
QString FindGuestLikeValue(const QString &value);
// Builds the statements. The sort column must be a column of RuZhuDengJi (anything else sorts by djlsh).
// Raises for a value a numeric column cannot take ("请输入数字。"); the caller has refused an empty value.
void BuildFindGuestQuery(const TQvCXField &field, const TqvCmpSymbol &cmp, const QString &value, const QDate &from,
                         const QDate &to, const QString &sortColumn, TFindGuestQuery &query);
