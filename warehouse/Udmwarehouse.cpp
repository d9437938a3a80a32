/*
 * Makes the shared goods data sets, wires their events and opens them with the statement each
 * window needs. Every Open function goes through Reopen, which closes the set before it changes
 * the statement; closing posts a pending item or supplier, so switching a list also saves the row
 * being edited. Opening sets the column captions, and posting runs the checks of the item or
 * supplier. The item check reads the current category from adoxfKindSet, so that set has to be
 * open when a new item is posted.
 */
#include "warehouse/Udmwarehouse.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "warehouse/UWareCaptions.h"
#include "warehouse/UWareHouse.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/UxfDetail.h"

#include "platform/db/UADODataSet.h"

TdmWareHouse *dmWareHouse = nullptr;

using namespace qvdatamodule;

namespace {

// A null data set counts as having nothing pending.
bool Pending(TDataSet *ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// The close comes first, so a pending row is posted while its old statement and master are still
// in place. Leaving out the master clears an earlier one: OpenWares after OpenKindWares no longer
// follows the category. Parameters are set after this call, since they belong to the new text.
void Reopen(TADOQuery *q, const QString &sql, TDataSource *master = nullptr)
{
    q->Close();
    q->SetDataSource(master);
    q->SQL.SetText(sql);
}

} // namespace

// Needs dmConnect to exist. The global dmWareHouse is set only after the data sets are wired, so a
// failure before that leaves it as it was.
TdmWareHouse::TdmWareHouse(QObject *owner) : TDataModule(owner)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    TADOConnection *conn = dmConnect->ADOConnection.get();

    adoxfKindSet = Query(conn, "adoxfKindSet");
    adoxfKindSet->AfterOpen = [this](TDataSet *ds) { adoxfKindSetAfterOpen(ds); };
    dsxfKindSet = Source(adoxfKindSet.get(), "dsxfKindSet");

    adoxfDetailSet = Query(conn, "adoxfDetailSet");
    adoxfDetailSet->AfterOpen = [this](TDataSet *ds) { adoxfDetailSetAfterOpen(ds); };
    adoxfDetailSet->BeforeClose = [this](TDataSet *ds) { adoxfDetailSetBeforeClose(ds); };
    adoxfDetailSet->BeforePost = [this](TDataSet *ds) { adoxfDetailSetBeforePost(ds); };
    // This has to wait until the post is done, because it reads the item's category back from the
    // table by WareId.
    adoxfDetailSet->AfterPost = KeepPostedWareInItsKind;
    adoxfDetailSet->OnNewRecord = [this](TDataSet *ds) { adoxfDetailSetNewRecord(ds); };
    // A database error while posting an item ends the post without a message; the row stays in edit.
    adoxfDetailSet->OnPostError = [](TDataSet *, EDatabaseError &, TDataAction &action) { action = daAbort; };
    dsxfDetailSet = Source(adoxfDetailSet.get(), "dsxfDetailSet");

    adoWareHouseSet = Query(conn, "adoWareHouseSet");
    adoWareHouseSet->ReadOnly = true;
    adoWareHouseSet->AfterOpen = [this](TDataSet *ds) { adoWareHouseSetAfterOpen(ds); };
    dsWareHouseSet = Source(adoWareHouseSet.get(), "dsWareHouseSet");

    adoVender = Query(conn, "adoVender");
    adoVender->AfterOpen = [this](TDataSet *ds) { adoVenderAfterOpen(ds); };
    adoVender->BeforePost = [this](TDataSet *ds) { adoVenderBeforePost(ds); };
    adoVender->BeforeClose = [this](TDataSet *ds) { adoVenderBeforeClose(ds); };
    dsVender = Source(adoVender.get(), "dsVender");

    dmWareHouse = this;
    m_trace = CreateTraceInfo(this);
}

// The items close before the categories: posting a pending new item looks up the current category
// in adoxfKindSet, and the check would refuse it if that set were already closed.
TdmWareHouse::~TdmWareHouse()
{
    // The pending rows are posted (or dropped) while the handlers can still run.
    for (TADOQuery *q : {adoVender.get(), adoxfDetailSet.get(), adoxfKindSet.get(), adoWareHouseSet.get()})
        q->Close();
    // The global is cleared only when it still points at this module, so one made later stays
    // reachable.
    if (dmWareHouse == this)
        dmWareHouse = nullptr;
}

