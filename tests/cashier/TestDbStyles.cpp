// The settlement-style and deposit-style set-ups on SQLite and PostgreSQL: styles added, renamed, moved
// and deleted through the windows; the name checks; a move is one transaction, so a failure in its middle
// leaves the list as it was.
#include "tests/cashier/CashierStayFixture.h"
#include "tests/support/WindowControls.h"

#include "cashier/forms/UfrmJzStyleSet.h"
#include "cashier/forms/UfrmYaJinStyle.h"
#include "hotel/UJzStyle.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

class StyleWindows : public CashierStayTest {
protected:
    QStringList Names(const char *sql)
    {
        QStringList names;
        g_SqlFunc->QueryStrings(QString::fromUtf8(sql), QStringLiteral("n"), names);
        return names;
    }
    QStringList JzNames() { return Names("select JzStyle as n from JzStyle order by Id"); }
    QStringList YjNames() { return Names("select PayStyle as n from YaJinStyle order by Id"); }

    void SeedJz()
    {
        Exec("delete from JzStyle");
        for (const char *name : {"现金", "信用卡", "挂帐", "免单"}) {
            TqvSqlParams p;
            p.Add("JzStyle", QString::fromUtf8(name), ftString);
            p.Add("BZeroYingBu", QString::fromUtf8(name) != QStringLiteral("挂帐"), ftBoolean);
            Exec("insert into JzStyle (JzStyle, BZeroYingBu) values (:JzStyle, :BZeroYingBu)", p);
        }
    }
    // A test trigger that refuses writing the name into a row (the third step of a move).
    void RefuseName(const QString &table, const QString &column, const QString &name)
    {
        if (dmConnect->ADOConnection->IsPostgres()) {
            RawExec(QStringLiteral("CREATE FUNCTION refuse_name() RETURNS trigger AS $$ BEGIN IF NEW.%1 = '%2' THEN "
                                   "RAISE EXCEPTION 'refused by test'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                        .arg(column, name));
            RawExec(QStringLiteral("CREATE TRIGGER refuse_name BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION "
                                   "refuse_name()")
                        .arg(table));
        } else {
            RawExec(QStringLiteral("CREATE TRIGGER refuse_name BEFORE UPDATE ON %1 WHEN NEW.%2 = '%3' BEGIN "
                                   "SELECT RAISE(ABORT, 'refused by test'); END")
                        .arg(table, column, name));
        }
    }
};

TEST_P(StyleWindows, SettlementStylesAreAddedRenamedMovedAndDeleted)
{
    SeedJz();
    // The flag cells draw the shared menu images, as in the program.
    std::unique_ptr<TdmImageList> images;
    if (!dmImageList)
        images = std::make_unique<TdmImageList>();
    TfrmJzStyleSet form(nullptr);
    TDataSet *q = vexotest::GridRows(form, "DBGridEh1");
    ASSERT_EQ(q->RecordCount(), 4);
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "btnMoveRecordPrior")->isEnabled()); // on the first row
    EXPECT_TRUE(vexotest::Find<QToolButton>(form, "btnMoveRecordNext")->isEnabled());
    Grab(form, QStringLiteral("cashier-settlement-styles"));

    // Added: a fresh row has the flag set; a name of blanks and an existing name are refused and the row
    // stays for correction.
    vexotest::Find<QPushButton>(form, "btnAdd")->click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_TRUE(q->FieldByName("BZeroYingBu")->AsBoolean());
    EXPECT_TRUE(vexotest::Find<QPushButton>(form, "btnAdd")->isEnabled()); // it stores the row first
    q->FieldByName("JzStyle")->SetAsString("   ");
    vexotest::Click(form, "btnApply");
    EXPECT_EQ(Balloon(), QStringLiteral("\"结帐方式\" 不能为空。")); // at the cell, in no box
    q->FieldByName("JzStyle")->SetAsString("现金");
    vexotest::Find<QPushButton>(form, "btnApply")->click();
    EXPECT_EQ(Balloon(), QStringLiteral("\"结帐方式\" 现金 已经存在。"));
    EXPECT_TRUE(Prompt().errors.empty());
    EXPECT_EQ(q->State(), dsInsert);
    q->FieldByName("JzStyle")->SetAsString(" 会员卡 ");
    vexotest::Find<QPushButton>(form, "btnApply")->click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(JzNames(), (QStringList{"现金", "信用卡", "挂帐", "免单", "会员卡"}));

