// The ID-card reading window over an in-house stay, on SQLite and PostgreSQL: the stored identity shown,
// a card read from our file-served reader library, copied into the stay's guest columns and photo, the
// docked form notifying its host, and the refusals (no stay, no library, a damaged text block).
#include "core/UqvSubsystemLinks.h"
#include "core/Uqvmessages.h"
#include "frontdesk/forms/UFrontDeskLinks.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/Ufrmreadidentity.h"
#include "tests/frontdesk/IdentityTestSupport.h"
#include "tests/frontdesk/LinksScope.h"
#include "tests/frontdesk/WindowGrab.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/support/WindowControls.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// A host dialog that counts WM_QV_GUESTCOPIED.
class HostDialog : public QDialog {
public:
    int copied = 0;
    // Counts the message and ends it here; all other events go on to QDialog, which needs them to
    // show and lay itself out.
    bool event(QEvent *e) override
    {
        if (int(e->type()) == WM_QV_GUESTCOPIED) {
            ++copied;
            return true;
        }
        return QDialog::event(e);
    }
};
} // namespace

// Runs the window over one stay, serial 12 of 李四 in room 301. The tests read a simulated card,
// copy it or have it refused, then load the stay again from the database to see what was really
// written.
class IdentityWindow : public StayDbTest {
protected:
    TRoomOption SeedStay()
    {
        InsertRoom(QStringLiteral("301"));
        StayRow s;
        s.djlsh = 12;
        s.room = QStringLiteral("301");
        s.guest = QStringLiteral("李四");
        InsertStay(s);
        TRoomOption stay;
        // ASSERT_TRUE needs a function returning void, so a failed load is recorded with
        // EXPECT_TRUE and the record is returned all the same.
        EXPECT_TRUE(stay.LoadByRoomNum(QStringLiteral("301"), QStringLiteral("RuZhuDengJi")));
        return stay;
    }
};

