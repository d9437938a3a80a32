// The data-aware controls over a SQLite data set, driven offscreen.
#include "tests/ui/TestDbGridSupport.h"

#include "ui/UDBGridEh.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QTest>

// Opens a query over the stays and checks edits, memos, combos, lookups, check boxes and labels
// bound to its fields. Each test binds its controls to the one shared data source before showing
// the form, then moves the data set or sends keys and clicks. A change runs from the control into
// the field, and reaches the table only with Post; Cancel takes it back. Reading the field shows
// the pending value, while Scalar asks the database what was stored.
class GuiDbCtrls : public DbStaysFormTest {
protected:
    // The order is part of the tests: they move by position but check by djlsh, so one Next() from
    // the start has to land on djlsh 2.
    void SetUp() override { OpenStaysForm(QStringLiteral("select * from Stay order by djlsh")); }

    // T needs a constructor taking a parent widget, plus SetDataSource and SetDataField. The form
    // owns the control, so callers never delete it. Each control starts at the form's origin; a
    // test with several must move the others or they overlap.
    template <typename T> T *Add(const QString &field)
    {
        auto *c = new T(form.get());
        c->SetDataSource(src.get());
        c->SetDataField(field);
        return c;
    }

    // Call it after adding the controls: Qt keeps a child added to an already visible parent
    // hidden, and a hidden widget takes no focus.
    void Show()
    {
        form->resize(420, 300);
        form->show();
        uitest::Pump();
    }

    QString Text(const char *field) { return q->FieldByName(QString::fromLatin1(field))->AsString(); }
};

TEST_F(GuiDbCtrls, EditFollowsTheRecordAndTypingEditsTheField)
{
    auto *edit = Add<TDBEdit>(QStringLiteral("LvKeName"));
    auto *other = Add<TDBEdit>(QStringLiteral("RoomNum"));
    other->move(0, 40);
    Show();
    EXPECT_EQ(edit->text(), QStringLiteral("张三"));
    EXPECT_EQ(edit->maxLength(), 20) << "the field's size";
    q->Next();
    EXPECT_EQ(edit->text(), QStringLiteral("李四"));

    edit->setFocus();
    // With the old name selected, typing replaces it. The later 二 is typed without selecting, so
    // it is added to 钱一 instead.
    edit->selectAll();
    TypeText(edit, QStringLiteral("钱一"));
    EXPECT_EQ(q->State(), dsEdit) << "typing puts the data set into edit state";
    EXPECT_EQ(Text("LvKeName"), QStringLiteral("钱一")) << "the field follows the text";
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select LvKeName from Stay where djlsh = 2")).toString(), QStringLiteral("钱一"));
    EXPECT_EQ(edit->text(), QStringLiteral("钱一"));

    // Cancel shows the field again.
    TypeText(edit, QStringLiteral("二"));
    EXPECT_EQ(edit->text(), QStringLiteral("钱一二"));
    q->Cancel();
    EXPECT_EQ(edit->text(), QStringLiteral("钱一"));

    // A read-only control, a read-only field, a closed data set: keys change nothing.
    edit->SetReadOnly(true);
    TypeText(edit, QStringLiteral("x"));
    EXPECT_EQ(q->State(), dsBrowse);
    // Switched back so that the next refusal can come only from the field's own read-only flag.
    edit->SetReadOnly(false);
    q->FieldByName(QStringLiteral("LvKeName"))->SetReadOnly(true);
    TypeText(edit, QStringLiteral("x"));
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(edit->text(), QStringLiteral("钱一"));
    q->Close();
    EXPECT_TRUE(edit->text().isEmpty());
    // The control's own read-only setting is off by now, so what Qt reports here comes from the
    // data side.
    EXPECT_TRUE(edit->isReadOnly());
}