void TdmWareHouse::OpenKinds(bool stockedOnly)
{
    if (stockedOnly) {
        Reopen(adoxfKindSet.get(), QStringLiteral(" select * from xfKindSet   where kindId in  "
                                                  " ( select distinct kindId from xfDetailSet  "
                                                  "   where BeWareHouse = :BeWareHouse ) Order by kindId "));
        adoxfKindSet->Parameters.ParamByName(QStringLiteral("BeWareHouse"))->SetAsBoolean(true);
    } else {
        Reopen(adoxfKindSet.get(), QStringLiteral(" select * from xfKindSet Order By kindId "));
    }
    adoxfKindSet->Open();
}

// No value is set for :kindId here; it comes from the current row of dsxfKindSet, so OpenKinds
// goes first.
void TdmWareHouse::OpenKindWares()
{
    Reopen(adoxfDetailSet.get(), QStringLiteral(" select * from xfDetailSet where kindId = :kindId Order By id "),
           dsxfKindSet.get());
    adoxfDetailSet->Open();
}

void TdmWareHouse::OpenWares(int kindId, bool stockedOnly)
{
    // The condition that always holds lets each filter be added with "and", alone or together. The
    // same tests are repeated after Reopen, so a parameter is set only when the text names it.
    QString sql = QStringLiteral(" select * from xfDetailSet where 1 = 1 ");
    if (kindId != 0)
        sql += QStringLiteral(" and kindId = :kindId ");
    if (stockedOnly)
        sql += QStringLiteral(" and BeWareHouse = :BeWareHouse ");
    Reopen(adoxfDetailSet.get(), sql + QStringLiteral(" order by id "));
    if (kindId != 0)
        adoxfDetailSet->Parameters.ParamByName(QStringLiteral("kindId"))->SetAsInteger(kindId);
    if (stockedOnly)
        adoxfDetailSet->Parameters.ParamByName(QStringLiteral("BeWareHouse"))->SetAsBoolean(true);
    adoxfDetailSet->Open();
}

void TdmWareHouse::OpenWareHouses()
{
    Reopen(adoWareHouseSet.get(), QStringLiteral(" Select * from WareHouseSet Order by HouseId "));
    adoWareHouseSet->Open();
}

void TdmWareHouse::OpenVenders()
{
    Reopen(adoVender.get(), QStringLiteral(" select * from Vender Order By VenderId "));
    adoVender->Open();
}

void TdmWareHouse::adoxfKindSetAfterOpen(TDataSet *dataSet)
{
    SetxfKindSetCaptions(dataSet);
}

void TdmWareHouse::adoxfDetailSetAfterOpen(TDataSet *dataSet)
{
    SetxfDetailSetCaptions(dataSet);
}

void TdmWareHouse::adoxfDetailSetBeforePost(TDataSet *dataSet)
{
    CheckxfDetailBeforePost(dataSet, adoxfKindSet.get());
}

// A new item starts as not stocked instead of with an empty flag; a statement without that column
// is left alone.
void TdmWareHouse::adoxfDetailSetNewRecord(TDataSet *dataSet)
{
    if (TField *f = dataSet->FindField(QStringLiteral("BeWareHouse")))
        f->SetAsBoolean(false);
}

void TdmWareHouse::adoxfDetailSetBeforeClose(TDataSet *dataSet)
{
    if (!Pending(dataSet))
        return;
    try {
        dataSet->Post();
    } catch (const std::exception &) {
        // Cancelling takes the row out of edit, so the close can go on after a refused post.
        dataSet->Cancel();
    }
}

void TdmWareHouse::adoWareHouseSetAfterOpen(TDataSet *dataSet)
{
    SetWareHouseSetCaptions(dataSet);
}

void TdmWareHouse::adoVenderAfterOpen(TDataSet *dataSet)
{
    SetVenderCaptions(dataSet);
}

void TdmWareHouse::adoVenderBeforePost(TDataSet *dataSet)
{
    CheckVenderBeforePost(dataSet);
}

void TdmWareHouse::adoVenderBeforeClose(TDataSet *dataSet)
{
    if (!Pending(dataSet))
        return;
    try {
        dataSet->Post();
    } catch (const std::exception &e) {
        dataSet->Cancel();
        // The program's own Exception hands over its text as a QString; the text of other
        // exceptions is read as UTF-8.
        const Exception *ex = dynamic_cast<const Exception *>(&e);
        QvTell(QStringLiteral("供货商的设置操作被取消，\r\n") + (ex ? ex->Message() : QString::fromUtf8(e.what())),
               TqvMsgIcon::Warning);
    }
}
