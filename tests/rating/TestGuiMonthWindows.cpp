// The charge statistics and monthly windows driven offscreen by their object names against the
// hand-counted month, on SQLite and PostgreSQL: statistics by phone, group and account for a period with the print-outs
// handed the window's options, a condition change closing the result, the duration condition bound;
// a month settled by hand in the recomputation dialog (twice, the same rows), queried in the monthly
// window, a month without rows and a refused comparison; monthly rules changed and re-initialised in the
// management window; phone accounts edited; the deletion of listed calls bounded by the rows listed; the
// money footers of the statistics, monthly, call and business-hall grids what their rows show, added.
#include "tests/rating/MonthTestFixture.h"
#include "tests/support/WindowControls.h"

#include "tests/rating/GuiTestHelpers.h"
#include "tests/ui/UiTestSupport.h"

#include "core/ULoginUser.h"
#include "core/UqvSubsystemLinks.h"
#include "core/forms/UqvInputBox.h"
#include "platform/db/UField.h"
#include "rating/UFenZu.h"
#include "rating/UHdReportLinks.h"
#include "rating/forms/UfrmChaXunHuaDan.h"
#include "rating/forms/UfrmFenZuChaXun.h"
#include "rating/forms/UfrmHuaDanGuanLi.h"
#include "rating/forms/UfrmHuaFeiTongJi.h"
#include "rating/forms/UfrmYYTHuaFeiTongJi.h"
#include "rating/forms/UfrmYYTLiushuihaochaxun.h"
#include "rating/forms/UfrmYueJieSuan.h"
#include "rating/forms/UfrmYueTongJiManage.h"
#include "rating/forms/UfrmZhangHaoTongJi.h"
#include "rating/forms/Ufrmzhanghao.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTimeEdit>
#include <QToolButton>

using namespace monthtest;

class GuiMonth : public MonthDbTest {
protected:
    template <class T> static T *Child(QObject *parent, const char *name)
    {
        T *c = parent->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    static void Click(QObject *form, const char *name)
    {
        if (auto *b = form->findChild<QAbstractButton *>(QLatin1String(name)))
            b->click();
        else
            ADD_FAILURE() << "no button " << name;
    }

    static void Choose(QComboBox *box, const char *text)
    {
        const int i = box->findText(QString::fromUtf8(text));
        ASSERT_GE(i, 0) << text;
        box->setCurrentIndex(i);
    }

    // Pictures for a look: saved as <$VEXO_GRAB_DIR>/month-<name>.png when that folder is named.
    static void Grab(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
        if (dir.isEmpty())
            return;
        w->resize(w->sizeHint().expandedTo(QSize(1100, 620)));
        w->show();
        QCoreApplication::processEvents();
        w->grab().save(QDir(dir).filePath(QStringLiteral("month-%1.png").arg(name)));
    }

    void SetUp() override
    {
        MonthDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        auto record = [this](const char *which) {
            return [this, which](QWidget *, TDHCXOption &o) {
                printed << QStringLiteral("%1 %2 %3").arg(QLatin1String(which), o.strMasterField, o.strTableName);
                printedRows = o.strTableName.isEmpty() ? -1 : g_SqlFunc->CountRows(o.strTableName);
            };
        };
        THdReportLinks &l = HdReportLinks();
        l.PreviewHuaFeiList = record("list");
        l.PreviewHuaFeiMasterDetail = record("grouped");
        l.PreviewHuaDanSumList = record("sums");
        l.PreviewHuaFeiYueTongJiBiao = record("sheet");
        l.PreviewHuaFeiListByAccount = record("account-list");
        l.PreviewHuaFeiMasterDetailByAccount = record("account-grouped");
    }
    void TearDown() override
    {
        HdReportLinks() = THdReportLinks();
        MonthDbTest::TearDown();
    }
    QString Png(const char *name) const { return QLatin1String(name) + (Pg() ? QStringLiteral("-pg") : QString()); }

    // The footer texts of a grid's columns, by field.
    static QStringList Footers(QWidget &w, const char *gridName, const std::vector<const char *> &fields)
    {
        TDBGridEh *grid = vexotest::Find<TDBGridEh>(w, gridName);
        QStringList out;
        for (const char *f : fields)
            out << grid->FooterText(grid->FieldColumns(QLatin1String(f))->Index()).trimmed();
        return out;
    }

    QStringList printed;
    int printedRows = 0;
};

TEST_P(GuiMonth, ChargeStatisticsByPhoneForAPeriodAndTheirPrintOuts)
{
    TfrmHuaFeiTongJi w(nullptr, false);
    auto *field = Child<QComboBox>(&w, "ComboBoxField");
    EXPECT_EQ(field->currentText(), "部门名称");
    EXPECT_EQ(Child<QComboBox>(&w, "ComboBoxValue")->itemText(0), "所有部门");
    Choose(field, "主叫号码");
    auto *value = Child<QComboBox>(&w, "ComboBoxValue");
    EXPECT_EQ(value->itemText(0), "全部电话");
    EXPECT_EQ(value->count(), 4); // the "all" entry and three phone users
    Child<QDateEdit>(&w, "DatePickerFrom")->setDate(QDate(2024, 3, 1));
    Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 31));
    Click(&w, "tbnQuery");
    ASSERT_TRUE(w.ResultOpen()) << Prompt().errors.size();
    EXPECT_EQ(StatRows(w.Option()),
              QStringList({QStringLiteral("8001|张三|前厅 gj2/35 gn0/0 bd0/0 ip1/3 pt1/1.5 =39.5"),
                           QStringLiteral("8002|李四| gj0/0 gn0/0 bd0/0 ip0/0 pt1/2 =2"),
                           QStringLiteral("8003|王五|前厅 gj0/0 gn0/0 bd0/0 ip0/0 pt0/0 =0")}));
    EXPECT_EQ(vexotest::Find<TDBGridEh>(w, "DBGridEh1")->Model()->rowCount(), 3);
    EXPECT_TRUE(w.Option().CxTiaoJian.startsWith(QStringLiteral("主叫号码包含全部电话      ")));
    EXPECT_TRUE(
        w.Option().CxTiaoJian.endsWith(QStringLiteral("起止时间: 从 2024-03-01 00:00:00 至 2024-03-31 23:59:59")))
        << w.Option().CxTiaoJian.toStdString();
    Grab(&w, Png("charges"));

    // The print-outs get the window's work table; the grouped ones their group field.
    Click(&w, "tbnHuaFeiList");
    Click(&w, "tbnDeptMingXi");
    Click(&w, "tbnSumList");
    const QString table = w.Option().strTableName;
    EXPECT_EQ(printed, QStringList({"list  " + table, "grouped Dept " + table, "sums  " + table}));
    EXPECT_EQ(printedRows, 3);

    // Any change of a condition closes the result; the print buttons then do nothing.
    Child<QCheckBox>(&w, "CheckBoxJuXiang")->click();
    EXPECT_FALSE(w.ResultOpen());
    Click(&w, "tbnHuaFeiList");
    EXPECT_EQ(printed.size(), 3);

    // The duration, bound: every call lasted 00:01:00.
    struct Case {
        const char *cmp;
        int seconds;
        double total;
    } cases[] = {{"大于或等于", 60, 41.5}, {"大于", 60, 0}, {"小于", 61, 41.5}};
    Child<QCheckBox>(&w, "CheckBoxJuXiang")->setChecked(false);
    for (const Case &c : cases) {
        Choose(Child<QComboBox>(&w, "ComboBoxDurationCmp"), c.cmp);
        Child<QTimeEdit>(&w, "TimePickerDuration")->setTime(QTime(0, 0).addSecs(c.seconds));
        EXPECT_TRUE(Child<QCheckBox>(&w, "CheckBoxDuration")->isChecked());
        Click(&w, "tbnQuery");
        ASSERT_TRUE(w.ResultOpen()) << c.cmp;
        EXPECT_DOUBLE_EQ(HuaFeiListRows(w.Option()).Total.sumMoney, c.total) << c.cmp;
        EXPECT_TRUE(w.Option().CxTiaoJian.contains(QStringLiteral("，并且通话时长 %1 ").arg(QString::fromUtf8(c.cmp))));
    }

    // A missing value: the balloon at the value box, the result stays closed.
    value->setEditText(QString());
    Click(&w, "tbnQuery");
    EXPECT_FALSE(w.ResultOpen());
    EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, "请选择比较值。");
    // "all" with 不等于 is refused with the operator's text.
    value->setCurrentIndex(0);
    Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "不等于");
    Click(&w, "tbnQuery");
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_EQ(Prompt().errors[0], QStringLiteral("\"主叫号码 不等于 全部电话\"的含义是不需要查询！"));
}

