// The buttons of the front desk's editing grids follow their rows: the rooms of the hotel settings, the
// common remarks and the reservations, browsing, with a new row, with a row edited and with no rows.
// Driven through the windows' object names, on SQLite and PostgreSQL; pictures of each window browsing and
// editing under $VEXO_GRAB_DIR.
#include "tests/frontdesk/WindowGrab.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/support/EnabledStates.h"

#include "frontdesk/forms/UfrmKeFangSheZhi.h"
#include "frontdesk/forms/UfrmOfnMemo.h"
#include "frontdesk/forms/UfrmYuDingInfo.h"
#include "hotel/UYuDingInfo.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"

#include <QAbstractButton>
#include <functional>

namespace {

// One step of a window's table: what is done to it, then its buttons as they should stand.
struct TDeskGridStep {
    // Names the step in failure messages and, when it ends in "!", also supplies the last part of
    // the picture's name.
    const char *what;
    // May be left empty, in which case the buttons are checked as the previous step left them.
    std::function<void(QWidget &w, TDataSet *rows)> act;
    // The control names separated by blanks, in the order given to RunSteps, with "-" before each
    // one that should be disabled.
    std::string expected;
};

class FrontdeskGridButtons : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        // A skip or failure in the base SetUp only returns from that function, so it has to be
        // tested here before the database is used.
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy();
        // The image list is created only when none exists yet. images then owns it; otherwise it
        // stays empty and TearDown leaves the existing list alone.
        if (!dmImageList)
            images = std::make_unique<TdmImageList>();
    }
    void TearDown() override
    {
        // The reservations window is deleted before the image list and the database fixture, so it
        // never outlives what it was opened on.
        delete frmYuDingInfo();
        images.reset();
        StayDbTest::TearDown();
    }
    static void Click(QWidget &w, const char *name)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        // The assertion leaves only this helper. The step's comparison still runs afterwards, so a
        // missing button can be reported twice.
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // Runs the steps in turn on the window and its rows; a step whose name ends in "!" is grabbed as
    // <picture>-<its last word>.
    static void RunSteps(QWidget &w, TDataSet *rows, std::initializer_list<const char *> names,
                         const std::vector<TDeskGridStep> &steps, const char *picture)
    {
        ASSERT_NE(rows, nullptr) << picture;
        // Steps build on one another: each starts from the state the one before left, so a cancel
        // step must follow its new or edit step, and the step that empties the table comes last.
        for (const TDeskGridStep &step : steps) {
            if (step.act)
                step.act(w, rows);
            EXPECT_EQ(EnabledStates(&w, names), step.expected) << picture << ": " << step.what;
            const QByteArray what(step.what);
            // For "row edited edit!" the mark is cut off and the last word kept, so with the
            // picture name "grid-ofnmemo" the grab is called "grid-ofnmemo-edit".
            if (what.endsWith('!'))
                GrabWindow(&w, (QByteArray(picture) + '-' + what.chopped(1).split(' ').last()).constData());
        }
    }
    std::unique_ptr<TdmImageList> images;
};

TEST_P(FrontdeskGridButtons, RoomsAndCommonRemarks)
{
    InsertRoom(QStringLiteral("8101"), QStringLiteral("豪华单人间"), 388.0);
    InsertRoom(QStringLiteral("8102"), QStringLiteral("标准间"), 198.0);
    {
        Tfrmkefangshezhi w(nullptr, 0);
        w.resize(1000, 640);
        w.show();
        // Also expected for the empty list, so "tbnDelRoom" stays enabled even when there is no
        // room left.
        const std::string browse = "tbnNewRoom tbnDelRoom -tbnApply -tbnCancel tbnRefresh tbnSelectAll";
        // "新增" stays while a room is typed: it stores that room before it begins the next.
        const std::string editing = "tbnNewRoom -tbnDelRoom tbnApply tbnCancel tbnRefresh tbnSelectAll";
        // The steps edit through the grid's own dataset, so r->Edit() changes the state the
        // buttons follow without any button being clicked.
        RunSteps(w, w.findChild<TDBGridEh *>(QStringLiteral("DBGridRoomSet"))->DataSet(),
                 {"tbnNewRoom", "tbnDelRoom", "tbnApply", "tbnCancel", "tbnRefresh", "tbnSelectAll"},
                 {
                     {"browse!", {}, browse},
                     {"new row", [](QWidget &w, TDataSet *) { Click(w, "tbnNewRoom"); }, editing},
                     {"new row cancelled", [](QWidget &w, TDataSet *) { Click(w, "tbnCancel"); }, browse},
                     {"row edited edit!", [](QWidget &, TDataSet *r) { r->Edit(); }, editing},
                     {"edit cancelled", [](QWidget &w, TDataSet *) { Click(w, "tbnCancel"); }, browse},
                     {"empty list",
                      [this](QWidget &w, TDataSet *) {
                          // The rows are deleted behind the window's back, directly in the
                          // database, so the list only notices after the refresh.
                          Exec("delete from FangJianSheZhi");
                          Click(w, "tbnRefresh");
                      },
                      browse},
                 },
                 "grid-kefangshezhi");
        w.close();
    }
    {
        for (const char *memo : {"叫早 7:00", "加床一张"}) {
            TqvSqlParams p;
            p.Add("strMemo", QString::fromUtf8(memo), ftString);
            Exec("insert into OfnMemo (strMemo) values (:strMemo)", p);
        }
        // Declared before the picker, which is given its address, so that it is destroyed after
        // it.
        QString result;
        TfrmOfnMemo picker(nullptr, &result);
        picker.show(); // the remarks open as it shows
        const std::string browse = "tbnSel tbnNew tbnDel -tbnApply -tbnCancel tbnClose";
        // The opposite of the rooms window: "tbnNew" and "tbnClose" are disabled here too, so an
        // edit can be left only through apply or cancel.
        const std::string editing = "-tbnSel -tbnNew -tbnDel tbnApply tbnCancel -tbnClose";
        RunSteps(picker, picker.findChild<TDBMemo *>(QStringLiteral("DBMemoOfnMemo"))->DataSource()->DataSet(),
                 {"tbnSel", "tbnNew", "tbnDel", "tbnApply", "tbnCancel", "tbnClose"},
                 {
                     {"browse!", {}, browse},
                     {"new row edit!", [](QWidget &w, TDataSet *) { Click(w, "tbnNew"); }, editing},
                     {"new row cancelled", [](QWidget &w, TDataSet *) { Click(w, "tbnCancel"); }, browse},
                     {"row edited", [](QWidget &, TDataSet *r) { r->Edit(); }, editing},
                     {"edit cancelled", [](QWidget &w, TDataSet *) { Click(w, "tbnCancel"); }, browse},
                     {"empty list",
                      [this](QWidget &, TDataSet *r) {
                          Exec("delete from OfnMemo");
                          // None of the buttons listed here refreshes the remarks, so the dataset
                          // is closed and reopened to read the emptied table.
                          r->Close();
                          r->Open();
                      },
                      browse},
                 },
                 "grid-ofnmemo");
        picker.reject();
    }
}

