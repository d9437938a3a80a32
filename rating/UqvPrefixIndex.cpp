#include "rating/UqvPrefixIndex.h"

void TqvPrefixIndex::Clear()
{
    m_nodes.clear();
    m_rows.clear();
    m_keyCount = 0;
}

void TqvPrefixIndex::Build(const QStringList &keys)
{
    Clear();
    m_nodes.emplace_back();
    std::vector<std::vector<int>> rowsOf(1);
    for (int row = 0; row < keys.size(); ++row) {
        const QString &key = keys.at(row);
        if (key.isEmpty())
            continue;
        int node = 0;
        for (QChar ch : key) {
            const char16_t c = ch.unicode();
            int next = Child(node, c);
            if (next < 0) {
                next = static_cast<int>(m_nodes.size());
                m_nodes[static_cast<size_t>(node)].kids.emplace_back(c, next);
                m_nodes.emplace_back();
                rowsOf.emplace_back();
            }
            node = next;
        }
        rowsOf[static_cast<size_t>(node)].push_back(row);
        ++m_keyCount;
    }
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node &n = m_nodes[i];
        n.rowsBegin = static_cast<int>(m_rows.size());
        m_rows.insert(m_rows.end(), rowsOf[i].begin(), rowsOf[i].end());
        n.rowsEnd = static_cast<int>(m_rows.size());
        n.maxRow = rowsOf[i].empty() ? -1 : rowsOf[i].back();
    }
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
        const int row = m_nodes[static_cast<size_t>(node)].maxRow;
        if (row > best)
            best = row;
    }
    return best;
}