TEST_P(GuiMonth, TwoStatisticsWindowsEachKeepTheirOwnResult)
{
    auto query = [this](TfrmHuaFeiTongJi &w, const char *phone) {
        Choose(Child<QComboBox>(&w, "ComboBoxField"), "主叫号码");
        Choose(Child<QComboBox>(&w, "ComboBoxValue"), phone);
        Child<QDateEdit>(&w, "DatePickerFrom")->setDate(QDate(2024, 3, 1));
        Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 31));
        Click(&w, "tbnQuery");
    };
    TfrmHuaFeiTongJi one(nullptr, false);
    query(one, "8001");
    ASSERT_TRUE(one.ResultOpen()) << Prompt().errors.size();
    {
        TfrmHuaFeiTongJi all(nullptr, false);
        query(all, "全部电话");
        ASSERT_TRUE(all.ResultOpen()) << Prompt().errors.size();
        EXPECT_EQ(vexotest::Find<TDBGridEh>(all, "DBGridEh1")->Model()->rowCount(), 3);
        EXPECT_EQ(vexotest::Find<TDBGridEh>(one, "DBGridEh1")->Model()->rowCount(), 1);
    }
    // The other window's end leaves this one's result as it was.
    EXPECT_TRUE(one.ResultOpen());
    EXPECT_EQ(vexotest::Find<TDBGridEh>(one, "DBGridEh1")->Model()->rowCount(), 1);
    Click(&one, "tbnHuaFeiList");
    EXPECT_EQ(printed, QStringList({"list  " + one.Option().strTableName}));
    EXPECT_EQ(printedRows, 1);
}

TEST_P(GuiMonth, StatisticsByAccountForAPeriod)
{
    TfrmZhangHaoTongJi w(nullptr, false);
    EXPECT_EQ(Child<QComboBox>(&w, "ComboBoxField")->currentText(), "帐号");
    auto *value = Child<QComboBox>(&w, "ComboBoxValue");
    EXPECT_EQ(value->itemText(0), "全部帐号");
    Child<QDateEdit>(&w, "DatePickerFrom")->setDate(QDate(2024, 3, 1));
    Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 31));
    Click(&w, "tbnQuery");
    ASSERT_TRUE(w.ResultOpen()) << Prompt().errors.size();
    // Only the calls made with the code; an account without calls gets zeros.
    EXPECT_EQ(StatRows(w.Option(), true), QStringList({QStringLiteral("A1|甲| gj1/7 gn0/0 bd0/0 ip0/0 pt0/0 =7"),
                                                       QStringLiteral("A2|乙| gj0/0 gn0/0 bd0/0 ip1/8 pt0/0 =8"),
                                                       QStringLiteral("A3|丙| gj0/0 gn0/0 bd0/0 ip0/0 pt0/0 =0")}));
    EXPECT_TRUE(w.Option().CxTiaoJian.startsWith(QStringLiteral("帐号包含全部帐号    ")));
    Grab(&w, Png("accounts"));
    Click(&w, "tbnHuaFeiList");
    Click(&w, "tbnAccUserMingXi");
    const QString table = w.Option().strTableName;
    EXPECT_EQ(printed, QStringList({"account-list  " + table, "account-grouped AccountUser " + table}));

    // One account user, by a bound value; "all" with 大于 refused.
    Choose(Child<QComboBox>(&w, "ComboBoxField"), "帐号用户");
    EXPECT_FALSE(w.ResultOpen());
    Choose(value, "乙");
    Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "等于");
    Click(&w, "tbnQuery");
    ASSERT_TRUE(w.ResultOpen());
    EXPECT_EQ(StatRows(w.Option(), true), QStringList({QStringLiteral("A2|乙| gj0/0 gn0/0 bd0/0 ip1/8 pt0/0 =8")}));
    value->setCurrentIndex(0);
    Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "大于");
    Click(&w, "tbnQuery");
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_EQ(Prompt().errors[0], QStringLiteral("\"帐号用户 大于 全部帐号用户\"的含义是不需要查询！"));
}