TEST_F(GuiDbCtrls, ANumberTheFieldCannotTakeIsReportedWhenTheEditIsLeft)
{
    auto *price = Add<TDBEdit>(QStringLiteral("FangJia"));
    // The second edit is there to take the focus: the price switches between display and edit
    // text, and reports a bad number, as focus moves.
    auto *name = Add<TDBEdit>(QStringLiteral("LvKeName"));
    name->move(0, 40);
    q->FieldByName(QStringLiteral("FangJia"))->SetDisplayFormat(QStringLiteral("￥#,##0.00"));
    Show();
    // Showing the form may focus the first control, which would then hold the edit text rather
    // than the formatted price.
    name->setFocus();
    uitest::Pump();
    EXPECT_EQ(price->text(), QStringLiteral("￥168.00")) << "display text while not focused";
    price->setFocus();
    uitest::Pump();
    EXPECT_EQ(price->text(), QStringLiteral("168.00")) << "edit text while focused";
    price->selectAll();
    // The field follows as the text grows: "1" and "12" are numbers and are taken, "12a" is not,
    // so the field keeps 12.
    TypeText(price, QStringLiteral("12a"));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("FangJia"))->AsFloat(), 12.0) << "the last text the field took";
    name->setFocus();
    uitest::Pump();
    // An assertion, because first() on an empty list is invalid. The count of one also shows that
    // a single bad entry is reported once.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("12a"))) << errors.first().toStdString();
    price->setFocus();
    price->selectAll();
    TypeText(price, QStringLiteral("99.5"));
    // Posts with the edit still focused; 99.5 has to be in the field without the control being
    // left first.
    q->Post();
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select FangJia from Stay where djlsh = 1")).toDouble(), 99.5);
}

TEST_F(GuiDbCtrls, MemoComboAndTextFollowAndWrite)
{
    // Set before the label is bound, so its first text already comes from the handler: 100.5 with
    // one decimal gives "押金 100.5".
    q->FieldByName(QStringLiteral("YaJin"))->OnGetText = [](TField *f, QString &text, bool) {
        text = QStringLiteral("押金 %1").arg(f->AsFloat(), 0, 'f', 1);
    };
    auto *memo = Add<TDBMemo>(QStringLiteral("Memo"));
    auto *combo = Add<TDBComboBox>(QStringLiteral("jzStyle"));
    auto *label = Add<TDBText>(QStringLiteral("YaJin"));
    combo->move(0, 90);
    label->move(0, 130);
    combo->SetItems({QStringLiteral("现金"), QStringLiteral("挂帐"), QStringLiteral("信用卡")});
    combo->SetStyle(csDropDownList);
    Show();
    EXPECT_EQ(combo->currentText(), QStringLiteral("现金"));
    EXPECT_EQ(label->text(), QStringLiteral("押金 100.5"));

    memo->setFocus();
    TypeText(memo, QStringLiteral("VIP客人"));
    // Return has to stay in the memo as a line break, which the field receives as a single \n.
    QTest::keyClick(memo, Qt::Key_Return);
    TypeText(memo, QStringLiteral("第二行"));
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(Text("Memo"), QStringLiteral("VIP客人\n第二行"));

    combo->setFocus();
    // From 现金 at index 0, Down picks index 1. The choice alone writes the field; the list is not
    // opened or confirmed.
    QTest::keyClick(combo, Qt::Key_Down); // 挂帐
    EXPECT_EQ(Text("jzStyle"), QStringLiteral("挂帐"));
    // One Post covers both controls, as the memo's text was still pending in the same edit.
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select jzStyle from Stay where djlsh = 1")).toString(), QStringLiteral("挂帐"));

    q->SetRecNo(4); // no settlement style
    // An empty value must clear the choice; keeping the last item would show one record's style on
    // another.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(label->text(), QStringLiteral("押金 400.5"));
    // Has to come before lineEdit(), which is null in Qt while a combo is not editable. The text
    // typed next, 支票, is not among the items, so it tests free entry.
    combo->SetStyle(csDropDown);
    combo->lineEdit()->selectAll();
    TypeText(combo->lineEdit(), QStringLiteral("支票"));
    EXPECT_EQ(Text("jzStyle"), QStringLiteral("支票"));
    EXPECT_EQ(q->State(), dsEdit);
}

