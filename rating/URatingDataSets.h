#pragma once
// The call-accounting settings tables as the windows edit them in grids. Each window opens tables of its
// own through these functions, so that every window that shows a table shows and checks it alike: the
// function names the table and its order, gives it its one before-post check (the rows' own check of
// Uqvjfclasses.h or UPhoneUser.h) and its column set-up after opening. The table comes back closed, on
// dmConnect's connection (main thread only); the window keeps it, with its data source, as long as its grid.
//
//     m_codes = NewTariffTable(TTariffTable::Codes);          // FeiLvDaiMa in strDaiMa order
//     m_dsCodes = std::make_unique<TDataSource>(m_codes.get());
//     m_codes->Open();                                        // columns labelled
//
// Rows that several windows or several rows change at once are written by the record operations of the
// tables' units (DeleteTariffRows, PrepareDefaultTariffRows, SetPhoneServices, DeletePhoneUsers,
// DeletePhoneAccounts), each in one transaction.
#include "rating/Uqvjfclasses.h"

#include <memory>

class TADOTable;
class TPhoneUser;

// A tariff table: the area tables in AreaCode order (the default tariffs in Id order), checked against the
// rows of their own table; the tariff codes in strDaiMa order.
std::unique_ptr<TADOTable> NewTariffTable(TTariffTable table);

// The coefficient tables, each in AreaCode order.
enum class TCoefficientTable { Weekday, Date, TimeBand }; // XinQiYouHui, RiQiYouHui, SjdYouHui
std::unique_ptr<TADOTable> NewCoefficientTable(TCoefficientTable table);

// The phone users (JiXiangPeiZhi) in PhoneNum order. The service columns show as the format of `formatOf`
// has their commands (it must outlive the table); a new row starts with the values of a new phone user
// (surcharges included, delay billing, port 0); closing the table posts a pending row.
std::unique_ptr<TADOTable> NewPhoneUserTable(const TPhoneUser &formatOf);

// The phone accounts (tel_zhanghao) in Account order, labelled "帐号" and "帐号用户", each row checked by
// CheckPhoneAccountBeforePost (an empty code, a code another row has).
std::unique_ptr<TADOTable> NewPhoneAccountTable();
