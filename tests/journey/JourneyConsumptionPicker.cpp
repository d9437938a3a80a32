// A guest's consumption entered from a goods item the clerk adds on the way: 旅客消费 → 新增旅客消费 → "…"
// (选择商品) → 商品设置 (the picker steps aside) → a new item applied → 关闭; the picker comes back, takes
// clicks and keys and offers the new item, the entry dialog takes it, and the main window is whole after.
// And a night shift typed into the business hall's statistics as a clerk writes times and dates.
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyHotelData.h"

#include "core/Uqvsqlfunc.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The texts of the first column of the named grid or list, in the order shown.
QStringList FirstColumn(TJourney &j, const QString &viewName)
{
    return j.OnMain([viewName] {
        QStringList texts;
        auto *view = qobject_cast<QAbstractItemView *>(TJourney::FindVisible(viewName));
        if (!view || !view->model())
            return texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, 0).data().toString();
        return texts;
    });
}

// The object name of the active modal window, with "?" when it is hidden or disabled (on the main thread).
QString ActiveModalName()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return QString();
    return modal->objectName() + (modal->isVisible() && modal->isEnabled() ? QString() : QStringLiteral("?"));
}

// Clicks into the date or time field at its left edge (the cursor only, no section chosen, after Home) and
// types the text; Tab leaves it. Returns what the field holds then, as "yyyy-MM-dd" or "HH:mm:ss".
QString TypeInto(TJourney &j, const QString &name, const QString &text)
{
    j.ClickOn(name, QPoint(8, j.OnMain([&name] {
                  QWidget *w = TJourney::FindVisible(name);
                  return w ? w->height() / 2 : 0;
              })));
    j.Key("Home");
    j.Type(text);
    j.Key("Tab");
    QString held;
    j.WaitFor(QStringLiteral("the focus leaving %1 after \"%2\" was typed").arg(name, text), [&] {
        auto *field = qobject_cast<QDateTimeEdit *>(TJourney::FindVisible(name));
        QWidget *focus = QApplication::focusWidget();
        if (!field || !focus || focus == field || field->isAncestorOf(focus))
            return false;
        held = qobject_cast<QTimeEdit *>(field) ? field->time().toString(QStringLiteral("HH:mm:ss"))
                                                : field->date().toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    });
    return held;
}

} // namespace

