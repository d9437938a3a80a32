/*
 * Builds the prefix tree in growable per-node lists, then copies it into flat arrays that the
 * lookups walk. Each node gets the range of its children, the rows of the key ending there, the
 * largest of those rows and a key id. Build clears the old tree first, so it can be called again.
 */
#include "rating/UqvPrefixIndex.h"

#include <algorithm>

void TqvPrefixIndex::Clear()
{
    m_nodes.clear();
    m_kidChars.clear();
    m_kidNodes.clear();
    m_rows.clear();
    m_keyCount = 0;
    m_distinctKeys = 0;
}

void TqvPrefixIndex::Build(const QStringList &keys)
{
    Clear();
    // The tree is grown with a list of children per node, then laid out flat.
    std::vector<std::vector<std::pair<char16_t, int>>> kids(1);
    std::vector<std::vector<int>> rowsOf(1);
    auto child = [&](int node, char16_t c) {
        for (const auto &k : kids[static_cast<size_t>(node)])
            if (k.first == c)
                return k.second;
        return -1;
    };
    for (int row = 0; row < keys.size(); ++row) {
        const QString &key = keys.at(row);
        if (key.isEmpty())
            continue;
        int node = 0;
        for (QChar ch : key) {
            const char16_t c = ch.unicode();
            int next = child(node, c);
            if (next < 0) {
                // The new node's number is taken before the lists grow; nodes are held by index
                // because growing moves them.
                next = static_cast<int>(kids.size());
                kids[static_cast<size_t>(node)].emplace_back(c, next);
                kids.emplace_back();
                rowsOf.emplace_back();
            }
            node = next;
        }
        rowsOf[static_cast<size_t>(node)].push_back(row);
        ++m_keyCount;
    }
    m_nodes.resize(kids.size());
    std::vector<std::pair<int, int>> keyOrder; // first row of a key, its node
    for (size_t i = 0; i < kids.size(); ++i) {
        Node &n = m_nodes[i];
        n.kidsBegin = static_cast<int>(m_kidChars.size());
        for (const auto &k : kids[i]) {
            m_kidChars.push_back(k.first);
            m_kidNodes.push_back(k.second);
        }
        n.kidsEnd = static_cast<int>(m_kidChars.size());
        n.rowsBegin = static_cast<int>(m_rows.size());
        m_rows.insert(m_rows.end(), rowsOf[i].begin(), rowsOf[i].end());
        n.rowsEnd = static_cast<int>(m_rows.size());
        // Rows were added in ascending order, so the last is the largest and the first is the
        // key's first appearance.
        n.maxRow = rowsOf[i].empty() ? -1 : rowsOf[i].back();
        if (!rowsOf[i].empty())
            keyOrder.emplace_back(rowsOf[i].front(), static_cast<int>(i));
    }
    // Node order differs from key order: for "01", "0", "01" the node of "0" comes first, yet "01"
    // gets id 0 and "0" id 1. TqvCoefficientIndex relies on this numbering.
    std::sort(keyOrder.begin(), keyOrder.end());
    for (const auto &[firstRow, node] : keyOrder)
        m_nodes[static_cast<size_t>(node)].keyId = m_distinctKeys++;
}

int TqvPrefixIndex::LastMatch(QStringView text) const
{
    int best = -1;
    if (m_nodes.empty())
        return best;
    int node = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        node = Child(node, text.at(i).unicode());
        if (node < 0)
            break;
        // A longer key does not win by its length: with the keys "01", "0" the text "012" gives
        // row 1, the shorter key.
        const int row = m_nodes[static_cast<size_t>(node)].maxRow;
        if (row > best)
            best = row;
    }
    return best;
}
