#pragma once
// The money figures of the daily business report over stays: sums of one report item over in-house stays,
// over stays checked out in a period, or over all stays, and the check-out day's share of the room charge of
// full-day stays.
//
// A report item is a type and a name: types 0, 1, 2 are the stay columns room charge (zsFei / day share
// drzsFei), phone charge (dhFei / drdhFei) and room-change fee (hfFei / drhfFei); any other type is the
// consumption item of that name (QiTaShouFei.xfMingCheng, compared trimmed; amount xfMoney, time RegTime).
//
// Periods are half-open: from <= t < to. A day is [00:00:00, next day 00:00:00), a month [its first day,
// the next month's first day), so a record at midnight belongs to one day only. Only
// RecalcCheckedOutDrzsFei writes.
#include <QDateTime>
#include <QString>

// The day share of the room charge of full-day stays (RentStyle 0) checked out in the period, computed from
// the stored row: (zsDays − whole days between the dates of djTime and jzTime) × FangJia; other stays count
// with their stored drzsFei.
double SumCheckedOutDayRoomCharge(const QDateTime &from, const QDateTime &to);
// Stores that day share as drzsFei in every full-day stay (RentStyle 0) checked out between from and to
// (both included), for the reports that list the stored day shares.
void RecalcCheckedOutDrzsFei(const QDateTime &from, const QDateTime &to);

// Types 0-2: the stored day column over all in-house stays (no period). Others: the item's consumption of
// in-house stays registered in the period.
double SumInHouseDayItem(const QString &itemName, int itemType, const QDateTime &from, const QDateTime &to);
// Types 0-2: the day column over stays checked out in the period (the room charge's share computed as
// above). Others: the item's consumption of checked-out stays registered in the period.
double SumCheckedOutDayItem(const QString &itemName, int itemType, const QDateTime &from, const QDateTime &to);
// Types 0-2: the whole column over in-house stays. Others: all consumption of the item of in-house stays.
double SumInHouseItem(const QString &itemName, int itemType);
// Types 0-2: the whole column over stays checked out in the period. Others: the item's consumption of
// checked-out stays registered in the period.
double SumCheckedOutItem(const QString &itemName, int itemType, const QDateTime &from, const QDateTime &to);
// Types 0-2: the whole column over both stay tables. Others: all consumption rows of the item.
double SumAllItem(const QString &itemName, int itemType);

// The day of the date-time: [00:00:00, next day 00:00:00).
QDateTime ReportDayStart(const QDateTime &value);
QDateTime ReportNextDayStart(const QDateTime &value);
// The month of the date-time: [first day 00:00, first day of the next month 00:00).
QDateTime ReportMonthStart(const QDateTime &value);
QDateTime ReportNextMonthStart(const QDateTime &value);