TEST_P(GuiMonth, GroupsEditedAndTheirStatisticsForAPeriod)
{
    TfrmFenZuChaXun w(nullptr, false);
    w.show();
    Click(&w, "sbtnAddUser");
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("请先增加分组!"));
    // "增加新组": the box keeps a name it does not take, says why at its field, and takes 经理 on Enter; a second
    // 经理 is refused the same way and Esc leaves the groups as they were.
    struct Typed {
        QString text;
        QString refusal; // empty: taken, the box closes
    };
    const auto addGroup = [&w](std::vector<Typed> typed) {
        bool answered = false;
        uitest::OnNextModalHolding<TqvInputBox>(&w, [&answered, typed](QWidget *box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("增加新组"));
            auto *edit = vexotest::Find<QLineEdit>(box, "EditText");
            box->activateWindow();      // as the window manager hands a new box the keys
            vexotest::AwaitFocus(edit); // the box's field has the keys
            for (const Typed &t : typed) {
                SCOPED_TRACE(t.text.toStdString());
                edit->selectAll();
                if (t.text.isEmpty())
                    vexotest::PressKey(edit, Qt::Key_Delete);
                vexotest::TypeKeys(edit, t.text);
                vexotest::PressKey(edit, Qt::Key_Return);
                vexotest::PumpEvents();
                if (t.refusal.isEmpty())
                    EXPECT_FALSE(box->isVisible());
                else {
                    EXPECT_TRUE(vexotest::BalloonAt(edit, t.refusal));
                    EXPECT_TRUE(box->isVisible());
                    EXPECT_EQ(edit->text(), t.text);
                    if (const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR"); !dir.isEmpty())
                        box->grab().save(QDir(dir).filePath(QStringLiteral("month-add-group.png")));
                }
            }
            if (box->isVisible())
                vexotest::PressKey(edit, Qt::Key_Escape);
            answered = true;
        });
        MouseClick(&w, "sbtnAddGroup");
        EXPECT_TRUE(answered);
    };
    addGroup({{QStringLiteral("   "), QStringLiteral("请输入分组名称。")}, {QStringLiteral("经理"), QString()}});
    EXPECT_EQ(w.CurrentGroup(), "经理");
    addGroup({{QStringLiteral("经理"), QStringLiteral("已有该分组。")}});
    EXPECT_EQ(FenZuNames(), QStringList({QStringLiteral("经理")}));
    EXPECT_TRUE(Prompt().told.size() == 1u) << "a refusal of the box came in a box of its own";
    EXPECT_EQ(w.CurrentGroup(), "经理");
    EXPECT_EQ(Child<QLabel>(&w, "DBTextGroupName")->text(), "经理");
    ASSERT_EQ(vexotest::GridRows(w, "DBGridJxUser")->FieldByName("PhoneNum")->AsString().trimmed(), "8001");
    Click(&w, "sbtnAddUser");
    Click(&w, "sbtnAddUser");
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("分组用户中已有该用户"));
    EXPECT_EQ(vexotest::GridRows(w, "DBGridGroupUser")->RecordCount(), 1);
    // A member whose number is no longer a phone user still counts.
    Exec("insert into groupuser (groupname, PhoneNum, UserName) values ('经理', '8004', '旧用户')", {});
    Child<QDateEdit>(&w, "DatePickerFrom")->setDate(QDate(2024, 3, 1));
    Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 31));
    Click(&w, "btnQuery");
    auto *result = vexotest::Find<TfrmFenZuTongJi>(w, "frmFenZuTongJi"); // the result window, the query's own
    EXPECT_EQ(result->windowTitle(), "自定义分组名:经理");
    EXPECT_EQ(vexotest::Find<TDBGridEh>(result, "DBGridEh1")->Model()->rowCount(), 2);
    TDHCXOption shown;
    shown.strTableName = result->Option().strTableName;
    EXPECT_EQ(StatRows(shown),
              QStringList({QStringLiteral("8001|张三|前厅 gj2/35 gn0/0 bd0/0 ip1/3 pt1/1.5 =39.5"),
                           QStringLiteral("8004|旧用户|没有登记 gj1/12 gn0/0 bd0/0 ip0/0 pt0/0 =12")}));
    EXPECT_TRUE(vexotest::Find<QPlainTextEdit>(result, "Memo1")
                    ->toPlainText()
                    .startsWith(QStringLiteral("查询条件:\n\n自定义分组名: 经理")));
    EXPECT_TRUE(vexotest::Find<QPlainTextEdit>(result, "Memo1")
                    ->toPlainText()
                    .endsWith(QStringLiteral("起止时间：从2024-03-01 00:00:00  至  2024-03-31 23:59:59")));
    Grab(result, Png("groupresult"));
    Click(result, "tbnHuaFeiList");
    EXPECT_EQ(printed, QStringList({"list  " + shown.strTableName}));

    // "<<": exactly one member per phone user; deleting the group takes its members with it.
    Click(&w, "sbtnAddAllUsers");
    EXPECT_EQ(FenZuPhones(QStringLiteral("经理")), QStringList({"8001", "8002", "8003"}));
    EXPECT_EQ(vexotest::GridRows(w, "DBGridGroupUser")->RecordCount(), 3);
    Grab(&w, Png("groups"));
    Click(&w, "sbtnDeleteGroup");
    EXPECT_TRUE(w.CurrentGroup().isEmpty());
    EXPECT_EQ(g_SqlFunc->CountRows("groupuser"), 0);
}

TEST_P(GuiMonth, PhoneAccountsAddedAndTheSelectedOnesDeletedAfterOneQuestion)
{
    int reloads = 0;
    SubsystemLinks().ReloadJfSettings = [&] { ++reloads; };
    {
        Tfrmzhanghao w;
        TDataSet *t = vexotest::Find<TDBGridEh>(w, "DBGrid1")->DataSet();
        EXPECT_EQ(vexotest::Find<QLabel>(w, "StatusPanel1")->text(), "3");
        Click(&w, "btnAdd");
        EXPECT_FALSE(Child<QPushButton>(&w, "btnDelete")->isEnabled());
        t->FieldByName("Account")->SetValue("A4");
        t->FieldByName("AccountUser")->SetValue(QStringLiteral("丁"));
        Click(&w, "btnApply");
        EXPECT_EQ(vexotest::Find<QLabel>(w, "StatusPanel1")->text(), "4");
        EXPECT_TRUE(Child<QPushButton>(&w, "btnDelete")->isEnabled());
        Prompt().answers = {false};
        Click(&w, "btnDelete"); // nothing selected: the current row, once asked (no here)
        EXPECT_TRUE(Prompt().errors.empty());
        ASSERT_EQ(Prompt().questions.size(), 1u);
        EXPECT_EQ(g_SqlFunc->CountRows("tel_zhanghao"), 4);
        Prompt().questions.clear();
        t->First();
        vexotest::Find<TDBGridEh>(w, "DBGrid1")->SelectedRows().SetCurrentRowSelected(true);
        t->Next();
        vexotest::Find<TDBGridEh>(w, "DBGrid1")->SelectedRows().SetCurrentRowSelected(true);
        Prompt().answers = {false};
        Click(&w, "btnDelete");
        EXPECT_EQ(g_SqlFunc->CountRows("tel_zhanghao"), 4);
        EXPECT_EQ(w.DeleteSelected(), 2);
        EXPECT_EQ(vexotest::Find<QLabel>(w, "StatusPanel1")->text(), "2");
        Grab(&w, Png("zhanghao"));
        Click(&w, "btnClose");
    }
    QStringList left;
    g_SqlFunc->QueryStrings("select Account from tel_zhanghao order by Account", "Account", left);
    EXPECT_EQ(left, QStringList({"A3", "A4"}));
    EXPECT_EQ(reloads, 1);
    SubsystemLinks().ReloadJfSettings = nullptr;
}

