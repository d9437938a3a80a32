#pragma once
// Owning list templates: TqvList<T> holds heap items of type T and destroys them; TqvItems<T> holds
// one TqvList<T> and adds copies of records to it. T must be default-constructible and
// copy-assignable (a copy is made as a new T to which the source is assigned).
//
// Lookups are linear; the templates carry no lock (a list shared between threads is guarded by its
// owner with a TqvCriticalSection).
#include "platform/Exception.h"

#include <memory>
#include <new>
#include <vector>

template <class T> class TqvList {
public:
    TqvList() = default;
    TqvList(const TqvList &) = delete;
    TqvList &operator=(const TqvList &) = delete;
    virtual ~TqvList()
    {
        try {
            Clear();
        } catch (...) {
            // A destructor does not raise; the items are gone either way.
        }
    }

    int Count() const { return static_cast<int>(m_items.size()); }
    // The item at the index; raises Exception outside 0..Count-1.
    T *Items(int index) const
    {
        if (index < 0 || index >= Count())
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
        return m_items[static_cast<std::size_t>(index)].get();
    }
    // Appends an item; the list owns it from now on. Returns its index.
    int Add(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return Count() - 1;
    }

    // Destroys the items from the first to the last, then empties the list. When an item's destructor
    // raises an Exception, the items destroyed so far (that one included) are removed and a new
    // Exception "TqvList Clear() failed with: <message>.\r\n" is raised; the rest stay in the list.
    void Clear()
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            try {
                Destroy(m_items[i]);
            } catch (const Exception &e) {
                m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(i + 1));
                throw Exception(QStringLiteral("TqvList Clear() failed with: %1.\r\n").arg(e.Message()));
            } catch (...) {
                m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(i + 1));
                throw;
            }
        }
        m_items.clear();
    }

    // Outside 0..Count-1: nothing. Else destroys the item and removes its entry; a destructor's
    // Exception is raised again as "Failed to call TqvList::Delete().\r\n<message>".
    void Delete(int index)
    {
        if (index < 0 || index >= Count())
            return;
        std::unique_ptr<T> item = std::move(m_items[static_cast<std::size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        try {
            Destroy(item);
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("Failed to call TqvList::Delete().\r\n%1").arg(e.Message()));
        }
    }

private:
    // Runs the item's destructor outside unique_ptr (whose reset may not raise); the memory is freed
    // even when the destructor raises.
    static void Destroy(std::unique_ptr<T> &item)
    {
        T *raw = item.release();
        delete raw;
    }

    std::vector<std::unique_ptr<T>> m_items;
};

// Allocates a copy of the record: a new T to which the source is assigned. Raises Exception
// "Failed to alloc memory of type T" when there is no memory for it.
template <class T> std::unique_ptr<T> qvNewCopy(const T &item)
{
    try {
        auto copy = std::make_unique<T>();
        *copy = item;
        return copy;
    } catch (const std::bad_alloc &) {
        throw Exception(QStringLiteral("Failed to alloc memory of type T"));
    }
}

template <class T> class TqvItems {
public:
    TqvItems() : m_list(std::make_unique<TqvList<T>>()) {}
    TqvItems(const TqvItems &) = delete;
    TqvItems &operator=(const TqvItems &) = delete;
    virtual ~TqvItems() = default;

    // Appends a copy of the record; returns its index.
    int Add(const T &item) { return m_list->Add(qvNewCopy(item)); }
    int Count() const { return m_list->Count(); }
    // The item; null outside 0..Count-1.
    T *GetItem(int index) const { return index >= 0 && index < Count() ? m_list->Items(index) : nullptr; }
    // Destroys the item at the index; an index outside the range is ignored.
    void Delete(int index) { m_list->Delete(index); }
    // Destroys every item.
    void Clear() { m_list->Clear(); }
    // The owned list, for iteration.
    TqvList<T> &GetList() { return *m_list; }
    const TqvList<T> &GetList() const { return *m_list; }

private:
    std::unique_ptr<TqvList<T>> m_list;
};
