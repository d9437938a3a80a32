/*
 * Sets up the hotel's shared queries for teams, stays and their settlements, and supplies event
 * handlers for data sets that windows own. Opening a data set triggers its captions, and posting
 * one first runs the check for its kind of row. The handlers mostly forward to free functions, so
 * the same rules serve both the module's and the windows' data sets. An edited reservation whose
 * post fails gets one more try over freshly read data. The registration tables and their counters
 * can also be reset together in one transaction. The module needs dmConnect to exist before it is
 * constructed.
 */
#include "hotel/Udmtolq.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreeReward.h"
#include "hotel/UYuDingInfo.h"

#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UGuestInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHotelFieldTexts.h"
#include "hotel/UHotelProgress.h"
#include "hotel/UHotelSerials.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayEdit.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTuanDuiInfo.h"

#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"

// Null until a constructor has run to its assignment, and null again once the instance it points
// to is destroyed.
Tdmtolq *dmtolq = nullptr;

using namespace qvdatamodule;

namespace {

// Posts a pending insert or edit; a failing post raises.
void PostPending(TDataSet *ds)
{
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
        ds->Post();
}

} // namespace

// Builds each query on dmConnect's connection with a data source over it, then hooks up the
// events. query and tbtuanduijiezhangjilu are given no select statement here, unlike the other
// three. The settlement queries reuse the AfterOpen handlers of the teams and the stays, but get
// no BeforePost check.
Tdmtolq::Tdmtolq(QObject *owner) : TDataModule(owner)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    TADOConnection *conn = dmConnect->ADOConnection.get();

    query = Query(conn, "query");
    dsquery = Source(query.get(), "dsquery");
    tbtuanduihuiyidengji = Query(conn, "tbtuanduihuiyidengji", QStringLiteral("select * from TuanDuiHuiYiDengJi"));
    dstuanduihuiyidengji = Source(tbtuanduihuiyidengji.get(), "dstuanduihuiyidengji");
    tbtuanduijiezhangjilu = Query(conn, "tbtuanduijiezhangjilu");
    dstuanduijiezhangjilu = Source(tbtuanduijiezhangjilu.get(), "dstuanduijiezhangjilu");
    tbzhusudengji = Query(conn, "tbzhusudengji", QStringLiteral("select * from RuZhuDengJi"));
    dszhusudengji = Source(tbzhusudengji.get(), "dszhusudengji");
    tblvkejiezhangjilu = Query(conn, "tblvkejiezhangjilu", QStringLiteral("select * from LvKeJieZhangJiLu"));
    dslvkejiezhangjilu = Source(tblvkejiezhangjilu.get(), "dslvkejiezhangjilu");

    // The data-set events.
    tbtuanduihuiyidengji->AfterOpen = [this](TDataSet *ds) { tbtuanduihuiyidengjiAfterOpen(ds); };
    tbtuanduihuiyidengji->BeforePost = [this](TDataSet *ds) { tbtuanduihuiyidengjiBeforePost(ds); };
    tbtuanduijiezhangjilu->AfterOpen = [this](TDataSet *ds) { tbtuanduihuiyidengjiAfterOpen(ds); };
    tbzhusudengji->AfterOpen = [this](TDataSet *ds) { tbzhusudengjiAfterOpen(ds); };
    tbzhusudengji->BeforePost = [this](TDataSet *ds) { tbzhusudengjiBeforePost(ds); };
    tblvkejiezhangjilu->AfterOpen = [this](TDataSet *ds) { tbzhusudengjiAfterOpen(ds); };
    tbtuanduihuiyidengji->BeforeClose = [this](TDataSet *ds) { tbtuanduihuiyidengjiBeforeClose(ds); };

    // Assigned only after the queries and their handlers are in place. A second instance takes
    // over the global from the first.
    dmtolq = this;
    m_fangTaiColor = std::make_unique<TFangTaiColor>();
    m_trace = CreateTraceInfo(this);
}

