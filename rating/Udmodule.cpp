#include "rating/Udmodule.h"

#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "platform/db/UADODataSet.h"
#include "rating/UHuaDanStore.h"

Tdmodule *dmodule = nullptr;

using namespace qvdatamodule;

Tdmodule::Tdmodule(QObject *owner) : TDataModule(owner)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    TADOConnection *conn = dmConnect->ADOConnection.get();
    query = Make<TADOQuery>(conn, "query");
    tbsjdyouhui = Table(conn, "tbsjdyouhui", "sjdyouhui");
    tbriqiyouhui = Table(conn, "tbriqiyouhui", "riqiyouhui");
    tbxinqiyouhui = Table(conn, "tbxinqiyouhui", "xinqiyouhui");
    tbjixiangpeizhi = Table(conn, "tbjixiangpeizhi", "jixiangpeizhi");
    tbjixiangpeizhi->SetIndexFieldNames(QStringLiteral("PhoneNum"));
    tbgroupname = Table(conn, "tbgroupname", "groupname");
    tbgroupuser = Table(conn, "tbgroupuser", "groupuser");
    tbgjfeilv = Table(conn, "tbgjfeilv", "GjFeiLv");
    tbgnfeilv = Table(conn, "tbgnfeilv", "gnfeilv");
    tbteshufeilv = Table(conn, "tbteshufeilv", "teshufeilv");
    tbmrfeilv = Table(conn, "tbmrfeilv", "mrfeilv");
    tbipfeilv = Table(conn, "tbipfeilv", "ipfeilv");
    tbfeilvdaima = Table(conn, "tbfeilvdaima", "feilvdaima");
    tbtelzhanghao = Table(conn, "tbtelzhanghao", "tel_zhanghao");

    dsjixiangpeizhi = Source(tbjixiangpeizhi.get(), "dsjixiangpeizhi");
    dsgroupname = Source(tbgroupname.get(), "dsgroupname");
    dsgroupuser = Source(tbgroupuser.get(), "dsgroupuser");
    dsfeilvdaima = Source(tbfeilvdaima.get(), "dsfeilvdaima");
    dsgjfeilv = Source(tbgjfeilv.get(), "dsgjfeilv");
    dsgnfeilv = Source(tbgnfeilv.get(), "dsgnfeilv");
    dsteshufeilv = Source(tbteshufeilv.get(), "dsteshufeilv");
    dsmrfeilv = Source(tbmrfeilv.get(), "dsmrfeilv");
    dssjdyouhui = Source(tbsjdyouhui.get(), "dssjdyouhui");
    dsriqiyouhui = Source(tbriqiyouhui.get(), "dsriqiyouhui");
    dsxinqiyouhui = Source(tbxinqiyouhui.get(), "dsxinqiyouhui");
    dsquery = Source(query.get(), "dsquery");
    dsipfeilv = Source(tbipfeilv.get(), "dsipfeilv");
    dstelzhanghao = Source(tbtelzhanghao.get(), "dstelzhanghao");

    // The group members follow the group.
    tbgroupuser->SetMasterSource(dsgroupname.get());
    tbgroupuser->SetMasterFields(QStringLiteral("groupname"));

    // The five area tables share their handlers; the Tag names the table for the checks.
    SetTag(tbgjfeilv.get(), 0);
    SetTag(tbgnfeilv.get(), 1);
    SetTag(tbteshufeilv.get(), 2);
    SetTag(tbipfeilv.get(), 3);
    SetTag(tbmrfeilv.get(), 4);
    for (TADOTable *t : {tbgjfeilv.get(), tbgnfeilv.get(), tbteshufeilv.get(), tbmrfeilv.get(), tbipfeilv.get()}) {
        t->BeforePost = [this](TDataSet *ds) { tbFeiLvBeforePost(ds); };
        t->AfterOpen = [this](TDataSet *ds) { tbgjfeilvAfterOpen(ds); };
    }
    tbfeilvdaima->BeforePost = [this](TDataSet *ds) { tbfeilvdaimaBeforePost(ds); };
    tbfeilvdaima->AfterOpen = [this](TDataSet *ds) { tbfeilvdaimaAfterOpen(ds); };
    tbsjdyouhui->AfterOpen = [this](TDataSet *ds) { tbsjdyouhuiAfterOpen(ds); };
    tbriqiyouhui->AfterOpen = [this](TDataSet *ds) { tbriqiyouhuiAfterOpen(ds); };
    tbxinqiyouhui->AfterOpen = [this](TDataSet *ds) { tbxinqiyouhuiAfterOpen(ds); };
    tbsjdyouhui->BeforePost = [this](TDataSet *ds) { tbsjdyouhuiBeforePost(ds); };
    tbriqiyouhui->BeforePost = [this](TDataSet *ds) { tbriqiyouhuiBeforePost(ds); };
    tbxinqiyouhui->BeforePost = [this](TDataSet *ds) { tbxinqiyouhuiBeforePost(ds); };
    tbjixiangpeizhi->BeforePost = [this](TDataSet *ds) { tbjixiangpeizhiBeforePost(ds); };
    tbjixiangpeizhi->BeforeClose = [this](TDataSet *ds) { tbjixiangpeizhiBeforeClose(ds); };
    tbjixiangpeizhi->AfterOpen = [this](TDataSet *ds) { tbjixiangpeizhiAfterOpen(ds); };

    RegisterCallAccountingUpgrade();
    dmodule = this;
    m_trace = CreateTraceInfo(this);
}

