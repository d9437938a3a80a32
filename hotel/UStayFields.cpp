/*
 * Gives a data set of stay rows its look by setting properties on its fields; the stored values
 * are not touched. SetStayFieldCaptions handles alignment, captions, display text and hiding, and
 * SetStayFieldWidths the column widths. Neither depends on the other, but both need the fields to
 * exist already, so a query must be opened first. Columns are looked up by name, through Req where
 * the column is required and through Opt where it may be absent.
 */
#include "hotel/UStayFields.h"

#include "core/UdmConnect.h"
#include "hotel/UGuestInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHotelFieldTexts.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"

using namespace hotelstay;

// The lists are independent, so one column can be in several: drXiaoFei gets a caption and a
// currency text and is hidden at the end. A new stay column needs an entry in each list that
// applies to it.
void SetStayFieldCaptions(TDataSet *ds)
{
    for (const char *name : {"djlsh", "Tuandui_id", "Age"})
        Req(ds, name)->SetAlignment(taLeftJustify);
    for (const char *name : {"stdFangJia", "jzYuan"})
        Req(ds, name)->SetAlignment(taRightJustify);
    for (const char *name : {"RentStyle", "hfCiShu", "zsRenShu"})
        Req(ds, name)->SetAlignment(taCenter);
    // The captions are narrow literals, hence fromUtf8 in the loop below. Some names differ in
    // case from the constants in stayschema (drZsFei here, drzsFei there), which matters when
    // searching the code for a column.
    const std::pair<const char *, const char *> captions[] = {{"djlsh", "流水号"},
                                                              {"Tuandui_id", "团队编号"},
                                                              {"JDDX", "接待对象"},
                                                              {"AgreementCode", "会员(协议)编号"},
                                                              {"SalesMan", "销售员"},
                                                              {"ydNumber", "预定编号"},
                                                              {"RoomNum", "房间号"},
                                                              {"kfDengJi", "客房等级"},
                                                              {"djTime", "登记时间"},
                                                              {"LeaveDate", "预计离店"},
                                                              {"jzTime", "结帐时间"},
                                                              {"RentStyle", "出租方式"},
                                                              {"bYaJinControl", "押金控制"},
                                                              {"DialRight", "拨号权限"},
                                                              {"jzDanWei", "结帐单位"},
                                                              {"jzStyle", "结帐方式"},
                                                              {"djYuan", "登记员"},
                                                              {"jzYuan", "结帐员"},
                                                              {"stdFangJia", "标准房价"},
                                                              {"FangJia", "优惠房价"},
                                                              {"zsRenShu", "住宿人数"},
                                                              {"zsDays", "住宿天数或钟点"},
                                                              {"zsFei", "住宿费"},
                                                              {"dhFei", "电话费"},
                                                              {"hfCiShu", "换房次数"},
                                                              {"hfFei", "换房费"},
                                                              {"qtFei", "其它消费"},
                                                              {"jzMoney", "结帐金额"},
                                                              {"YaJin", "押金"},
                                                              {"LeftYaJin", "剩余押金"},
                                                              {"YingBu", "应补金额"},
                                                              {"drZsFei", "当日住宿费"},
                                                              {"drDhFei", "当日电话费"},
                                                              {"drHfFei", "当日换房费"},
                                                              {"drQtFei", "当日其它费"},
                                                              {"drXiaoFei", "当日消费"}};
    for (const auto &c : captions)
        Req(ds, c.first)->SetDisplayLabel(QString::fromUtf8(c.second));
    // The table above has no captions for the guest columns or for HourLimit, sdHour, sdPrice and
    // PricePerHour; they are left to these two calls.
    SetGuestInfoCaptions(ds);
    SetHourRentCaptions(ds);
    // The handlers supply only the text shown; the field keeps its value, so code that reads the
    // number is not affected.
    AttachGetText(Req(ds, "RentStyle"), hoteltext::RentStyleGetText);
    // The column holds days or hours, as its caption says, so it has a handler of its own instead
    // of the plain integer one.
    AttachGetText(Req(ds, "zsDays"), hoteltext::StayDaysGetText);
    for (const char *name : {"djTime", "jzTime"})
        Req(ds, name)->OnGetText = &TdmConnect::DateTimeGetText;
    for (const char *name : {"Tuandui_id", "hfCiShu", "zsRenShu"})
        Req(ds, name)->OnGetText = &TdmConnect::IntegerGetText;
    for (const char *name :
         {"stdFangJia", "FangJia", "sdPrice", "PricePerHour", "zsFei", "dhFei", "hfFei", "qtFei", "jzMoney", "YaJin",
          "YingBu", "LeftYaJin", "drZsFei", "drDhFei", "drHfFei", "drQtFei", "drXiaoFei"})
        Req(ds, name)->OnGetText = &TdmConnect::CurrencyGetText;
    if (TField *id = Opt(ds, "Id"))
        id->SetVisible(false);
    // Only checked-out stays have this column, so a data set over RuZhuDengJi skips this step.
    if (TField *written = Opt(ds, stayschema::kCheckOutWritten)) // the phone-charge rule's, not the clerk's
        written->SetVisible(false);
    // Hidden fields remain in the data set, so code can still read them by name.
    for (const char *name : {"ydNumber", "drXiaoFei", "HourLimit", "sdHour", "sdPrice", "PricePerHour", "bYaJinControl",
                             "DialRight", "LeftYaJin"})
        Req(ds, name)->SetVisible(false);
}

void SetStayFieldWidths(TDataSet *ds)
{
    // The common width goes first because the loops after it overwrite it for single columns; run
    // last, it would undo them. Columns not named below, such as drZsFei, keep 12.
    for (int i = 0; i < ds->FieldCount(); ++i)
        ds->Fields()[i]->SetDisplayWidth(12);
    for (const char *name : {"djTime", "jzTime"})
        Req(ds, name)->SetDisplayWidth(20);
    for (const char *name : {"LeaveDate", "zsRenShu", "hfCiShu"})
        Req(ds, name)->SetDisplayWidth(8);
    for (const char *name : {"Sex", "Age"})
        Req(ds, name)->SetDisplayWidth(5);
    for (const char *name :
         {"FangJia", "zsFei", "dhFei", "hfFei", "qtFei", "jzMoney", "YaJin", "LeftYaJin", "YingBu", "drXiaoFei"})
        Req(ds, name)->SetDisplayWidth(10);
}
