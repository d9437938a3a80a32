// The business-hall windows driven offscreen by their object names, on SQLite and PostgreSQL, over the
// hand-counted records of YytSeed.h: the charge statistics by shift (a night shift ends the next morning),
// day and span, per operator; the record query by serial number, start time and phone; the pay-phone
// window with its rights and print styles; the dialling monitor keyed by line with and without a billing
// box, and the box set back to polling however the monitor closes.
#include "tests/rating/GuiTestHelpers.h"
#include "tests/rating/TestRatingDbFixture.h"
#include "tests/rating/YytSeed.h"
#include "tests/support/WindowControls.h"

#include "core/ULoginUser.h"
#include "core/UqvSubsystemLinks.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdReportLinks.h"
#include "rating/UYytMonitor.h"
#include "rating/forms/UfrmYYTHuaFeiTongJi.h"
#include "rating/forms/UfrmYYTLiushuihaochaxun.h"
#include "rating/forms/UfrmYingYeTingDianHua.h"
#include "rating/forms/Ufrmjiankong.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdatetimepicker.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

using namespace ratingtest;

namespace {

// Pictures for a look: saved as <$VEXO_GRAB_DIR>/hall-<name>.png when that folder is named.
void Grab(QWidget *w, const QString &name, QSize size)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    w->resize(size);
    w->show();
    QCoreApplication::processEvents();
    w->grab().save(QDir(dir).filePath(QStringLiteral("hall-%1.png").arg(name)));
}

QStringList Column(TDataSet *ds, const char *field)
{
    QStringList values;
    if (!ds->Active())
        return values;
    for (ds->First(); !ds->Eof(); ds->Next())
        values << ds->FieldByName(QLatin1String(field))->AsString().trimmed();
    ds->First();
    return values;
}

// A billing box that records what the monitor asks of it.
struct FakeBox {
    int starts = 0, stops = 0;
    std::vector<TYytPhone> phones;
    std::function<void(const TYytLineState &)> update;
};

class FakeLineSource : public TqvYytLineSource {
public:
    explicit FakeLineSource(FakeBox &box) : m_box(box) {}
    void Start(const std::vector<TYytPhone> &phones, std::function<void(const TYytLineState &)> update) override
    {
        ++m_box.starts;
        m_box.phones = phones;
        m_box.update = std::move(update);
    }
    void Stop() override
    {
        if (m_stopped)
            return;
        m_stopped = true;
        ++m_box.stops;
        m_box.update = nullptr;
    }

private:
    FakeBox &m_box;
    bool m_stopped = false;
};

} // namespace

class BusinessHall : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        yytseed::Seed();
    }
    void TearDown() override
    {
        HdReportLinks() = THdReportLinks();
        SetYytLineSourceFactory(nullptr);
        RatingDbTest::TearDown();
    }
    QString Png(const char *name) const { return QLatin1String(name) + (Pg() ? QStringLiteral("-pg") : QString()); }
    QStringList Told()
    {
        QStringList list;
        for (const auto &m : Prompt().told)
            list << m.text;
        return list;
    }
    void PayPhone(const char *phone, const char *name, int box, int card, int line, int style = 0)
    {
        TPhoneUser u = User(QLatin1String(phone), QString::fromUtf8(name), QStringLiteral("营业厅"), "");
        u.bYingYeTing = true;
        u.yytPrintStyle = style;
        u.jxhao = box;
        u.kahao = card;
        u.lnum = line;
        InsertUser(u);
    }
};