// The order matters: the close handler goes first, because a pending team row would otherwise be
// posted during teardown, then the sources, while the data sets they refer to are still alive as
// members.
Tdmtolq::~Tdmtolq()
{
    m_fangTaiColor.reset();
    delete m_trace;
    m_trace = nullptr;
    // No pending row is posted any more while the module goes.
    tbtuanduihuiyidengji->BeforeClose = nullptr;
    // Sources before their data sets.
    dsquery.reset();
    dstuanduihuiyidengji.reset();
    dstuanduijiezhangjilu.reset();
    dszhusudengji.reset();
    dslvkejiezhangjilu.reset();
    // Guards against a newer instance: if A is built and then B, destroying A leaves dmtolq
    // pointing at B.
    if (dmtolq == this)
        dmtolq = nullptr;
}

// --- data-set events ---------------------------------------------------------------------------------------

void Tdmtolq::tbtuanduihuiyidengjiAfterOpen(TDataSet *DataSet)
{
    WithControlsDisabled(DataSet, [&] { SetTuanDuiCaptions(DataSet); });
}

void Tdmtolq::tbtuanduihuiyidengjiBeforePost(TDataSet *DataSet)
{
    ValidateTeam(DataSet);
}

void Tdmtolq::tbzhusudengjiAfterOpen(TDataSet *DataSet)
{
    WithControlsDisabled(DataSet, [&] {
        SetStayFieldCaptions(DataSet);
        SetStayFieldWidths(DataSet);
    });
}

void Tdmtolq::tbzhusudengjiBeforePost(TDataSet *DataSet)
{
    ValidateStay(DataSet);
}

// Closing the team list saves an unfinished edit or insert instead of dropping it. That post goes
// through ValidateTeam as well, so a row that fails the check raises here, before the data set
// closes.
void Tdmtolq::tbtuanduihuiyidengjiBeforeClose(TDataSet *DataSet)
{
    PostPending(DataSet);
}

// --- field display handlers ----------------------------------------------------------------------------------

void Tdmtolq::RentStyleGetText(TField *Sender, QString &Text, bool DisplayText)
{
    // This and the handlers below only adapt the event signature to hoteltext and use no state of
    // the module. A change to a shown text belongs there, where it reaches every user of the
    // function.
    hoteltext::RentStyleGetText(Sender, Text, DisplayText);
}

void Tdmtolq::StayDaysGetText(TField *Sender, QString &Text, bool DisplayText)
{
    hoteltext::StayDaysGetText(Sender, Text, DisplayText);
}

void Tdmtolq::RoomStateGetText(TField *Sender, QString &Text, bool DisplayText)
{
    hoteltext::RoomStateGetText(Sender, Text, DisplayText);
}

void Tdmtolq::RoomStateSetText(TField *Sender, const QString &Text)
{
    hoteltext::RoomStateSetText(Sender, Text);
}

void Tdmtolq::RewardStateGetText(TField *Sender, QString &Text, bool DisplayText)
{
    hoteltext::RewardStateGetText(Sender, Text, DisplayText);
}

void Tdmtolq::GuestKindGetText(TField *Sender, QString &Text, bool DisplayText)
{
    hoteltext::GuestKindGetText(Sender, Text, DisplayText);
}

void Tdmtolq::GuestKindSetText(TField *Sender, const QString &Text)
{
    hoteltext::GuestKindSetText(Sender, Text);
}

void Tdmtolq::LockMarkGetText(TField *Sender, QString &Text, bool DisplayText)
{
    hoteltext::LockMarkGetText(Sender, Text, DisplayText);
}

void Tdmtolq::AuditStateGetText(TField *Sender, QString &Text, bool DisplayText)
{
    hoteltext::AuditStateGetText(Sender, Text, DisplayText);
}

void Tdmtolq::RewardStyleGetText(TField *Sender, QString &Text, bool DisplayText)
{
    hoteltext::RewardStyleGetText(Sender, Text, DisplayText);
}

void Tdmtolq::EmptyGetText(TField *Sender, QString &Text, bool DisplayText)
{
    hoteltext::EmptyGetText(Sender, Text, DisplayText);
}

