#pragma once
// Table and column names of the goods store: the catalogue (categories xfKindSet, items xfDetailSet),
// warehouses (WareHouseSet), suppliers (Vender), stock-in bills (heads WareHouseInBill, rows WareHouseIn,
// each row a stock batch), stock-out bills (heads WareHouseOutBill, rows WareHouseOut, each drawing from
// one batch) and the stock-state columns (WareHouseState). The goods tables share their column names, so
// each name is one constant here. The hotel's consumption table QiTaShouFei carries copies of a goods
// item's category, name and unit (renames are carried into it).

namespace wareschema {

inline constexpr char kKindSet[] = "xfKindSet";
inline constexpr char kDetailSet[] = "xfDetailSet";
inline constexpr char kWareHouseSet[] = "WareHouseSet";
inline constexpr char kVender[] = "Vender";
inline constexpr char kInBill[] = "WareHouseInBill";
inline constexpr char kIn[] = "WareHouseIn";
inline constexpr char kOutBill[] = "WareHouseOutBill";
inline constexpr char kOut[] = "WareHouseOut";
inline constexpr char kState[] = "WareHouseState";
inline constexpr char kConsumption[] = "QiTaShouFei";

namespace col {
// row numbers (auto-numbered)
inline constexpr char id[] = "id";
inline constexpr char Id[] = "Id";
// catalogue
inline constexpr char kindId[] = "kindId";
inline constexpr char WareKind[] = "WareKind";
inline constexpr char WareId[] = "WareId";
inline constexpr char WareCode[] = "WareCode";
inline constexpr char WareName[] = "WareName";
inline constexpr char UnitName[] = "UnitName";
inline constexpr char UnitPrice[] = "UnitPrice";
inline constexpr char TaxRate[] = "TaxRate";
inline constexpr char UnitCost[] = "UnitCost";
inline constexpr char BeWareHouse[] = "BeWareHouse";
inline constexpr char strMemo[] = "strMemo";
// warehouses
inline constexpr char HouseId[] = "HouseId";
inline constexpr char HouseName[] = "HouseName";
inline constexpr char HousePlace[] = "HousePlace";
inline constexpr char CreateTime[] = "CreateTime";
inline constexpr char CreateBy[] = "CreateBy";
// suppliers
inline constexpr char VenderId[] = "VenderId";
inline constexpr char VenderName[] = "VenderName";
inline constexpr char Area[] = "Area";
inline constexpr char Address[] = "Address";
inline constexpr char PostCode[] = "PostCode";
inline constexpr char PhoneNum[] = "PhoneNum";
inline constexpr char FaxNum[] = "FaxNum";
inline constexpr char JuridicalPerson[] = "JuridicalPerson";
inline constexpr char WebAddress[] = "WebAddress";
inline constexpr char Email[] = "Email";
inline constexpr char ContactPerson[] = "ContactPerson";
inline constexpr char ContactPhone[] = "ContactPhone";
inline constexpr char ContactMobile[] = "ContactMobile";
inline constexpr char ContactEmail[] = "ContactEmail";
inline constexpr char TaxCode[] = "TaxCode";
inline constexpr char BankName[] = "BankName";
inline constexpr char AccountName[] = "AccountName";
inline constexpr char BankAccount[] = "BankAccount";
inline constexpr char StrMemo[] = "StrMemo"; // the supplier's note
// bills and stock rows
inline constexpr char djNum[] = "djNum"; // batch number
inline constexpr char InCode[] = "InCode";
inline constexpr char OutCode[] = "OutCode";
inline constexpr char InCount[] = "InCount";
inline constexpr char CurCount[] = "CurCount";
inline constexpr char OutCount[] = "OutCount";
inline constexpr char PayMoney[] = "PayMoney";
inline constexpr char SellMoney[] = "SellMoney";
inline constexpr char GainBeforeTax[] = "GainBeforeTax";
inline constexpr char Tax[] = "Tax";
inline constexpr char GainAfterTax[] = "GainAfterTax";
inline constexpr char TaxKind[] = "TaxKind";
inline constexpr char Vender[] = "Vender"; // a stock-in row's supplier name
inline constexpr char InvoiceKind[] = "InvoiceKind";
inline constexpr char InvoiceNum[] = "InvoiceNum";
inline constexpr char djTime[] = "djTime";
inline constexpr char djYuan[] = "djYuan";
inline constexpr char PermitBy[] = "PermitBy";
inline constexpr char ExecuteBy[] = "ExecuteBy";
inline constexpr char Customer[] = "Customer";
inline constexpr char OutTime[] = "OutTime";
// stock state
inline constexpr char AveUnitCost[] = "AveUnitCost";
inline constexpr char AveUnitPrice[] = "AveUnitPrice";
// the old quantity column of the stock tables
inline constexpr char UnitCount[] = "UnitCount";
// the hotel's consumption rows
inline constexpr char KindId[] = "KindId";
inline constexpr char xfMingCheng[] = "xfMingCheng";
} // namespace col

} // namespace wareschema
