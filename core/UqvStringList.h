#pragma once
// Owning keyed lists: TqvStringList<T> is a list of text lines, each with an owned item of type T;
// TqvStrItems<T> holds one TqvStringList<T> and a current index for pick lists.
//
// The lines stay in the order added (unsorted), keys compare ignoring case, and repeated keys are
// accepted. Lookups are linear; no lock (the owner guards a list shared between threads).
#include "core/UqvList.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

template <class T> class TqvStringList {
public:
    TqvStringList() = default;
    TqvStringList(const TqvStringList &) = delete;
    TqvStringList &operator=(const TqvStringList &) = delete;
    virtual ~TqvStringList()
    {
        try {
            Clear();
        } catch (...) {
            // A destructor does not raise; the items are gone either way.
        }
    }

    int Count() const { return static_cast<int>(m_lines.size()); }
    // Appends a line with its item (may be null); the list owns the item from now on.
    int AddObject(const QString &key, std::unique_ptr<T> item)
    {
        m_lines.push_back(Line{key, std::move(item)});
        return Count() - 1;
    }
    // Index of the first line equal to the key ignoring case; -1 when there is none.
    int IndexOf(const QString &key) const
    {
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].key.compare(key, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }
    // The line's text and item; raise Exception outside 0..Count-1.
    const QString &Strings(int index) const { return At(index).key; }
    T *Objects(int index) const { return At(index).item.get(); }

    // Destroys the items from the last line to the first, then clears the lines. When an item's
    // destructor raises an Exception, the lines whose items were destroyed (that one included) are
    // removed and "Failed to call TqvStringList::Clear().\r\n<message>" is raised.
    void Clear()
    {
        while (!m_lines.empty()) {
            std::unique_ptr<T> item = std::move(m_lines.back().item);
            m_lines.pop_back();
            try {
                Destroy(item);
            } catch (const Exception &e) {
                throw Exception(QStringLiteral("Failed to call TqvStringList::Clear().\r\n%1").arg(e.Message()));
            }
        }
    }

    // Outside 0..Count-1: nothing. Else destroys the line's item and deletes the line; a destructor's
    // Exception is raised again as "Failed to call TqvStringList::Delete().\r\n<message>".
    void Delete(int index)
    {
        if (index < 0 || index >= Count())
            return;
        std::unique_ptr<T> item = std::move(m_lines[static_cast<std::size_t>(index)].item);
        m_lines.erase(m_lines.begin() + index);
        try {
            Destroy(item);
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("Failed to call TqvStringList::Delete().\r\n%1").arg(e.Message()));
        }
    }

private:
    struct Line {
        QString key;
        std::unique_ptr<T> item;
    };

    const Line &At(int index) const
    {
        if (index < 0 || index >= Count())
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
        return m_lines[static_cast<std::size_t>(index)];
    }
    static void Destroy(std::unique_ptr<T> &item)
    {
        T *raw = item.release();
        delete raw;
    }

    std::vector<Line> m_lines;
};

template <class T> class TqvStrItems {
public:
    TqvStrItems() : m_list(std::make_unique<TqvStringList<T>>()) {}
    TqvStrItems(const TqvStrItems &) = delete;
    TqvStrItems &operator=(const TqvStrItems &) = delete;
    virtual ~TqvStrItems() = default;

    // Appends a copy of the record under the key; returns its index.
    int Add(const QString &key, const T &item) { return m_list->AddObject(key, qvNewCopy(item)); }
    // Appends an item that the caller created; the container owns it from now on.
    int AddObject(const QString &key, std::unique_ptr<T> item) { return m_list->AddObject(key, std::move(item)); }
    int Count() const { return m_list->Count(); }
    // The item; null outside 0..Count-1.
    T *GetItem(int index) const { return index >= 0 && index < Count() ? m_list->Objects(index) : nullptr; }
    // Index of the first key equal to the text ignoring case; -1 when none.
    int IndexOf(const QString &key) const { return m_list->IndexOf(key); }

    // Fills a pick list: the combo box's entries become the keys in order, each carrying its index in
    // this container as item data (Qt::UserRole), so the control's index addresses the same item as
    // GetItem. No entry is current afterwards; no change signal is emitted while filling.
    void AssignTo(QComboBox *combo) const
    {
        if (!combo)
            return;
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (int i = 0; i < Count(); ++i)
            combo->addItem(m_list->Strings(i), i);
        combo->setCurrentIndex(-1);
    }
    // The same for a list widget.
    void AssignTo(QListWidget *list) const
    {
        if (!list)
            return;
        const QSignalBlocker blocker(list);
        list->clear();
        for (int i = 0; i < Count(); ++i) {
            auto *entry = new QListWidgetItem(m_list->Strings(i), list);
            entry->setData(Qt::UserRole, i);
        }
        list->setCurrentRow(-1);
    }
    // Replaces the lines of a text list by the keys in order.
    void AssignTo(QStringList &lines) const
    {
        lines.clear();
        for (int i = 0; i < Count(); ++i)
            lines << m_list->Strings(i);
    }

    // Empties the list; the items are destroyed. ItemIndex is left as it is.
    void Clear() { m_list->Clear(); }
    // Stores the index as ItemIndex (no range check).
    void SetItemIndex(int index) { ItemIndex = index; }
    TqvStringList<T> &GetList() { return *m_list; }
    const TqvStringList<T> &GetList() const { return *m_list; }

    // The current item of a pick list, -1 at construction; users check its range against Count.
    int ItemIndex = -1;

private:
    std::unique_ptr<TqvStringList<T>> m_list;
};