    // Renamed, and the flag turned over by a click on its cell without a name check.
    ASSERT_TRUE(q->Locate("JzStyle", QStringLiteral("免单")));
    q->Edit();
    q->FieldByName("JzStyle")->SetAsString("招待");
    vexotest::Find<QPushButton>(form, "btnApply")->click();
    ASSERT_TRUE(q->Locate("JzStyle", QStringLiteral("挂帐")));
    form.show();
    vexotest::ClickCell(vexotest::Find<TDBGridEh>(form, "DBGridEh1"), q->CurrentRow(), "BZeroYingBu");
    vexotest::Find<QPushButton>(form, "btnApply")->click();
    EXPECT_EQ(Int("select count(*) from JzStyle where JzStyle = '挂帐' and BZeroYingBu = " +
                  QString(dmConnect->ADOConnection->IsPostgres() ? "true" : "1")),
              1);
    // A rename onto another style's name is refused.
    q->Edit();
    q->FieldByName("JzStyle")->SetAsString("信用卡");
    vexotest::Click(form, "btnApply");
    vexotest::Find<QPushButton>(form, "btnCancel")->click();
    EXPECT_EQ(JzNames(), (QStringList{"现金", "信用卡", "挂帐", "招待", "会员卡"}));

    // Moved up and down: contents swap, the current row follows the style; the ends do nothing.
    ASSERT_TRUE(q->Locate("JzStyle", QStringLiteral("挂帐")));
    vexotest::Find<QToolButton>(form, "btnMoveRecordPrior")->click();
    EXPECT_EQ(JzNames(), (QStringList{"现金", "挂帐", "信用卡", "招待", "会员卡"}));
    EXPECT_EQ(q->FieldByName("JzStyle")->AsString(), QStringLiteral("挂帐"));
    EXPECT_EQ(q->RecNo(), 2);
    vexotest::Find<QToolButton>(form, "btnMoveRecordPrior")->click();
    EXPECT_EQ(JzNames(), (QStringList{"挂帐", "现金", "信用卡", "招待", "会员卡"}));
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "btnMoveRecordPrior")->isEnabled());
    form.MoveRecord(true);
    EXPECT_EQ(JzNames(), (QStringList{"挂帐", "现金", "信用卡", "招待", "会员卡"}));
    vexotest::Find<QToolButton>(form, "btnMoveRecordNext")->click();
    EXPECT_EQ(JzNames(), (QStringList{"现金", "挂帐", "信用卡", "招待", "会员卡"}));
    EXPECT_EQ(Int("select count(*) from JzStyle where JzStyle = '挂帐' and BZeroYingBu = " +
                  QString(dmConnect->ADOConnection->IsPostgres() ? "true" : "1")),
              1);
    // A move while a row is being edited does nothing.
    q->Edit();
    form.MoveRecord(false);
    vexotest::Find<QPushButton>(form, "btnCancel")->click();
    EXPECT_EQ(JzNames(), (QStringList{"现金", "挂帐", "信用卡", "招待", "会员卡"}));
    // The pickers list the new order.
    TqvStrItems<TJzStyle> styles;
    FillJzStyles(styles);
    EXPECT_EQ(styles.GetItem(1)->JzStyle, QStringLiteral("挂帐"));

    // Deleted after the question; "No" keeps it.
    ASSERT_TRUE(q->Locate("JzStyle", QStringLiteral("招待")));
    Prompt().answers = {false};
    vexotest::Find<QPushButton>(form, "btnDelete")->click();
    EXPECT_EQ(JzNames().size(), 5);
    vexotest::Find<QPushButton>(form, "btnDelete")->click();
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral(" 确认删除结帐方式 \"招待\" 吗？"));
    EXPECT_EQ(JzNames(), (QStringList{"现金", "挂帐", "信用卡", "会员卡"}));

    // Closing with a pending edit stores it; a refused one keeps the window open.
    form.show();
    q->Edit();
    q->FieldByName("JzStyle")->SetAsString("");
    form.close();
    EXPECT_TRUE(form.isVisible());
    q->FieldByName("JzStyle")->SetAsString("支票");
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(JzNames().contains(QStringLiteral("支票")));
}

