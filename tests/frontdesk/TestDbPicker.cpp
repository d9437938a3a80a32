// The four pickers: member customers located by code or name in any letter case and opened on a preset
// member; in-house teams (an empty list refuses to confirm); settlement styles (no current index stays -1,
// the set-up adds a style and keeps the current one); room grades defined and chosen (a cancelled picker
// still saves a changed grade list, but leaves the room's grade).
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include "frontdesk/forms/UfrmSelectAgreement.h"
#include "frontdesk/forms/UfrmSelectJDDX.h"
#include "frontdesk/forms/UfrmSelectJzStyle.h"
#include "frontdesk/forms/UfrmSelectKfDengJi.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "tests/frontdesk/WindowGrab.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvlistview.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Seeds rows through the data layer, drives the picker dialogs by widget name and checks what ends
// up in the caller's object and in the stored options. Each dialog is given a pointer to that
// object, or the object goes through a Select function that reports whether the operator
// confirmed. A dialog built directly is clicked without a modal run and its result read
// afterwards. A Select function blocks until its dialog closes, so the steps for it have to be
// queued before the call. The shared prompts object supplies the answers to questions and records
// the messages the tests compare.
class Picker : public BoardDbTest {
protected:
    // The salesman is fixed at 刘经理 and the name is bound to both JDDX and jzDanWei, so a test that
    // reads SalesMan back is checking this constant.
    void Customer(const QString &code, const QString &name, const QString &memo = QString())
    {
        TqvSqlParams p;
        p.Add("AgreementCode", code, ftString).Add("JDDX", name, ftString).Add("strMemo", memo, ftString);
        Exec("insert into AgreementCustomer (AgreementCode, JDDX, SalesMan, jzDanWei, strMemo) values "
             "(:AgreementCode, :JDDX, '刘经理', :JDDX, :strMemo)",
             p);
    }
    // Tests address styles by position, so the order of these calls matters: after 现金, 挂帐 and 信用卡,
    // index 1 is expected to be 挂帐.
    void Style(const QString &name, bool zero)
    {
        TqvSqlParams p;
        p.Add("JzStyle", name, ftString).Add("BZeroYingBu", zero, ftBoolean);
        Exec("insert into JzStyle (JzStyle, BZeroYingBu) values (:JzStyle, :BZeroYingBu)", p);
    }
    // Reads the record the grid's data set currently stands on. A search is therefore judged by
    // where the cursor went, which is also the record that confirming takes.
    static QString CurrentCode(TfrmSelectAgreement *form)
    {
        return vexotest::GridRows(form, "DBGridEh1")->FieldByName("AgreementCode")->AsString();
    }
};

