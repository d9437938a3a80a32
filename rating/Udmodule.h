#pragma once
// The call-accounting data module Tdmodule (global dmodule): the table and query components over the
// call-accounting tables with one data source each, the handlers that check rows before they are stored
// and set up columns after a data set opens, and the general query `query` that windows, reports and the
// hotel side borrow for one-off selects (close, set the statement, open, read, close; main thread only).
//
// Built once at start-up after dmConnect and before the hotel module; building it registers the
// call-accounting step of the database upgrade (AddAccountUserColumns). No data set is open after
// construction.
#include "core/UDataModule.h"
#include "rating/UPhoneUser.h"
#include "rating/Uqvjfclasses.h"

#include <QHash>
#include <memory>

class TADOQuery;
class TADOTable;
class TDataSet;
class TDataSource;
class TTraceInfo;

class Tdmodule : public TDataModule {
    Q_OBJECT
public:
    explicit Tdmodule(QObject *owner = nullptr);
    ~Tdmodule() override;

    std::unique_ptr<TADOQuery> query;
    std::unique_ptr<TADOTable> tbsjdyouhui;
    std::unique_ptr<TADOTable> tbriqiyouhui;
    std::unique_ptr<TADOTable> tbxinqiyouhui;
    std::unique_ptr<TADOTable> tbjixiangpeizhi;
    std::unique_ptr<TADOTable> tbgroupname;
    std::unique_ptr<TADOTable> tbgroupuser;
    std::unique_ptr<TADOTable> tbgjfeilv;
    std::unique_ptr<TADOTable> tbgnfeilv;
    std::unique_ptr<TADOTable> tbteshufeilv;
    std::unique_ptr<TADOTable> tbmrfeilv;
    std::unique_ptr<TADOTable> tbipfeilv;
    std::unique_ptr<TADOTable> tbfeilvdaima;
    std::unique_ptr<TADOTable> tbtelzhanghao;

    std::unique_ptr<TDataSource> dsjixiangpeizhi, dsgroupname, dsgroupuser, dsfeilvdaima, dsgjfeilv, dsgnfeilv,
        dsteshufeilv, dsmrfeilv, dssjdyouhui, dsriqiyouhui, dsxinqiyouhui, dsquery, dsipfeilv, dstelzhanghao;

    TPhoneUser m_PhoneUser;
    TSjdYouHui m_SjdYouHui;
    TRiQiYouHui m_RiQiYouHui;
    TXinQiYouHui m_XinQiYouHui;

    // The Tag of an area table's data set (0..4, indexing g_AreaTableNames); -1 for any other.
    int Tag(const TDataSet *dataSet) const;
    void SetTag(const TDataSet *dataSet, int tag);

    // --- handlers ---
    void tbFeiLvBeforePost(TDataSet *DataSet);
    void tbgjfeilvAfterOpen(TDataSet *DataSet);
    void tbfeilvdaimaBeforePost(TDataSet *DataSet);
    void tbfeilvdaimaAfterOpen(TDataSet *DataSet);
    void tbsjdyouhuiAfterOpen(TDataSet *DataSet);
    void tbriqiyouhuiAfterOpen(TDataSet *DataSet);
    void tbxinqiyouhuiAfterOpen(TDataSet *DataSet);
    void tbsjdyouhuiBeforePost(TDataSet *DataSet);
    void tbriqiyouhuiBeforePost(TDataSet *DataSet);
    void tbxinqiyouhuiBeforePost(TDataSet *DataSet);
    void tbjixiangpeizhiBeforePost(TDataSet *DataSet);
    void tbjixiangpeizhiBeforeClose(TDataSet *DataSet);
    void tbjixiangpeizhiAfterOpen(TDataSet *DataSet);

private:
    QHash<const TDataSet *, int> m_tags;
    TTraceInfo *m_trace = nullptr;
};

extern Tdmodule *dmodule;
