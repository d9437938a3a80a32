#include "platform/Exception.h"
#include "tests/support/WindowControls.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UDBCtrls.h"
#include "ui/Uimageview.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <tuple>

namespace {
// Types one character at the caret through the filter, as the edit's key-press handler does.
void Type(QLineEdit &edit, QChar c)
{
    QChar key = c;
    FilterMoneyKey(&edit, key);
    if (!key.isNull() && key.unicode() >= 32)
        edit.insert(QString(key));
}
} // namespace

TEST(GuiControlsFunc, MoneyFilterAllowsThreeDecimalsAndMovesTheMinusToTheFront)
{
    QLineEdit edit(QStringLiteral("12.5"));
    edit.setCursorPosition(4);
    Type(edit, u'3');
    EXPECT_EQ(edit.text(), QStringLiteral("12.53"));
    Type(edit, u'4');
    EXPECT_EQ(edit.text(), QStringLiteral("12.534"));
    Type(edit, u'5');
    EXPECT_EQ(edit.text(), QStringLiteral("12.534"));
    edit.setCursorPosition(2);
    Type(edit, u'-');
    EXPECT_EQ(edit.text(), QStringLiteral("-12.534"));
    EXPECT_EQ(edit.cursorPosition(), 3);
    Type(edit, u'.');
    EXPECT_EQ(edit.text(), QStringLiteral("-12.534"));
    Type(edit, u'-');
    EXPECT_EQ(edit.text(), QStringLiteral("-12.534"));
    edit.setCursorPosition(0);
    Type(edit, u'7');
    EXPECT_EQ(edit.text(), QStringLiteral("-12.534"));
}

TEST(GuiControlsFunc, MoneyFilterRefusesOtherCharacters)
{
    QLineEdit edit;
    // No amount holds a per cent sign or a quote: they are refused like every other character.
    for (QChar c :
         {QChar(u'a'), QChar(u'+'), QChar(u' '), QChar(u','), QChar(u'元'), QChar(37), QChar(39), QChar(u';')}) {
        QChar key = c;
        FilterMoneyKey(&edit, key);
        EXPECT_TRUE(key.isNull()) << int(c.unicode());
    }
    for (QChar c : {QChar(u'0'), QChar(8), QChar(13)}) {
        QChar key = c;
        FilterMoneyKey(&edit, key);
        EXPECT_EQ(key, c);
    }
    // Not an edit: anything allowed passes unchanged.
    QObject other;
    QChar minus = u'-';
    FilterMoneyKey(&other, minus);
    EXPECT_EQ(minus, QChar(u'-'));
}

TEST(GuiControlsFunc, MoneyFilterOnTypedKeys)
{
    QLineEdit edit;
    InstallMoneyKeyFilter(&edit);
    edit.show();
    vexotest::TypeKeys(&edit, QStringLiteral("1a2.x345-6"));
    EXPECT_EQ(edit.text(), QStringLiteral("-12.345"));
}

// Every refused key says why, in the balloon at the edit; a key that passes, or the minus put in front, says
// nothing.
TEST(GuiControlsFunc, MoneyFilterTellsWhyAKeyIsRefused)
{
    const struct {
        const char *text;
        int caret;
        char16_t key;
        const char *want, *refusal;
    } cases[] = {
        {"5", 1, u'\'', "5", "金额只能输入数字、小数点和负号。"},
        {"5", 1, u'%', "5", "金额只能输入数字、小数点和负号。"},
        {"5", 1, u'a', "5", "金额只能输入数字、小数点和负号。"},
        {"5.2", 3, u'.', "5.2", "金额只能有一个小数点。"},
        {"-5", 2, u'-', "-5", "金额只能有一个负号。"},
        {"5.125", 5, u'7', "5.125", "金额最多只能输入 3 位小数。"},
        {"-5", 0, u'7', "-5", "负号只能在金额的最前面。"},
        {"5.12", 4, u'7', "5.127", ""},
        {"12", 1, u'-', "-12", ""},
    };
    QWidget window;
    auto *edit = new QLineEdit(&window);
    InstallMoneyKeyFilter(edit);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + QString(QChar(c.key)).toStdString());
        edit->setText(QString::fromLatin1(c.text));
        edit->setCursorPosition(c.caret);
        g_BalloonHintMgr->Balloon().HideHint();
        g_BalloonHintMgr->Balloon().Description.clear();
        vexotest::TypeKeys(edit, QString(QChar(c.key)));
        EXPECT_EQ(edit->text().toStdString(), c.want);
        if (*c.refusal) {
            EXPECT_TRUE(vexotest::BalloonAt(edit, QString::fromUtf8(c.refusal)));
        } else {
            EXPECT_FALSE(g_BalloonHintMgr->Balloon().isVisible());
        }
    }
}