// --- data sets a window owns -----------------------------------------------------------------------------

void AttachRoomSettingsEvents(TDataSet *rooms)
{
    // These lambdas capture nothing, so the window's data set does not depend on the module's
    // lifetime.
    rooms->AfterOpen = [](TDataSet *ds) { WithControlsDisabled(ds, [&] { SetFangJianSheZhiCaptions(ds); }); };
    rooms->AfterInsert = [](TDataSet *ds) { SetNewRoomDefaults(ds); };
    rooms->BeforePost = [](TDataSet *ds) { ValidateRoom(ds); };
    rooms->BeforeDelete = [](TDataSet *ds) { ValidateRoomDelete(ds); };
}

void SetRoomStatisticsTexts(TDataSet *statistics)
{
    // Columns are looked up by name and a missing one is skipped, so a statement that returns only
    // some of these counts still works. The fields must already exist when this is called.
    for (const char *name : {"RoomCnt", "ZaiZhuCnt", "SanKeCnt", "TuanDuiCnt", "ZiYongCnt", "RepairCnt", "WaitCleanCnt",
                             "EmptyCnt", "TodayYdJieZhangCnt", "ToDayYdArrivedCnt"})
        if (TField *f = statistics->FindField(QLatin1String(name)))
            f->OnGetText = &TdmConnect::IntegerGetText;
}

namespace {

// A failed post of an edited reservation, retried once over the re-read row: a failure that the operator's
// values cause themselves would otherwise be retried for ever.
void RetryReservationPost(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action, bool &retried)
{
    // Only an edit can be retried, since an inserted row has no stored version to read again. A
    // second failure of the same post ends here too, with daFail.
    if (DataSet->State() != dsEdit || retried) {
        Action = daFail;
        return;
    }
    // The operator's values must be copied out before Cancel, which discards them from the row.
    TYuDingInfo kept;
    kept.LoadFromDataSet(DataSet);
    DataSet->Cancel();
    DataSet->Close();
    DataSet->Open();
    // Reopening loses the cursor position, so the row is found again by its key. When it is gone,
    // the database's own message is raised with a note that the reservation no longer exists.
    if (!DataSet->Locate(QStringLiteral("ydNumber"), kept.ydNumber, loCaseInsensitive)) {
        Action = daAbort;
        throw Exception(E.Message() + QStringLiteral("\r\n\r\n") + QStringLiteral("预定对象") + QLatin1Char('"') +
                        kept.JDDX + QLatin1Char('"') +
                        QStringLiteral("已经不存在,可能已经被其他操作员转为在住对象，或者已经被取消."));
    }
    // Set before the retry, so that if the second attempt fails, the test at the top ends it. The
    // whole kept record is written over the fresh row, not just the fields that were edited, so it
    // also replaces values stored since the first read.
    retried = true;
    DataSet->Edit();
    kept.SaveToDataSet(DataSet);
    Action = daRetry;
}

} // namespace

void AttachReservationListEvents(TADOQuery *list)
{
    // Shared ownership keeps the flag alive after this function returns, for as long as either
    // handler holds it. Each list gets its own flag.
    auto retried = std::make_shared<bool>(false); // the current post has been retried once
    list->AfterOpen = [](TDataSet *ds) { WithControlsDisabled(ds, [&] { SetYuDingInfoCaptions(ds); }); };
    // The flag is cleared only after the checks pass, which gives each new post its own single
    // retry.
    list->BeforePost = [retried](TDataSet *ds) {
        ValidateYuDingInfo(ds);
        *retried = false;
    };
    list->OnPostError = [retried](TDataSet *ds, EDatabaseError &e, TDataAction &a) {
        RetryReservationPost(ds, e, a, *retried);
    };
}

