#pragma once
// The fixed-position call-record format (HdFieldExtractStyle 0): every field of a call stands between two
// 1-based columns "from" and "to", both inclusive; 0, 0 means the record lacks the field.
//
// Besides the plain fields it takes the information id from its own columns or from the first digits of
// the called number, assembles start and end from separate year, month, day, hour, minute and second
// columns with an optional AM/PM mark, fills missing date parts from the workstation clock, derives a
// missing time from the other time and the duration, and recognises account-code calls (TZHOption).
//
// Number cleaning (caller, called number, account code): every '-', '.', 'f' and 'F' becomes a blank, then
// blanks are trimmed at both ends; blanks inside stay ("8-123" reads "8 123").
//
// Registry values, written in this order after the common ones (integers and booleans REG_DWORD,
// strZhInfoId REG_SZ): infoIdFrom, infoIdTo, bjLeftFilter, zjFrom, zjTo, trkFrom, trkTo, bjFrom, bjTo;
// with BContainHDQSSJ the fourteen start columns (qsNianFrom … qsMiaoTo, qsAmPmFrom, qsAmPmTo); with
// BContainHDZZSJ the fourteen end columns; when either is off the duration columns thShiFrom … thMiaoTo
// and thMiaoMultiply; with BContainZH zhFrom, zhTo, zhInBjLeft, zhDirectByPos, zhInfoIdFrom, zhInfoIdTo,
// bjContainZhId, strZhInfoId. A group whose condition is off keeps the values in memory when loading.
// In a saved fixed-position format (the key holds MachineName and style 0), missing columns of the caller,
// trunk, called number and of an enabled time group raise the registry's read error "Failed to get data
// for '<name>'" (also out of the constructor); a key that never held a saved format, or holds a saved
// separator format, gives every column 0. The object's style is always 0 after loading from the registry.
#include "capture/format/Uqvhdgsclasses.h"

// How account-code calls are recognised.
class TZHOption {
public:
    bool bjContainZhId = false; // the called number contains the account-id pattern
    int zhInfoIdFrom = 0;       // columns of the account-id text
    int zhInfoIdTo = 0;
    bool zhDirectByPos = false; // an account call is one whose account code is not empty
    QString strZhInfoId;        // the pattern; "<ext>" stands for the line's caller
    int zhFrom = 0;             // columns of the account code
    int zhTo = 0;
    int zhInBjLeft = 0; // leading characters of the called number that form the account code
};

class ThdgsOfPos : public ThdgsBase {
public:
    explicit ThdgsOfPos(const QString &keyPath = QString::fromLatin1(kHdgsKeyPath));

    bool SaveToRegistry() override;
    void LoadFromRegistry() override;
    bool SaveToLibrary(const QString &section) override;
    bool LoadFromLibrary(const QString &section) override;

    bool HasInfoId() const override;
    int GetInfoId(const QString &line, QString &text) const override;
    int GetCaller(const QString &line, QString &text) const override;
    int GetTrunk(const QString &line, QString &text) const override;
    int GetCalled(const QString &line, QString &text) const override;
    int GetAccount(const QString &line, QString &text) const override;
    int IsAccountCall(const QString &line, bool &isAccount) const override;
    int GetStartTime(const QString &line, QDateTime &time) const override;
    int GetEndTime(const QString &line, QDateTime &time) const override;
    int GetDuration(const QString &line, qint64 &seconds) const override;
    void StripCalledPrefix(const QString &line, QString &called) const override;
    QString Validate() const override;

    // The line's columns from..to (1-based, inclusive), as far as the line reaches, trimmed of blanks and
    // control characters: 0; -1 (empty text) when from or to is not above 0 or to < from.
    static int GetPosText(const QString &line, int from, int to, QString &text);
    // strZhInfoId trimmed and in lower case, each "<ext>" (any case) replaced by the line's caller.
    QString GetZhInfoIdPattern(const QString &line) const;

    int zjFrom = 0, zjTo = 0;
    int trkFrom = 0, trkTo = 0;
    int bjFrom = 0, bjTo = 0;
    int qsNianFrom = 0, qsNianTo = 0, qsYueFrom = 0, qsYueTo = 0, qsRiFrom = 0, qsRiTo = 0;
    int qsShiFrom = 0, qsShiTo = 0, qsFenFrom = 0, qsFenTo = 0, qsMiaoFrom = 0, qsMiaoTo = 0;
    int qsAmPmFrom = 0, qsAmPmTo = 0;
    int zzNianFrom = 0, zzNianTo = 0, zzYueFrom = 0, zzYueTo = 0, zzRiFrom = 0, zzRiTo = 0;
    int zzShiFrom = 0, zzShiTo = 0, zzFenFrom = 0, zzFenTo = 0, zzMiaoFrom = 0, zzMiaoTo = 0;
    int zzAmPmFrom = 0, zzAmPmTo = 0;
    int thShiFrom = 0, thShiTo = 0, thFenFrom = 0, thFenTo = 0, thMiaoFrom = 0, thMiaoTo = 0;
    int thMiaoMultiply = 1; // seconds per unit of the duration's seconds column
    int infoIdFrom = 0, infoIdTo = 0;
    int bjLeftFilter = 0; // leading characters of the called number that form the information id
    TZHOption ZhOption;

private:
    struct TimeColumns;
    TimeColumns StartColumns() const;
    TimeColumns EndColumns() const;
    int ReadTime(const QString &line, const TimeColumns &cols, bool yearFromClockWhenEither, QDateTime &time) const;
    void ResetPositions();
};