// Text put in otherwise than by typing keys: a paste or a drop that is no amount is not taken, and is told;
// a text the window sets itself is its own business.
TEST(GuiControlsFunc, MoneyEditTakesOnlyAnAmountPastedAndSaysWhy)
{
    for (const char *text : {"", "-", ".", "12", "-12.50", " 12 ", "0.125"})
        EXPECT_TRUE(IsMoneyText(QString::fromLatin1(text))) << text;
    for (const char *text : {"5'0", "1,000", "12-", "1.2.3", "--1", "+5", "1e3", "12%"})
        EXPECT_FALSE(IsMoneyText(QString::fromLatin1(text))) << text;

    QWidget window;
    auto *edit = new QLineEdit(QStringLiteral("30"), &window);
    InstallMoneyKeyFilter(edit);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QStringList edited;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&](const QString &t) { edited << t; });
    const struct {
        const char *clipboard, *want;
        bool told;
    } pastes[] = {{"5a;'0", "30", true}, {"1,000", "30", true}, {"88.5", "88.5", false}, {"-7", "-7", false}};
    for (const auto &p : pastes) {
        SCOPED_TRACE(p.clipboard);
        g_BalloonHintMgr->Balloon().HideHint();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(p.clipboard));
        vexotest::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
        vexotest::PressKey(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text().toStdString(), p.want);
        if (p.told)
            EXPECT_TRUE(vexotest::BalloonAt(edit, QStringLiteral("金额只能输入数字、小数点和负号。")));
        else
            EXPECT_FALSE(g_BalloonHintMgr->Balloon().isVisible());
    }
    // Whoever follows the clerk's typing saw only amounts, the minus typed in front as well.
    vexotest::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
    vexotest::TypeKeys(edit, QStringLiteral("9-"));
    EXPECT_EQ(edit->text(), QStringLiteral("-9"));
    EXPECT_EQ(edited, (QStringList{"88.5", "-7", "9", "-9"})) << edited.join(' ').toStdString();
    for (const QString &t : edited)
        EXPECT_TRUE(IsMoneyText(t)) << t.toStdString();
    // A text the window sets is kept and says nothing.
    g_BalloonHintMgr->Balloon().HideHint();
    edit->clearFocus();
    edit->setText(QStringLiteral("abc"));
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_FALSE(g_BalloonHintMgr->Balloon().isVisible());
}

