// What is typed or pasted into a text cell of the grid or a data-aware edit stops at the characters its
// column holds, while a name stored longer before is shown whole, never cut; and the program's combo boxes
// keep their width whatever the length of their entries, the entry shown cut and told whole in the tool tip.
#include "tests/support/WindowControls.h"
#include "tests/ui/TestDbGridSupport.h"

#include "platform/db/UDbCommon.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcombobox.h"
#include "ui/Uqvelidedlabel.h"
#include "ui/html/Uqvhintwindow.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <functional>

namespace {

const QString kTyped = QStringLiteral("北京东方国际旅行社有限公司上海分公司会议接待处第二联络组"); // 28 characters
const QString kStoredLong = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五");  // 25, older data

class GuiDbTextLimits : public DbStaysFormTest {
protected:
    void SetUp() override
    {
        // LvKeName varchar(20), one stored longer before, as older data may be.
        OpenStaysForm(QStringLiteral("select djlsh, RoomNum, LvKeName, Memo from Stay order by djlsh"), [this] {
            Exec(QStringLiteral("update Stay set LvKeName = '%1' where djlsh = 8").arg(kStoredLong));
        });
    }
    QString Name() { return q->FieldByName(QStringLiteral("LvKeName"))->AsString(); }
};

// One data-aware control that shows the name.
struct Editor {
    const char *what;
    std::function<QWidget *(QWidget *form, TDataSource *src)> make;
};

const Editor kEditors[] = {
    {"edit",
     [](QWidget *form, TDataSource *src) -> QWidget * {
         auto *e = new TDBEdit(form);
         e->SetDataSource(src);
         e->SetDataField(QStringLiteral("LvKeName"));
         return e;
     }},
    {"combo box",
     [](QWidget *form, TDataSource *src) -> QWidget * {
         auto *c = new TDBComboBox(form);
         c->SetDataSource(src);
         c->SetDataField(QStringLiteral("LvKeName"));
         c->SetItems({QStringLiteral("张三"), QStringLiteral("李四")});
         return c;
     }},
    {"memo",
     [](QWidget *form, TDataSource *src) -> QWidget * {
         auto *m = new TDBMemo(form);
         m->SetDataSource(src);
         m->SetDataField(QStringLiteral("LvKeName"));
         return m;
     }},
    {"grid cell",
     [](QWidget *form, TDataSource *src) -> QWidget * {
         auto *g = new TDBGridEh(form);
         g->SetDataSource(src);
         g->SetOptions(g->Options() | dgEditing);
         g->resize(400, 200);
         return g;
     }},
};

// Puts the caret at the end of the name in the control (the grid: opens the name cell's editor with its
// text); the widget that takes the keys.
QWidget *Focus(QWidget *control, TDataSet *rows)
{
    QWidget *keys = control;
    if (auto *grid = qobject_cast<TDBGridEh *>(control)) {
        grid->setFocus();
        const QModelIndex cell =
            grid->Model()->index(rows->RecNo() - 1, grid->FieldColumns(QStringLiteral("LvKeName"))->Index());
        grid->setCurrentIndex(cell);
        static_cast<QAbstractItemView *>(grid)->edit(cell);
        uitest::Pump();
        vexotest::AwaitFocus(grid); // in the cell's editor
        keys = QApplication::focusWidget();
        EXPECT_TRUE(qobject_cast<QLineEdit *>(keys)) << "no cell editor";
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        keys = combo->lineEdit();
    }
    keys->setFocus();
    uitest::Pump();
    if (auto *line = qobject_cast<QLineEdit *>(keys))
        line->end(false);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(keys))
        memo->moveCursor(QTextCursor::End);
    return keys;
}

QString Shown(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    return QString();
}

} // namespace

