// 删除 in 结帐记录管理: the question names the records it deletes (serial number and room of each, the first
// few and how many in all when there are more), and only those go.
#include "cashier/forms/UfrmJzChaXun.h"
#include "frontdesk/forms/UfrmRoomHint.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/support/WindowControls.h"
#include "ui/UDBGridEh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTest>

class CheckOutRecordsDeletion : public CashierDbTest {
protected:
    // Checked-out stays 11… of rooms 301…, one a minute from 10:00 of the 10th of May 2024.
    void CheckedOut(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString room = QString::number(301 + i);
            InsertRoom(room);
            StayRow s;
            s.djlsh = 11 + i;
            s.room = room;
            s.guest = QStringLiteral("旅客%1").arg(i + 1);
            InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
            TqvSqlParams p;
            p.Add("t", At("2024-05-10 10:00:00").addSecs(60 * i), ftDateTime).Add("d", s.djlsh, ftInteger);
            Exec("update LvKeJieZhangJiLu set jzTime = :t, jzMoney = 100 where djlsh = :d", p);
        }
    }
    // Every record of the day, in check-out order, through the condition and 查询.
    static void QueryTheDay(TfrmJzChaXun &f)
    {
        vexotest::Find<QDateEdit>(f, "DateTimePickerFrom")->setDate(QDate(2024, 5, 10));
        vexotest::Find<QDateEdit>(f, "DateTimePickerTo")->setDate(QDate(2024, 5, 10));
        auto *field = vexotest::Find<QComboBox>(f, "ComboBoxField");
        field->setCurrentIndex(field->findData(QStringLiteral("jzTime"), Qt::UserRole, Qt::MatchFixedString));
        vexotest::Click(f, "tbnJzMgrChaXun");
    }
    // A click on the row's 姓名 cell, with Ctrl to add it to the rows selected.
    static void ClickRow(TfrmJzChaXun &f, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        auto *grid = vexotest::Find<TDBGridEh>(f, "DBGridEh");
        const QRect cell = grid->visualRect(grid->model()->index(row, 2));
        ASSERT_TRUE(cell.isValid()) << row;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, cell.center());
        vexotest::PumpEvents();
    }
    QList<int> Left()
    {
        QList<int> numbers;
        for (int d = 11; d < 30; ++d) {
            TqvSqlParams p;
            p.Add("d", d, ftInteger);
            if (Int("select count(*) from LvKeJieZhangJiLu where djlsh = :d", p) > 0)
                numbers << d;
        }
        return numbers;
    }
};

namespace {
const QString kBackupWarning = QStringLiteral("删除记录前请先做好数据备份，以便误删记录后还可以\n"
                                              "通过数据恢复来恢复数据。\n\n");
const QString kDeleteQuestion = QStringLiteral("\n是否要删除所选择的记录？");
} // namespace

TEST_P(CheckOutRecordsDeletion, TheQuestionNamesTheRecordsSelectedAndOnlyTheyGo)
{
    CheckedOut(8);
    // A click on a row shows it in the record panel docked below the grid, as the program has it.
    HotelWindowLinks().CreateCheckedOutHintPanel = [](const TRoomOption &stay) {
        return CreateDockedCheckedOutHint(stay);
    };
    TfrmJzChaXun f(nullptr, true);
    f.ConfirmLogin = [] { return true; };
    f.resize(1200, 600);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QueryTheDay(f);
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 8);

    // One row clicked, another added with Ctrl: the question names both; Cancel keeps them, chosen as they were.
    ClickRow(f, 0);
    ClickRow(f, 2, Qt::ControlModifier);
    Grab(&f, QStringLiteral("cashback_records_two_selected"), QSize());
    const QString two =
        kBackupWarning + QStringLiteral("流水号：11  房间号：301\n流水号：13  房间号：303\n") + kDeleteQuestion;
    Prompt().answers = {false};
    vexotest::Click(f, "tbnDelete");
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(Prompt().questions.back(), two);
    EXPECT_EQ(Left(), (QList<int>{11, 12, 13, 14, 15, 16, 17, 18}));
    // Asked again and answered OK: those two go, the others stay.
    vexotest::Click(f, "tbnDelete");
    EXPECT_EQ(Prompt().questions.back(), two);
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_EQ(Left(), (QList<int>{12, 14, 15, 16, 17, 18}));
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 6);

    // One row clicked, and every row (全选): a few named and how many there are in all. Cancel keeps them.
    struct Case {
        const char *selection;
        std::function<void()> select;
        QString named;
    };
    const Case cases[] = {
        {"one row clicked", [&] { ClickRow(f, 1); }, QStringLiteral("流水号：14  房间号：304\n")},
        {"全选", [&] { vexotest::Click(f, "tbnSelectAll"); },
         QStringLiteral("流水号：12  房间号：302\n流水号：14  房间号：304\n流水号：15  房间号：305\n"
                        "流水号：16  房间号：306\n流水号：17  房间号：307\n……等 6 条\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selection);
        c.select();
        Prompt().answers = {false};
        vexotest::Click(f, "tbnDelete");
        EXPECT_EQ(Prompt().questions.back(), kBackupWarning + c.named + kDeleteQuestion);
        EXPECT_EQ(Left(), (QList<int>{12, 14, 15, 16, 17, 18}));
    }
}

VEXO_HOTEL_DB_SUITE(CheckOutRecordsDeletion);