// What the clerk sees selected is typed over, through real keys: Ctrl+A (or the whole text a field tabbed
// into selects) then "-155" gives -155, a digit replaces a full amount, a minus over a negative amount
// starts a new one; without a selection a minus still goes to the front.
TEST(GuiControlsFunc, MoneyFilterTypesOverTheSelection)
{
    enum Select { SelectAll, TabInto, Part, None };
    const struct {
        const char *text;
        Select select;
        const char *typed;
        const char *want;
    } cases[] = {
        {"155", SelectAll, "-155", "-155"}, {"100", TabInto, "-3", "-3"},    {"12.534", SelectAll, "7", "7"},
        {"-12.5", SelectAll, "-8", "-8"},   {"12.5", SelectAll, ".5", ".5"}, {"12.5", Part, "-", "-1"},
        {"100", None, "-3", "-1003"},       {"12.534", None, "9", "12.534"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.select) + " " + c.typed);
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *edit = new QLineEdit(QString::fromLatin1(c.text), &window);
        edit->move(0, 40);
        InstallMoneyKeyFilter(edit);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        before->setFocus();
        if (c.select == TabInto) {
            vexotest::PressKey(before, Qt::Key_Tab);
        } else {
            edit->setFocus();
            vexotest::PressKey(edit, Qt::Key_End);
        }
        ASSERT_TRUE(edit->hasFocus());
        if (c.select == SelectAll)
            vexotest::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
        if (c.select == Part) // "2.5"
            for (int i = 0; i < 3; ++i)
                vexotest::PressKey(edit, Qt::Key_Left, Qt::ShiftModifier);
        if (c.select != None)
            ASSERT_TRUE(edit->hasSelectedText());
        vexotest::TypeKeys(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text().toStdString(), c.want);
    }
}

// Tab and Shift+Tab type nothing: they leave a money edit as any edit, with the amount kept and no balloon.
TEST(GuiControlsFunc, TabLeavesAMoneyEditWithoutABalloon)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *edit = new QLineEdit(&window);
    auto *after = new QLineEdit(&window);
    edit->move(0, 40);
    after->move(0, 80);
    InstallMoneyKeyFilter(edit);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto &[key, modifiers, next] :
         {std::tuple{Qt::Key_Tab, Qt::NoModifier, after}, std::tuple{Qt::Key_Backtab, Qt::ShiftModifier, before}}) {
        SCOPED_TRACE(next == after ? "Tab" : "Shift+Tab");
        g_BalloonHintMgr->Balloon().HideHint();
        g_BalloonHintMgr->Balloon().Description.clear();
        edit->clear();
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("10"));
        QTest::keyClick(edit, key, modifiers);
        EXPECT_EQ(edit->text(), QStringLiteral("10"));
        EXPECT_TRUE(next->hasFocus());
        EXPECT_FALSE(g_BalloonHintMgr->Balloon().isVisible());
        EXPECT_TRUE(g_BalloonHintMgr->Balloon().Description.isEmpty())
            << g_BalloonHintMgr->Balloon().Description.toStdString();
    }
}