// Straight after 增加 what is typed goes into the new account; 增加 with an account being typed stores it first;
// a holder typed without a code is refused naming the column 帐号, by 应用 and by 增加 alike in a balloon at
// the code's cell, the row kept.
TEST_P(GuiMonth, AnAccountTypedAfterAddingGoesIntoTheNewRowAndAnEmptyCodeIsRefusedByItsCaption)
{
    SubsystemLinks().ReloadJfSettings = [] {};
    const auto accounts = [] {
        QStringList rows;
        g_SqlFunc->QueryStrings("select Account || '/' || coalesce(AccountUser, '') as r from tel_zhanghao "
                                "order by Account",
                                "r", rows);
        return rows.join(' ');
    };
    const QString before = accounts();
    {
        Tfrmzhanghao w;
        w.show();
        QApplication::setActiveWindow(&w);
        TDataSet *t = vexotest::GridRows(w, "DBGrid1");
        vexotest::MouseClick(w, "btnAdd");
        ASSERT_EQ(t->State(), dsInsert);
        vexotest::TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGrid1"), QStringLiteral("A8\t甲乙"));
        vexotest::MouseClick(w, "btnAdd"); // A8 stored, the next account begun
        ASSERT_EQ(t->State(), dsInsert);
        EXPECT_EQ(accounts(), before + QStringLiteral(" A8/甲乙"));
        vexotest::TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGrid1"), QStringLiteral("A9"));
        vexotest::MouseClick(w, "btnApply");
        EXPECT_EQ(t->State(), dsBrowse);
        EXPECT_EQ(accounts(), before + QStringLiteral(" A8/甲乙 A9/"));

        // A holder typed without a code.
        vexotest::MouseClick(w, "btnAdd");
        vexotest::TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGrid1"), QStringLiteral("\t丙"));
        vexotest::MouseClick(w, "btnApply");
        EXPECT_TRUE(Prompt().errors.empty()) << "应用 told its refusal in a box";
        EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGrid1"), "Account",
                                            QStringLiteral("\"帐号\" 不能为空。")));
        g_BalloonHintMgr->Balloon().Description.clear();
        vexotest::MouseClick(w, "btnAdd");
        EXPECT_EQ(t->State(), dsInsert);
        EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, QStringLiteral("\"帐号\" 不能为空。"));
        EXPECT_TRUE(g_BalloonHintMgr->Balloon().isVisible());
        auto *grid = vexotest::Find<TDBGridEh>(w, "DBGrid1");
        EXPECT_EQ(grid->SelectedField(), t->FieldByName("Account")) << "the balloon is not at the empty code";
        const QRect code = grid->visualRect(grid->currentIndex());
        EXPECT_TRUE(code.contains(grid->viewport()->mapFromGlobal(g_BalloonHintMgr->Balloon().TipPoint())));
        EXPECT_TRUE(Prompt().errors.empty()) << "增加 told its refusal in a box";
        Grab(&w, Png("zhanghao-refused"));
        if (const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR"); !dir.isEmpty())
            g_BalloonHintMgr->Balloon().grab().save(QDir(dir).filePath("month-" + Png("zhanghao-balloon") + ".png"));
        vexotest::MouseClick(w, "btnCancel");
        Click(&w, "btnClose");
    }
    EXPECT_EQ(accounts(), before + QStringLiteral(" A8/甲乙 A9/"));
    SubsystemLinks().ReloadJfSettings = nullptr;
}

TEST_P(GuiMonth, AMonthSettledByHandTwiceQueriedAndPrinted)
{
    // February: 8003 has no settlement day; the others are settled and the error is told once.
    TYueJieSuan proposed;
    {
        TfrmAddYueTongJi dialog(nullptr, proposed);
        EXPECT_EQ(proposed.Yue, QDate::currentDate().month()); // today's month proposed
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_GE(dialog.width(), CaptionRoom(&dialog)) << "the title \"新增或重新计算月统计\" is cut";
        Child<QSpinBox>(&dialog, "CSpinEditAddNian")->setValue(2024);
        Choose(Child<QComboBox>(&dialog, "ComboBoxAddYue"), "2");
        Grab(&dialog, Png("addmonth"));
        Prompt().answers = {false};
        Click(&dialog, "btnStart");
        EXPECT_EQ(g_SqlFunc->CountRows("YueJieSuan"), 0); // said no
        Prompt().told.clear();
        Click(&dialog, "btnStart");
        ASSERT_EQ(Prompt().told.size(), 2u);
        EXPECT_EQ(Prompt().told[0].text,
                  QStringLiteral(
                      "没有指定电话号码为:8003,用户名称为:王五 的月统计结算日,请在'月统计管理'中指定月统计规则！"));
        EXPECT_EQ(Prompt().told[1].text, QStringLiteral("'2024年2月'的统计记录生成完毕！"));
        // Day 31 in February: the month ends with February's last day.
        ASSERT_EQ(MonthRows(2024, 2).size(), 2);
        EXPECT_TRUE(MonthRows(2024, 2)[1].startsWith(QStringLiteral("8002 2024-01-31 00:00..2024-02-29 00:00")));
        Choose(Child<QComboBox>(&dialog, "ComboBoxAddYue"), "3");
        Click(&dialog, "btnStart");
        const QStringList march = MonthRows(2024, 3);
        Click(&dialog, "btnStart");
        EXPECT_EQ(MonthRows(2024, 3), march);
        ASSERT_EQ(march.size(), 2);
        EXPECT_EQ(march[0],
                  QStringLiteral("8001 2024-02-21 00:00..2024-03-21 00:00 1/1/0/1/1 30/10/0/3/1.5 =44.5 rent20 "
                                 "allow50 last30 left15.5 due0"));
    }

    TfrmYueJieSuan w(nullptr, false);
    w.PositionOnNewestMonth();
    EXPECT_EQ(Child<QLabel>(&w, "tbnTitle")->text(), "2024年3月");
    EXPECT_EQ(Child<QTabBar>(&w, "TabControlMonth")->currentIndex(), 2);
    ASSERT_TRUE(w.ResultOpen());
    // The department field with its "all" entry: the rows with a department (8002 has none).
    EXPECT_EQ(vexotest::Find<TDBGridEh>(w, "DBGridEh1")->Model()->rowCount(), 1);
    EXPECT_EQ(w.Option().CxTiaoJian.left(10), QStringLiteral("部门名称包含所有部门"));
    Grab(&w, Png("monthly"));
    Click(&w, "tbnYueTongJiBiao");
    Click(&w, "tbnUserMingXi");
    EXPECT_EQ(printed,
              QStringList({"sheet  " + w.Option().strTableName, "grouped UserName " + w.Option().strTableName}));
    EXPECT_EQ(printedRows, 1);

    // "包含" a value of the phone numbers: only 8002.
    Choose(Child<QComboBox>(&w, "ComboBoxField"), "主叫号码");
    EXPECT_FALSE(w.ResultOpen());
    Child<QComboBox>(&w, "ComboBoxValue")->setEditText("02");
    Click(&w, "tbnQuery");
    ASSERT_TRUE(w.ResultOpen());
    EXPECT_EQ(vexotest::Find<TDBGridEh>(w, "DBGridEh1")->Model()->rowCount(), 1);

    // A month without rows: the message, nothing shown; a tab re-queries at once.
    Prompt().told.clear();
    Child<QTabBar>(&w, "TabControlMonth")->setCurrentIndex(4);
    EXPECT_EQ(Child<QComboBox>(&w, "ComboBoxQueryMonth")->currentText(), "5");
    EXPECT_FALSE(w.ResultOpen());
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_EQ(Prompt().told[0].text,
              QStringLiteral("2024年5月的统计记录不存在，您可以点击按钮 '+月统计'增加该月的统计记录。"));

    // "all" with 小于 is refused.
    Child<QTabBar>(&w, "TabControlMonth")->setCurrentIndex(2);
    Child<QComboBox>(&w, "ComboBoxValue")->setCurrentIndex(0);
    Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "小于");
    Click(&w, "tbnQuery");
    ASSERT_FALSE(Prompt().errors.empty());
    EXPECT_EQ(Prompt().errors.back(), QStringLiteral("\"主叫号码 小于 全部电话\"的含义是不需要查询。"));
    EXPECT_FALSE(w.ResultOpen());
}