TEST_P(BusinessHall, StatisticsCountAndTotalTheShiftDayOrSpanOfOneOperatorOrAll)
{
    struct Case {
        const char *what, *op, *radio;
        QTime from, to;
        QDate day, spanTo;
        QStringList lsh;
        double total;
        const char *summary;
    };
    const QDate d4(2024, 3, 4), d5(2024, 3, 5);
    const Case cases[] = {
        {"day shift, both ends in",
         "所有操作员",
         "RadioButtonDangBan",
         QTime(8, 0),
         QTime(20, 0),
         d4,
         {},
         {"2", "3", "4"},
         3.95,
         "当班时间:  从 2024-03-04 08:00:00 至 2024-03-04 20:00:00"},
        {"night shift ends the next morning",
         "所有操作员",
         "RadioButtonDangBan",
         QTime(20, 0),
         QTime(8, 0),
         d4,
         {},
         {"4", "5", "6"},
         5.40,
         "当班时间:  从 2024-03-04 20:00:00 至 2024-03-05 08:00:00"},
        {"night shift of one operator",
         "张三",
         "RadioButtonDangBan",
         QTime(20, 0),
         QTime(8, 0),
         d4,
         {},
         {"4", "6"},
         2.00,
         "操 作 员:  张三"},
        {"one day",
         "所有操作员",
         "RadioButtonDangRi",
         {},
         {},
         d4,
         {},
         {"1", "2", "3", "4", "5"},
         8.35,
         "统计日期:  2024-03-04"},
        {"span of one operator",
         "李四",
         "RadioButtonDateSpan",
         {},
         {},
         d4,
         d5,
         {"3", "5"},
         5.65,
         "统计时间:  从 2024-03-04 至 2024-03-05"},
        {"a day without records",
         "所有操作员",
         "RadioButtonDangRi",
         {},
         {},
         QDate(2024, 3, 6),
         {},
         {},
         0,
         "话费合计： ￥0.00"},
    };
    TfrmYYTHuaFeiTongJi w(nullptr, false);
    auto *op = Child<QComboBox>(&w, "ComboBoxCZY");
    EXPECT_EQ(op->itemText(0), "所有操作员");
    ASSERT_GE(op->findText("张三"), 1);
    ASSERT_GE(op->findText("李四"), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        op->setCurrentIndex(op->findText(QString::fromUtf8(c.op)));
        const QString radio = QLatin1String(c.radio);
        if (radio == "RadioButtonDangBan") {
            Child<QDateEdit>(&w, "DatePickerDangBan")->setDate(c.day);
            Child<QTimeEdit>(&w, "TimePickerFrom")->setTime(c.from);
            Child<QTimeEdit>(&w, "TimePickerTo")->setTime(c.to);
        } else if (radio == "RadioButtonDangRi") {
            Child<QDateEdit>(&w, "DatePickerDangRi")->setDate(c.day);
        } else {
            Child<QDateEdit>(&w, "DatePickerSpanFrom")->setDate(c.day);
            Child<QDateEdit>(&w, "DatePickerSpanTo")->setDate(c.spanTo);
        }
        // A picker's change selects its radio.
        EXPECT_TRUE(Child<QRadioButton>(&w, c.radio)->isChecked());
        Click(&w, "sbtnChaXun");
        ASSERT_TRUE(w.ResultOpen());
        EXPECT_EQ(Column(vexotest::GridRows(w, "DBGridEh1"), "LSH"), c.lsh);
        EXPECT_EQ(w.Count(), c.lsh.size());
        EXPECT_NEAR(w.Total(), c.total, 1e-9);
        const QString summary = w.Option().CxTiaoJian;
        EXPECT_TRUE(summary.contains(QString::fromUtf8(c.summary))) << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("话 单 数:  %1").arg(c.lsh.size()))) << summary.toStdString();
        if (c.total == 5.40)
            Grab(&w, Png("statistics-night"), QSize(1000, 560));
    }
    // The last run found nothing: neither print-out is offered.
    Prompt().told.clear();
    Click(&w, "sbtnMingXi");
    Click(&w, "sbtnTongJi");
    EXPECT_EQ(Told(), QStringList({"请先查询话单!", "请先查询话单!"}));
}

