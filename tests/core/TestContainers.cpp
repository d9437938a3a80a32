/*
 * Exercises the owning containers TqvItems, TqvStrItems, TqvStringList and TqvList: ownership,
 * index limits, key lookup, failing destructors and the hand-over of keys to Qt widgets. Two
 * record types make lifetimes visible: Counted balances constructions against destructions, while
 * Raising counts destructions and can throw from one. Both counters are static and outlive a
 * single test, so a test that reads one sets it to zero first. Only the last test creates widgets,
 * which need a running QApplication.
 */
#include "core/UqvStringList.h"
#include "tests/support/VexoTestSupport.h"

#include <QComboBox>
#include <QListWidget>

namespace {
// A record that counts its living copies.
struct Counted {
    static inline int alive = 0;
    QString name;
    int value = 0;
    Counted() { ++alive; }
    // A copy is one more living object and will be destroyed on its own, so it has to count up too
    // or `alive` would sink below zero.
    Counted(const Counted &other) : name(other.name), value(other.value) { ++alive; }
    // Assignment changes an object that is already counted, so `alive` stays as it is.
    Counted &operator=(const Counted &) = default;
    ~Counted() { --alive; }
};

Counted Make(const QString &name, int value)
{
    Counted c;
    c.name = name;
    c.value = value;
    return c;
}

// A record whose destructor raises when told to.
struct Raising {
    static inline int destroyed = 0;
    bool raise = false;
    // Destructors are noexcept by default, and a throw from such a one ends the program through
    // std::terminate.
    ~Raising() noexcept(false)
    {
        // Counted before the throw, so an item whose destructor raises is part of the total.
        ++destroyed;
        if (raise)
            throw Exception(QStringLiteral("boom"));
    }
};

std::unique_ptr<Raising> NewRaising(bool raise)
{
    auto r = std::make_unique<Raising>();
    r->raise = raise;
    return r;
}
} // namespace

TEST(Containers, ItemsOwnCopiesAndGiveNullOutsideTheRange)
{
    Counted::alive = 0;
    {
        TqvItems<Counted> items;
        Counted source = Make("a", 1);
        EXPECT_EQ(items.Add(source), 0);
        EXPECT_EQ(items.Add(Make("b", 2)), 1);
        source.value = 99; // the container holds a copy
        EXPECT_EQ(items.Count(), 2);
        EXPECT_EQ(items.GetItem(0)->value, 1);
        EXPECT_EQ(items.GetItem(1)->name, "b");
        EXPECT_EQ(items.GetItem(-1), nullptr);
        EXPECT_EQ(items.GetItem(2), nullptr);

        items.Delete(-1);
        items.Delete(2);
        EXPECT_EQ(items.Count(), 2);
        items.Delete(0);
        EXPECT_EQ(items.Count(), 1);
        EXPECT_EQ(items.GetItem(0)->name, "b");
        EXPECT_EQ(Counted::alive, 2); // the one left and `source`
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Containers, StringListFindsKeysIgnoringCaseAndKeepsRepeatedKeys)
{
    TqvStrItems<Counted> items;
    EXPECT_EQ(items.ItemIndex, -1);
    EXPECT_EQ(items.Count(), 0);
    items.Add("ABC", Make("first", 1));
    items.Add("def", Make("second", 2));
    items.Add("abc", Make("third", 3));
    // The first match wins: "ABC" at 0 hides the exact "abc" at 2, which can still be reached by
    // its index.
    EXPECT_EQ(items.IndexOf("abc"), 0);
    EXPECT_EQ(items.IndexOf("DEF"), 1);
    EXPECT_EQ(items.IndexOf("xyz"), -1);
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(items.GetItem(2)->name, "third");
    EXPECT_EQ(items.GetItem(3), nullptr);
    EXPECT_EQ(items.GetItem(-1), nullptr);

    items.AddObject("ghi", std::make_unique<Counted>(Make("owned", 4)));
    EXPECT_EQ(items.GetItem(3)->value, 4);

    items.SetItemIndex(7); // no range check
    EXPECT_EQ(items.ItemIndex, 7);
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(items.ItemIndex, 7);
}

TEST(Containers, StringListDeleteOutsideTheRangeDoesNothing)
{
    TqvStringList<Counted> list;
    list.AddObject("a", std::make_unique<Counted>());
    list.Delete(-1);
    list.Delete(1);
    EXPECT_EQ(list.Count(), 1);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(Containers, AssignToTextListGivesTheKeysInOrder)
{
    TqvStrItems<Counted> items;
    items.Add("b", Make("b", 1));
    items.Add("a", Make("a", 2));
    // The old line must vanish: AssignTo replaces the content and does not append to it.
    QStringList lines{"old"};
    items.AssignTo(lines);
    EXPECT_EQ(lines, (QStringList{"b", "a"}));
}

TEST(Containers, ListClearWrapsAFailingDestructorAndDropsTheDestroyedItems)
{
    Raising::destroyed = 0;
    TqvList<Raising> list;
    list.Add(NewRaising(false));
    // The raising item sits in the middle, so the counts below hold whichever end Clear starts
    // from: one plain item and this one destroyed, one plain item left.
    list.Add(NewRaising(true));
    list.Add(NewRaising(false));
    try {
        list.Clear();
        FAIL() << "Clear should raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TqvList Clear() failed with: boom.\r\n"));
    }
    EXPECT_EQ(Raising::destroyed, 2);
    ASSERT_EQ(list.Count(), 1); // only the item not yet destroyed stays
    EXPECT_FALSE(list.Items(0)->raise);
}