// The money footers of the statistics and monthly grids are the amounts the rows show, to the fen, added,
// each row's charges its calls as shown: half-fen calls (figures in AddHalfFenPhones) would otherwise give
// totals a fen or more below their calls.
TEST_P(GuiMonth, TheMoneyFootersAreWhatTheRowsShowAddedUp)
{
    AddHalfFenPhones();
    const auto footers = [](QWidget &w, const std::vector<const char *> &fields) {
        TDBGridEh *grid = vexotest::Find<TDBGridEh>(w, "DBGridEh1");
        QStringList out;
        for (const char *f : fields)
            out << grid->FooterText(grid->FieldColumns(QLatin1String(f))->Index()).trimmed();
        return out;
    };
    const std::vector<const char *> charges = {"gjMoney", "gnMoney", "bdMoney", "ipMoney", "ptMoney", "sumMoney"};
    {
        TfrmHuaFeiTongJi w(nullptr, false);
        Choose(Child<QComboBox>(&w, "ComboBoxValue"), "客房"); // of the department field
        Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "等于");
        Child<QDateEdit>(&w, "DatePickerFrom")->setDate(QDate(2024, 3, 1));
        Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 31));
        Click(&w, "tbnQuery");
        ASSERT_TRUE(w.ResultOpen()) << Prompt().errors.size();
        EXPECT_EQ(footers(w, charges), QStringList({"1.83", "1.11", "1.01", "1.35", "1.68", "6.98"}));
        EXPECT_EQ(footers(w, {"PhoneNum", "gjCS", "ptCS"}), QStringList({"4", "3", "2"}));
        Grab(&w, Png("halffen-charges"));
        // A changed condition closes the result, and its totals go with it.
        Child<QCheckBox>(&w, "CheckBoxJuXiang")->click();
        ASSERT_FALSE(w.ResultOpen());
        EXPECT_EQ(footers(w, charges), QStringList(6, QString()));
    }

    RecomputeYueTongJiMonth(2024, 3);
    TfrmYueJieSuan w(nullptr, false);
    w.PositionOnNewestMonth();
    Choose(Child<QComboBox>(&w, "ComboBoxValue"), "客房");
    Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "等于");
    Click(&w, "tbnQuery");
    ASSERT_TRUE(w.ResultOpen());
    std::vector<const char *> settled = charges;
    settled.insert(settled.end(), {"YueZuJin", "YueBuZhu", "LastLeftBuZhu", "LeftBuZhu", "YingJiaoHuaFei"});
    EXPECT_EQ(footers(w, settled), QStringList({"1.83", "1.11", "1.01", "1.35", "1.68", "6.98", "15.27", "3.58",
                                                "24.60", "24.06", "18.14"}));
    QScrollBar *across = vexotest::Find<TDBGridEh>(w, "DBGridEh1")->horizontalScrollBar();
    across->setValue(across->maximum()); // the picture shows the settled amounts' totals
    Grab(&w, Png("halffen-monthly"));
    Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "包含");
    ASSERT_FALSE(w.ResultOpen());
    EXPECT_EQ(footers(w, settled), QStringList(11, QString()));
}