// A clerk clicks into each field and types the date or time as it is written, with or without its separators:
// a night shift from 22:00 to 06:00 is asked for as it is typed and counts the night (no field holds "从" to "至");
// the record query takes a "从" later than its "至" and finds nothing.
TEST_P(BusinessHall, ANightShiftTypedFrom22To06CountsTheNight)
{
    InstallDateFieldSectionClicks(); // as the program does at start-up
    // A click at the left edge of the field's text (its first section), then the keys.
    const auto typeInto = [](QDateTimeEdit *field, const char *keys) {
        auto *text = field->findChild<QLineEdit *>();
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(6, text->height() / 2));
        vexotest::TypeKeys(field, QLatin1String(keys));
        Pump();
    };
    {
        TfrmYYTHuaFeiTongJi w(nullptr, false);
        w.show();
        QApplication::setActiveWindow(&w);
        auto *day = Child<QDateEdit>(&w, "DatePickerDangBan");
        auto *from = Child<QTimeEdit>(&w, "TimePickerFrom");
        auto *to = Child<QTimeEdit>(&w, "TimePickerTo");
        typeInto(day, "2024-03-04");
        typeInto(from, "22:00:00");
        typeInto(to, "060000");
        EXPECT_EQ(day->date(), QDate(2024, 3, 4)) << day->text().toStdString();
        EXPECT_EQ(from->text(), "22:00:00");
        EXPECT_EQ(to->text(), "06:00:00");
        EXPECT_TRUE(Child<QRadioButton>(&w, "RadioButtonDangBan")->isChecked());
        MouseClick(&w, "sbtnChaXun");
        ASSERT_TRUE(w.ResultOpen());
        EXPECT_EQ(Column(vexotest::GridRows(w, "DBGridEh1"), "LSH"), QStringList{"5"});
        EXPECT_NEAR(w.Total(), 3.40, 1e-9);
        EXPECT_TRUE(
            w.Option().CxTiaoJian.contains(QStringLiteral("当班时间:  从 2024-03-04 22:00:00 至 2024-03-05 06:00:00")))
            << w.Option().CxTiaoJian.toStdString();
    }
    TfrmYYTliushuihaochaxun w(nullptr, false);
    w.show();
    QApplication::setActiveWindow(&w);
    auto *from = Child<QDateTimeEdit>(&w, "DateTimePickerFrom");
    auto *to = Child<QDateTimeEdit>(&w, "DateTimePickerTo");
    typeInto(from, "2024-03-04 22:00:00");
    typeInto(to, "20240305060000");
    EXPECT_EQ(from->dateTime(), At("2024-03-04 22:00:00")) << from->text().toStdString();
    EXPECT_EQ(to->dateTime(), At("2024-03-05 06:00:00")) << to->text().toStdString();
    MouseClick(&w, "sbtnChaXun");
    EXPECT_EQ(Column(vexotest::GridRows(w, "DBGridEh1"), "LSH"), QStringList{"5"});
    typeInto(from, "2024-03-05 22:00:00"); // now later than "至"
    EXPECT_EQ(from->dateTime(), At("2024-03-05 22:00:00")) << from->text().toStdString();
    EXPECT_FALSE(w.ResultOpen());
    MouseClick(&w, "sbtnChaXun");
    EXPECT_TRUE(w.ResultOpen());
    EXPECT_EQ(Column(vexotest::GridRows(w, "DBGridEh1"), "LSH"), QStringList());
}

