/*
 * Turns coefficient rows into sorted time slices per area code and group, and texts into a hash
 * table, so that lookups need no table scan. Build gives each distinct area code an id, lets the
 * prefix tree number the same codes, and stores the slices under those ids; Find receives the ids
 * from the tree and keeps the largest row found. Both classes must be built before a lookup can
 * find anything.
 */
#include "rating/UqvCoefficientIndex.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <map>
#include <queue>

void TqvCoefficientIndex::Build(const std::vector<TRowKey> &rows)
{
    m_keys.clear();
    m_zeroKey = -1;
    // Key ids as the tree gives them: distinct non-empty codes in the order they first appear.
    QStringList codes;
    // These ids must equal the ones m_tree assigns, because Find uses the tree's ids to index
    // m_keys. Both sides skip empty codes and number the rest by first appearance.
    QHash<QString, int> idOf;
    struct TMember {
        int Row;
        qint64 From, To;
    };
    std::vector<std::map<qint64, std::vector<TMember>>> members;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const TRowKey &r = rows[static_cast<size_t>(row)];
        codes << r.AreaCode;
        if (r.AreaCode.isEmpty())
            continue;
        auto it = idOf.constFind(r.AreaCode);
        if (it == idOf.constEnd()) {
            it = idOf.insert(r.AreaCode, static_cast<int>(members.size()));
            members.emplace_back();
            if (r.AreaCode == QLatin1String("0"))
                m_zeroKey = it.value();
        }
        // A window that ends before it starts adds no slice, but its code keeps its id, so the
        // numbering stays in step with the tree.
        if (r.FromMs <= r.ToMs)
            members[static_cast<size_t>(it.value())][r.Group].push_back({row, r.FromMs, r.ToMs});
    }
    m_tree.Build(codes);
    m_keys.resize(members.size());
    for (size_t k = 0; k < members.size(); ++k) {
        TKey &key = m_keys[k];
        for (auto &[group, list] : members[k]) {
            TGroup g;
            g.Group = group;
            for (const TMember &m : list) {
                g.Bounds.push_back(m.From);
                // The end belongs to the window, so the next slice starts one millisecond later.
                // Row 0 with [0, 100] and row 1 with [50, 60] give the bounds 0, 50, 61, 101 and
                // the best rows 0, 1, 0, -1.
                g.Bounds.push_back(m.To + 1);
                g.MaxRow = std::max(g.MaxRow, m.Row);
            }
            std::sort(g.Bounds.begin(), g.Bounds.end());
            g.Bounds.erase(std::unique(g.Bounds.begin(), g.Bounds.end()), g.Bounds.end());
            // A sweep over the slices: the rows begun so far, the largest on top; rows that ended are
            // dropped when they come to the top.
            std::sort(list.begin(), list.end(), [](const TMember &a, const TMember &b) { return a.From < b.From; });
            std::priority_queue<std::pair<int, qint64>> open; // row, end
            size_t next = 0;
            g.Best.reserve(g.Bounds.size());
            for (const qint64 at : g.Bounds) {
                while (next < list.size() && list[next].From <= at) {
                    open.emplace(list[next].Row, list[next].To);
                    ++next;
                }
                // An ended row lying deeper in the heap does no harm, since only the top is read.
                while (!open.empty() && open.top().second < at)
                    open.pop();
                g.Best.push_back(open.empty() ? -1 : open.top().first);
            }
            key.MaxRow = std::max(key.MaxRow, g.MaxRow);
            key.Groups.push_back(std::move(g));
        }
    }
}

int TqvCoefficientIndex::Find(QStringView number, qint64 group, qint64 msOfDay) const
{
    int best = -1;
    const bool international =
        number.size() >= 2 && number.at(0) == QLatin1Char('0') && number.at(1) == QLatin1Char('0');
    m_tree.ForEachKey(number, [&](int id) {
        if (id == m_zeroKey && international)
            return;
        const TKey &key = m_keys[static_cast<size_t>(id)];
        // No row of this key can beat the one already found, so its searches are skipped.
        if (key.MaxRow <= best)
            return;
        const auto g = std::lower_bound(key.Groups.begin(), key.Groups.end(), group,
                                        [](const TGroup &a, qint64 value) { return a.Group < value; });
        if (g == key.Groups.end() || g->Group != group || g->MaxRow <= best)
            return;
        // The slice holding the time is the one before the first bound above it. With the bounds
        // 0, 50, 61, 101, time 60 stops at 61 and uses the slice from 50; a time before the first
        // bound has no slice.
        const auto slice = std::upper_bound(g->Bounds.begin(), g->Bounds.end(), msOfDay);
        if (slice == g->Bounds.begin())
            return;
        const int row = g->Best[static_cast<size_t>(slice - g->Bounds.begin() - 1)];
        if (row > best)
            best = row;
    });
    return best;
}

quint64 TqvTextIndex::Hash(QStringView text)
{
    const char *p = reinterpret_cast<const char *>(text.data());
    size_t n = static_cast<size_t>(text.size()) * 2;
    // The length goes into the seed because the last partial word is padded with zeros; otherwise
    // texts differing only in trailing null characters could mix the same words.
    quint64 h = 0x9E3779B97F4A7C15ull * (n + 1);
    auto mix = [&h](quint64 w) {
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    };
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        mix(w);
    }
    if (n) {
        quint64 w = 0;
        std::memcpy(&w, p, n);
        mix(w);
    }
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

void TqvTextIndex::Build(const std::vector<QStringView> &texts)
{
    // The texts are kept side by side in one block: a lookup reads little memory.
    qsizetype total = 0;
    for (const QStringView t : texts)
        total += t.size();
    m_pool.clear();
    m_pool.reserve(total);
    for (const QStringView t : texts)
        m_pool.append(t);
    m_texts.clear();
    m_texts.reserve(texts.size());
    qsizetype at = 0;
    for (const QStringView t : texts) {
        // The views point into m_pool, so they are taken only after the pool has its final
        // content.
        m_texts.push_back(QStringView(m_pool).mid(at, t.size()));
        at += t.size();
    }
    size_t size = 16;
    // A power of two lets m_mask replace a division, and at least half the slots stay empty, which
    // ends the probing in Find. 9 texts get 32 slots.
    while (size < texts.size() * 2)
        size *= 2;
    m_slots.assign(size, TSlot());
    m_mask = size - 1;
    for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
        const QStringView text = texts[static_cast<size_t>(row)];
        // Find already works on the partly filled table; it needs m_texts, m_slots and m_mask set
        // before this loop.
        if (Find(text) >= 0)
            continue; // the first counts
        const quint64 h = Hash(text);
        size_t at = static_cast<size_t>(h) & m_mask;
        while (m_slots[at].Row >= 0)
            at = (at + 1) & m_mask;
        m_slots[at] = {static_cast<quint32>(h >> 32), row};
    }
}
