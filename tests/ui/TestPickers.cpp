// The pickers: report date, table value, batch field value (offscreen, modal windows answered by timers).
#include "tests/ui/TestHtmlSupport.h"
#include "ui/Udmimagelist.h"
#include "ui/html/UfrmSelFieldValue.h"
#include "ui/html/UfrmSelectDate.h"
#include "ui/html/UfrmSelectFieldValue.h"
#include "ui/html/UqvBalloonHintMgr.h"
#include "ui/html/Uqvhintwindow.h"

#include "platform/Exception.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/VexoTestSupport.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Calls `fn` with the active modal window of type T as soon as there is one (once), as a step of the test
// (tests/support/ModalSteps.h).
template <typename T> void WhenModal(std::function<void(T *)> fn)
{
    // Has to be set up before the call that opens the window, since that call returns only after
    // the window has closed.
    vexotest::OnNextModalOf<T>(std::move(fn));
}

void ClickButton(QMessageBox *box, QMessageBox::StandardButton which)
{
    box->button(which)->click();
}

// Draws the window at (10, 10) on an image 20 pixels larger each way, which leaves a plain margin
// of 10 pixels on every side.
void SaveShot(QWidget *w, const QString &name)
{
    QImage shot(w->size() + QSize(20, 20), QImage::Format_ARGB32);
    shot.fill(QColor(58, 110, 165));
    QPainter p(&shot);
    p.drawImage(10, 10, w->grab().toImage());
    // The painter must let go of the image before the image is read for saving.
    p.end();
    htmltest::SaveSnapshot(shot, name);
}

// The table every loader call returns. Id is marked not visible, so grid column 0 is strDaiMa and
// grid column 1 is strMingCheng. "B02" and "b10" differ in case on purpose for the search tests:
// both match "b", and the earlier row must win.
TqvValueTable Tariffs()
{
    TqvValueTable t;
    t.Columns = {{QStringLiteral("Id"), QStringLiteral("编号"), false, {}},
                 {QStringLiteral("strDaiMa"), QStringLiteral("代码"), true, {}},
                 {QStringLiteral("strMingCheng"), QStringLiteral("名称"), true, {}}};
    t.Rows = {{1, QStringLiteral("A01"), QStringLiteral("市话")},
              {2, QStringLiteral("B02"), QStringLiteral("国内长途")},
              {3, QStringLiteral("b10"), QStringLiteral("国际长途")},
              {4, QStringLiteral("C03"), QStringLiteral("IP")}};
    return t;
}

// Gives each test the pickers' outside sources without a database: table values come from
// Tariffs(), and every statement asked for is kept in order, so a test can check both its text and
// how many ran.
class GuiPickers : public ::testing::Test {
protected:
    void SetUp() override
    {
        images = std::make_unique<TdmImageList>();
        QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"));
        qvpickers::SetValueTableLoader([this](const QString &sql) {
            statements << sql;
            return Tariffs();
        });
    }
    void TearDown() override
    {
        // The sources are set globally and the loader captures this fixture, so they are cleared
        // before the fixture goes away; otherwise a later test could call into a dead object or
        // see another test's server time.
        qvpickers::SetValueTableLoader({});
        qvpickers::SetServerTimeSource({});
        qvpickers::SetFieldValueLists(nullptr);
        images.reset();
    }
    QStringList statements;
    std::unique_ptr<TdmImageList> images; // the shared pictures, as the program creates them at start-up
};

// A record's field of a grid, as the data-set layer would give it.
class FakeField : public TqvBatchField {
public:
    FakeField(QString name, QString label, QVariant value)
        : m_name(std::move(name)), m_label(std::move(label)), m_value(std::move(value))
    {
    }
    QString FieldName() const override { return m_name; }
    QString DisplayLabel() const override { return m_label; }
    QVariant Value() const override { return m_value; }
    QString Text() const override { return m_value.toString(); }
    // The brackets make the display text differ from Text(), so a mix-up of the two shows.
    QString DisplayText() const override { return QStringLiteral("[") + m_value.toString() + QStringLiteral("]"); }
    void SetValue(const QVariant &value) override
    {
        // Only the first change of an edit keeps the old value. After two calls of SetValue,
        // Cancel still goes back to the value from before the first one, not to the one in
        // between.
        if (!editing)
            saved = m_value;
        editing = true;
        m_value = value;
    }
    bool IsEditing() const override { return editing; }
    void Cancel() override
    {
        m_value = saved;
        editing = false;
        ++cancels;
    }
    bool editing = false;
    int cancels = 0;
    QVariant saved;

private:
    QString m_name, m_label;
    QVariant m_value;
};