TEST_P(FrontdeskGridButtons, Reservations)
{
    InsertRoom(QStringLiteral("8101"), QStringLiteral("豪华单人间"), 388.0);
    TYuDingInfo booking;
    booking.JDDX = QStringLiteral("远航国际旅行社");
    booking.jzDanWei = QStringLiteral("远航国际旅行社");
    booking.jzStyle = QStringLiteral("挂帐");
    booking.ArrivedDate = At("2030-06-01 00:00:00");
    booking.LeaveDate = At("2030-06-03 00:00:00");
    booking.RenShu = 2;
    // One stored reservation gives the browse state a current row, which the modify step needs.
    booking.Insert();
    // Opens the window that frmYuDingInfo() then returns. It is not owned by the test body;
    // TearDown deletes it.
    ShowReservations(nullptr);
    TfrmYuDingInfo *form = frmYuDingInfo();
    ASSERT_NE(form, nullptr);
    form->showNormal();
    form->resize(1180, 720);
    // The grid and the tab control are listed with the buttons because they are disabled during an
    // edit as well, which keeps the user from moving to another row or tab halfway through.
    const std::string browse = "tbnNewYuDing tbnModifyYuDing tbnDelYuDing tbnTurnToZzJDDX tbnNewRoom tbnDelRoom "
                               "tbnRefresh -tbnApply -tbnCancel DBGridYdInfo TabControlYuDing";
    const std::string editing = "-tbnNewYuDing -tbnModifyYuDing -tbnDelYuDing -tbnTurnToZzJDDX -tbnNewRoom -tbnDelRoom "
                                "-tbnRefresh tbnApply tbnCancel -DBGridYdInfo -TabControlYuDing";
    RunSteps(*form, form->findChild<TDBGridEh *>(QStringLiteral("DBGridYdInfo"))->DataSet(),
             {"tbnNewYuDing", "tbnModifyYuDing", "tbnDelYuDing", "tbnTurnToZzJDDX", "tbnNewRoom", "tbnDelRoom",
              "tbnRefresh", "tbnApply", "tbnCancel", "DBGridYdInfo", "TabControlYuDing"},
             {
                 {"browse!", {}, browse},
                 {"new row", [](QWidget &w, TDataSet *) { Click(w, "tbnNewYuDing"); }, editing},
                 {"new row cancelled", [](QWidget &w, TDataSet *) { Click(w, "tbnCancel"); }, browse},
                 {"row edited edit!", [](QWidget &w, TDataSet *) { Click(w, "tbnModifyYuDing"); }, editing},
                 {"edit cancelled", [](QWidget &w, TDataSet *) { Click(w, "tbnCancel"); }, browse},
                 {"empty list",
                  [this](QWidget &w, TDataSet *) {
                      // As with the rooms, the table is emptied directly and the refresh makes the
                      // window see it. The buttons are expected to stand as when browsing,
                      // including modify and delete.
                      Exec("delete from YuDingInfo");
                      Click(w, "tbnRefresh");
                  },
                  browse},
             },
             "grid-yudinginfo");
}

VEXO_HOTEL_DB_SUITE(FrontdeskGridButtons);

} // namespace
