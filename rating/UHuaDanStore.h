#pragma once
// Storing rated calls: one row per call in the call table of its category (gjhd, gnhd, teshuhuadan,
// IPhd, pthd, nxhd, Cominghd, Wakehd) with the phone user's name, department and agreement number; the
// phone's monthly statistics job when its rule asks for it; the business-hall record and print-out of a
// pay phone. Also the column set-up of data sets over the call tables, the query-field lists and the
// schema upgrade of the AccountUser column.
//
// How the capture side hands calls over (the process thread rates, the main thread stores):
//     // process thread, for the records it has queued (it may take several at once):
//     std::vector<TRatedHd> calls;
//     for (const TqvFetchedHd &r : records)
//         if (RateOrReject(*m_rater, r)) calls.push_back(m_rater->RatedCall());
//     // main thread, by a blocking queued call:
//     std::vector<bool> stored = TqvHuaDanStore().Store(calls);
//     // then the stored calls go to the live page and the daily record file (TRatedHd::ToPhoneBillData).
// StoreRatedRecord (rating object) stores the one call a rating object has just rated.
//
// Transactions: many calls are stored in one transaction with a save point per call; a call whose rows
// cannot be written is rolled back alone, goes to the rejected-records file (UHdRejectFile.h) and the
// others are committed together. The call-table row and a business-hall row of the same call are
// written together or not at all. Monthly jobs are queued and business-hall slips printed only after the
// commit.
#include "core/UqvStringList.h"
#include "rating/UHuaDan.h"

#include <QStringView>
#include <array>
#include <functional>
#include <vector>

class TADOConnection;
class TDataSet;
struct TQvCXField;

// Where the capture side's monthly-statistics thread takes a job (a copy of the phone user, the year and
// the month to settle). Without a sink no job is queued and nothing fails.
using TYueTongJiJobSink = std::function<void(const TPhoneUser &user, int year, int month)>;
// Registers the sink (an empty function: none); safe from any thread.
void SetYueTongJiJobSink(TYueTongJiJobSink sink);
// The settlement month of a call: the month of its start, or the next one (January of the next year
// after December) when the start's day is at least the settlement day; a settlement day the month does
// not have counts as its last day (the boundary of YueJieSuanPeriod).
void YueTongJiMonthOf(const QDateTime &start, int settlementDay, int &year, int &month);
// The same for the start's date given as year, month and day.
void YueTongJiMonthOfDay(int y, int m, int day, int settlementDay, int &year, int &month);
// Hands a monthly-statistics job to the registered sink (nothing without one).
void QueueYueTongJiJob(const TPhoneUser &user, int year, int month);

class TqvHuaDanStore {
public:
    // On the connection (dmConnect's by default); statements run on the calling thread's connection.
    explicit TqvHuaDanStore(TADOConnection *connection = nullptr);

    // Stores the calls in one transaction; returns for each call whether it was stored. A call that was
    // not went to the rejected-records file with the reason. When the commit itself fails, every call of
    // the batch goes there. After the commit the latest end of the stored calls is compared with the
    // server's present (NoteStoredCallsEnd, UExchangeClock.h: an exchange clock that runs ahead is told).
    std::vector<bool> Store(const std::vector<TRatedHd> &calls);
    // Why each call of the last Store was not stored, in the order of its calls (empty: stored).
    const std::vector<QString> &LastReasons() const { return m_lastReasons; }
    // One call; when it cannot be stored it goes to the rejected-records file and the failure is raised
    // ("追加话单时出错，电话号码:…").
    void StoreOne(const TRatedHd &call);

private:
    // Writes the rows of one call, its descriptive texts cut to their columns (what was cut in `cut`), inside
    // the caller's transaction; returns the business-hall serial number, 0 when the phone is no
    // business-hall phone.
    int WriteCall(TADOConnection *conn, const TRatedHd &call, QStringList &cut);
    // After the commit: the notice of texts cut, monthly job and print-out.
    void AfterCommit(const TRatedHd &call, int lsh, const QStringList &cut);

    TADOConnection *m_connection;
    std::vector<QString> m_lastReasons; // why each call of the last batch was not stored (empty: stored)
};