TEST(Containers, DeleteAndClearFailuresCarryTheirOwnTexts)
{
    struct Case {
        std::function<void()> action;
        QString text;
    };
    TqvList<Raising> list;
    TqvStringList<Raising> strings;
    // The cases run in order on the same two lists, so what one leaves behind is seen by the next
    // and by the checks after the loop.
    const Case cases[] = {
        {[&] {
             list.Add(NewRaising(true));
             list.Delete(0);
         },
         "Failed to call TqvList::Delete().\r\nboom"},
        {[&] {
             strings.AddObject("x", NewRaising(true));
             strings.Delete(0);
         },
         "Failed to call TqvStringList::Delete().\r\nboom"},
        {[&] {
             strings.AddObject("x", NewRaising(false));
             strings.AddObject("y", NewRaising(true));
             strings.Clear();
         },
         "Failed to call TqvStringList::Clear().\r\nboom"},
    };
    for (const Case &c : cases) {
        try {
            c.action();
            ADD_FAILURE() << "no exception for " << c.text.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.text);
        }
    }
    // The item is gone from the list even though its destructor raised.
    EXPECT_EQ(list.Count(), 0);
    // The string list destroys from the last line: the raising "y" went first, "x" stays.
    ASSERT_EQ(strings.Count(), 1);
    EXPECT_EQ(strings.Strings(0), "x");
}

TEST(GuiContainers, PickListIndexAddressesTheSameItemAsGetItem)
{
    TqvStrItems<Counted> items;
    items.Add("红", Make("red", 1));
    items.Add("绿", Make("green", 2));
    items.Add("蓝", Make("blue", 3));

    QComboBox combo;
    combo.addItem("stale");
    // Connected after "stale" was added, so this counts just the signals sent from AssignTo
    // onwards.
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    items.AssignTo(&combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "红");
    EXPECT_EQ(combo.itemText(2), "蓝");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(changes, 0);
    combo.setCurrentIndex(1);
    EXPECT_EQ(items.GetItem(combo.currentIndex())->name, "green");
    // Each entry carries its container index as user data, here 1 for "绿".
    EXPECT_EQ(combo.currentData().toInt(), 1);

    QListWidget list;
    items.AssignTo(&list);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(2)->text(), "蓝");
    EXPECT_EQ(items.GetItem(list.item(2)->data(Qt::UserRole).toInt())->name, "blue");

    // The cast picks the overload; a bare nullptr would fit both widget pointers.
    items.AssignTo(static_cast<QComboBox *>(nullptr)); // nothing
}