TEST_P(Picker, MemberCustomerLocatedByCodeOrName)
{
    // Two codes share the prefix HT00 and one name is in Latin letters, which gives the search an
    // ambiguous prefix and a letter-case difference to deal with.
    Customer("HT001", QStringLiteral("海天贸易公司"), QStringLiteral("月结，每月 25 日对帐"));
    Customer("HT002", QStringLiteral("华通物流"));
    Customer("XY100", QStringLiteral("Xinyu Travel"));
    TAgreeCustomer customer;
    {
        TfrmSelectAgreement form(nullptr, &customer);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("选择会员.协议客户"));
        EXPECT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxIndexFld")->currentText(), QStringLiteral("编号索引"));
        // Setting the text is enough to move the cursor; no button is pressed. Lower-case xy has
        // to reach XY100.
        vexotest::Find<QLineEdit>(form, "EditIndexValue")->setText(QStringLiteral("xy"));
        EXPECT_EQ(CurrentCode(&form), QStringLiteral("XY100"));
        // Both HT001 and HT002 begin with this text, and the first in code order has to win.
        vexotest::Find<QLineEdit>(form, "EditIndexValue")->setText(QStringLiteral("ht00"));
        EXPECT_EQ(CurrentCode(&form), QStringLiteral("HT001"));
        // Entry 1 switches the search from code to name, so the same edit field now matches
        // against JDDX.
        vexotest::Find<QComboBox>(form, "ComboBoxIndexFld")->setCurrentIndex(1);
        vexotest::Find<QLineEdit>(form, "EditIndexValue")->setText(QStringLiteral("xinyu"));
        EXPECT_EQ(CurrentCode(&form), QStringLiteral("XY100"));
        vexotest::Find<QLineEdit>(form, "EditIndexValue")->setText(QStringLiteral("华通"));
        EXPECT_EQ(CurrentCode(&form), QStringLiteral("HT002"));
        // Text that matches nothing leaves the cursor where it was. HT002 stays current and is
        // what the confirmation below hands over.
        vexotest::Find<QLineEdit>(form, "EditIndexValue")->setText(QStringLiteral("没有这个"));
        EXPECT_EQ(CurrentCode(&form), QStringLiteral("HT002"));
        vexotest::Click(form, "sbtnOk");
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // The customer was declared outside the block because the dialog holds a pointer to it; its
    // fields are read after the dialog is gone.
    EXPECT_EQ(customer.AgreementCode, QStringLiteral("HT002"));
    EXPECT_EQ(customer.JDDX, QStringLiteral("华通物流"));
    EXPECT_EQ(customer.SalesMan, QStringLiteral("刘经理"));

    // A preset member code opens on that member; through the show function, confirmed by a double click.
    TAgreeCustomer preset;
    // Lower case on purpose: the preset code must find HT001 although the letters differ.
    preset.AgreementCode = QStringLiteral("ht001");
    vexotest::OnNextModal([this](QWidget *) {
        // The dialog is created inside SelectAgreement, so the step can reach it only through this
        // accessor. A failing ASSERT here leaves the lambda, not the test.
        TfrmSelectAgreement *f = frmSelectAgreement();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(CurrentCode(f), QStringLiteral("HT001"));
        SnapshotWindow(f, QStringLiteral("picker_member"), TGrabFirst::Show);
        vexotest::Find<QPushButton>(f, "sbtnOk")->click();
    });
    EXPECT_TRUE(SelectAgreement(nullptr, preset, QPoint(100, 100)));
    // The preset carried a code and nothing else, so the name and the memo must have come from the
    // located row.
    EXPECT_EQ(preset.JDDX, QStringLiteral("海天贸易公司"));
    EXPECT_EQ(preset.strMemo, QStringLiteral("月结，每月 25 日对帐"));
    // Cancelling leaves the customer as it was.
    TAgreeCustomer untouched;
    vexotest::OnNextModal(
        [](QWidget *) { vexotest::Find<QPushButton>(frmSelectAgreement(), "SpeedButton1")->click(); });
    EXPECT_FALSE(SelectAgreement(nullptr, untouched, QPoint(100, 100)));
    // The dialog had customers to stand on, so an empty code shows that cancelling copied none of
    // them.
    EXPECT_TRUE(untouched.AgreementCode.isEmpty());
}