TEST_F(GuiDbTextLimits, EveryTextEditorStopsTakingCharactersAtTheColumnsLength)
{
    ASSERT_EQ(q->FieldByName(QStringLiteral("LvKeName"))->TextLimit(), 20);
    form->resize(500, 300);
    form->show();
    for (const Editor &e : kEditors) {
        SCOPED_TRACE(e.what);
        QWidget *control = e.make(form.get(), src.get());
        control->show();
        uitest::Pump();

        // Typed: the characters beyond the 20 the column holds are not taken.
        q->First(); // 张三
        QWidget *keys = Focus(control, q.get());
        TypeText(keys, kTyped);
        EXPECT_EQ(Shown(keys), QStringLiteral("张三") + kTyped.left(18));
        if (qobject_cast<TDBGridEh *>(control)) {
            vexotest::PressKey(keys, Qt::Key_Return); // the cell's text into the field
            uitest::Pump();
        }
        EXPECT_EQ(Name(), QStringLiteral("张三") + kTyped.left(18));
        q->Post();
        EXPECT_EQ(Scalar(QStringLiteral("select LvKeName from Stay where djlsh = 1")).toString(),
                  QStringLiteral("张三") + kTyped.left(18));

        // Pasted: the part that fits is taken.
        q->Next(); // 李四
        keys = Focus(control, q.get());
        QApplication::clipboard()->setText(kTyped);
        vexotest::PressKey(keys, Qt::Key_V, Qt::ControlModifier);
        uitest::Pump();
        EXPECT_EQ(Shown(keys), QStringLiteral("李四") + kTyped.left(18));
        q->Cancel();

        // A name stored longer before is shown whole and may be shortened, never lengthened.
        q->Last();
        keys = Focus(control, q.get());
        EXPECT_EQ(Shown(keys), kStoredLong);
        TypeText(keys, QStringLiteral("六"));
        EXPECT_EQ(Shown(keys), kStoredLong);
        vexotest::PressKey(keys, Qt::Key_Backspace);
        EXPECT_EQ(Shown(keys), kStoredLong.chopped(1));
        q->Cancel();
        uitest::Pump();
        delete control;
        uitest::Pump();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// A text longer than its column that reaches a grid's row another way (the program sets it) is refused as
// the row is left, at the cell of its field; the row stays for correction.
TEST_F(GuiDbTextLimits, ARowHoldingATextLongerThanItsColumnIsRefusedAtItsCell)
{
    auto *grid = new TDBGridEh(form.get());
    grid->SetDataSource(src.get());
    grid->SetOptions(grid->Options() | dgEditing);
    form->resize(600, 300);
    grid->resize(600, 300);
    form->show();
    QApplication::setActiveWindow(form.get());
    uitest::Pump();
    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("LvKeName"))->SetAsString(kTyped);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    uitest::Pump();
    EXPECT_TRUE(
        vexotest::BalloonAtCell(grid, "LvKeName", QStringLiteral("\"LvKeName\" 最多只能有 20 个字符，这里有 28 个。")));
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    q->Cancel();
    EXPECT_EQ(Scalar(QStringLiteral("select LvKeName from Stay where djlsh = 1")).toString(), QStringLiteral("张三"));
}

TEST(GuiComboBoxRule, AComboBoxDoesNotGrowWithItsLongestEntryAndTellsItWhole)
{
    InitializeHintUnit(); // as the program's start does: the rule is the application's
    ASSERT_TRUE(dynamic_cast<qvcombo::TqvComboBoxStyle *>(QApplication::style()));
    const QString longName = QString(300, QChar(0x540D));
    struct Case {
        const char *what;
        bool editable;
    };
    for (const Case &c : {Case{"list", false}, Case{"editable", true}}) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        auto *grid = new QGridLayout(&dialog);
        auto *shortBox = new QComboBox(&dialog);
        shortBox->addItems({QStringLiteral("现金"), QStringLiteral("挂帐")});
        auto *longBox = new QComboBox(&dialog);
        longBox->setEditable(c.editable);
        longBox->addItems({QStringLiteral("现金"), longName});
        longBox->setCurrentIndex(1);
        grid->addWidget(new QLabel(QStringLiteral("出租方式"), &dialog), 0, 0);
        grid->addWidget(shortBox, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("结帐方式"), &dialog), 1, 0);
        grid->addWidget(longBox, 1, 1);
        grid->addWidget(new QPushButton(QStringLiteral("确认"), &dialog), 2, 1);
        dialog.show();
        uitest::Pump();

        const int limit = qvcombo::TextWidthLimit(longBox->fontMetrics());
        EXPECT_LT(longBox->sizeHint().width(), limit + 80);
        EXPECT_LT(longBox->minimumSizeHint().width(), limit + 80);
        EXPECT_LT(dialog.width(), limit + 250) << "the dialog follows the combo box's entries";
        // A short list keeps its own width.
        EXPECT_LT(shortBox->sizeHint().width(), longBox->sizeHint().width());

        // The long entry is told whole in the tool tip of the box and of its entry in the drop-down list; a
        // short one is shown whole and needs none.
        EXPECT_EQ(qvcombo::ComboBoxFullText(longBox, QPoint(5, 5)), longName);
        if (c.editable)
            EXPECT_EQ(qvcombo::ComboBoxFullText(longBox->lineEdit(), QPoint(5, 5)), longName);
        EXPECT_TRUE(qvcombo::ComboBoxFullText(shortBox, QPoint(5, 5)).isEmpty());
        longBox->showPopup();
        uitest::Pump();
        QAbstractItemView *list = longBox->view();
        const QRect entry = list->visualRect(list->model()->index(1, 0));
        EXPECT_EQ(qvcombo::ComboBoxFullText(list->viewport(), entry.center()), longName);
        const QRect first = list->visualRect(list->model()->index(0, 0));
        EXPECT_TRUE(qvcombo::ComboBoxFullText(list->viewport(), first.center()).isEmpty());
        longBox->hidePopup();

        // The program's hint window shows it, before the box's own tip.
        longBox->setToolTip(QStringLiteral("由谁付款"));
        QTest::qWait(300); // past the hint window's activation throttle
        QWidget *under = c.editable ? static_cast<QWidget *>(longBox->lineEdit()) : longBox;
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), under->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(under, &help);
        ASSERT_TRUE(ApplicationHintWindow());
        EXPECT_TRUE(ApplicationHintWindow()->isVisible());
        EXPECT_TRUE(ApplicationHintWindow()->Drawer().Text().startsWith(longName));
        ApplicationHintWindow()->hide();
    }
}