TEST_P(IdentityWindow, ReadsACardAndCopiesItIntoTheStay)
{
    TRoomOption stay = SeedStay();
    // Provides the reader library and its card for as long as it lives, so it is declared ahead of
    // the window that reads from it.
    idtest::CardReaderScope card;
    TfrmReadIdentity w(nullptr, stay);
    w.resize(860, 480);
    // Needed for the visibility check below: in a window that is not shown, isVisible() is false
    // for each child and the check would prove nothing.
    w.show();
    EXPECT_EQ(vexotest::Find<QToolButton>(w, "tbnTitle")->text(),
              QStringLiteral("流水号:12  房间号:301  接待对象:散客"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditName")->text(), QStringLiteral("李四"));
    // No stored photo: a white picture.
    EXPECT_EQ(w.ShownPhoto().pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_FALSE(vexotest::Find<QPushButton>(w, "btnCopyInfo")->isEnabled());
    EXPECT_FALSE(vexotest::Find<QComboBox>(w, "ComboBoxIdReaders")->isVisible());
    EXPECT_EQ(vexotest::Find<QComboBox>(w, "ComboBoxConnStyle")->count(), 2);
    // Entry 0 is the automatic search, followed by 16 ports: 17 entries with indexes 0 to 16.
    EXPECT_EQ(vexotest::Find<QComboBox>(w, "ComboBoxUsbPort")->count(), 17);
    EXPECT_EQ(vexotest::Find<QComboBox>(w, "ComboBoxConnStyle")->currentIndex(), 1); // USB by default

    // Copy before a read: the button does nothing, nothing is asked or written.
    vexotest::Find<QPushButton>(w, "btnCopyInfo")->click();
    EXPECT_TRUE(Prompt().questions.empty());

    // The whole read runs inside the click. Both buttons must be usable again when it returns.
    vexotest::Find<QPushButton>(w, "btnBeginRead")->click();
    EXPECT_TRUE(vexotest::Find<QPushButton>(w, "btnBeginRead")->isEnabled());
    EXPECT_TRUE(vexotest::Find<QPushButton>(w, "btnClose")->isEnabled());
    // The editors now show the card's holder in place of the stored guest; the database has not
    // changed until the copy.
    EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditName")->text(), QStringLiteral("张三丰"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditSex")->text(), QStringLiteral("男"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditNation")->text(), QStringLiteral("汉"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditBirth")->text(), QStringLiteral("1980-01-01"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditIdNum")->text(), QStringLiteral("330106198001011234"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditIdentityPeriod")->text(), QStringLiteral("2010-01-01---2020-01-01"));
    EXPECT_EQ(w.ShownPhoto().size(), QSize(102, 126));
    EXPECT_TRUE(
        vexotest::Find<QTextEdit>(w, "RichEditMsg")->toPlainText().contains(QStringLiteral("身份证信息读取完毕。")));
    EXPECT_TRUE(vexotest::Find<QPushButton>(w, "btnCopyInfo")->isEnabled());
    // The settings were written before the read.
    TIdReaderCfg saved;
    // Set to a value the window does not save, so that the 1 found after loading can only come
    // from the settings file.
    saved.ConnStyle = -5;
    LoadIdReaderCfg(saved);
    EXPECT_EQ(saved.ConnStyle, 1);
    GrabWindow(&w, "ReadIdentity");

    // Refused at the question: nothing written.
    Prompt().answers = {false};
    vexotest::Click(w, "btnCopyInfo");
    // After a refusal there must be no photo row. The same click with the answer yes then writes
    // both the guest columns and the photo.
    EXPECT_EQ(Int("select count(*) from LvKePhoto"), 0);
    Prompt().answers = {true};
    vexotest::Click(w, "btnCopyInfo");
    // One read allows one copy; the button needs a new read to come back.
    EXPECT_FALSE(vexotest::Find<QPushButton>(w, "btnCopyInfo")->isEnabled());
    TRoomOption reloaded;
    // Loaded into a fresh object, so the checks see what was stored and not what the window holds
    // in memory.
    ASSERT_TRUE(reloaded.LoadByRoomNum(QStringLiteral("301"), QStringLiteral("RuZhuDengJi")));
    const TGuestInfo &g = reloaded.GuestInfo;
    EXPECT_EQ(g.LvKeName, QStringLiteral("张三丰"));
    EXPECT_EQ(g.Sex, QStringLiteral("男"));
    EXPECT_EQ(g.zjNumber, QStringLiteral("330106198001011234"));
    EXPECT_EQ(g.zjMingCheng, QStringLiteral("身份证"));
    EXPECT_EQ(g.Nationality, QStringLiteral("中国"));
    EXPECT_EQ(g.BirthDay, QStringLiteral("1980-01-01"));
    EXPECT_EQ(stay.GuestInfo.LvKeName, QStringLiteral("张三丰")); // the caller's record follows
    TLvKePhoto photo;
    // Although 10, 10 is passed, the picture is expected at the size shown in the window, 102 by
    // 126.
    const QImage stored = photo.Load(12, 10, 10);
    EXPECT_EQ(stored.size(), QSize(102, 126));
    const QColor face(stored.pixel(50, 60));
    // The picture need not come back bit for bit: a blue of 200 may read as anything from 188 to
    // 212.
    EXPECT_NEAR(face.blue(), 200, 12);
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("身份证信息复制完毕."));
}

TEST_P(IdentityWindow, DockedItHidesCloseAndNotifiesItsHost)
{
    TRoomOption stay = SeedStay();
    idtest::CardReaderScope card;
    // Declared ahead of the host, and therefore destroyed after it: the earlier links return only
    // when the dialog is gone.
    TLinksScope keep; // the links installed here go again at the end
    TqvSubsystemLinks links;
    InstallFrontDeskLinks(links);
    // The opener is called a few lines down, and an empty one could not be, so the test stops here
    // if it was not installed.
    ASSERT_TRUE(FrontDeskOpeners().CreateReadIdentity);
    HostDialog host;
    auto *page = new QWidget(&host);
    (new QVBoxLayout(&host))->addWidget(page);
    host.resize(860, 480);
    host.show();
    QWidget *docked = FrontDeskOpeners().CreateReadIdentity(page, stay);
    auto *w = qobject_cast<TfrmReadIdentity *>(docked);
    ASSERT_NE(w, nullptr);
    // A docked window is registered as the shared one too, just like a window opened on its own.
    EXPECT_EQ(frmReadIdentity(), w);
    EXPECT_FALSE(vexotest::Find<QPushButton>(w, "btnClose")->isVisible());
    // The host form is the dialog and not the page the window sits in; the copied message goes to
    // it.
    EXPECT_EQ(w->HostForm(), &host);
    vexotest::Find<QPushButton>(w, "btnBeginRead")->click();
    Prompt().answers = {true};
    vexotest::Click(w, "btnCopyInfo");
    EXPECT_EQ(host.copied, 1);
    // Deleted while the host still lives, to show that the shared pointer is cleared by the
    // window's own end.
    delete w;
    EXPECT_EQ(frmReadIdentity(), nullptr);
}