// Fixed choices for the batch window. The order matters for tax kinds, where the record holds the
// position: 0 is the first entry and 1 the second.
class Lists : public TqvFieldValueLists {
public:
    QStringList TaxKinds() const override { return {QStringLiteral("营业税"), QStringLiteral("增值税")}; }
    QStringList TariffCodes() const override { return {QStringLiteral("A01"), QStringLiteral("B02")}; }
    QStringList RoomGrades() const override { return {QStringLiteral("标准间"), QStringLiteral("套房")}; }
    QStringList SettlementStyles() const override { return {QStringLiteral("现金"), QStringLiteral("挂帐")}; }
};

} // namespace

// --- report date -----------------------------------------------------------------------------

TEST_F(GuiPickers, GuiSelectDateShowsTheServerDate)
{
    // The server's day must win over the date passed in: the caller gives 2000-01-01, yet the
    // picker opens on 2024-03-15.
    qvpickers::SetServerTimeSource([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    QDate date(2000, 1, 1);
    WhenModal<TfrmSelectDate>([](TfrmSelectDate *f) {
        // The global accessor returns the window only while it is open; after SelectDate returns
        // it is null again, as checked at the end.
        EXPECT_EQ(f, FrmSelectDate());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("选择 '收款日报' 的日期"));
        EXPECT_EQ(f->DatePicker->date(), QDate(2024, 3, 15));
        EXPECT_EQ(f->DatePicker->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(f->btnOk->text(), QStringLiteral("确认"));
        SaveShot(f, QStringLiteral("picker_select_date"));
        f->DatePicker->setDate(QDate(2024, 3, 14));
        f->btnOk->click();
    });
    EXPECT_TRUE(SelectDate(nullptr, QStringLiteral("收款日报"), date));
    EXPECT_EQ(date, QDate(2024, 3, 14));
    EXPECT_EQ(FrmSelectDate(), nullptr);
}

TEST_F(GuiPickers, GuiSelectDateCancelledLeavesTheDate)
{
    // No server time source is set in this test, so the picker falls back to the clock, which is
    // held at a known day.
    vexotest::FixedClock clock(QDateTime(QDate(2023, 5, 6), QTime(1, 2, 3)));
    QDate date(2000, 1, 1);
    WhenModal<TfrmSelectDate>([](TfrmSelectDate *f) {
        EXPECT_EQ(f->DatePicker->date(), QDate(2023, 5, 6)); // the workstation clock without a server
        f->btnCancel->click();
    });
    EXPECT_FALSE(SelectDate(nullptr, QStringLiteral("结帐日报"), date));
    // Closing the window without a button counts as cancelling, so the result is false and the
    // caller's date stays as it was after both rounds.
    WhenModal<TfrmSelectDate>([](TfrmSelectDate *f) { f->close(); });
    EXPECT_FALSE(SelectDate(nullptr, QStringLiteral("结帐日报"), date));
    EXPECT_EQ(date, QDate(2000, 1, 1));
}

TEST_F(GuiPickers, GuiSelectDateOpensOverTheMainWindow)
{
    QMainWindow main;
    main.setGeometry(150, 120, 700, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget other; // the owner need not be the main window
    // The owner's centre is near (100, 50) and the main window's near (500, 370), far enough apart
    // that centring on the wrong one fails the check. The tolerance of 4 pixels allows for
    // rounding.
    other.setGeometry(0, 0, 200, 100);
    other.show();
    QDate date;
    WhenModal<TfrmSelectDate>([&](TfrmSelectDate *f) {
        EXPECT_NEAR(f->geometry().center().x(), main.frameGeometry().center().x(), 4);
        EXPECT_NEAR(f->geometry().center().y(), main.frameGeometry().center().y(), 4);
        f->btnCancel->click();
    });
    EXPECT_FALSE(SelectDate(&other, QStringLiteral("押金日报"), date));
}

// --- table value -----------------------------------------------------------------------------

TEST_F(GuiPickers, GuiTableValueStartsOnTheGivenValueAndReturnsTheChoice)
{
    // The third member is both input and output: it picks the starting row and receives the chosen
    // value if the window is accepted.
    TqvSelField field{QStringLiteral("strDaiMa"), QStringLiteral("费率代码"), QStringLiteral("b")};
    WhenModal<TfrmSelectFieldValue>([](TfrmSelectFieldValue *f) {
        EXPECT_EQ(f, FrmSelectFieldValue());
        EXPECT_EQ(f->ComboBoxField->count(), 1);
        EXPECT_EQ(f->ComboBoxField->currentText(), QStringLiteral("费率代码"));
        EXPECT_EQ(f->ComboBoxField->currentData().toString(), QStringLiteral("strDaiMa"));
        // Case-insensitive and partial: "b" stands on "B02".
        EXPECT_EQ(f->CurrentRow(), 1);
        // The hidden column is not in the grid; the caller's labels are its titles.
        EXPECT_EQ(f->DBGridEh->model()->columnCount(), 2);
        EXPECT_EQ(f->DBGridEh->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("代码"));
        SaveShot(f, QStringLiteral("picker_table_value"));
        // Typing moves to the first row whose column starts with the text, ignoring case.
        vexotest::ClickAndType(f->EditFind, QStringLiteral("c"));
        EXPECT_EQ(f->CurrentRow(), 3);
        // Text that matches no row leaves the selection where it was, so OK still returns "C03"
        // from row 3.
        f->EditFind->setText(QStringLiteral("zz"));
        EXPECT_EQ(f->CurrentRow(), 3);
        f->spbtnOk->click();
    });
    EXPECT_TRUE(PickTableFieldValue(nullptr, field, QStringLiteral("FeiLvDaiMa"), QPoint(100, 100)));
    EXPECT_EQ(field.Value.toString(), QStringLiteral("C03"));
    ASSERT_EQ(statements.size(), 1);
    // The table and field names become part of the statement text itself, which is why they have
    // to be plain names. The field also sets the sort order.
    EXPECT_EQ(statements[0], QStringLiteral(" select * from FeiLvDaiMa Order By strDaiMa"));
    EXPECT_EQ(FrmSelectFieldValue(), nullptr);
}

TEST_F(GuiPickers, GuiTableValueNotInTheTableOpensOnTheFirstRow)
{
    TqvSelField field{QStringLiteral("strDaiMa"), QStringLiteral("代码"), QStringLiteral("ZZZ")};
    WhenModal<TfrmSelectFieldValue>([](TfrmSelectFieldValue *f) {
        // "ZZZ" matches no code, so the grid starts on row 0. Cancelling must not write that row's
        // value back over the caller's "ZZZ".
        EXPECT_EQ(f->CurrentRow(), 0);
        f->spbtnCancel->click();
    });
    EXPECT_FALSE(PickTableFieldValue(nullptr, field, QStringLiteral("FeiLvDaiMa"), QPoint(10, 10)));
    EXPECT_EQ(field.Value.toString(), QStringLiteral("ZZZ"));
}

TEST_F(GuiPickers, GuiTableValueByDoubleClickAndAfterOpen)
{
    TqvSelField field{QStringLiteral("strMingCheng"), QStringLiteral("名称"), QVariant()};
    bool opened = false;
    WhenModal<TfrmSelectFieldValue>([](TfrmSelectFieldValue *f) {
        EXPECT_EQ(f->DBGridEh->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("费率名称"));
        // Row 2, grid column 1 is the name of "b10". The result comes from the field asked for,
        // strMingCheng, in the row that was double-clicked.
        const QModelIndex cell = f->DBGridEh->model()->index(2, 1);
        f->DBGridEh->setCurrentIndex(cell);
        // The signal is emitted directly, without mouse events; it has to accept the window just
        // as OK does.
        emit f->DBGridEh->doubleClicked(cell);
    });
    EXPECT_TRUE(
        PickTableFieldValue(nullptr, field, QStringLiteral("FeiLvDaiMa"), QPoint(10, 10), [&](TqvValueTable &t) {
            opened = true;
            // The callback gets the loaded table before the grid shows it, so the new label
            // appears as a title. Column 2 here is grid column 1, because the hidden Id is counted
            // in the table but not in the grid.
            t.Columns[2].DisplayLabel = QStringLiteral("费率名称");
        }));
    EXPECT_TRUE(opened);
    EXPECT_EQ(field.Value.toString(), QStringLiteral("国际长途"));
}

TEST_F(GuiPickers, GuiTableValueRefusesBadNames)
{
    // An empty table name is refused before the loader is called, so this attempt adds nothing to
    // the statements.
    TqvSelField field{QStringLiteral("strDaiMa"), QString(), QVariant()};
    try {
        PickTableFieldValue(nullptr, field, QString(), QPoint());
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Please select srcTblName."));
    }
    // The name is well formed and passes the name check; that the column is absent only shows in
    // the loaded table, so one statement has run by then.
    TqvSelField missing{QStringLiteral("NoSuchField"), QString(), QVariant()};
    try {
        PickTableFieldValue(nullptr, missing, QStringLiteral("FeiLvDaiMa"), QPoint());
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("NoSuchField not exist!"));
    }
    // Names that are not plain identifiers never reach a statement.
    EXPECT_THROW(PickTableFieldValue(nullptr, field, QStringLiteral("FeiLvDaiMa; drop table Users"), QPoint()),
                 Exception);
    // The field name is checked like the table name, since it ends up in the Order By part.
    TqvSelField injected{QStringLiteral("strDaiMa desc, (select 1)"), QString(), QVariant()};
    EXPECT_THROW(PickTableFieldValue(nullptr, injected, QStringLiteral("FeiLvDaiMa"), QPoint()), Exception);
    EXPECT_EQ(statements.size(), 1); // only the one with the missing column ran
    EXPECT_EQ(FrmSelectFieldValue(), nullptr);
}

// --- batch field value ------------------------------------------------------------------------

TEST_F(GuiPickers, GuiBatchValueRequiresAValue)
{
    qvpickers::SetFieldValueLists(std::make_shared<Lists>());
    // Starts with an empty value, so the first OK has nothing to set and must be refused.
    FakeField field(QStringLiteral("kfDengJi"), QStringLiteral("客房等级"), QString());
    WhenModal<TfrmSelFieldValue>([&field](TfrmSelFieldValue *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("批量设置:客房等级"));
        EXPECT_EQ(f->lblFieldCaption->text(), QStringLiteral("客房等级"));
        EXPECT_TRUE(f->DBComboBox->isEditable());
        // The field name kfDengJi selects the room grades, two entries in Lists. The combo is
        // editable here, so a value can also be typed.
        EXPECT_EQ(f->DBComboBox->count(), 2);
        // The menu images 45 and 42 on the buttons.
        EXPECT_FALSE(f->btnOk->icon().isNull());
        EXPECT_FALSE(f->btnCancel->icon().isNull());
        SaveShot(f, QStringLiteral("picker_batch_value"));
        // Empty: the balloon shows at the combo and the window stays open.
        f->btnOk->click();
        EXPECT_TRUE(g_BalloonHintMgr->Balloon().isVisible());
        EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, QStringLiteral("请输入\"客房等级\" 。 "));
        EXPECT_TRUE(f->isVisible());
        // "No" keeps the window open with the value entered.
        f->DBComboBox->setEditText(QStringLiteral("套房"));
        // Set up inside the running step and before OK is clicked, because the click opens the
        // question and does not return until it is answered.
        WhenModal<QMessageBox>([f, &field](QMessageBox *box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
            EXPECT_EQ(box->text(), QStringLiteral("要将选择记录的字段 \"客房等级\" 批量设置为：[套房] 吗？"));
            ClickButton(box, QMessageBox::No);
            // The second try waits for a later turn of the event loop: at this point the question
            // box is still closing and the first click on OK has not returned.
            vexotest::OnNextTurn(
                [f, &field] {
                    EXPECT_TRUE(f->isVisible());
                    // The value is written to the field before the question is asked, and "No"
                    // does not take it back.
                    EXPECT_EQ(field.Text(), QStringLiteral("套房"));
                    WhenModal<QMessageBox>([](QMessageBox *again) { ClickButton(again, QMessageBox::Yes); });
                    f->btnOk->click();
                },
                f);
        });
        f->btnOk->click();
    });
    EXPECT_TRUE(SelectFieldValueForRecords(nullptr, field, QPoint(50, 50)));
    EXPECT_EQ(field.Text(), QStringLiteral("套房"));
    // Accepting leaves the field in its edit state with the new value; the window itself does not
    // end the edit.
    EXPECT_TRUE(field.editing);
    EXPECT_EQ(FrmSelFieldValue(), nullptr);
    // The balloon belongs to a global manager and can outlive the window, so it is hidden here to
    // keep it out of the tests that follow.
    g_BalloonHintMgr->Balloon().HideHint();
}

