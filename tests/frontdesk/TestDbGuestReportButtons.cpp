// The front desk's guest print-outs open in the preview for the record shown: the registration desk's
// lodging notice, room changes and guest file (individual and team pages) and its team notice; the guest
// search's and the guest history's guest file. The history's host form steps aside during the preview
// unless it is modal (the registration dialog), which stays open.
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmHistoryGuest.h"
#include "frontdesk/forms/UfrmLvKeXinXi.h"
#include "frontdesk/forms/Ufrmfindguest.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPTuanDuiNotice.h"
#include "reports/UpHuanFangJiLuBiao.h"
#include "reports/UpLvKeInfo.h"
#include "reports/UpZhuSuTongZhiDan.h"
#include "reports/UpfrmPreview.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// What the preview showed, and how the host window stood meanwhile.
struct Seen {
    QString title;
    // Stays -1 when the report is none of the four types CatchNextPreview looks for, so a
    // comparison with a real serial fails instead of passing by chance.
    int number = -1; // djlsh of a stay, Tuandui_id of a team
    // Filled for TPLvKeInfo alone. The tests expect 0 for a stay still in the house, 1 for one
    // found in the history, and -1 for the notices.
    int kind = -1;
    // Also false when no host was handed to Preview, so it says something only in the tests that
    // pass one.
    bool hostVisible = false;
    Qt::WindowModality modality = Qt::NonModal;
};

// Closes the next preview once it shows, as a step of the test (tests/support/ModalSteps.h), and tells what
// it showed; the number drops the step.
int CatchNextPreview(Seen *seen, QPointer<QWidget> host = nullptr)
{
    // The first function picks the window, the second runs on it. A preview without a report is
    // passed over, because the second function uses the report without testing it again.
    return vexotest::OnNextWindowWhere(
        [](QWidget *w) {
            auto *p = qobject_cast<Tpfrmpreview *>(w);
            return p && p->Report();
        },
        [seen, host](QWidget *w) {
            auto *p = qobject_cast<Tpfrmpreview *>(w);
            // A bare pointer that does not keep the report alive: whatever the test needs is
            // copied into seen before the window is closed below.
            TqvReport *r = p->Report().get();
            // A title that is no longer empty is also the sign by which Preview knows that this
            // step has run.
            seen->title = r->ReportTitle;
            seen->modality = p->windowModality();
            seen->hostVisible = host && host->isVisible();
            // Each report type keeps its number in a member of its own, so the type is found at
            // run time. The team notice is the one that gives a team number instead of a stay's.
            if (auto *file = dynamic_cast<TPLvKeInfo *>(r)) {
                seen->number = file->djlsh;
                seen->kind = file->Kind;
            } else if (auto *list = dynamic_cast<TpHuanFangJiLuBiao *>(r)) {
                seen->number = list->djlsh;
            } else if (auto *notice = dynamic_cast<TpZhuSuTongZhiDan *>(r)) {
                seen->number = notice->djlsh;
            } else if (auto *team = dynamic_cast<TPTuanDuiNotice *>(r)) {
                seen->number = team->TuanDuiInfo.Tuandui_id;
            }
            p->FinishLayout();
            p->close();
        });
}

} // namespace

// Starts each test with fresh opener and link tables over the seeded hotel and puts the earlier
// ones back afterwards. Tests hand an action to Preview, which returns what the preview window
// showed, and compare that with the record the desk stood on, read through CurrentStay.
class GuestReportButtons : public BoardDbTest {
protected:
    void SetUp() override
    {
        BoardDbTest::SetUp();
        // A skip or a failed assertion in the base SetUp leaves only that function, so it has to
        // be asked for here before anything is seeded.
        if (IsSkipped() || HasFailure())
            return;
        savedOpeners = FrontDeskOpeners();
        savedLinks = HotelWindowLinks();
        // Both functions return references to shared tables. Assigning default-made ones removes
        // whatever an earlier test had installed.
        FrontDeskOpeners() = TFrontDeskOpeners();
        HotelWindowLinks() = THotelWindowLinks();
        SeedHotel();
    }
    void TearDown() override
    {
        // The windows go first, while the tables and the database fixture they were opened with
        // are still in place. Deleting a null pointer does nothing, so a test need not have opened
        // either of them.
        delete frmLvKeXinXi();
        delete frmFindGuest();
        if (g_BalloonHintMgr)
            g_BalloonHintMgr->Balloon().hide();
        FrontDeskOpeners() = savedOpeners;
        HotelWindowLinks() = savedLinks;
        BoardDbTest::TearDown();
    }

