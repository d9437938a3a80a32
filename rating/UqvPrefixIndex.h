#pragma once
// A prefix tree over the keys of a table (area codes, coefficient area codes, long-distance prefixes):
// for a number it finds every key that begins the number in one walk along the number's characters, so
// the cost of a lookup grows with the number's length, not with the table's size.
//
// Row numbers are the positions of the keys in the list given to Build. LastMatch gives what a scan of
// the list from the last row to the first, taking the first row whose key begins the number, would give;
// ForEachPrefix lets a caller with further conditions per row do the same. Keys are compared exactly
// (case-sensitively); an empty key begins no number.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class TqvPrefixIndex {
public:
    void Build(const QStringList &keys);
    void Clear();
    bool IsEmpty() const { return m_keyCount == 0; }

    // The largest row whose key begins `text`; -1 when none does.
    int LastMatch(QStringView text) const;
    // True when any key begins `text`.
    bool AnyMatch(QStringView text) const { return LastMatch(text) >= 0; }

    // Calls visit(rowsBegin, rowsEnd) once for each distinct key that begins `text`, shortest key first;
    // [rowsBegin, rowsEnd) are the rows of that key in ascending order.
    template <class Visit> void ForEachPrefix(QStringView text, Visit &&visit) const
    {
        if (m_nodes.empty())
            return;
        int node = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            node = Child(node, text.at(i).unicode());
            if (node < 0)
                return;
            const Node &n = m_nodes[static_cast<size_t>(node)];
            if (n.rowsEnd > n.rowsBegin)
                visit(m_rows.data() + n.rowsBegin, m_rows.data() + n.rowsEnd);
        }
    }

    // Calls visit(keyId) for each distinct key that begins `text`, shortest key first; keyId is the
    // position of the key's first row among the distinct keys in order of first appearance (0, 1, ...).
    template <class Visit> void ForEachKey(QStringView text, Visit &&visit) const
    {
        if (m_nodes.empty())
            return;
        int node = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            node = Child(node, text.at(i).unicode());
            if (node < 0)
                return;
            const int key = m_nodes[static_cast<size_t>(node)].keyId;
            if (key >= 0)
                visit(key);
        }
    }
    // How many distinct keys there are.
    int KeyCount() const { return m_distinctKeys; }

private:
    // The children of all nodes lie in one array, a node's side by side (few per node): a walk touches
    // little memory.
    struct Node {
        int kidsBegin = 0;
        int kidsEnd = 0;
        int rowsBegin = 0;
        int rowsEnd = 0;
        int maxRow = -1; // largest row of this node's own key
        int keyId = -1;  // the node's key among the distinct keys, -1 when no key ends here
    };
    int Child(int node, char16_t c) const
    {
        const Node &n = m_nodes[static_cast<size_t>(node)];
        for (int k = n.kidsBegin; k < n.kidsEnd; ++k)
            if (m_kidChars[static_cast<size_t>(k)] == c)
                return m_kidNodes[static_cast<size_t>(k)];
        return -1;
    }

    std::vector<Node> m_nodes;
    std::vector<char16_t> m_kidChars;
    std::vector<int> m_kidNodes;
    std::vector<int> m_rows;
    int m_keyCount = 0;
    int m_distinctKeys = 0;
};