TEST_F(GuiPickers, GuiBatchValueCancelCancelsTheEdit)
{
    qvpickers::SetFieldValueLists(std::make_shared<Lists>());
    // The trailing blank is deliberate: the combo has to find "挂帐" in spite of it, and a cancel
    // has to give the value back with the blank still there.
    FakeField field(QStringLiteral("JZSTYLE"), QStringLiteral("结帐方式"), QStringLiteral("挂帐 "));
    WhenModal<TfrmSelFieldValue>([](TfrmSelFieldValue *f) {
        EXPECT_FALSE(f->DBComboBox->isEditable());
        EXPECT_EQ(f->DBComboBox->currentText(), QStringLiteral("挂帐")); // the trimmed value
        f->DBComboBox->setCurrentIndex(0);
        // Writes the first entry, "现金", to the field, so that Cancel has an open edit to undo.
        // Without this step the test could not tell a real undo from a field never touched.
        f->PostComboValue();
        f->btnCancel->click();
    });
    EXPECT_FALSE(SelectFieldValueForRecords(nullptr, field, QPoint(50, 50)));
    EXPECT_FALSE(field.editing);
    EXPECT_EQ(field.cancels, 1);
    EXPECT_EQ(field.Text(), QStringLiteral("挂帐 "));
}

TEST_F(GuiPickers, GuiBatchValueTaxKindIsAnIndex)
{
    qvpickers::SetFieldValueLists(std::make_shared<Lists>());
    // The stored 1 is a position in the tax kinds, so the combo shows the second entry, "增值税".
    FakeField field(QStringLiteral("TaxKind"), QStringLiteral("税种"), 1);
    WhenModal<TfrmSelFieldValue>([](TfrmSelFieldValue *f) {
        EXPECT_EQ(f->DBComboBox->currentText(), QStringLiteral("增值税"));
        f->DBComboBox->setCurrentIndex(0);
        WhenModal<QMessageBox>([](QMessageBox *box) { ClickButton(box, QMessageBox::Yes); });
        f->btnOk->click();
    });
    EXPECT_TRUE(SelectFieldValueForRecords(nullptr, field, QPoint(50, 50)));
    // Choosing the first entry stores the number 0, not its text "营业税".
    EXPECT_EQ(field.Value(), QVariant(0));
}