TEST_F(GuiDbCtrls, LookupComboShowsTheListFieldAndStoresTheKey)
{
    TADOQuery depts(conn.get());
    depts.SQL.SetText(QStringLiteral("select BuMenId, BuMenName from Dept order by BuMenId"));
    TDataSource deptSrc(&depts);
    depts.Open();
    auto *box = Add<TDBLookupComboBox>(QStringLiteral("BuMenId"));
    box->SetListSource(&deptSrc);
    box->SetKeyField(QStringLiteral("BuMenId"));
    box->SetListField(QStringLiteral("BuMenName"));
    Show();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), QStringLiteral("前厅部"));
    q->Next();
    EXPECT_EQ(box->currentText(), QStringLiteral("客房部"));
    // The key is the department's id, not its place in the list: the second entry has index 1 but
    // key 2.
    EXPECT_EQ(box->KeyValue().toInt(), 2);

    box->setFocus();
    // Moves from key 2 to the next department in BuMenId order, key 3; the field gets the key
    // while the box shows the name.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName(QStringLiteral("BuMenId"))->AsInteger(), 3);
    EXPECT_EQ(box->currentText(), QStringLiteral("餐饮部"));
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select BuMenId from Stay where djlsh = 2")).toInt(), 3);
    EXPECT_EQ(depts.RecNo(), 1) << "the list's data set stays where it was";

    // A key without a row shows nothing; the list follows its data set.
    q->Edit();
    // Only three departments are listed and none has key 9, so no entry is chosen; Cancel then
    // brings back the stored 3.
    q->FieldByName(QStringLiteral("BuMenId"))->SetAsInteger(9);
    EXPECT_EQ(box->currentIndex(), -1);
    q->Cancel();
    conn->Execute(QStringLiteral("insert into Dept values (9, '工程部')"));
    // The insert went straight through the connection, so the open list query learns of the new
    // row only by running again.
    depts.Requery();
    EXPECT_EQ(box->count(), 4);
    // No Edit() comes first: setting the key from code has to write the field by itself, as a
    // choice by the user does.
    box->SetKeyValue(9);
    EXPECT_EQ(q->FieldByName(QStringLiteral("BuMenId"))->AsInteger(), 9);
    EXPECT_EQ(box->currentText(), QStringLiteral("工程部"));
}

TEST_F(GuiDbCtrls, CheckBoxStoresItsCheckedAndUncheckedValues)
{
    auto *vip = Add<TDBCheckBox>(QStringLiteral("VIP"));
    vip->setText(QStringLiteral("贵宾"));
    // The values are separated by semicolons. Any of them is recognised when read, but a click
    // stores the first, so unticking writes 否 and not N.
    vip->SetValueChecked(QStringLiteral("是;Y"));
    vip->SetValueUnchecked(QStringLiteral("否;N"));
    // Gets no value texts: this field is shown and written as a boolean.
    auto *paid = Add<TDBCheckBox>(QStringLiteral("Paid"));
    paid->setText(QStringLiteral("已付"));
    paid->move(0, 30);
    Show();
    EXPECT_EQ(vip->checkState(), Qt::Unchecked); // 否
    EXPECT_EQ(paid->checkState(), Qt::Checked);
    q->Next();
    EXPECT_EQ(vip->checkState(), Qt::Checked); // 是
    EXPECT_EQ(paid->checkState(), Qt::Unchecked);

    // A point near the left edge at half height, meant to hit the box itself rather than the space
    // beside the caption.
    QTest::mouseClick(vip, Qt::LeftButton, Qt::NoModifier, QPoint(6, vip->height() / 2));
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(Text("VIP"), QStringLiteral("否"));
    EXPECT_EQ(vip->checkState(), Qt::Unchecked);
    QTest::mouseClick(paid, Qt::LeftButton, Qt::NoModifier, QPoint(6, paid->height() / 2));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("Paid"))->AsBoolean());
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select VIP from Stay where djlsh = 2")).toString(), QStringLiteral("否"));

    // Another text: unchecked, or grey when allowed; "Y" counts as checked.
    q->Edit();
    q->FieldByName(QStringLiteral("VIP"))->Clear();
    EXPECT_EQ(vip->checkState(), Qt::Unchecked);
    // Set before the field changes, so that "?", which is in neither list, is judged with grey
    // allowed.
    vip->AllowGrayed = true;
    q->FieldByName(QStringLiteral("VIP"))->SetAsString(QStringLiteral("?"));
    EXPECT_EQ(vip->checkState(), Qt::PartiallyChecked);
    // Lower case on purpose: the match with "Y" ignores case.
    q->FieldByName(QStringLiteral("VIP"))->SetAsString(QStringLiteral("y"));
    EXPECT_EQ(vip->checkState(), Qt::Checked);
    // Brings back the stored 否, so a click that got past the read-only setting would show as a
    // tick.
    q->Cancel();
    vip->SetReadOnly(true);
    QTest::mouseClick(vip, Qt::LeftButton, Qt::NoModifier, QPoint(6, vip->height() / 2));
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(vip->checkState(), Qt::Unchecked);
}