TEST_P(Picker, ReceptionObjects)
{
    // No team in house: an empty list, and confirming says so.
    TTuanDuiInfo team;
    {
        TfrmSelectJDDX form(nullptr, &team);
        EXPECT_EQ(vexotest::Find<TqvListView>(form, "ListViewJDDX")->topLevelItemCount(), 0);
        // With no row to choose, confirming must leave the dialog unaccepted and give a notice. It
        // arrives in told, while the settlement-style picker reports its refusal in errors.
        vexotest::Click(form, "sbtnOk");
        EXPECT_NE(form.result(), QDialog::Accepted);
        ASSERT_FALSE(prompts->prompt->told.empty());
        EXPECT_EQ(prompts->prompt->told.back().text, QStringLiteral("请选择接待对象。"));
    }
    InsertTeam(7, QStringLiteral("华东旅游团"));
    InsertTeam(9, QStringLiteral("星光会议"));
    // The member code is written separately, and on team 9 alone, so finding HT001 in the result
    // ties the choice to that row.
    Exec("update TuanDuiHuiYiDengJi set AgreementCode = 'HT001' where Tuandui_id = 9");
    vexotest::OnNextModal([](QWidget *) {
        TfrmSelectJDDX *f = frmSelectJDDX();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(vexotest::Find<TqvListView>(f, "ListViewJDDX")->topLevelItemCount(), 2);
        // The row is looked up by its name, so the test does not depend on the order in which the
        // teams are listed.
        QTreeWidgetItem *meeting = nullptr;
        for (int i = 0; i < 2; ++i)
            if (vexotest::Find<TqvListView>(f, "ListViewJDDX")->topLevelItem(i)->text(0) == QStringLiteral("星光会议"))
                meeting = vexotest::Find<TqvListView>(f, "ListViewJDDX")->topLevelItem(i);
        ASSERT_NE(meeting, nullptr);
        EXPECT_EQ(meeting->text(1), QStringLiteral("9"));
        EXPECT_EQ(meeting->text(2), QStringLiteral("HT001"));
        // The current item is what confirming takes. Its id in column 1 and its code in column 2
        // must match the fields returned in team.
        vexotest::Find<TqvListView>(f, "ListViewJDDX")->setCurrentItem(meeting);
        SnapshotWindow(f, QStringLiteral("picker_team"), TGrabFirst::Show);
        vexotest::Find<QPushButton>(f, "sbtnOk")->click();
    });
    EXPECT_TRUE(SelectReceptionObject(nullptr, team, QPoint(50, 50)));
    EXPECT_EQ(team.Tuandui_id, 9);
    EXPECT_EQ(team.JDDX, QStringLiteral("星光会议"));
    EXPECT_EQ(team.AgreementCode, QStringLiteral("HT001"));
}