void AttachReservedRoomsEvents(TADOQuery *rooms, TDataSource *list)
{
    // The parameter has the same name as the list's key column, so with the list as data source
    // the query takes ydNumber from the list's current row and shows that reservation's rooms. The
    // type is set explicitly because the statement alone does not tell it.
    rooms->SQL.SetText(QStringLiteral("select * from YuDingRoom where ydNumber=:ydNumber order by  Id"));
    if (TParameter *p = rooms->Parameters.FindParam(QStringLiteral("ydNumber")))
        p->DataType = ftInteger;
    rooms->SetDataSource(list);
    rooms->AfterOpen = [](TDataSet *ds) { WithControlsDisabled(ds, [&] { SetYuDingRoomCaptions(ds); }); };
}

void OpenReservedRooms(TADOQuery *rooms, const QString &sortColumn)
{
    // A column name in "order by" cannot be a query parameter, so the caller's text is only
    // compared with this list and the listed spelling goes into the SQL. For example " roomnum "
    // sorts by RoomNum, while an empty or unlisted name falls back to kfDengJi.
    static const char *const columns[] = {"RoomNum",  "kfDengJi", "ArrivedDate",  "BookStyle",
                                          "CurState", "CurJDDX",  "CurLeaveDate", "Id"};
    QString order = QStringLiteral("kfDengJi");
    for (const char *c : columns)
        if (sortColumn.trimmed().compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            order = QLatin1String(c);
    rooms->Close();
    rooms->SQL.SetText(QStringLiteral(" select * from YuDingRoom      where ydNumber = :ydNumber    order by ") +
                       order);
    rooms->Open();
}

// --- reset of the registration serials -----------------------------------------------------------------

void ResetRegistrationSerials()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    static const char *const tables[] = {"RuZhuDengji", "LvKePhoto", "LvKeJieZhangJiLu", "HuanFangJiLu", "QiTaShouFei",
                                         "TuanDuiHuiYiDengJi", "TuanDuiHuiYiJieZhangJiLu", "YaJinJiLu", "FuKuanJiLu",
                                         "AgreeReward", "RewardJiLu",
                                         // the calls and times of the bills, which go with the bills
                                         stayschema::kBillCalls, stayschema::kBillTimes};
    const int tableCount = static_cast<int>(std::size(tables));
    // One step is made per table, so the bar's range is the table count: 13 entries, 13 steps.
    auto progress = OpenHotelProgress(0, tableCount, true);
    auto reopen = [] {
        dmConnect->CloseConnection();
        dmConnect->ADOConnection->Open();
    };
    // The work starts on a fresh connection, and the connection is renewed again at the end on
    // both the success and the failure path.
    reopen();
    try {
        // A failure to begin is raised as it is; a failure of the work is rolled back and raised with the
        // request to try again later.
        bool begun = false;
        // begun turns true as the first act inside the transaction, so it tells a failed start
        // from failed work. If it is still false, the exception passes through unchanged.
        try {
            QvTransaction([&] {
                begun = true;
                for (const char *table : tables) {
                    const QString name = QLatin1String(table);
                    progress->Step(QStringLiteral("正在创建") + name + QStringLiteral(",请稍候..."), 1);
                    if (!dmConnect->RecreateTable(name))
                        throw Exception(name + QStringLiteral(".sql does not exist."));
                }
                // The counters go back too, so that the numbers start again from 1.
                ResetHotelSerial(THotelSerial::Djlsh);
                // Resetting the counters inside the same transaction ties them to the tables: if
                // the last table fails, neither the earlier tables nor the numbering changes.
                ResetHotelSerial(THotelSerial::TeamId);
            });
        } catch (const std::exception &e) {
            if (!begun)
                throw;
            // Exception carries its text as a QString, which is taken directly; other standard
            // exceptions offer only what(), read as UTF-8. Either way the caller receives a plain
            // Exception, not the original type.
            const Exception *ex = dynamic_cast<const Exception *>(&e);
            throw Exception((ex ? ex->Message() : QString::fromUtf8(e.what())) +
                            QStringLiteral("\r\n\r\n请稍后重试..."));
        }
    } catch (...) {
        reopen();
        throw;
    }
    reopen();
}