// The flag "结帐时须结清帐款" turns over on one click on its cell (a double click turns it over once), as every
// tick box of the program; it is stored by "应用".
TEST_P(StyleWindows, TheSettlementFlagTurnsOverOnOneClick)
{
    SeedJz(); // 挂帐 settles on account: its flag is off
    std::unique_ptr<TdmImageList> images;
    if (!dmImageList)
        images = std::make_unique<TdmImageList>();
    TfrmJzStyleSet form(nullptr);
    form.show();
    QApplication::setActiveWindow(&form);
    auto *grid = vexotest::Find<TDBGridEh>(form, "DBGridEh1");
    TDataSet *q = grid->DataSet();
    const auto flagOf = [this](const char *name) {
        TqvSqlParams p;
        p.Add("n", QString::fromUtf8(name), ftString);
        return Int("select count(*) from JzStyle where BZeroYingBu = " +
                       QString(dmConnect->ADOConnection->IsPostgres() ? "true" : "1") + " and JzStyle = :n",
                   p) == 1;
    };
    ASSERT_TRUE(q->Locate("JzStyle", QStringLiteral("挂帐")));
    const int row = q->CurrentRow();
    vexotest::ClickCell(grid, row, "BZeroYingBu");
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_TRUE(q->FieldByName("BZeroYingBu")->AsBoolean()) << "one click left the flag as it was";
    Grab(form, QStringLiteral("cashier-settlement-flag"));
    vexotest::MouseClick(form, "btnApply");
    EXPECT_TRUE(flagOf("挂帐"));
    // A double click turns it over once, back off.
    TColumnEh *flag = grid->FieldColumns(QStringLiteral("BZeroYingBu"));
    vexotest::ClickIndex(grid, grid->Model()->index(row, flag->Index()), true);
    EXPECT_FALSE(q->FieldByName("BZeroYingBu")->AsBoolean());
    vexotest::MouseClick(form, "btnApply");
    EXPECT_FALSE(flagOf("挂帐"));
    EXPECT_TRUE(flagOf("现金"));
    EXPECT_TRUE(Prompt().errors.empty());
}