// A box of names from the database laid out at a width of its own (or in its layout's column) keeps that width
// whatever the names; a box with no width of its own makes room for a few characters. A long name is still
// cut in the box and told whole.
TEST(GuiComboBoxRule, ABoxOfNamesKeepsTheWidthItIsLaidOutAt)
{
    InitializeHintUnit();
    const QString longName = QString(300, QChar(0x540D));
    struct Case {
        const char *what;
        int leastWidth; // 0: none of its own
    };
    for (const Case &c : {Case{"a least width", 110}, Case{"no width of its own", 0}}) {
        SCOPED_TRACE(c.what);
        const auto laidOut = [&c](const QStringList &names) {
            auto dialog = std::make_unique<QDialog>();
            auto *row = new QHBoxLayout(dialog.get());
            row->addWidget(new QLabel(QStringLiteral("结帐方式"), dialog.get()));
            auto *box = new QComboBox(dialog.get());
            box->setObjectName(QStringLiteral("box"));
            box->setMinimumWidth(c.leastWidth);
            qvcombo::KeepLaidOutWidth(box);
            box->addItems(names);
            box->setCurrentIndex(names.size() - 1);
            row->addWidget(box);
            row->addStretch();
            dialog->show();
            uitest::Pump();
            return dialog;
        };
        const auto shortNames = laidOut({QStringLiteral("现金"), QStringLiteral("挂帐")});
        const auto longNames = laidOut({QStringLiteral("现金"), longName});
        auto *shortBox = shortNames->findChild<QComboBox *>(QStringLiteral("box"));
        auto *longBox = longNames->findChild<QComboBox *>(QStringLiteral("box"));
        EXPECT_EQ(longBox->width(), shortBox->width());
        EXPECT_EQ(longNames->sizeHint(), shortNames->sizeHint());
        if (c.leastWidth > 0)
            EXPECT_EQ(longBox->width(), c.leastWidth);
        else
            EXPECT_GE(longBox->width(), 4 * longBox->fontMetrics().horizontalAdvance(QChar(0x540D)));
        EXPECT_EQ(qvcombo::ComboBoxFullText(longBox, QPoint(5, 5)), longName);
        EXPECT_TRUE(qvcombo::ComboBoxFullText(shortBox, QPoint(5, 5)).isEmpty());
    }
}

