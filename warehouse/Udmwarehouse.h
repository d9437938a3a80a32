#pragma once
// The goods data module TdmWareHouse (global dmWareHouse): the goods data sets that several windows share,
// each with its data source and events, opened through the module's Open… functions.
//
// - adoxfKindSet / adoxfDetailSet: the catalogue. The catalogue set-up edits the items in its grid, as the
//   detail of the current category (OpenKinds + OpenKindWares); the picker shows categories and items
//   (OpenKinds(stockedOnly) + OpenWares). An item is posted through adoxfDetailSet, whose before-post
//   check is CheckxfDetailBeforePost (after the post, KeepWareInItsKind); categories are written by TxfKind's record
//   operations.
// - adoWareHouseSet: the warehouses, read-only (TWareHouse's record operations write them); the set-up
//   window and its picking mode show it, and the stock-in bill reads the chosen row.
// - adoVender: the suppliers, edited in the supplier grid; before-post check CheckVenderBeforePost; a
//   pending row is posted when the data set closes.
//
// Windows that only show rows (the goods window's three grids, the reports) open queries of their own.
//
// Built once at start-up after dmConnect, the call-accounting and the hotel modules; no data set is open
// after construction; every data set works on dmConnect's connection, main thread only.
//
//     dmWareHouse->OpenKinds(false);  dmWareHouse->OpenKindWares();   // set-up: items follow the category
//     dmWareHouse->adoxfDetailSet->Append(); ... ->Post();            // checked, numbered, or refused
#include "core/UDataModule.h"

#include <QString>
#include <memory>

class TADOQuery;
class TDataSet;
class TDataSource;
class TTraceInfo;

class TdmWareHouse : public TDataModule {
    Q_OBJECT
public:
    explicit TdmWareHouse(QObject *owner = nullptr);
    ~TdmWareHouse() override;

    std::unique_ptr<TADOQuery> adoxfKindSet; // categories
    std::unique_ptr<TDataSource> dsxfKindSet;
    std::unique_ptr<TADOQuery> adoxfDetailSet; // goods items
    std::unique_ptr<TDataSource> dsxfDetailSet;
    std::unique_ptr<TADOQuery> adoWareHouseSet; // warehouses (read-only)
    std::unique_ptr<TDataSource> dsWareHouseSet;
    std::unique_ptr<TADOQuery> adoVender; // suppliers
    std::unique_ptr<TDataSource> dsVender;

    // --- opening the shared data sets ---
    // The categories in kindId order; with stockedOnly those owning a stocked item.
    void OpenKinds(bool stockedOnly);
    // The items of the current category, following it (detail of dsxfKindSet), in row order.
    void OpenKindWares();
    // The items of one category (kindId 0: all), on their own (no master), in row order; with stockedOnly
    // only stocked items.
    void OpenWares(int kindId, bool stockedOnly);
    // The warehouses in HouseId order.
    void OpenWareHouses();
    // The suppliers in VenderId order.
    void OpenVenders();

    // --- handlers ---
    void adoxfKindSetAfterOpen(TDataSet *dataSet);
    void adoxfDetailSetAfterOpen(TDataSet *dataSet);
    void adoxfDetailSetBeforePost(TDataSet *dataSet);
    void adoxfDetailSetNewRecord(TDataSet *dataSet);
    // A pending item is posted; when its post fails it is cancelled, without a message.
    void adoxfDetailSetBeforeClose(TDataSet *dataSet);
    void adoWareHouseSetAfterOpen(TDataSet *dataSet);
    void adoVenderAfterOpen(TDataSet *dataSet);
    void adoVenderBeforePost(TDataSet *dataSet);
    // A pending supplier is posted; when its post fails it is cancelled and the reason shown
    // ("供货商的设置操作被取消，" CR LF and the message).
    void adoVenderBeforeClose(TDataSet *dataSet);

private:
    TTraceInfo *m_trace = nullptr;
};

extern TdmWareHouse *dmWareHouse;