// The calls' bill lock, which orders the storing of calls with the closing of a room's bill. Every
// transaction that stores calls takes it shared at its start (LockCallsForStore); a transaction that
// closes a bill (a check-out, a room change) takes it alone (LockCallsForBill) after the rows it writes and
// just before it reads the room's calls: a call being stored is then either committed before the bill reads
// the calls, or waits until the bill is stored. On PostgreSQL a transaction advisory lock; on SQLite nothing
// (a write transaction holds the database's one write lock from its start).
void LockCallsForStore(TADOConnection *connection);
void LockCallsForBill(TADOConnection *connection);

// The store step of one rated record (main thread). Raises when the rating object holds no rated call
// (its last Rate failed) or when the call cannot be stored (it is then in the rejected-records file).
void StoreRatedRecord(THuaDan &rater);
// Inserts one call-table row on the connection; raises "追加话单时出错，电话号码:" + caller + ",\r\n" + reason.
void InsertHuaDan(TADOConnection *connection, const TRatedHd &call, const QString &table);

// What a call row keeps of a call's texts. Only what decides the money may refuse a call: the caller, the
// called number, the account code and the duration are written as they are, and one longer than its column
// refuses the call (it goes to the rejected-records file). The descriptive texts (the phone user's name,
// department and agreement number, the account user, the trunk, the place and the coefficient) are cut to
// their columns, between characters; the record line itself stays in the raw data. The stores cut them
// (TqvHuaDanStore, TqvHuaDanBulkStore) and report each call they cut once (TqvRatingEvent::TextCut).
enum TCallText : int { ctUserName, ctDept, ctAgreeNum, ctAccountUser, ctTrk, ctCallPlace, ctCoefficient, ctCallTexts };
using TCallTexts = std::array<QStringView, ctCallTexts>;
// A call's descriptive texts, in the order of TCallText.
TCallTexts DescriptiveTexts(const TRatedHd &call);
TCallTexts DescriptiveTexts(const TqvRatedRow &row);

// The characters the text columns of a call table hold (the eight share their columns).
class TqvCallTextLimits {
public:
    // The columns of the table on the calling thread's connection (the connection keeps what it read).
    TqvCallTextLimits(TADOConnection *connection, const QString &table);
    // The text as its column keeps it: its first characters up to the column's length.
    QStringView Cut(TCallText text, QStringView value) const;
    // What the row loses of the texts, a part for each text cut ("中继（30 个字符，存前 20 个）"); empty when
    // every text fits.
    QStringList CutParts(const TCallTexts &texts) const;
    // True when a text that decides the money is longer than its column: the row is refused.
    bool DecidingTextTooLong(const TqvRatedRow &row) const;

private:
    std::array<int, ctCallTexts> m_limits{}; // 0: no limit
    int m_phone = 0, m_called = 0, m_account = 0, m_duration = 0;
};

// The call as its row stores it (CutParts of its texts in `cut`, when given).
TRatedHd CallAsStored(const TRatedHd &call, const TqvCallTextLimits &limits, QStringList *cut = nullptr);
// The communication window's line of a call stored with its texts cut.
QString CallTextCutNotice(const QString &caller, const QString &called, const QString &start, const QStringList &cut);

// The schema upgrade: the column AccountUser in every call table and in hdChaXun, when missing.
void AddAccountUserColumns();
// The index of every call table on (PhoneNum, startDateTime), when missing (a database whose call tables
// were made without it): the capture side's duplicate guard and the phone sums look calls up through it.
void AddCallTableIndexes();
// Registers AddAccountUserColumns and AddCallTableIndexes as the call-accounting step of the database
// upgrade (the data module does it when it is built).
void RegisterCallAccountingUpgrade();

// Labels, widths and text handlers of a data set over a call table (BAccount and AccountUser only when
// present; every other column is required).
void SetupHuaDanColumns(TDataSet *dataSet);
// The condition fields of the call-record query, and the grouping fields of the statistics.
void AddHuaDanQueryFields(TqvStrItems<TQvCXField> &fields);
void AddHuaDanUserFields(TqvStrItems<TQvCXField> &fields);