// A phone user's calls read one figure in the windows: 8201 of AddOneFigurePhone (four calls of 0.125 and
// one of 0.33495) totals 0.85 in its call list, in its row of the charge statistics, in its month (the
// charges and the amount due) and in the business hall's records, where the calls' stored charges added
// would show 0.83. The rows of the lists show each charge rounded once, as the total adds it: 0.33495 is
// ￥0.33, not ￥0.34 by way of 0.3350.
TEST_P(GuiMonth, APhonesCallListChargeStatisticsAndMonthShowOneFigure)
{
    AddOneFigurePhone();
    const QString figure = QStringLiteral("0.85");
    const QStringList rows = {QStringLiteral("￥0.13"), QStringLiteral("￥0.13"), QStringLiteral("￥0.33"),
                              QStringLiteral("￥0.13"), QStringLiteral("￥0.13")};
    const auto shown = [](TDataSet *list) {
        QStringList money;
        for (list->First(); !list->Eof(); list->Next())
            money << list->FieldByName(QStringLiteral("callMoney"))->DisplayText();
        list->First();
        return money;
    };
    {
        TfrmChaXunHuaDan w(nullptr, false);
        auto *field = Child<QComboBox>(&w, "ComboBoxField");
        field->setCurrentIndex(field->findText("主叫号码"));
        Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "等于");
        Child<QComboBox>(&w, "ComboBoxValue")->setCurrentText("8201");
        Child<QDateEdit>(&w, "DatePickerFrom")->setDate(QDate(2024, 3, 1));
        Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 31));
        Click(&w, "tbnChaXun");
        ASSERT_TRUE(w.ResultOpen()) << Prompt().errors.size();
        EXPECT_EQ(Footers(w, "DBGridEh1", {"PhoneNum", "callMoney"}), QStringList({"5", figure}));
        EXPECT_EQ(shown(vexotest::GridRows(w, "DBGridEh1")), rows);
        QScrollBar *across = vexotest::Find<TDBGridEh>(w, "DBGridEh1")->horizontalScrollBar();
        across->setValue(across->maximum());
        Grab(&w, Png("onefigure-query"));
    }
    {
        TfrmYYTliushuihaochaxun w(nullptr, false);
        Child<QSpinBox>(&w, "CSpinEdit1")->setValue(101);
        Child<QSpinBox>(&w, "CSpinEdit2")->setValue(105);
        Click(&w, "sbtnChaXun");
        ASSERT_EQ(vexotest::GridRows(w, "DBGridEh1")->RecordCount(), 5);
        EXPECT_EQ(shown(vexotest::GridRows(w, "DBGridEh1")), rows);
        EXPECT_EQ(Footers(w, "DBGridEh1", {"callMoney"}), QStringList({figure}));
        Grab(&w, Png("onefigure-hall-records"));
    }
    {
        TfrmHuaFeiTongJi w(nullptr, false);
        Choose(Child<QComboBox>(&w, "ComboBoxValue"), "总机"); // of the department field
        Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "等于");
        Child<QDateEdit>(&w, "DatePickerFrom")->setDate(QDate(2024, 3, 1));
        Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 31));
        Click(&w, "tbnQuery");
        ASSERT_TRUE(w.ResultOpen()) << Prompt().errors.size();
        TDataSet *rows = vexotest::GridRows(w, "DBGridEh1");
        ASSERT_EQ(rows->RecordCount(), 1);
        EXPECT_EQ(rows->FieldByName("sumMoney")->DisplayText(), QStringLiteral("￥0.85"));
        EXPECT_EQ(Footers(w, "DBGridEh1", {"gjMoney", "bdMoney", "sumMoney"}), QStringList({"0.13", "0.33", figure}));
        QScrollBar *across = vexotest::Find<TDBGridEh>(w, "DBGridEh1")->horizontalScrollBar();
        across->setValue(across->maximum()); // the picture shows the charges and their total
        Grab(&w, Png("onefigure-charges"));
    }
    RecomputeYueTongJiMonth(2024, 3);
    TfrmYueJieSuan w(nullptr, false);
    w.PositionOnNewestMonth();
    Choose(Child<QComboBox>(&w, "ComboBoxValue"), "总机");
    Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "等于");
    Click(&w, "tbnQuery");
    ASSERT_TRUE(w.ResultOpen());
    EXPECT_EQ(Footers(w, "DBGridEh1", {"sumMoney", "YingJiaoHuaFei"}), QStringList({figure, figure}));
    QScrollBar *across = vexotest::Find<TDBGridEh>(w, "DBGridEh1")->horizontalScrollBar();
    across->setValue(across->maximum());
    Grab(&w, Png("onefigure-monthly"));
}

// The charge footer of the call lists (the call query's and the call management's) is the calls as their
// rows show them, to the fen, added. The twelve half-fen calls of AddHalfFenPhones (2024-03-05) show
// 8101 0.85 + 0.13 + 0.34 + 1.01 + 0.67, 8102 0.13 + 0.85 + 0.67 + 0.34 + 1.01, 8103 0.85, 8104 0.13:
// 6.98 (stored 6.92); with the fixture's ordinary calls of that day (1.50 and 2.00) 10.48 (stored 10.42).
TEST_P(GuiMonth, TheCallListsTotalTheChargesTheirRowsShow)
{
    AddHalfFenPhones();
    {
        TfrmChaXunHuaDan w(nullptr, false);
        auto *field = Child<QComboBox>(&w, "ComboBoxField");
        field->setCurrentIndex(field->findText("主叫号码"));
        Choose(Child<QComboBox>(&w, "ComboBoxCompare"), "包含");
        Child<QComboBox>(&w, "ComboBoxValue")->setCurrentText("81");
        Child<QDateEdit>(&w, "DatePickerFrom")->setDate(QDate(2024, 3, 5));
        Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 5));
        Click(&w, "tbnChaXun");
        ASSERT_TRUE(w.ResultOpen()) << Prompt().errors.size();
        EXPECT_EQ(vexotest::GridRows(w, "DBGridEh1")->RecordCount(), 12);
        EXPECT_EQ(Footers(w, "DBGridEh1", {"PhoneNum", "callMoney"}), QStringList({"12", "6.98"}));
        QScrollBar *across = vexotest::Find<TDBGridEh>(w, "DBGridEh1")->horizontalScrollBar();
        across->setValue(across->maximum()); // the picture shows the charges and their total
        Grab(&w, Png("halffen-query"));
        // A changed condition closes the result, and its total goes with it.
        Child<QCheckBox>(&w, "CheckBoxJuXiang")->click();
        ASSERT_FALSE(w.ResultOpen());
        EXPECT_EQ(Footers(w, "DBGridEh1", {"callMoney"}), QStringList({""}));
    }

    TfrmHuaDanGuanLi w(nullptr, false);
    Child<QDateTimeEdit>(&w, "DateTimePickerFrom")->setDateTime(At("2024-03-05 00:00:00"));
    Child<QDateTimeEdit>(&w, "DateTimePickerTo")->setDateTime(At("2024-03-05 23:59:59"));
    Click(&w, "tbnQuery");
    ASSERT_EQ(vexotest::GridRows(w, "DBGridEh1")->RecordCount(), 14);
    EXPECT_EQ(Footers(w, "DBGridEh1", {"callMoney"}), QStringList({"10.48"}));
    QScrollBar *across = vexotest::Find<TDBGridEh>(w, "DBGridEh1")->horizontalScrollBar();
    across->setValue(across->maximum()); // the picture shows the charges and their total
    Grab(&w, Png("halffen-calls"));
    Child<QComboBox>(&w, "ComboBoxValue")->setCurrentText("8101"); // closes the list
    ASSERT_FALSE(vexotest::GridRows(w, "DBGridEh1")->Active());
    EXPECT_EQ(Footers(w, "DBGridEh1", {"callMoney"}), QStringList({""}));
}