TEST(JourneyConsumptionPicker, AGoodsItemAddedFromThePickerIsChargedToTheGuest)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        const int djlsh = SeedStay(j, QStringLiteral("8103"), QStringLiteral("李娜"), 1);
        j.CheckMainWindow(QStringLiteral("login"));

        // 旅客消费 of the guest in 8103 → 新增旅客消费 → "…": the goods picker.
        OpenGoodsPicker(j);

        // 商品设置: the catalogue set-up over the picker; a new item of 酒水 typed into its grid and applied.
        j.ClickOn(QStringLiteral("SpeedButtonEditWare"));
        j.WaitShown(QStringLiteral("frmWareSetup"));
        j.WaitGone(QStringLiteral("frmWareSelect"));
        j.ClickOn(QStringLiteral("tbnNewXfDetail"));
        j.Type(QStringLiteral("矿泉水"));
        j.Key("Tab");
        j.Type(QStringLiteral("瓶"));
        j.Key("Tab");
        j.Type(QStringLiteral("5"));
        j.Shot(QStringLiteral("new-item"));
        j.ClickOn(QStringLiteral("tbnApplyDetail"));
        if (!j.Within(
                [] {
                    return g_SqlFunc->QueryInt(
                               QStringLiteral("select count(*) from xfDetailSet where WareName = '矿泉水'")) == 1;
                },
                5000))
            j.Fail(QStringLiteral("the new item was not stored"));
        j.ClickOn(QStringLiteral("tbnClose"));
        j.WaitGone(QStringLiteral("frmWareSetup"));

        // The picker is back as the window that takes input, and offers the new item.
        j.WaitShown(QStringLiteral("frmWareSelect"));
        if (!j.Within([] { return ActiveModalName() == QLatin1String("frmWareSelect"); }, 5000))
            j.Fail(QStringLiteral("the picker came back without taking input (active modal: \"%1\")")
                       .arg(j.OnMain(ActiveModalName)));
        const QStringList offered = FirstColumn(j, QStringLiteral("DBGridEh1"));
        if (!offered.contains(QStringLiteral("矿泉水")))
            j.Fail(QStringLiteral("the picker does not offer the new item: %1").arg(offered.join(QLatin1Char(','))));
        // A key reaches it: the search finds the item.
        j.ClickOn(QStringLiteral("EditIndex"));
        j.Type(QStringLiteral("泉\n"));
        j.WaitFor(QStringLiteral("the search result"), [] {
            auto *list =
                qobject_cast<QAbstractItemView *>(TJourney::FindVisible(QStringLiteral("ListBoxSearchResult")));
            return list && list->model() && list->model()->rowCount() == 1 &&
                   list->model()->index(0, 0).data().toString() == QStringLiteral("矿泉水");
        });
        j.Shot(QStringLiteral("picker-again"));
        j.ClickItem(QStringLiteral("DBGridEh1"), QStringLiteral("矿泉水"), true);
        j.WaitGone(QStringLiteral("frmWareSelect"));

        // The entry dialog takes input again: the item is in, a quantity typed, confirmed.
        if (!j.Within([] { return ActiveModalName() == QLatin1String("frmAddLvKeXiaoFei"); }, 5000))
            j.Fail(QStringLiteral("the entry dialog does not take input (active modal: \"%1\")")
                       .arg(j.OnMain(ActiveModalName)));
        const QString name = j.OnMain([] {
            auto *edit = qobject_cast<QLineEdit *>(TJourney::FindVisible(QStringLiteral("EditWareName")));
            return edit ? edit->text() : QString();
        });
        if (name != QStringLiteral("矿泉水"))
            j.Fail(QStringLiteral("the new item was not taken into the entry: \"%1\"").arg(name));
        // The quantity typed over what Ctrl+A selected: "-3" is -3, then "3" is 3.
        const auto count = [&j] {
            return j.OnMain([] {
                auto *edit = qobject_cast<QLineEdit *>(TJourney::FindVisible(QStringLiteral("EditCount")));
                return edit ? edit->text() : QString();
            });
        };
        j.ClickOn(QStringLiteral("EditCount"));
        j.Key("a", ModCtrl);
        j.Type(QStringLiteral("-3"));
        if (count() != QLatin1String("-3"))
            j.Fail(QStringLiteral("Ctrl+A, -3 in the quantity gave \"%1\"").arg(count()));
        j.Key("a", ModCtrl);
        j.Type(QStringLiteral("3"));
        j.Shot(QStringLiteral("entry"));
        j.ClickOn(QStringLiteral("BitBtnOK"));
        j.AnswerBox(QStringLiteral("确认加入下列消费吗"), kYesButtons);
        j.WaitGone(QStringLiteral("frmAddLvKeXiaoFei"));
        if (SqlFloat(j, QStringLiteral("select sum(xfMoney) from QiTaShouFei where djlsh = :d and xfMingCheng = :n"),
                     {{"d", djlsh}, {"n", QStringLiteral("矿泉水")}}) != 15.0)
            j.Fail(QStringLiteral("3 × 5 of the new item was not stored for the stay %1").arg(djlsh));

        j.ClickOn(QStringLiteral("tbnClose"));
        j.WaitGone(QStringLiteral("frmLvKeXiaoFei"));
        j.ClickAction(QStringLiteral("tbnCloseWindow"));
        j.WaitGone(QStringLiteral("TabSheetSanKe"));
        j.CheckMainWindow(QStringLiteral("consumption"));
        j.ExitProgram();
    });
}

TEST(JourneyConsumptionPicker, TheBusinessHallsNightShiftIsTypedAsWritten)
{
    RunProgram({{QStringLiteral("RUVO")}, {}}, [](TJourney &j) {
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));
        j.Menu({QStringLiteral("NDianHuaYYT"), QStringLiteral("N48")});
        j.WaitShown(QStringLiteral("TimePickerFrom"));
        const struct {
            const char *field, *typed, *want;
        } entries[] = {
            {"DatePickerDangBan", "2026-12-01", "2026-12-01"},
            {"TimePickerFrom", "22:00:00", "22:00:00"},
            {"TimePickerTo", "060000", "06:00:00"},
            {"TimePickerFrom", "13:30:00", "13:30:00"},
            {"DatePickerSpanFrom", "20261130", "2026-11-30"},
        };
        for (const auto &e : entries) {
            const QString held = TypeInto(j, QString::fromLatin1(e.field), QString::fromLatin1(e.typed));
            if (held != QLatin1String(e.want))
                j.Fail(QStringLiteral("%1 holds %2 after \"%3\" was typed")
                           .arg(QString::fromLatin1(e.field), held, QString::fromLatin1(e.typed)));
        }
        j.Shot(QStringLiteral("business-hall-statistics"));
        j.ClickOn(QStringLiteral("sbtnClose"));
        j.WaitGone(QStringLiteral("TimePickerFrom"));
        j.CheckMainWindow(QStringLiteral("business-hall-statistics"));
        j.ExitProgram();
    });
}
