#pragma once
// One call record as the capture side has cut it out of the exchange's output, before rating: the numbers,
// the trunk, the account code, start and end, the duration and the call type. A plain value class, copied
// by assignment or Assign.
//
// A start or end that is not known is an invalid (null) QDateTime; the value 0 of the original date-time
// type (1899-12-30 00:00:00) counts as not known too (HasStart). A record without a start is never rated.
#include "capture/format/UPBXCallType.h"

#include <QDateTime>
#include <QString>

class TqvFetchedHd {
public:
    // All texts empty, no times, duration 0, no account, call type 0 billed with the memo "默认收费",
    // box, card and line 0.
    TqvFetchedHd();

    // Copies every field of the source (nothing for the record itself); returns this record.
    TqvFetchedHd &Assign(const TqvFetchedHd &source);
    // Back to the state of a new record.
    void Clear() { *this = TqvFetchedHd(); }

    // Sets m_thsc and its text m_strThsc ("%02lu:%02d:%02d", hours not wrapped at 24).
    void SetDuration(qint64 seconds);
    // True when the start is a real date-time (neither null nor the day-zero value).
    bool HasStart() const;

    // The fixed-width forwarding line: nine items, each followed by '|':
    //   m_zj "%-15.15s", m_bj "%-30.30s", m_trkNum (" " when empty) "%-10.10s", m_bZh 0/1,
    //   m_zh (" " when empty) "%-15.15s", m_qssj and m_zzsj "yyyy-MM-dd HH:mm:ss", m_strThsc "%15.15s",
    //   the call kind "%4.4u" (four digits, zero-padded).
    // 137 characters when nothing overflows. A time that is not known prints as 1899-12-30 00:00:00.
    // The record itself and every process-wide setting stay unchanged.
    QString ToText() const;

    QString m_zj;       // caller: the calling extension
    QString m_bj;       // called number as dialled
    QString m_trkNum;   // trunk, may be empty
    QString m_zh;       // account code, empty unless m_bZh
    bool m_bZh = false; // an account call
    QDateTime m_qssj;   // start
    QDateTime m_zzsj;   // end
    qint64 m_thsc = 0;  // duration in seconds
    QString m_strThsc;  // the duration as "hh:mm:ss"
    QString m_infoId;   // the record's information id, empty when the format has none
    TCallTypeItem m_callType;
    int m_jxhao = 0; // billing box (direct-dial edition)
    int m_kahao = 0; // card within the box
    int m_lnum = 0;  // line on the card
};