// The settlement rows of a phone in the management window total what they show, each amount to the fen.
// 8101 of AddHalfFenPhones with a January row of half fens too (written as it stands); March as settled (see
// the fixture, its charges its calls as shown):
//            gj     gn     bd     ip     pt     sum    rent    allowance last  left  due
//   January  0.845  0.125  0.335  1.005  0.665  2.975  10.005  2.125     0     0     10.855
//   February                                                   2.125           0.33
//   March    0.85   0.13   0.34   1.01   0.67   3.00   10.005  2.125     0.33  0     10.55
// As shown, added: 1.70 0.26 0.68 2.02 1.34 5.98 20.02 6.39 0.33 0.33 21.41 (stored, rounded: 1.70 0.26
// 0.68 2.02 1.34 5.98 20.01 6.38 0.33 0.33 21.41).
TEST_P(GuiMonth, TheManagementWindowTotalsAPhonesSettlementsAsShown)
{
    AddHalfFenPhones();
    TYueJieSuan january =
        MonthRow(QStringLiteral("8101"), QStringLiteral("赵六"), 1, "2023-12-21 00:00:00", "2024-01-21 00:00:00");
    january.gjCS = january.gnCS = january.bdCS = january.ipCS = january.ptCS = 1;
    january.gjMoney = 0.845;
    january.gnMoney = 0.125;
    january.bdMoney = 0.335;
    january.ipMoney = 1.005;
    january.ptMoney = 0.665;
    january.sumMoney = 2.975;
    january.YueZuJin = 10.005;
    january.YueBuZhu = 2.125;
    january.YingJiaoHuaFei = 10.855;
    january.Save();
    RecomputeYueTongJiMonth(2024, 3);

    TfrmYueTongJiManage w(nullptr, false);
    w.resize(1100, 620);
    w.show();
    auto *users = Child<QListWidget>(&w, "ListViewPhoneUser");
    const QList<QListWidgetItem *> zhao = users->findItems(QStringLiteral("赵六"), Qt::MatchExactly);
    ASSERT_EQ(zhao.size(), 1);
    vexotest::ClickRow(users, users->row(zhao.front()));
    EXPECT_EQ(Child<QLabel>(&w, "tbnTitle")->text(), "电话号码：8101 的月统计记录");
    ASSERT_EQ(vexotest::GridRows(w, "DBGridEhYueTongJiJiLu")->RecordCount(), 3);
    const std::vector<const char *> money = {"gjMoney",       "gnMoney",   "bdMoney",       "ipMoney",
                                             "ptMoney",       "sumMoney",  "YueZuJin",      "YueBuZhu",
                                             "LastLeftBuZhu", "LeftBuZhu", "YingJiaoHuaFei"};
    EXPECT_EQ(Footers(w, "DBGridEhYueTongJiJiLu", money),
              QStringList({"1.70", "0.26", "0.68", "2.02", "1.34", "5.98", "20.02", "6.39", "0.33", "0.33", "21.41"}));
    EXPECT_EQ(Footers(w, "DBGridEhYueTongJiJiLu", {"gjCS", "ptCS"}), QStringList({"2", "2"}));
    QScrollBar *across = vexotest::Find<TDBGridEh>(w, "DBGridEhYueTongJiJiLu")->horizontalScrollBar();
    across->setValue(across->maximum()); // the picture shows the settled amounts' totals
    Grab(&w, Png("halffen-manage"));

    // Another phone's rows bring their own totals; a phone without rows none.
    vexotest::ClickRow(users, users->row(users->findItems(QStringLiteral("周九"), Qt::MatchExactly).front()));
    EXPECT_EQ(Child<QLabel>(&w, "tbnTitle")->text(), "电话号码：8104 的月统计记录");
    EXPECT_EQ(Footers(w, "DBGridEhYueTongJiJiLu", {"gnMoney", "YueBuZhu", "LastLeftBuZhu", "LeftBuZhu"}),
              QStringList({"0.13", "2.02", "3.34", "7.55"}));
}

// The business-hall lists total the charges their rows show, to the fen, and so does the statistics'
// summary: five records of 2024-03-05 by 甲, 0.845 0.125 0.335 1.005 0.665, show 0.85 + 0.13 + 0.34 + 1.01
// + 0.67 = 3.00 (stored 2.975 → 2.98).
TEST_P(GuiMonth, TheBusinessHallListsTotalTheChargesTheirRowsShow)
{
    const double money[] = {0.845, 0.125, 0.335, 1.005, 0.665};
    for (int i = 0; i < 5; ++i) {
        TqvSqlParams p;
        p.Add("LSH", i + 1, ftInteger).Add("CZY", QStringLiteral("甲"));
        p.Add("start", At(QStringLiteral("2024-03-05 1%1:00:00").arg(i)), ftDateTime).Add("money", money[i], ftFloat);
        Exec("insert into YinYeTingHD (LSH, CZY, PhoneNum, UserName, callNum, callPlace, startDateTime, Duration, "
             "coefficient, callMoney) values (:LSH, :CZY, '8801', '营业厅8801', '01062345678', '北京市', :start, "
             "'00:01:05', '100%', :money)",
             p);
    }
    {
        TfrmYYTHuaFeiTongJi w(nullptr, false);
        Child<QDateEdit>(&w, "DatePickerDangRi")->setDate(QDate(2024, 3, 5));
        ASSERT_TRUE(Child<QRadioButton>(&w, "RadioButtonDangRi")->isChecked());
        Click(&w, "sbtnChaXun");
        ASSERT_TRUE(w.ResultOpen());
        EXPECT_EQ(w.Count(), 5);
        EXPECT_DOUBLE_EQ(w.Total(), 3.00);
        EXPECT_TRUE(w.Option().CxTiaoJian.endsWith(QStringLiteral("话费合计： ￥3.00")))
            << w.Option().CxTiaoJian.toStdString();
        EXPECT_EQ(Footers(w, "DBGridEh1", {"callMoney"}), QStringList({"3.00"}));
        Grab(&w, Png("halffen-hall"));
        Child<QDateEdit>(&w, "DatePickerDangRi")->setDate(QDate(2024, 3, 6)); // closes the result
        ASSERT_FALSE(w.ResultOpen());
        EXPECT_EQ(Footers(w, "DBGridEh1", {"callMoney"}), QStringList({""}));
    }
    TfrmYYTliushuihaochaxun w(nullptr, false);
    Child<QSpinBox>(&w, "CSpinEdit1")->setValue(2);
    Child<QSpinBox>(&w, "CSpinEdit2")->setValue(5); // 0.13 + 0.34 + 1.01 + 0.67 (stored 2.13)
    Click(&w, "sbtnChaXun");
    ASSERT_EQ(vexotest::GridRows(w, "DBGridEh1")->RecordCount(), 4);
    EXPECT_EQ(Footers(w, "DBGridEh1", {"callMoney"}), QStringList({"2.15"}));
}