    // Installs the catcher before running the action, since the preview may open and close inside
    // it. If no preview comes, the returned Seen keeps its defaults and the caller's title or
    // number check fails.
    template <class Action> Seen Preview(Action action, QWidget *host = nullptr)
    {
        Seen seen;
        const int catching = CatchNextPreview(&seen, host);
        action();
        // Covers a preview that shows only after the action has returned: up to 20 rounds of
        // events, ending as soon as a title is there. When the action itself ran the preview, the
        // loop does not turn at all.
        for (int i = 0; i < 20 && seen.title.isEmpty(); ++i)
            QCoreApplication::processEvents();
        // The step holds the address of the local seen. Left installed, it could fire on a later
        // preview and write to a variable that is gone.
        vexotest::DropModalStep(catching);
        // The text after << is evaluated only when the expectation fails, so back() is not called
        // on an empty list.
        EXPECT_TRUE(Prompt().errors.empty()) << Prompt().errors.back().toStdString();
        return seen;
    }
    static void ShowPage(TfrmLvKeXinXi *desk, const char *page)
    {
        auto *pc = desk->findChild<QTabWidget *>(QStringLiteral("PageControl"));
        pc->setCurrentWidget(desk->findChild<QWidget *>(QString::fromLatin1(page)));
        // Lets queued reactions to the page change run before a caller reads CurrentStay.
        QCoreApplication::processEvents();
    }
    // Reads the serial from the shared stay dataset, not from the window, so the value moves with
    // that dataset's cursor and must be read again after each page change.
    int CurrentStay() { return hotelModule->tbzhusudengji->FieldByName(QStringLiteral("djlsh"))->AsInteger(); }

    TFrontDeskOpeners savedOpeners;
    THotelWindowLinks savedLinks;
};

TEST_P(GuestReportButtons, RegistrationDeskPrintsTheNoticesRoomChangesAndGuestFile)
{
    TfrmLvKeXinXi *desk = ShowFrmLvKeXinXi(nullptr);
    ASSERT_NE(desk, nullptr);
    desk->resize(1280, 720);
    QCoreApplication::processEvents();
    // Taken once before the three previews. Each report must name this same stay, which also shows
    // that printing one does not move the desk to another record.
    const int individual = CurrentStay();
    ASSERT_GT(individual, 0);

    // The first two rows expect kind -1 because CatchNextPreview sets a kind for the guest file
    // only.
    const struct {
        const char *action;
        const char *title;
        int kind;
    } individualPage[] = {{"tbnSanKeTongZhi", "住宿通知单", -1},
                          {"tbnSanKeHuanFangJiLu", "换房记录表", -1},
                          {"tbnLvKeFileInfo", "旅客资料", 0}};
    for (const auto &c : individualPage) {
        const Seen seen = Preview([&] { vexotest::Find<QAction>(desk, c.action)->trigger(); });
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title)) << c.action;
        EXPECT_EQ(seen.number, individual) << c.action;
        EXPECT_EQ(seen.kind, c.kind) << c.action;
    }

    ShowPage(desk, "TabSheetTuanDui");
    const int teamRoom = CurrentStay();
    // Either stay may be the current one on the team page, so the table below compares with the
    // serial read here and not with a fixed number.
    EXPECT_TRUE(teamRoom == 2 || teamRoom == 4) << teamRoom;
    // Three reports carry the stay's serial; the last one carries the team's, 7, which differs
    // from both 2 and 4 and so cannot be mistaken for a room's stay.
    const struct {
        const char *action;
        const char *title;
        int number;
    } teamPage[] = {{"tbnTuanDuiZhuSuTongZhi", "住宿通知单", teamRoom},
                    {"tbnTuanDuiHuangFangJiLu", "换房记录表", teamRoom},
                    {"tbnLvKeFileInfo", "旅客资料", teamRoom},
                    {"tbnTuanduiNotice", "团队通知单", 7}};
    for (const auto &c : teamPage) {
        const Seen seen = Preview([&] { vexotest::Find<QAction>(desk, c.action)->trigger(); });
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title)) << c.action;
        EXPECT_EQ(seen.number, c.number) << c.action;
    }

    // The classification grid's guest file opens on a double click as well.
    ShowPage(desk, "TabSheetLvKeFenLei");
    const int listed = CurrentStay();
    // The same action served the two pages above; here it has to follow the record of the page now
    // shown.
    const Seen seen = Preview([&] { vexotest::Find<QAction>(desk, "tbnLvKeFileInfo")->trigger(); });
    EXPECT_EQ(seen.title, QStringLiteral("旅客资料"));
    EXPECT_EQ(seen.number, listed);
}