// "新增" in either style window: what is typed next goes into the new row; with a row being typed it stores
// that row first, and a row that is refused stays with its refusal in a balloon at the grid, no row begun.
TEST_P(StyleWindows, AddingAStyleStoresTheRowBeingTypedAndTypingGoesIntoTheNewRow)
{
    SeedJz();
    Exec("delete from YaJinStyle");
    Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('现金', 0)");
    std::unique_ptr<TdmImageList> images;
    if (!dmImageList)
        images = std::make_unique<TdmImageList>();
    struct Window {
        std::function<std::unique_ptr<QDialog>()> make;
        const char *names;   // the stored names, in order
        const char *refusal; // of an empty name
        const char *picture;
    };
    const Window windows[] = {
        {[] { return std::make_unique<TfrmJzStyleSet>(nullptr); }, "select JzStyle as n from JzStyle order by Id",
         "\"结帐方式\" 不能为空。", "cashier-settlement-styles-added"},
        {[] { return std::make_unique<TfrmYaJinStyle>(nullptr); }, "select PayStyle as n from YaJinStyle order by Id",
         "\"押金支付方式\" 不能为空。", "cashier-deposit-styles-added"},
    };
    for (const Window &window : windows) {
        SCOPED_TRACE(window.picture);
        const QStringList before = Names(window.names);
        std::unique_ptr<QDialog> form = window.make();
        form->resize(560, 360);
        form->show();
        QApplication::setActiveWindow(form.get());
        auto *grid = vexotest::Find<TDBGridEh>(form, "DBGridEh1");
        TDataSet *q = grid->DataSet();
        vexotest::MouseClick(form, "btnAdd");
        ASSERT_EQ(q->State(), dsInsert);
        vexotest::TypeKeys(grid, QStringLiteral("VIP"));
        EXPECT_EQ(q->State(), dsInsert);
        // The row typed is stored before the next one begins; the next one takes what is typed now.
        vexotest::MouseClick(form, "btnAdd");
        ASSERT_EQ(q->State(), dsInsert);
        EXPECT_EQ(Names(window.names), before + QStringList{"VIP"});
        vexotest::TypeKeys(grid, QStringLiteral("会员卡"));
        vexotest::MouseClick(form, "btnApply");
        EXPECT_EQ(q->State(), dsBrowse);
        EXPECT_EQ(Names(window.names), before + QStringList({"VIP", "会员卡"}));
        // A new row left empty is refused when the next is added: it stays, told at the grid.
        vexotest::MouseClick(form, "btnAdd");
        ClearBalloon();
        vexotest::MouseClick(form, "btnAdd");
        EXPECT_EQ(q->State(), dsInsert);
        EXPECT_TRUE(vexotest::BalloonAtCell(grid, q->FindField("JzStyle") ? "JzStyle" : "PayStyle",
                                            QString::fromUtf8(window.refusal)));
        EXPECT_EQ(q->RecordCount(), before.size() + 3);
        Grab(*form, QString::fromLatin1(window.picture));
        vexotest::MouseClick(form, "btnCancel");
        EXPECT_EQ(q->State(), dsBrowse);
        EXPECT_EQ(Names(window.names), before + QStringList({"VIP", "会员卡"}));
        EXPECT_TRUE(Prompt().errors.empty()) << (Prompt().errors.empty() ? "" : Prompt().errors.back().toStdString());
    }
}

TEST_P(StyleWindows, AMoveThatFailsHalfwayLeavesBothListsAsTheyWere)
{
    SeedJz();
    RefuseName(QStringLiteral("JzStyle"), QStringLiteral("JzStyle"), QStringLiteral("挂帐"));
    TfrmJzStyleSet form(nullptr);
    TDataSet *q = vexotest::GridRows(form, "DBGridEh1");
    ASSERT_TRUE(q->Locate("JzStyle", QStringLiteral("挂帐")));
    vexotest::Find<QToolButton>(form, "btnMoveRecordPrior")->click();
    ASSERT_FALSE(Prompt().errors.empty());
    EXPECT_EQ(JzNames(), (QStringList{"现金", "信用卡", "挂帐", "免单"}));
    EXPECT_EQ(q->FieldByName("JzStyle")->AsString(), QStringLiteral("挂帐"));
    EXPECT_EQ(q->State(), dsBrowse);
    QStringList shown;
    for (q->First(); !q->Eof(); q->Next())
        shown << q->FieldByName("JzStyle")->AsString();
    EXPECT_EQ(shown, JzNames());

    Exec("delete from YaJinStyle");
    Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('现金', 0)");
    Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('退押金', 1)");
    RawExec(dmConnect->ADOConnection->IsPostgres() ? "DROP TRIGGER refuse_name ON JzStyle"
                                                   : "DROP TRIGGER refuse_name");
    if (dmConnect->ADOConnection->IsPostgres())
        RawExec("DROP FUNCTION refuse_name()");
    RefuseName(QStringLiteral("YaJinStyle"), QStringLiteral("PayStyle"), QStringLiteral("退押金"));
    TfrmYaJinStyle deposits(nullptr);
    ASSERT_TRUE(vexotest::GridRows(deposits, "DBGridEh1")->Locate("PayStyle", QStringLiteral("退押金")));
    Prompt().errors.clear();
    vexotest::Find<QToolButton>(deposits, "btnMoveRecordPrior")->click();
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_EQ(YjNames(), (QStringList{"现金", "退押金"}));
    EXPECT_EQ(Int("select YaJinOpMode from YaJinStyle where PayStyle = '退押金'"), 1);
}