Tdmodule::~Tdmodule()
{
    if (dmodule == this)
        dmodule = nullptr;
    delete m_trace;
    m_trace = nullptr;
    // Sources before their data sets; details before their masters.
    dsjixiangpeizhi.reset();
    tbgroupuser.reset();
    dsgroupuser.reset();
    dsgroupname.reset();
    dsfeilvdaima.reset();
    dsgjfeilv.reset();
    dsgnfeilv.reset();
    dsteshufeilv.reset();
    dsmrfeilv.reset();
    dssjdyouhui.reset();
    dsriqiyouhui.reset();
    dsxinqiyouhui.reset();
    dsquery.reset();
    dsipfeilv.reset();
    dstelzhanghao.reset();
    // The data sets close as they go; a pending phone-user change is not posted any more.
    tbjixiangpeizhi->BeforeClose = nullptr;
}

int Tdmodule::Tag(const TDataSet *dataSet) const
{
    return m_tags.value(dataSet, -1);
}

void Tdmodule::SetTag(const TDataSet *dataSet, int tag)
{
    m_tags.insert(dataSet, tag);
}

void Tdmodule::tbFeiLvBeforePost(TDataSet *DataSet)
{
    CheckAreaBeforePost(DataSet, Tag(DataSet));
}

void Tdmodule::tbgjfeilvAfterOpen(TDataSet *DataSet)
{
    SetupAreaColumns(DataSet);
}

void Tdmodule::tbfeilvdaimaBeforePost(TDataSet *DataSet)
{
    CheckFeiLvDaiMaBeforePost(DataSet);
}

void Tdmodule::tbfeilvdaimaAfterOpen(TDataSet *DataSet)
{
    SetupFeiLvDaiMaColumns(DataSet);
}

void Tdmodule::tbsjdyouhuiAfterOpen(TDataSet *DataSet)
{
    WithControlsDisabled(DataSet, [&] { m_SjdYouHui.SetupColumns(DataSet); });
}

void Tdmodule::tbriqiyouhuiAfterOpen(TDataSet *DataSet)
{
    WithControlsDisabled(DataSet, [&] { m_RiQiYouHui.SetupColumns(DataSet); });
}

void Tdmodule::tbxinqiyouhuiAfterOpen(TDataSet *DataSet)
{
    WithControlsDisabled(DataSet, [&] { m_XinQiYouHui.SetupColumns(DataSet); });
}

void Tdmodule::tbsjdyouhuiBeforePost(TDataSet *DataSet)
{
    CheckSjdYouHuiBeforePost(DataSet);
}

void Tdmodule::tbriqiyouhuiBeforePost(TDataSet *DataSet)
{
    CheckRiQiYouHuiBeforePost(DataSet);
}

void Tdmodule::tbxinqiyouhuiBeforePost(TDataSet *DataSet)
{
    CheckXinQiYouHuiBeforePost(DataSet);
}

void Tdmodule::tbjixiangpeizhiBeforePost(TDataSet *DataSet)
{
    CheckJiXiangPeiZhiBeforePost(DataSet);
}

void Tdmodule::tbjixiangpeizhiBeforeClose(TDataSet *DataSet)
{
    if (DataSet->State() == dsEdit || DataSet->State() == dsInsert)
        DataSet->Post();
}

void Tdmodule::tbjixiangpeizhiAfterOpen(TDataSet *DataSet)
{
    SetupJiXiangPeiZhiColumns(DataSet, m_PhoneUser);
}