TEST_P(GuestReportButtons, GuestSearchPrintsTheGuestFileOfTheRowFound)
{
    ShowFrmFindGuest(nullptr, true);
    TfrmFindGuest *form = frmFindGuest();
    ASSERT_NE(form, nullptr);
    // Nothing found yet: nothing opens.
    vexotest::Click(form, "tbnLvKeZiLiao");
    // Only the value is set. The name is searched under the field the form starts with.
    vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(QStringLiteral("赵丽"));
    vexotest::Click(form, "tbnChaXun");
    ASSERT_TRUE(vexotest::GridRows(form, "DBGridEhRooms")->Active());
    // With exactly one row the grid's current record must be the guest searched for, so the serial
    // 3 expected below is unambiguous.
    ASSERT_EQ(vexotest::GridRows(form, "DBGridEhRooms")->RecordCount(), 1);
    const Seen seen = Preview([&] { vexotest::Find<QToolButton>(form, "tbnLvKeZiLiao")->click(); });
    EXPECT_EQ(seen.title, QStringLiteral("旅客资料"));
    EXPECT_EQ(seen.number, 3);
    EXPECT_EQ(seen.kind, 0);
}

TEST_P(GuestReportButtons, GuestHistoryPrintsTheFileOfTheCheckedOutStay)
{
    // This stay goes into LvKeJieZhangJiLu alone, so serial 51 can reach the report only through
    // the history search, not from the current stay in the dataset below.
    StayRow former;
    former.djlsh = 51;
    former.room = QStringLiteral("301");
    former.guest = QStringLiteral("周老");
    InsertStay(former, QStringLiteral("LvKeJieZhangJiLu"));
    TADOQuery *stays = hotelModule->tbzhusudengji.get();
    // The form needs a current stay in the dataset it is given; without one its constructor
    // throws, as the History tests check. Reopening over all stays in the house provides the first
    // by serial.
    stays->Close();
    stays->SQL.SetText(QStringLiteral("select * from RuZhuDengJi order by djlsh"));
    stays->Open();
    // The former guest searched by name.
    auto openHistory = [](TfrmHistoryGuest *form) {
        // The search starts out prepared from the current guest, so the field is chosen explicitly
        // before the name is entered.
        vexotest::Pick(vexotest::Find<QComboBox>(form, "ComboBoxField"), QStringLiteral("旅客姓名"));
        vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(QStringLiteral("周老"));
        vexotest::Click(form, "tbnChaXun");
        // ASSERT_EQ returns from this lambda only; the test that called it goes on.
        ASSERT_EQ(vexotest::GridRows(form, "DBGridEhHistory")->RecordCount(), 1);
    };

    // In its own window.
    {
        TfrmHistoryGuest form(nullptr, false, stays);
        vexotest::Click(form, "tbnLvKeZiLiao"); // nothing searched: nothing opens
        openHistory(&form);
        const Seen seen = Preview([&] { vexotest::Find<QToolButton>(form, "tbnLvKeZiLiao")->click(); });
        EXPECT_EQ(seen.title, QStringLiteral("旅客资料"));
        EXPECT_EQ(seen.number, 51);
        EXPECT_EQ(seen.kind, 1);
    }
    // Embedded in a plain top-level host: the host steps aside and comes back.
    {
        QWidget host;
        host.resize(800, 500);
        auto *page = new QWidget(&host);
        (new QVBoxLayout(&host))->addWidget(page);
        // The host is shown before the preview, otherwise finding it hidden during the preview
        // would prove nothing. The form is a child of page and is freed with the host.
        host.show();
        auto *form = new TfrmHistoryGuest(page, false, stays);
        form->PlaceInto(page, &host);
        openHistory(form);
        const Seen seen = Preview([&] { vexotest::Find<QToolButton>(form, "tbnLvKeZiLiao")->click(); }, &host);
        EXPECT_EQ(seen.number, 51);
        EXPECT_FALSE(seen.hostVisible);
        EXPECT_TRUE(host.isVisible());
    }
    // Embedded in a modal dialog (the registration): the dialog stays open and the preview takes the input.
    {
        QDialog host;
        host.resize(800, 500);
        auto *page = new QWidget(&host);
        (new QVBoxLayout(&host))->addWidget(page);
        auto *form = new TfrmHistoryGuest(page, false, stays);
        form->PlaceInto(page, &host);
        openHistory(form);
        Seen seen;
        int result = -1;
        // exec() does not return until the dialog ends, so the work is queued beforehand and runs
        // once the dialog is up. Preview is called inside that step and catches a second window on
        // top of the first.
        vexotest::OnNextModal([&](QWidget *) {
            seen = Preview([&] { vexotest::Find<QToolButton>(form, "tbnLvKeZiLiao")->click(); }, &host);
            EXPECT_TRUE(host.isVisible());
            // Ends exec() with Accepted, the value checked below; the dialog has no button that
            // would do it.
            host.accept();
        });
        result = host.exec();
        EXPECT_EQ(result, QDialog::Accepted); // not ended by the preview
        EXPECT_EQ(seen.number, 51);
        EXPECT_TRUE(seen.hostVisible);
        // A modal dialog blocks input to the other windows, so the preview has to be application
        // modal itself to be usable above it.
        EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    }
}

VEXO_HOTEL_DB_SUITE(GuestReportButtons);