TEST_P(StyleWindows, DepositStylesAreAddedWithTheirModeMovedAndDeleted)
{
    Exec("delete from YaJinStyle");
    Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('现金', 0)");
    Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('支票', 0)");
    TfrmYaJinStyle form(nullptr);
    TDataSet *q = vexotest::GridRows(form, "DBGridEh1");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("押金方式设置"));
    vexotest::Find<QPushButton>(form, "btnAdd")->click();
    q->FieldByName("PayStyle")->SetAsString("退还押金");
    // The mode only through the picker.
    OnModal(
        [](QWidget *m) {
            auto *minus = m->findChild<QRadioButton *>("qvRadioYaJinMinusMode");
            ASSERT_NE(minus, nullptr);
            EXPECT_TRUE(m->findChild<QRadioButton *>("qvRadioYaJinPlusMode")->isChecked());
            minus->setChecked(true);
            m->findChild<QPushButton *>("btnOk")->click();
        },
        &form);
    form.PickOpMode();
    vexotest::Find<QPushButton>(form, "btnApply")->click();
    EXPECT_TRUE(Prompt().errors.empty()) << (Prompt().errors.empty() ? "" : Prompt().errors.front().toStdString());
    EXPECT_EQ(YjNames(), (QStringList{"现金", "支票", "退还押金"}));
    EXPECT_EQ(Int("select YaJinOpMode from YaJinStyle where PayStyle = '退还押金'"), 1);
    EXPECT_EQ(q->FieldByName("YaJinOpMode")->DisplayText(), QStringLiteral("相减项(负数)"));
    // An empty name is refused at the post.
    vexotest::Find<QPushButton>(form, "btnAdd")->click();
    vexotest::Click(form, "btnApply");
    EXPECT_EQ(Balloon(), QStringLiteral("\"押金支付方式\" 不能为空。"));
    EXPECT_TRUE(Prompt().errors.empty());
    vexotest::Find<QPushButton>(form, "btnCancel")->click();
    Grab(form, QStringLiteral("cashier-deposit-styles"));

    ASSERT_TRUE(q->Locate("PayStyle", QStringLiteral("退还押金")));
    vexotest::Find<QToolButton>(form, "btnMoveRecordPrior")->click();
    EXPECT_EQ(YjNames(), (QStringList{"现金", "退还押金", "支票"}));
    EXPECT_EQ(q->FieldByName("PayStyle")->AsString(), QStringLiteral("退还押金"));
    EXPECT_EQ(Int("select YaJinOpMode from YaJinStyle where PayStyle = '退还押金'"), 1);
    EXPECT_EQ(Int("select YaJinOpMode from YaJinStyle where PayStyle = '支票'"), 0);

    // Deleting a style keeps the deposits that name it.
    InsertDeposit(11, 100.0);
    ASSERT_TRUE(q->Locate("PayStyle", QStringLiteral("现金")));
    vexotest::Find<QPushButton>(form, "btnDelete")->click();
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认删除押金方式 \"现金\"吗？ "));
    EXPECT_EQ(YjNames(), (QStringList{"退还押金", "支票"}));
    EXPECT_EQ(Int("select count(*) from YaJinJiLu where PayStyle = '现金'"), 1);
}

VEXO_HOTEL_DB_SUITE(StyleWindows);