TEST_P(IdentityWindow, RefusalsLeaveTheStayAsItWas)
{
    // Default-made and never loaded, so it stands for no stay. The text is compared to its last
    // character, the trailing space included.
    TRoomOption none;
    try {
        TfrmReadIdentity w(nullptr, none);
        FAIL() << "opened without a stay";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("没有选择在住旅客。 "));
    }
    TRoomOption stay = SeedStay();
    {
        // No library configured: the log says so plainly, and the label too.
        TfrmReadIdentity w(nullptr, stay);
        // No CardReaderScope is alive in this block, which is what leaves the reader library
        // unconfigured.
        EXPECT_TRUE(vexotest::Find<QLabel>(w, "LabelReaderSoft")
                        ->text()
                        .contains(QStringLiteral("没有配置身份证阅读器程序库")));
        vexotest::Find<QPushButton>(w, "btnBeginRead")->click();
        EXPECT_TRUE(vexotest::Find<QTextEdit>(w, "RichEditMsg")
                        ->toPlainText()
                        .contains(QStringLiteral("没有配置身份证阅读器程序库")));
        EXPECT_FALSE(vexotest::Find<QPushButton>(w, "btnCopyInfo")->isEnabled());
        // A failed read must leave the button usable for another try.
        EXPECT_TRUE(vexotest::Find<QPushButton>(w, "btnBeginRead")->isEnabled());
    }
    {
        // A truncated text block: refused, nothing to copy.
        idtest::CardReaderScope card(idtest::TextBlock(idtest::Card()).left(120));
        // The scope above hands out only the first 120 of the text block. The window has to notice
        // the short length before it offers anything for copying.
        TfrmReadIdentity w(nullptr, stay);
        vexotest::Find<QPushButton>(w, "btnBeginRead")->click();
        EXPECT_TRUE(vexotest::Find<QTextEdit>(w, "RichEditMsg")
                        ->toPlainText()
                        .contains(QStringLiteral("身份证文字信息不完整")));
        EXPECT_FALSE(vexotest::Find<QPushButton>(w, "btnCopyInfo")->isEnabled());
    }
    {
        // A settings file with USB port 16 selects the last entry; 17 selects automatic search.
        SaveIdReaderCfg({0, 1, 0, 16});
        // The settings are read while the window is built, so they are saved beforehand. The
        // second number, 1, selects USB, and the COM port box is therefore disabled.
        TfrmReadIdentity a(nullptr, stay);
        EXPECT_EQ(vexotest::Find<QComboBox>(a, "ComboBoxUsbPort")->currentIndex(), 16);
        EXPECT_FALSE(vexotest::Find<QComboBox>(a, "ComboBoxComPort")->isEnabled());
        // The second number, 0, now selects the COM connection and the third, 3, its entry. The
        // last, 17, lies past the highest index, 16, and falls back to entry 0.
        SaveIdReaderCfg({0, 0, 3, 17});
        TfrmReadIdentity b(nullptr, stay);
        EXPECT_EQ(vexotest::Find<QComboBox>(b, "ComboBoxUsbPort")->currentIndex(), 0);
        EXPECT_EQ(vexotest::Find<QComboBox>(b, "ComboBoxComPort")->currentIndex(), 3);
        EXPECT_TRUE(vexotest::Find<QComboBox>(b, "ComboBoxComPort")->isEnabled());
    }
    // The stay is untouched.
    TRoomOption reloaded;
    ASSERT_TRUE(reloaded.LoadByRoomNum(QStringLiteral("301"), QStringLiteral("RuZhuDengJi")));
    // None of the windows above got as far as a copy, so the seeded name must still stand.
    EXPECT_EQ(reloaded.GuestInfo.LvKeName, QStringLiteral("李四"));
    EXPECT_EQ(Int("select count(*) from LvKePhoto"), 0);
    // Nobody logged in: the copy raises and writes nothing.
    g_LoginUser.Clear();
    idtest::CardReaderScope card;
    TIdCardFields f;
    f.Name = QStringLiteral("王五");
    // Stay 12 exists and the fields carry a name, so the missing login is what makes this call
    // raise.
    EXPECT_THROW(SaveIdCardToStay(12, f, QImage()), Exception);
    // The login must succeed, otherwise the next call would raise for the same reason as the last.
    // With a user present, it is the unknown serial 99 that is refused.
    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")));
    EXPECT_THROW(SaveIdCardToStay(99, f, QImage()), Exception);
}

VEXO_HOTEL_DB_SUITE(IdentityWindow);