TEST(PickerLists, ListKindsByFieldName)
{
    // Field names are matched without regard to case, and a name that belongs to no list gives
    // lkNone.
    EXPECT_EQ(TfrmSelFieldValue::ListKindOf(QStringLiteral("taxkind")), TfrmSelFieldValue::lkTaxKind);
    EXPECT_EQ(TfrmSelFieldValue::ListKindOf(QStringLiteral("StrDaiMa")), TfrmSelFieldValue::lkTariffCode);
    EXPECT_EQ(TfrmSelFieldValue::ListKindOf(QStringLiteral("KFDENGJI")), TfrmSelFieldValue::lkRoomGrade);
    EXPECT_EQ(TfrmSelFieldValue::ListKindOf(QStringLiteral("dept")), TfrmSelFieldValue::lkDepartment);
    EXPECT_EQ(TfrmSelFieldValue::ListKindOf(QStringLiteral("jzDanWei")), TfrmSelFieldValue::lkSettlementUnit);
    EXPECT_EQ(TfrmSelFieldValue::ListKindOf(QStringLiteral("jzStyle")), TfrmSelFieldValue::lkSettlementStyle);
    EXPECT_EQ(TfrmSelFieldValue::ListKindOf(QStringLiteral("Memo")), TfrmSelFieldValue::lkNone);
    // Letters, digits and an underscore are accepted, but a digit in front, a blank inside or an
    // empty name is not. PickTableFieldValue relies on such names when it builds its statement.
    EXPECT_TRUE(qvpickers::IsPlainName(QStringLiteral("FeiLvDaiMa_2")));
    EXPECT_FALSE(qvpickers::IsPlainName(QStringLiteral("2abc")));
    EXPECT_FALSE(qvpickers::IsPlainName(QStringLiteral("a b")));
    EXPECT_FALSE(qvpickers::IsPlainName(QString()));
}