// A label of a name makes its window no wider than a short name does: a long one is cut with "…" in the room
// the layout gives it and told whole in the program's hint window, before the label's own tip.
TEST(GuiElidedLabel, ALongNameIsCutAtItsRoomAndToldWholeInTheTip)
{
    InitializeHintUnit();
    const QString shortName = QStringLiteral("前台 的操作权限");
    const QString longName = QString(100, QChar(0x540D)) + QStringLiteral(" 的操作权限");
    const auto laidOut = [](const QString &text) {
        auto dialog = std::make_unique<QDialog>();
        auto *row = new QHBoxLayout(dialog.get());
        auto *label = new TqvElidedLabel(text, dialog.get());
        label->setObjectName(QStringLiteral("label"));
        label->setToolTip(QStringLiteral("分组"));
        row->addWidget(label);
        row->addWidget(new QPushButton(QStringLiteral("开放所有权限"), dialog.get()));
        row->addWidget(new QPushButton(QStringLiteral("取消所有权限"), dialog.get()));
        dialog->resize(480, 60);
        dialog->show();
        uitest::Pump();
        return dialog;
    };
    const auto shortOne = laidOut(shortName);
    const auto longOne = laidOut(longName);
    auto *shortLabel = shortOne->findChild<TqvElidedLabel *>(QStringLiteral("label"));
    auto *longLabel = longOne->findChild<TqvElidedLabel *>(QStringLiteral("label"));
    EXPECT_LE(longOne->minimumSizeHint().width(), 480);
    EXPECT_LE(longLabel->sizeHint().width(), qvcombo::TextWidthLimit(longLabel->fontMetrics()) + 4);
    EXPECT_EQ(longOne->width(), 480) << "the label widened its window";
    EXPECT_EQ(shortLabel->ShownText(), shortName);
    EXPECT_TRUE(qvlabel::ElidedLabelFullText(shortLabel).isEmpty());
    EXPECT_TRUE(longLabel->IsCut());
    EXPECT_TRUE(longLabel->ShownText().endsWith(QStringLiteral("…")));
    EXPECT_LE(longLabel->fontMetrics().horizontalAdvance(longLabel->ShownText()), longLabel->width());
    EXPECT_EQ(qvlabel::ElidedLabelFullText(longLabel), longName);
    uitest::Snapshot(longOne.get(), QStringLiteral("elided_label"));

    QTest::qWait(300); // past the hint window's activation throttle
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), longLabel->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(longLabel, &help);
    ASSERT_TRUE(ApplicationHintWindow());
    EXPECT_TRUE(ApplicationHintWindow()->isVisible());
    EXPECT_TRUE(ApplicationHintWindow()->Drawer().Text().startsWith(longName.left(100)));
    EXPECT_TRUE(ApplicationHintWindow()->Drawer().Text().endsWith(QStringLiteral("分组")));
    ApplicationHintWindow()->hide();
}

// A character outside the basic plane (a rare ideograph of a name) counts once against the limit and is taken
// or left whole, never cut in half.
TEST(TextLengthLimit, CountsCharactersNotUnitsAndTakesThemWhole)
{
    const QString rare = QStringLiteral("\U00020BB7"); // 𠮷
    EXPECT_EQ(TextCharacters(QStringLiteral("a") + rare + QStringLiteral("b")), 3);
    const struct {
        QString before, typed, after;
    } cases[] = {
        {QString(), rare.repeated(4), rare.repeated(3)},
        {QStringLiteral("ab"), rare.repeated(2), QStringLiteral("ab") + rare},
        {rare, QStringLiteral("一二三"), rare + QStringLiteral("一二")},
    };
    for (const auto &c : cases) {
        QLineEdit edit;
        LimitTypedText(&edit, 3);
        edit.insert(c.before);
        edit.insert(c.typed);
        EXPECT_EQ(edit.text(), c.after) << c.typed.toStdString();
        EXPECT_TRUE(edit.text().isValidUtf16());
    }
}