TEST_P(Picker, SettlementStyles)
{
    Style(QStringLiteral("现金"), true);
    Style(QStringLiteral("挂帐"), false);
    Style(QStringLiteral("信用卡"), true);
    // Carries both the styles and ItemIndex. The picker reads the index to preselect a row and
    // writes it back on confirmation, so the checks look here after the dialog closes.
    TqvStrItems<TJzStyle> styles;
    FillJzStyles(styles);
    ASSERT_EQ(styles.Count(), 3);
    {
        // No current style: nothing selected, confirming refuses, cancelling keeps -1.
        TfrmSelectJzStyle form(nullptr, &styles);
        EXPECT_EQ(vexotest::Find<TqvListView>(form, "ListView1")->topLevelItemCount(), 3);
        EXPECT_TRUE(vexotest::Find<TqvListView>(form, "ListView1")->selectedItems().isEmpty());
        vexotest::Click(form, "btnOk");
        ASSERT_FALSE(prompts->prompt->errors.empty()) << "confirmed without a style";
        EXPECT_EQ(prompts->prompt->errors.back(), QStringLiteral("请选择结帐方式"));
        EXPECT_NE(form.result(), QDialog::Accepted);
        vexotest::Find<QPushButton>(form, "btnCancel")->click();
    }
    EXPECT_EQ(styles.ItemIndex, -1);
    // The set-up adds a style; the current one stays current.
    styles.ItemIndex = 1;
    // The picker opens the set-up window through this link. The replacement just inserts a row and
    // returns, as if the operator had added 支票 and closed the window.
    HotelWindowLinks().ShowFrmJzStyleSet = [this](QWidget *) { Style(QStringLiteral("支票"), false); };
    {
        TfrmSelectJzStyle form(nullptr, &styles);
        // ItemIndex 1 has to arrive as one selected row, 挂帐.
        ASSERT_EQ(vexotest::Find<TqvListView>(form, "ListView1")->selectedItems().size(), 1);
        EXPECT_EQ(vexotest::Find<TqvListView>(form, "ListView1")->selectedItems().front()->text(0),
                  QStringLiteral("挂帐"));
        vexotest::Find<QPushButton>(form, "btnJzStyleSet")->click();
        // Returning from the set-up must refresh the visible list and the caller's styles
        // together; if they differed, a row's position would no longer identify its style.
        EXPECT_EQ(vexotest::Find<TqvListView>(form, "ListView1")->topLevelItemCount(), 4);
        EXPECT_EQ(styles.Count(), 4);
        EXPECT_EQ(styles.GetItem(styles.ItemIndex)->JzStyle, QStringLiteral("挂帐"));
        SnapshotWindow(&form, QStringLiteral("picker_style"), TGrabFirst::Show);
        // Row 3 is the added style: three were seeded at rows 0 to 2 and the new one follows them.
        QTreeWidgetItem *cheque = vexotest::Find<TqvListView>(form, "ListView1")->topLevelItem(3);
        vexotest::Find<TqvListView>(form, "ListView1")->setCurrentItem(cheque);
        vexotest::Click(form, "btnOk");
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // The link is global and its lambda captures this fixture, so it has to be cleared before the
    // fixture is destroyed.
    HotelWindowLinks().ShowFrmJzStyleSet = nullptr;
    EXPECT_EQ(styles.GetItem(styles.ItemIndex)->JzStyle, QStringLiteral("支票"));
}

// 选择结帐方式 → 方式设置 (a modal set-up window of its own) → 关闭: the picker comes back as the modal window
// with the new style listed and takes the choice; afterwards the window under it takes clicks again.
TEST_P(Picker, StyleSetUpOpenedFromThePickerLeavesNothingBlocked)
{
    Style(QStringLiteral("现金"), true);
    Style(QStringLiteral("挂帐"), false);
    QObject scope; // the watches below end with the test
    uitest::CountingWindow owner(QStringLiteral("结帐方式"));

    // Unlike the plain replacement in the previous test, this one runs a real modal dialog on top
    // of the picker, so two modal runs are nested when it closes.
    HotelWindowLinks().ShowFrmJzStyleSet = [this, &scope](QWidget *parent) {
        QDialog setUp(parent);
        auto *close = new QPushButton(QStringLiteral("关闭"), &setUp);
        QObject::connect(close, &QPushButton::clicked, &setUp, &QDialog::reject);
        // Queued before exec, which does not return until the dialog closes. The step stores the
        // new style first, so the picker finds it when control comes back.
        uitest::OnNextModal(&scope, [this, close](QWidget *) {
            Style(QStringLiteral("支票"), false);
            uitest::ClickAsUser(close);
        });
        setUp.exec();
    };
    TqvStrItems<TJzStyle> styles;
    FillJzStyles(styles);
    styles.ItemIndex = 0;
    // Becomes null by itself if the picker is destroyed, which lets the late callback below test
    // it before use.
    QPointer<QWidget> picker;
    // These start as failures, so a callback that never runs is caught by the expectations at the
    // end.
    bool backInPicker = false, pickerShown = false;
    int listed = 0;
    uitest::OnNextModal(
        &scope,
        [&](QWidget *modal) {
            picker = modal;
            auto *form = qobject_cast<TfrmSelectJzStyle *>(modal);
            ASSERT_NE(form, nullptr);
            // Registered before btnJzStyleSet is clicked, because the click itself leads into the
            // set-up's modal run. This watch leaves the closing to the step in the link and waits
            // for the window to go.
            uitest::OnNextModal(
                &scope,
                [&](QWidget *setUp) {
                    uitest::WhenGone(&scope, setUp, [&] {
                        auto *back = qobject_cast<TfrmSelectJzStyle *>(picker.data());
                        if (!back)
                            return;
                        // Recorded from inside the picker's own modal run, after the set-up has
                        // gone. Checked later, it would say nothing about which window was modal
                        // at this moment.
                        backInPicker = QApplication::activeModalWidget() == back;
                        pickerShown = back->isVisible() && back->isEnabled();
                        listed = vexotest::Find<TqvListView>(back, "ListView1")->topLevelItemCount();
                        // Row 2 exists only if the new style was listed. OK is pressed in either
                        // case, so the modal run can end and the failure shows up in the
                        // expectations.
                        if (listed == 3)
                            vexotest::Find<TqvListView>(back, "ListView1")
                                ->setCurrentItem(vexotest::Find<TqvListView>(back, "ListView1")->topLevelItem(2));
                        uitest::ClickAsUser(vexotest::Find<QPushButton>(back, "btnOk"));
                    });
                },
                modal);
            uitest::ClickAsUser(vexotest::Find<QPushButton>(form, "btnJzStyleSet"));
        },
        &owner);
    // Everything queued above happens during this call. The index goes in as 0, 现金, and must come
    // out on 支票.
    const bool chosen = SelectCheckoutStyle(&owner, styles, owner.mapToGlobal(QPoint(10, 10)));
    HotelWindowLinks().ShowFrmJzStyleSet = nullptr;

    EXPECT_TRUE(backInPicker) << "the picker's modal run ended with the set-up";
    EXPECT_TRUE(pickerShown);
    EXPECT_EQ(listed, 3);
    EXPECT_TRUE(chosen);
    ASSERT_EQ(styles.Count(), 3);
    EXPECT_EQ(styles.GetItem(styles.ItemIndex)->JzStyle, QStringLiteral("支票"));
    // With no modal window left, the click on the owner's button has to be counted; a leftover
    // modal block would swallow it and clicks would stay 0.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    uitest::ClickAsUser(owner.button);
    EXPECT_EQ(owner.clicks, 1) << "the window under the picker is still blocked";
}

TEST_P(Picker, RoomGradesDefinedAndChosen)
{
    {
        // The grades are kept as one text with a line break between entries. It is saved before
        // the dialog is built so that the dialog starts from these three.
        TCommonOption common;
        common.Kefangdengji = QStringLiteral("标准间\r\n豪华间\r\nSuite");
        common.Save();
    }
    TFangJianInfo room;
    room.RoomNum = QStringLiteral("301");
    room.kfDengJi = QStringLiteral("豪华间");
    QStringList inputs;
    // Replaces the input box: each call takes the next queued text, and an empty queue counts as
    // cancelled. The queue is captured by reference, so texts added after the form got its copy
    // are still seen.
    auto input = [&inputs](const QString &, const QString &, QString &value) {
        if (inputs.isEmpty())
            return false;
        value = inputs.takeFirst();
        return true;
    };
    {
        TfrmSelectKfDengJi form(nullptr, &room);
        form.InputQuery = input;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("301 的客房等级设置为"));
        ASSERT_NE(vexotest::Find<QListWidget>(form, "ListBox1")->currentItem(), nullptr);
        EXPECT_EQ(vexotest::Find<QListWidget>(form, "ListBox1")->currentItem()->text(), QStringLiteral("豪华间"));
        // A grade already listed in another letter case is only selected.
        inputs << QStringLiteral(" suite ");
        vexotest::Click(form, "btnNew");
        // Trimmed and compared without letter case, the typed text equals Suite, so the count
        // stays at 3 and the list is not marked as changed.
        EXPECT_EQ(vexotest::Find<QListWidget>(form, "ListBox1")->count(), 3);
        EXPECT_EQ(vexotest::Find<QListWidget>(form, "ListBox1")->currentItem()->text(), QStringLiteral("Suite"));
        EXPECT_FALSE(form.Changed());
        // Renaming to an empty text changes nothing.
        inputs << QStringLiteral("  ");
        vexotest::Click(form, "BtnModify");
        EXPECT_EQ(vexotest::Find<QListWidget>(form, "ListBox1")->currentItem()->text(), QStringLiteral("Suite"));
        EXPECT_FALSE(form.Changed());
        // A new grade is added and selected; then the operator cancels.
        inputs << QStringLiteral(" 商务套房 ");
        vexotest::Click(form, "btnNew");
        // The spaces around the typed text are gone, and the new entry is current without being
        // clicked.
        EXPECT_EQ(vexotest::Find<QListWidget>(form, "ListBox1")->currentItem()->text(), QStringLiteral("商务套房"));
        EXPECT_TRUE(form.Changed());
        SnapshotWindow(&form, QStringLiteral("picker_grade"), TGrabFirst::Show);
        vexotest::Find<QPushButton>(form, "btnCancel")->click();
    }
    EXPECT_EQ(room.kfDengJi, QStringLiteral("豪华间"));
    // A fresh option object shows what was stored, not what the dialog held. The new grade stands
    // last, after the three that were there.
    EXPECT_EQ(TCommonOption().Kefangdengji, QStringLiteral("标准间\r\n豪华间\r\nSuite\r\n商务套房"));

    // Through the show function: delete the last grade, confirm the one now selected.
    vexotest::OnNextModal([this](QWidget *) {
        TfrmSelectKfDengJi *f = frmSelectKfDengJi();
        ASSERT_NE(f, nullptr);
        // Row 3 is 商务套房, the grade added before the cancel.
        vexotest::Find<QListWidget>(f, "ListBox1")->setCurrentRow(3);
        // Two confirmations follow in this order: the deletion, then the change of the room's
        // grade.
        prompts->prompt->answers = {true, true};
        vexotest::Click(f, "btnDel");
        EXPECT_EQ(vexotest::Find<QListWidget>(f, "ListBox1")->count(), 3);
        // Once the last row is gone, the row before it becomes current, so confirming takes Suite
        // without another click.
        EXPECT_EQ(vexotest::Find<QListWidget>(f, "ListBox1")->currentItem()->text(), QStringLiteral("Suite"));
        vexotest::Find<QPushButton>(f, "btnSel")->click();
    });
    EXPECT_TRUE(SelectRoomGrade(nullptr, room, QPoint(10, 10)));
    EXPECT_EQ(room.kfDengJi, QStringLiteral("Suite"));
    EXPECT_EQ(prompts->prompt->questions.back(), QStringLiteral("确认将 301 房间的客房等级设为 \"Suite\" 吗？"));
    EXPECT_EQ(TCommonOption().Kefangdengji, QStringLiteral("标准间\r\n豪华间\r\nSuite"));

    // Deleting the only grade leaves an empty list with nothing selected; renaming without one refuses.
    {
        TCommonOption common;
        common.Kefangdengji = QStringLiteral("标准间");
        common.Save();
    }
    TfrmSelectKfDengJi form(nullptr, &room);
    vexotest::Find<QListWidget>(form, "ListBox1")->setCurrentRow(0);
    // One answer is enough, since this dialog is asked to delete but never to confirm a grade.
    prompts->prompt->answers = {true};
    vexotest::Click(form, "btnDel");
    EXPECT_EQ(vexotest::Find<QListWidget>(form, "ListBox1")->count(), 0);
    EXPECT_EQ(vexotest::Find<QListWidget>(form, "ListBox1")->currentItem(), nullptr);
    // InputQuery is not set on this form; the refusal for the missing selection is what the test
    // expects to see.
    vexotest::Click(form, "BtnModify");
    ASSERT_FALSE(prompts->prompt->errors.empty());
    EXPECT_EQ(prompts->prompt->errors.back(), QStringLiteral("请选择要修改的客房等级定义。"));
}

} // namespace

// Tests written with TEST_P run only once their suite is instantiated with parameters, so this
// line has to stay with the tests.
VEXO_HOTEL_DB_SUITE(Picker);
