#pragma once
// Lookups the rating builds once when its tables load, so that rating a call costs the same whatever the
// size of the tables.
//
// TqvCoefficientIndex: the charge-coefficient rows of one table (time bands, dates or weekdays). For a
// called number, a group (what the row needs besides the time: a date, a weekday; one group for time
// bands) and a time of day it gives the last row of the table that applies, as a scan of the rows from
// the last to the first would: the first row whose area code begins the number, whose group is the
// call's and whose window [start, end] holds the time. A row with the area code "0" never applies to a
// number beginning "00"; a row whose window ends before it starts never applies.
// The rows of each area code and group are cut, when built, into the slices of the day in which the
// rows covering a time stay the same, each slice keeping its last row: a lookup walks the area codes
// that begin the number (one walk of a prefix tree) and finds the time's slice by a binary search.
//
// TqvTextIndex: texts to their first position, looked up by a view (an open-addressing hash).
#include "rating/UqvPrefixIndex.h"

#include <QString>
#include <QStringView>
#include <vector>

class TqvCoefficientIndex {
public:
    struct TRowKey {
        QString AreaCode;
        qint64 Group = 0;  // what else the row needs (a date, a weekday)
        qint64 FromMs = 0; // window of the day, both ends inside, in milliseconds
        qint64 ToMs = 0;
    };
    void Build(const std::vector<TRowKey> &rows);
    // The largest row that applies; -1 when none does.
    int Find(QStringView number, qint64 group, qint64 msOfDay) const;

private:
    struct TGroup {
        qint64 Group = 0;
        int MaxRow = -1;
        std::vector<qint64> Bounds; // starts of the slices, ascending
        std::vector<int> Best;      // the largest row covering each slice, -1 for none
    };
    struct TKey {
        int MaxRow = -1;
        std::vector<TGroup> Groups; // ascending Group
    };
    TqvPrefixIndex m_tree;
    std::vector<TKey> m_keys; // by the tree's key id
    int m_zeroKey = -1;       // the key "0"
};

class TqvTextIndex {
public:
    // Of equal texts the first counts.
    void Build(const std::vector<QStringView> &texts);
    // The position of the text; -1 when it is not there.
    int Find(QStringView text) const
    {
        if (m_slots.empty())
            return -1;
        const quint64 h = Hash(text);
        const quint32 tag = static_cast<quint32>(h >> 32);
        for (size_t at = static_cast<size_t>(h) & m_mask;; at = (at + 1) & m_mask) {
            const TSlot &s = m_slots[at];
            if (s.Row < 0)
                return -1;
            if (s.Tag == tag && m_texts[static_cast<size_t>(s.Row)] == text)
                return s.Row;
        }
    }
    static quint64 Hash(QStringView text);

private:
    struct TSlot {
        quint32 Tag = 0;
        int Row = -1;
    };
    std::vector<TSlot> m_slots;
    QString m_pool; // the texts, one after the other
    std::vector<QStringView> m_texts;
    size_t m_mask = 0;
};