TEST(GuiControlsFunc, RichEditKeepsAtMostLimitPlusOneLines)
{
    QTextEdit edit;
    for (int i = 0; i < 100; ++i)
        AddRichEditLine(&edit, QStringLiteral("line %1").arg(i), clNavy, 1000);
    EXPECT_EQ(edit.document()->blockCount(), 100);
    AddRichEditLine(&edit, QStringLiteral("new"), clRed, 100);
    EXPECT_EQ(edit.document()->blockCount(), 101);
    EXPECT_EQ(edit.document()->firstBlock().text(), QStringLiteral("line 0"));
    AddRichEditLine(&edit, QStringLiteral("newer"), clRed, 100);
    EXPECT_EQ(edit.document()->blockCount(), 101);
    EXPECT_EQ(edit.document()->firstBlock().text(), QStringLiteral("line 1"));
    const QTextBlock last = edit.document()->lastBlock();
    EXPECT_EQ(last.text(), QStringLiteral("newer"));
    EXPECT_EQ(last.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST(GuiControlsFunc, FitFormToWorkAreaOpensUpAndLeftNearTheCorner)
{
    const QRect wa = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget form;
    form.resize(200, 150);
    QPoint pos(wa.right() - 10, wa.bottom() - 10);
    FitFormToWorkArea(&form, pos);
    EXPECT_EQ(pos, QPoint(wa.x() + wa.width() - 200, wa.bottom() - 10 - 150));
    EXPECT_EQ(form.pos(), pos);
    QPoint inside(20, 30);
    FitFormToWorkArea(&form, inside);
    EXPECT_EQ(inside, QPoint(20, 30));
    QPoint negative(-40, -5);
    FitFormToWorkArea(&form, negative);
    EXPECT_EQ(negative, QPoint(0, 0));
}

TEST(GuiControlsFunc, ShowTopMostNoActivateShowsWithoutActivating)
{
    QWidget popup;
    ShowTopMostNoActivate(&popup);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(popup.testAttribute(Qt::WA_ShowWithoutActivating));
}

// A modal dialog stepping aside for a modal window opened from it: hidden meanwhile, modal again and still
// running afterwards, and once it is closed the window under it takes clicks.
TEST(GuiControlsFunc, HiddenWhileNestedKeepsTheDialogsModalRunAndBlocksNothingAfterwards)
{
    QObject scope;
    uitest::CountingWindow main(QStringLiteral("主窗口"));

    QDialog outer(&main);
    bool hiddenMeanwhile = false, modalAgain = false;
    uitest::OnNextModal(&scope, [&](QWidget *) {
        {
            TqvHiddenWhileNested aside(&outer);
            QDialog nested(&outer);
            uitest::OnNextModal(
                &scope,
                [&](QWidget *modal) {
                    hiddenMeanwhile = modal == &nested && !outer.isVisible();
                    nested.reject();
                },
                &outer);
            nested.exec();
        }
        uitest::OnNextModal(&scope, [&](QWidget *modal) {
            modalAgain = modal == &outer && outer.isVisible();
            outer.accept();
        });
    });
    EXPECT_EQ(outer.exec(), QDialog::Accepted) << "the run ended before the dialog was confirmed";
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(modalAgain);
    uitest::ClickAsUser(main.button);
    EXPECT_EQ(main.clicks, 1);

    // A window that was not shown stays hidden; a shown one comes back.
    QWidget plain;
    {
        TqvHiddenWhileNested aside(&plain);
    }
    EXPECT_FALSE(plain.isVisible());
    plain.show();
    {
        TqvHiddenWhileNested aside(&plain);
        EXPECT_FALSE(plain.isVisible());
    }
    EXPECT_TRUE(plain.isVisible());
}

// The cream of a focused entry control goes into its palette and leaves its style alone.
TEST(GuiControlsFunc, FocusCreamPaintsThePaletteOnly)
{
    QComboBox combo;
    QStyle *style = combo.style();
    PaintFocusCream(&combo, true);
    EXPECT_EQ(combo.palette().color(QPalette::Base), ColorToQColor(clCream));
    EXPECT_EQ(combo.style(), style);
    PaintFocusCream(&combo, false);
    EXPECT_EQ(combo.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(combo.style(), style);
}

namespace {
// The image view's notice, as its commands show it.
class NoticeView : public TImageView {
public:
    using TImageView::ShowMessage;
};
} // namespace

// A message box of the toolkit keeps room for its whole caption beside the frame's icon and buttons, also
// with a short text: the data error box (which does not wait) and the image view's notice (which does).
TEST(GuiControlsFunc, MessageBoxesKeepRoomForTheirWholeCaption)
{
    QObject scope;
    uitest::CountingWindow main(QStringLiteral("主窗口"));
    const auto measure = [&scope](const std::function<void()> &open) {
        int width = 0, room = 0;
        QString caption;
        uitest::OnNextModal(&scope, [&](QWidget *modal) {
            width = modal->frameGeometry().width();
            room = CaptionRoom(modal);
            caption = modal->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->done(QMessageBox::Ok);
        });
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return width > 0; }, 5000)) << "no box showed";
        EXPECT_GE(width, room) << caption.toStdString() << ": " << width << " px for a caption that needs " << room;
    };
    SetDataErrorHandler(nullptr);
    measure([&] { ReportDataError(main.button, Exception(QStringLiteral("完毕"))); });
    NoticeView view;
    measure([&] { view.ShowMessage(QStringLiteral("完毕"), QStringLiteral("Error"), true); });
}