// Tab goes through the chosen statistics' own fields and then to 查询话单: after the shift's end time it does
// not enter 当日统计's date (which would pick 当日统计 and drop the shift). The arrow keys change the choice, and
// Tab then goes through the new choice's fields.
TEST_P(BusinessHall, TabAfterTheShiftsEndGoesToTheQueryButtonAndKeepsTheShift)
{
    TfrmYYTHuaFeiTongJi w(nullptr, false);
    w.show();
    QApplication::setActiveWindow(&w);
    // Tab (or Shift+Tab) until the focus leaves the control it is in: a date field takes Tab through its
    // parts first.
    const auto tab = [&w](bool back = false) {
        vexotest::AwaitFocus(&w); // the window has the keys
        QWidget *from = QApplication::focusWidget();
        for (int i = 0; i < 8 && QApplication::focusWidget() == from; ++i) {
            vexotest::PressKey(from, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            Pump();
        }
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    auto *shift = Child<QRadioButton>(&w, "RadioButtonDangBan");
    auto *to = Child<QTimeEdit>(&w, "TimePickerTo");
    QTest::mouseClick(to, Qt::LeftButton, Qt::NoModifier, QPoint(8, to->height() / 2));
    Pump();
    vexotest::AwaitFocus(to); // the click gave it the focus
    ASSERT_TRUE(shift->isChecked()) << "entering the end time picks the shift";
    to->setSelectedSection(QDateTimeEdit::HourSection);
    vexotest::TypeKeys(to, "060000");
    EXPECT_EQ(tab(), "sbtnChaXun");
    EXPECT_TRUE(shift->isChecked()) << "Tab dropped the shift";
    EXPECT_EQ(to->text(), "06:00:00");
    EXPECT_EQ(tab(true), "TimePickerTo");

    // From the operator: the chosen choice, its fields, the query button.
    Child<QComboBox>(&w, "ComboBoxCZY")->setFocus();
    QStringList order;
    for (int i = 0; i < 5; ++i)
        order << tab();
    EXPECT_EQ(order,
              QStringList({"RadioButtonDangBan", "DatePickerDangBan", "TimePickerFrom", "TimePickerTo", "sbtnChaXun"}));
    EXPECT_TRUE(shift->isChecked());

    // Down on the choice takes 当日统计; Tab then reaches its date and goes on to the query button.
    shift->setFocus();
    vexotest::PressKey(shift, Qt::Key_Down);
    Pump();
    EXPECT_TRUE(Child<QRadioButton>(&w, "RadioButtonDangRi")->isChecked());
    order.clear();
    for (int i = 0; i < 2; ++i)
        order << tab();
    EXPECT_EQ(order, QStringList({"DatePickerDangRi", "sbtnChaXun"}));
    EXPECT_TRUE(Child<QRadioButton>(&w, "RadioButtonDangRi")->isChecked());
}

// Both windows' heads read in the program's language from the start, and read the same after a query.
TEST_P(BusinessHall, TheRecordHeadsReadInChineseBeforeTheFirstQuery)
{
    const QStringList heads = {"流水号",   "操作员",       "主叫号码", "电话用户", "被叫号码",
                               "被叫地点", "起始日期时间", "通话时长", "收费系数", "话费"};
    const auto shown = [](TDBGridEh *grid) {
        QStringList titles;
        for (const auto &c : grid->Columns())
            titles << c->Title.Caption();
        return titles;
    };
    TfrmYYTHuaFeiTongJi statistics(nullptr, false);
    TfrmYYTliushuihaochaxun records(nullptr, false);
    EXPECT_EQ(shown(vexotest::Find<TDBGridEh>(statistics, "DBGridEh1")), heads);
    EXPECT_EQ(shown(vexotest::Find<TDBGridEh>(records, "DBGridEh1")), heads);
    Grab(&statistics, Png("statistics-empty"), QSize(1000, 560));
    Grab(&records, Png("record-query-empty"), QSize(1000, 520));
    Click(&statistics, "sbtnChaXun");
    Click(&records, "sbtnChaXun");
    ASSERT_TRUE(statistics.ResultOpen() && records.ResultOpen());
    EXPECT_EQ(shown(vexotest::Find<TDBGridEh>(statistics, "DBGridEh1")), heads);
    EXPECT_EQ(shown(vexotest::Find<TDBGridEh>(records, "DBGridEh1")), heads);
}

TEST_P(BusinessHall, StatisticsPrintOutsMatchTheResultOnScreen)
{
    QString sheet;
    int receipts = 0;
    QString receiptLsh;
    HdReportLinks().PreviewYingYeTingTongJi = [&](QWidget *, TDHCXOption &o) { sheet = o.CxTiaoJian; };
    HdReportLinks().PreviewYYTLiuShuiHuaDan = [&](QWidget *, TDataSet *records) {
        ++receipts;
        receiptLsh = records->FieldByName("LSH")->AsString();
    };
    TfrmYYTHuaFeiTongJi w(nullptr, false);
    Child<QDateEdit>(&w, "DatePickerDangRi")->setDate(QDate(2024, 3, 5));
    Click(&w, "sbtnChaXun");
    ASSERT_TRUE(w.ResultOpen());
    // The title click sorts by the clicked column and runs again.
    TColumnEh *money = vexotest::Find<TDBGridEh>(w, "DBGridEh1")->FieldColumns("callMoney");
    ASSERT_NE(money, nullptr);
    vexotest::Find<TDBGridEh>(w, "DBGridEh1")->OnTitleClick(money);
    EXPECT_EQ(Column(vexotest::GridRows(w, "DBGridEh1"), "LSH"), QStringList({"6", "7"}));
    vexotest::GridRows(w, "DBGridEh1")->Last();
    Click(&w, "sbtnMingXi");
    EXPECT_EQ(receipts, 1);
    EXPECT_EQ(receiptLsh, "7");
    Click(&w, "sbtnTongJi");
    EXPECT_EQ(sheet, w.Option().CxTiaoJian);
    EXPECT_TRUE(sheet.endsWith(QStringLiteral("\r\n\r\n话费合计： ￥5.80"))) << sheet.toStdString();

    // A change of condition closes the result, and the print-outs refuse until the next run.
    Child<QComboBox>(&w, "ComboBoxCZY")->setCurrentIndex(1);
    EXPECT_FALSE(w.ResultOpen());
    Prompt().told.clear();
    Click(&w, "sbtnTongJi");
    EXPECT_EQ(Told(), QStringList{"请先查询话单!"});
    EXPECT_EQ(receipts, 1);
    // Closing the window closes its result.
    Click(&w, "sbtnChaXun");
    EXPECT_TRUE(vexotest::GridRows(w, "DBGridEh1")->Active());
    w.close();
    EXPECT_FALSE(vexotest::GridRows(w, "DBGridEh1")->Active());
}

TEST_P(BusinessHall, RecordQueryBySerialNumberStartTimeAndPhone)
{
    PayPhone("8801", "营业厅一号", 1, 1, 1);
    PayPhone("8802", "营业厅二号", 1, 1, 2);
    TfrmYYTliushuihaochaxun w(nullptr, false);
    auto *phone = Child<QComboBox>(&w, "ComboBoxPhoneNum");
    EXPECT_EQ(phone->count(), 3);
    EXPECT_EQ(phone->itemText(0), "所有营业厅电话");
    auto *from = Child<QSpinBox>(&w, "CSpinEdit1");
    auto *to = Child<QSpinBox>(&w, "CSpinEdit2");
    auto lsh = [&] { return Column(vexotest::GridRows(w, "DBGridEh1"), "LSH"); };

    // "从" alone queries one serial number: its change is copied into "至".
    from->setValue(3);
    EXPECT_EQ(to->value(), 3);
    Click(&w, "sbtnChaXun");
    EXPECT_EQ(lsh(), QStringList{"3"});
    to->setValue(6);
    EXPECT_FALSE(w.ResultOpen());
    Click(&w, "sbtnChaXun");
    EXPECT_EQ(lsh(), QStringList({"3", "4", "5", "6"}));
    // One phone: the numbers containing it.
    phone->setCurrentText("8802");
    EXPECT_FALSE(w.ResultOpen());
    Click(&w, "sbtnChaXun");
    EXPECT_EQ(lsh(), QStringList({"3", "4"}));
    Grab(&w, Png("record-query"), QSize(1000, 520));
    // A range ending before it starts selects nothing, and there is no receipt to print.
    from->setValue(5);
    to->setValue(3);
    Click(&w, "sbtnChaXun");
    EXPECT_EQ(lsh(), QStringList());
    Prompt().told.clear();
    Click(&w, "sbtnMingXi");
    EXPECT_EQ(Told(), QStringList{"请先查询话单！"});

    // By start time over the night, every phone; both ends included.
    phone->setCurrentIndex(0);
    Child<QDateTimeEdit>(&w, "DateTimePickerFrom")->setDateTime(At("2024-03-04 20:00:00"));
    Child<QDateTimeEdit>(&w, "DateTimePickerTo")->setDateTime(At("2024-03-05 07:00:00"));
    EXPECT_TRUE(Child<QRadioButton>(&w, "RadioButtonTime")->isChecked());
    Click(&w, "sbtnChaXun");
    EXPECT_EQ(lsh(), QStringList({"4", "5", "6"}));
    int receipts = 0;
    HdReportLinks().PreviewYYTLiuShuiHuaDan = [&](QWidget *, TDataSet *) { ++receipts; };
    Click(&w, "sbtnMingXi");
    EXPECT_EQ(receipts, 1);
}

TEST_P(BusinessHall, PayPhonesAreAddedAndRemovedByAdministratorsAndTheirPrintStyleSetByAnyone)
{
    InsertUser(User("8801", "营业厅一号", QStringLiteral("营业厅"), ""));
    PayPhone("8802", "营业厅二号", 1, 1, 2, 2);
    int reloads = 0;
    SubsystemLinks().ReloadJfSettings = [&] { ++reloads; };
    auto *w = new TfrmYingYeTingDianHua(nullptr, false);
    auto *list = Child<QTreeWidget>(w, "ListViewYYT");
    auto rows = [&] {
        QStringList r;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            r << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(2);
        return r;
    };
    EXPECT_EQ(rows(), QStringList{"8802|√打印收据"});
    TDataSet *users = vexotest::GridRows(w, "DBGridPhoneUser");

    // Nobody logged in is no administrator: the phone is not added.
    ASSERT_TRUE(users->Locate("PhoneNum", "8801"));
    Click(w, "BitBtnAddToYYT");
    EXPECT_EQ(Told().last(), "对不起,您不是系统管理员，没有权限。");
    EXPECT_EQ(rows().size(), 1);
    // The print style is anyone's: the dialog's choice is written.
    list->setCurrentItem(list->topLevelItem(0));
    w->EditPrintStyle = [](TPhoneUser &u) {
        u.yytPrintStyle = 1;
        return true;
    };
    Click(w, "tbnMonitorSet");
    EXPECT_EQ(rows(), QStringList{"8802|√打印话单"});
    EXPECT_EQ(g_SqlFunc->QueryInt("select yytPrintStyle from JiXiangPeiZhi where PhoneNum = '8802'"), 1);

    // The dialog starts on the phone's style and writes the one chosen.
    {
        TPhoneUser u;
        u.LoadByPhoneNum("8802");
        Tfrmjkshezhi dialog(nullptr, u);
        EXPECT_TRUE(Child<QRadioButton>(&dialog, "RadioButton1")->isChecked());
        Grab(&dialog, Png("print-option"), QSize(360, 230));
        Child<QRadioButton>(&dialog, "RadioButton2")->setChecked(true);
        Click(&dialog, "BitBtnOk");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(u.yytPrintStyle, 2);
    }

    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")));
    // The search box finds the phone; adding it starts with "×".
    Child<QLineEdit>(w, "Edit1")->setText("880");
    Child<QLineEdit>(w, "Edit1")->setText("8801");
    EXPECT_EQ(users->FieldByName("PhoneNum")->AsString(), "8801");
    Click(w, "BitBtnAddToYYT");
    EXPECT_EQ(rows(), QStringList({"8801|×", "8802|√打印话单"}));
    Click(w, "BitBtnAddToYYT");
    EXPECT_EQ(Told().last(), " 该电话已经属于营业厅。");
    Grab(w, Png("phones"), QSize(820, 480));

    // Removing asks first; the phone user stays, with its print style back to 0.
    list->clearSelection();
    Click(w, "tbnDelete");
    EXPECT_EQ(Told().last(), "请选择要删除的营业厅电话。");
    list->setCurrentItem(list->topLevelItem(1));
    Click(w, "tbnDelete");
    EXPECT_EQ(Prompt().questions.back(), "请确认要删除营业厅电话:8802吗？");
    EXPECT_EQ(rows(), QStringList{"8801|×"});
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from JiXiangPeiZhi where PhoneNum = '8802' and yytPrintStyle = 0"),
              1);
    w->close();
    EXPECT_EQ(reloads, 1);
    SubsystemLinks().ReloadJfSettings = nullptr;
}

TEST_P(BusinessHall, TheMonitorShowsLineStatesByLineAndPutsTheBoxBackToPollingOnClosing)
{
    PayPhone("8803", "营业厅三号", 1, 2, 1);
    PayPhone("8801", "营业厅一号", 1, 1, 1);
    PayPhone("8802", "营业厅二号", 1, 1, 2);
    PayPhone("8809", "不在计费器上", 0, 1, 3);

    // Without a billing box the hall's phones are listed with the state "无计费器".
    {
        Tfrmjiankong w(nullptr, false);
        auto *list = Child<QTreeWidget>(&w, "ListView1");
        ASSERT_EQ(list->topLevelItemCount(), 3); // the phone off the boxes is not watched
        EXPECT_FALSE(w.Watching());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w.RowState(list->topLevelItem(i)), TYytRowState::NoBox);
            EXPECT_EQ(list->topLevelItem(i)->toolTip(0), "无计费器");
        }
        EXPECT_EQ(Child<QLabel>(&w, "Panel1")->text(), "营业厅电话：无计费器");
        Grab(&w, Png("monitor-nobox"), QSize(760, 300));
    }

    FakeBox box;
    SetYytLineSourceFactory([&box] { return std::make_unique<FakeLineSource>(box); });
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "exit button" : "window closed");
        box = FakeBox();
        auto *w = new Tfrmjiankong(nullptr, false);
        QPointer<Tfrmjiankong> alive(w);
        ASSERT_EQ(box.starts, 1);
        ASSERT_EQ(box.phones.size(), 3u);
        auto *list = Child<QTreeWidget>(w, "ListView1");
        // The box reports its lines in its own order; each state reaches the row of its line.
        const TYytLineKey second = box.phones[1].Key;
        TYytLineState busy;
        busy.Key = second;
        busy.Busy = true;
        busy.Number = "1380";
        busy.Start = At("2024-03-04 10:00:00");
        busy.ElapsedSeconds = 65;
        box.update(busy);
        QTreeWidgetItem *row = w->Row(second);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(0), second.PhoneNum);
        EXPECT_EQ(QStringList({row->text(2), row->text(3), row->text(4)}),
                  QStringList({"1380", "2024-03-04 10:00:00", "00:01:05"}));
        EXPECT_EQ(w->RowState(row), TYytRowState::Busy);
        // A state of a line no row has (same number, another card) changes nothing.
        TYytLineState other = busy;
        other.Key.Card = 9;
        EXPECT_FALSE(w->UpdateLine(other));
        if (byButton)
            Grab(w, Png("monitor"), QSize(760, 300));
        // The line goes idle: its texts are emptied.
        busy.Busy = false;
        box.update(busy);
        EXPECT_EQ(row->text(2), "");
        EXPECT_EQ(w->RowState(row), TYytRowState::Idle);
        EXPECT_EQ(list->topLevelItemCount(), 3);

        if (byButton) {
            Click(w, "BitBtnExit");
        } else {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            delete w; // torn down without a close event (the main window going away)
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(box.stops, 1);
        EXPECT_FALSE(alive);
    }

    // The menu command works in the billing-box edition only, and keeps one monitor on the box.
    box = FakeBox();
    ShowJianKong(nullptr);
    EXPECT_EQ(box.starts, 0);
    app->SetEditionFlag(roBillingBox);
    ShowJianKong(nullptr);
    ShowJianKong(nullptr);
    EXPECT_EQ(box.starts, 1);
    QList<Tfrmjiankong *> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<Tfrmjiankong *>(w); m && m->isVisible())
            open << m;
    ASSERT_EQ(open.size(), 1);
    open.front()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(box.stops, 1);
}

TEST(YytLineTexts, IdleBusyAndUnknownStart)
{
    TYytLineState s;
    EXPECT_EQ(YytLineTexts(s), QStringList({"", "", ""}));
    s.Busy = true; // nothing dialled yet
    EXPECT_EQ(YytLineTexts(s), QStringList({"", "00:00:00", "00:00:00"}));
    s.Number = "1380";
    s.Start = QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59));
    s.ElapsedSeconds = 100 * 3600 + 61;
    EXPECT_EQ(YytLineTexts(s), QStringList({"1380", "2024-03-04 23:59:59", "100:01:01"}));
}

VEXO_RATING_DB_SUITE(BusinessHall);