TEST_P(GuiMonth, MonthlyRulesChangedAndReinitialisedInTheManagementWindow)
{
    RecomputeYueTongJiMonth(2024, 2);
    RecomputeYueTongJiMonth(2024, 3);
    int reloads = 0;
    SubsystemLinks().ReloadJfSettings = [&] { ++reloads; };
    TfrmYueTongJiManage w(nullptr, false);
    auto *users = Child<QListWidget>(&w, "ListViewPhoneUser");
    ASSERT_EQ(users->count(), 3);
    EXPECT_EQ(Child<QLabel>(&w, "tbnTitle")->text(), "电话号码：8001 的月统计记录");
    EXPECT_EQ(vexotest::GridRows(w, "DBGridEhYueTongJiJiLu")->RecordCount(), 2); // February and March of 8001
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("四"));
    QCoreApplication::sendEvent(Child<QLineEdit>(&w, "EditFindUser"), &typed);
    EXPECT_EQ(users->currentItem()->text(), "李四");
    w.ShowUser(QStringLiteral("李四"));
    EXPECT_EQ(Child<QLabel>(&w, "tbnPhoneListTitle")->text(), "用户名称：李四");
    EXPECT_EQ(Child<QLabel>(&w, "tbnTitle")->text(), "电话号码：8002 的月统计记录");
    Grab(&w, Png("manage"));

    // Editing: a rent that is no number is refused at its edit before anything is asked; a day of 31 is
    // saved as 28, and the dialog says so where it is typed.
    w.EditRule = [&](TfrmYueTongJiRule &d) {
        EXPECT_EQ(d.windowTitle(), "修改月统计规则");
        EXPECT_FALSE(vexotest::Find<QDateTimeEdit>(d, "DateTimePickerInit")->isEnabled());
        auto *note = Child<QLabel>(&d, "LabelRiNote");
        d.show();
        EXPECT_EQ(vexotest::Find<QLineEdit>(d, "EditRi")->text(), "31"); // the phone's day as stored: it is saved as 28
        EXPECT_TRUE(note->isVisible());
        struct Day {
            const char *typed, *note;
        } days[] = {{"31", "结算日为1到28日，将按28日结算。"}, {"", "结算日为1到28日，将按21日结算。"}, {"15", ""}};
        for (const Day &day : days) {
            vexotest::Find<QLineEdit>(d, "EditRi")->setText(QString::fromUtf8(day.typed));
            EXPECT_EQ(note->text(), QString::fromUtf8(day.note)) << day.typed;
            EXPECT_EQ(note->isVisible(), *day.note != 0) << day.typed;
        }
        vexotest::Find<QLineEdit>(d, "EditRi")->setText("31");
        vexotest::Find<QLineEdit>(d, "EditYueZuJin")->setText("十元");
        Grab(&d, Png("rule"));
        const size_t asked = Prompt().questions.size();
        Click(&d, "btnOk");
        EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, "月租金必须是数字。");
        EXPECT_EQ(Prompt().questions.size(), asked); // nothing asked about a rule that cannot be saved
        EXPECT_EQ(d.result(), 0);
        vexotest::Find<QLineEdit>(d, "EditYueZuJin")->setText("12.5");
        Prompt().answers = {false};
        Click(&d, "btnOk"); // the question cancelled: the dialog stays with the values typed
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(vexotest::Find<QLineEdit>(d, "EditYueZuJin")->text(), "12.5");
        Click(&d, "btnOk");
        EXPECT_EQ(Prompt().questions.back(), "确认修改该部电话的月统计规则吗？");
        return d.result() == QDialog::Accepted;
    };
    w.ChangeRule(false);
    EXPECT_EQ(g_SqlFunc->QueryInt("select Ri from JiXiangPeiZhi where PhoneNum = '8002'"), 28);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from JiXiangPeiZhi where YueZuJin = 12.5"), 1);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(g_SqlFunc->CountRows("YueJieSuan"), 4); // editing keeps the settlements

    // Re-initialising the phone deletes only its settlement rows.
    w.EditRule = [&](TfrmYueTongJiRule &d) {
        EXPECT_EQ(d.windowTitle(), "初始化月统计规则");
        Click(&d, "btnOk");
        EXPECT_EQ(Prompt().questions.back(), "月统计初始化将删除该部电话的月统计记录，确认继续吗？");
        return d.result() == QDialog::Accepted;
    };
    w.ChangeRule(true);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from YueJieSuan where PhoneNum = '8002'"), 0);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from YueJieSuan where PhoneNum = '8001'"), 2);
    EXPECT_TRUE(vexotest::GridRows(w, "DBGridEhYueTongJiJiLu")->IsEmpty());
    EXPECT_EQ(reloads, 2);
    SubsystemLinks().ReloadJfSettings = nullptr;
}

TEST_P(GuiMonth, DeletingTheWholeListSparesCallsStoredAfterTheListing)
{
    TfrmHuaDanGuanLi w(nullptr, false);
    EXPECT_EQ(Child<QComboBox>(&w, "ComboBoxValue")->itemText(0), "所有电话");
    Child<QDateTimeEdit>(&w, "DateTimePickerFrom")->setDateTime(At("2024-03-01 00:00:00"));
    Child<QDateTimeEdit>(&w, "DateTimePickerTo")->setDateTime(At("2024-03-31 23:59:59"));
    int logins = 0;
    w.Login = [&] {
        ++logins;
        return g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc"));
    };
    Click(&w, "tbnQuery");
    ASSERT_EQ(vexotest::GridRows(w, "DBGridEh1")->RecordCount(),
              9); // March's calls of every table, the internal one included
    EXPECT_EQ(Child<QLabel>(&w, "StatusPanel1")->text(), "9");
    Grab(&w, Png("calls"));

    // Every row selected, the warning cancelled: no login, nothing deleted.
    Click(&w, "tbnSelectAll");
    Prompt().answers = {false};
    Click(&w, "tbnDelete");
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("请谨慎考虑，是否要删除所选择的话单？"));
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(vexotest::GridRows(w, "DBGridEh1")->RecordCount(), 9);

    // A plain click on a row marks it alone: exactly that call goes, by its id in its own table.
    w.resize(1100, 620);
    w.show();
    ratingtest::ClickCell(vexotest::Find<TDBGridEh>(w, "DBGridEh1"), 2, "callNum");
    TDataSet *rows = vexotest::GridRows(w, "DBGridEh1");
    ASSERT_EQ(rows->CurrentRow(), 2);
    const qint64 clickedId = rows->FieldByName("id")->AsLargeInt();
    const int clickedType = rows->FieldByName("hdType")->AsInteger();
    EXPECT_EQ(w.Delete(), 1);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(
        g_SqlFunc->QueryInt(
            QStringLiteral("select count(*) from %1 where id = %2").arg(HuaDanGuanLiTable(clickedType)).arg(clickedId)),
        0);
    ASSERT_EQ(vexotest::GridRows(w, "DBGridEh1")->RecordCount(), 8); // listed again with the same conditions

    // A call stored after the listing matches the conditions but was not listed: it stays.
    AddCall({"pthd", "8003", "2024-03-15 09:00:00", 0.4});
    Click(&w, "tbnSelectAll");
    EXPECT_EQ(w.Delete(), 8);
    ASSERT_EQ(vexotest::GridRows(w, "DBGridEh1")->RecordCount(), 1);
    EXPECT_EQ(vexotest::GridRows(w, "DBGridEh1")->FieldByName("PhoneNum")->AsString().trimmed(), "8003");
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from gjhd"), 0);
}

VEXO_RATING_DB_SUITE(GuiMonth);