TEST_F(GuiDbCtrls, AFormOfControlsBesideAGrid)
{
    // A picture of a stay form: the grid and the record's controls on one data source.
    TADOQuery depts(conn.get());
    depts.SQL.SetText(QStringLiteral("select BuMenId, BuMenName from Dept order by BuMenId"));
    TDataSource deptSrc(&depts);
    depts.Open();
    // The layout places the grid and the group box, so no move() calls are needed here.
    auto *layout = new QHBoxLayout(form.get());
    auto *grid = new TDBGridEh(form.get());
    grid->SetDataSource(src.get());
    grid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgRowSelect |
                     dgAlwaysShowSelection);
    grid->Columns().Add(QStringLiteral("djlsh"), QStringLiteral("流水号"), 52);
    grid->Columns().Add(QStringLiteral("RoomNum"), QStringLiteral("房间号"), 52);
    // The part before the bar is a band: this column and the next share 旅客 above their own titles.
    grid->Columns().Add(QStringLiteral("LvKeName"), QStringLiteral("旅客|姓名"), 64);
    grid->Columns().Add(QStringLiteral("YaJin"), QStringLiteral("旅客|押金"), 80);
    grid->SetFooterRowCount(1);
    grid->SetFooterColor(clMoneyGreen);
    grid->SetFooterFont(TqvFont(ProgramFont(), clMaroon));
    grid->SumList().SetActive(true);
    // Footer indexes follow the order of the Add calls above: 0 is djlsh, 2 the name, 3 the
    // deposit.
    grid->Columns()[0]->Footer().ValueType = fvtStaticText;
    grid->Columns()[0]->Footer().Value = QStringLiteral("合计");
    grid->Columns()[2]->Footer().ValueType = fvtCount;
    grid->Columns()[3]->Footer().ValueType = fvtSum;
    layout->addWidget(grid, 3);
    auto *box = new QGroupBox(QStringLiteral("旅客信息"), form.get());
    auto *fl = new QFormLayout(box);
    auto *name = new TDBEdit(box);
    name->SetDataSource(src.get());
    name->SetDataField(QStringLiteral("LvKeName"));
    fl->addRow(QStringLiteral("姓名:"), name);
    auto *dept = new TDBLookupComboBox(box);
    dept->SetDataSource(src.get());
    // BuMenId appears twice: here it is the stay's field that stores the key, below it is the
    // department's column that the key is looked up in.
    dept->SetDataField(QStringLiteral("BuMenId"));
    dept->SetListSource(&deptSrc);
    dept->SetKeyField(QStringLiteral("BuMenId"));
    dept->SetListField(QStringLiteral("BuMenName"));
    fl->addRow(QStringLiteral("部门:"), dept);
    auto *style = new TDBComboBox(box);
    style->SetDataSource(src.get());
    style->SetDataField(QStringLiteral("jzStyle"));
    style->SetItems({QStringLiteral("现金"), QStringLiteral("挂帐")});
    fl->addRow(QStringLiteral("结帐方式:"), style);
    auto *vip = new TDBCheckBox(box);
    vip->SetDataSource(src.get());
    vip->SetDataField(QStringLiteral("VIP"));
    vip->SetValueChecked(QStringLiteral("是"));
    vip->SetValueUnchecked(QStringLiteral("否"));
    vip->setText(QStringLiteral("贵宾"));
    // The row label is empty because the check box carries its own caption.
    fl->addRow(QString(), vip);
    auto *yajin = new TDBText(box);
    yajin->SetDataSource(src.get());
    yajin->SetDataField(QStringLiteral("YaJin"));
    fl->addRow(QStringLiteral("押金:"), yajin);
    auto *memo = new TDBMemo(box);
    memo->SetDataSource(src.get());
    memo->SetDataField(QStringLiteral("Memo"));
    fl->addRow(QStringLiteral("备注:"), memo);
    layout->addWidget(box, 2);
    form->resize(720, 300);
    form->show();
    uitest::Pump();
    ASSERT_EQ(grid->Model()->rowCount(), 8);
    // Clicking a row of the grid moves every control.
    const QRect r = grid->visualRect(grid->Model()->index(2, 1));
    // visualRect gives viewport coordinates, so the click goes to the viewport, not the grid. Row
    // index 2 counts from zero and is the third stay, 王五.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(name->text(), QStringLiteral("王五"));
    EXPECT_EQ(dept->currentText(), QStringLiteral("餐饮部"));
    EXPECT_EQ(yajin->text(), QStringLiteral("300.50"));
    // The footer still sums the deposits of all eight stays, whichever row is current.
    EXPECT_EQ(grid->FooterText(3), QStringLiteral("3,604.00"));
    uitest::Snapshot(form.get(), QStringLiteral("dbctrls_form"));
}
