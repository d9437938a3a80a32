#pragma once
// The bulk road of call records: a line cut into fields that are views of the line, with start and end as
// plain wall-clock stamps, for work that parses many lines at once (a file import, re-reading a month).
// It gives what ParseHdLine and SetHdCallType give for the same line and format (TqvHdView::ToRecord
// builds that record), without a date-time conversion or a copy per field:
//
//     TqvHdLineCutter cutter(format);           // the format outlives the cutter
//     TqvHdView v;
//     for (QStringView line : lines)
//         if (cutter.Cut(line, v) == 0)
//             use(v);                           // views valid until the next Cut and while the line lives
//
// Local time: a stamp is the date and time the line gives. Where the workstation's zone changes its offset
// on the day of a stamp (or a neighbouring day), the line goes the ParseHdLine road and the stamps are taken
// from its result, so a time in a daylight-saving gap or fold reads exactly as there.
#include "capture/format/UqvFetchedHd.h"
#include "capture/format/Uqvhdgsclasses.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <unordered_map>

class ThdgsOfPos;
class ThdgsOfSep;

// A date and time of day to the second, as a record gives it (no zone): seconds from 1970-01-01 00:00:00.
class TqvHdStamp {
public:
    TqvHdStamp() = default;
    // The stamp of a valid date and time (the caller checks validity).
    static TqvHdStamp FromParts(int year, int month, int day, int hour, int minute, int second);
    // The date and time of a date-time (milliseconds dropped); a null stamp for an invalid one.
    static TqvHdStamp FromDateTime(const QDateTime &value);

    bool IsNull() const { return !m_valid; }
    qint64 Seconds() const { return m_secs; }
    qint64 Day() const; // days from 1970-01-01
    int SecondsOfDay() const { return static_cast<int>(m_secs - Day() * 86400); }
    void Parts(int &year, int &month, int &day) const;
    // 1 Monday .. 7 Sunday, as QDate::dayOfWeek.
    int DayOfWeek() const;
    QDate Date() const;
    QTime Time() const;
    // The local date-time of this date and time (as QDateTime(date, time)); invalid for a null stamp.
    QDateTime ToDateTime() const;
    TqvHdStamp AddSecs(qint64 seconds) const;
    // "yyyy-MM-dd HH:mm:ss" (19 characters written to `out`).
    void WriteText(char16_t *out) const;
    QString ToText() const;
    // The day-zero value 1899-12-30 00:00:00 (no start).
    bool IsZero() const;

    bool operator==(const TqvHdStamp &o) const { return m_valid == o.m_valid && m_secs == o.m_secs; }

private:
    qint64 m_secs = 0;
    bool m_valid = false;
};

// Days from 1970-01-01 of a (proleptic Gregorian) date, and back.
qint64 HdDaysFromCivil(int year, int month, int day);
void HdCivilFromDays(qint64 days, int &year, int &month, int &day);

// A parsed record whose texts are views (of the line, or of the cutter's own buffers).
struct TqvHdView {
    QStringView m_zj;     // caller
    QStringView m_bj;     // called number
    QStringView m_trkNum; // trunk
    QStringView m_zh;     // account code
    QStringView m_infoId; // information id
    bool m_bZh = false;
    TqvHdStamp m_qssj; // start
    TqvHdStamp m_zzsj; // end
    qint64 m_thsc = 0; // duration in seconds
    const TCallTypeItem *m_callType = nullptr;

    // The duration as "hh:mm:ss" (hours not wrapped).
    QStringView DurationText() const { return QStringView(m_thscText, m_thscLength); }
    void SetDuration(qint64 seconds);
    // The record ParseHdLine and SetHdCallType would give.
    TqvFetchedHd ToRecord() const;
    // The view of a parsed record; its texts and call type stay the record's, which must outlive the view.
    static TqvHdView Of(const TqvFetchedHd &record);

    char16_t m_thscText[32] = {};
    int m_thscLength = 0;
};

// Whether the local zone keeps one offset on the day and its neighbours; the offset then (seconds east of
// UTC). Cached per thread.
bool HdPlainLocalDay(qint64 day, int &offset);

class TqvHdLineCutter {
public:
    explicit TqvHdLineCutter(const ThdgsBase &format);
    TqvHdLineCutter(const TqvHdLineCutter &) = delete;
    TqvHdLineCutter &operator=(const TqvHdLineCutter &) = delete;

    // 0 and the record in `view`, or -1 (the view then empty): ParseHdLine's result for the line, with the
    // call type of SetHdCallType.
    int Cut(QStringView line, TqvHdView &view);
    // How many lines went the ParseHdLine road (a zone change, a clock-filled part, an account pattern).
    qint64 SlowLines() const { return m_slowLines; }

private:
    enum class R { Ok, Fail, Slow };
    int CutSlow(QStringView line, TqvHdView &view);
    R CutSep(QStringView line, TqvHdView &view);
    R CutPos(QStringView line, TqvHdView &view);
    void SetCallType(TqvHdView &view);

    // Separator format.
    QStringView SepField(int n) const;
    R SepDateTime(int n, TqvHdStamp &stamp) const;
    R SepStart(TqvHdStamp &stamp) const;
    R SepEnd(TqvHdStamp &stamp) const;
    R SepDuration(qint64 &seconds) const;

    // Fixed-position format.
    R PosTime(bool start, TqvHdStamp &stamp) const;
    R PosStart(TqvHdStamp &stamp) const;
    R PosEnd(TqvHdStamp &stamp) const;
    R PosDuration(qint64 &seconds) const;
    // A cleaned number of the columns: a view, or `own` when blanks replaced characters inside.
    bool PosNumber(int from, int to, QString &own, QStringView &text) const;

    const ThdgsBase &m_format;
    const ThdgsOfSep *m_sep = nullptr;
    const ThdgsOfPos *m_pos = nullptr;
    bool m_alwaysSlow = false;
    QStringView m_line;
    // Separator format: the bounds of the fields up to the largest index used, found once per line.
    int m_maxField = 0;
    std::vector<std::pair<qsizetype, qsizetype>> m_fields;
    QString m_kept;
    QString m_zjOwn, m_bjOwn;
    TqvFetchedHd m_slow;
    QString m_slowLine;
    QString m_infoIdKey;
    TCallTypeItem m_defaultType;
    qint64 m_slowLines = 0;
};
