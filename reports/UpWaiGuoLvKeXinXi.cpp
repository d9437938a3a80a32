/*
 * Sets up the registration cards for foreign guests: titles, footer and eight card lines of two
 * captioned fields, which the base class lays out.
 */
#include "reports/UpWaiGuoLvKeXinXi.h"

TpWaiGuoLvKeXinXi::TpWaiGuoLvKeXinXi(QWidget *, TqvRptTablePtr rows)
{
    ReportTitle = QStringLiteral("国外旅客信息");
    ApplyPaperMethod();
    PrintedTitle = QStringLiteral("外国人住宿登记表");
    PageCaption = QStringLiteral("页码：");
    Footer = {{QStringLiteral("制表："), false}, {QStringLiteral("制表时间："), true}};
    const auto c = [](const char *caption, const char *field) {
        return TGuestCardCell{QString::fromUtf8(caption), QString::fromLatin1(field), 11};
    };
    CardRows = {
        {c("房间号", "RoomNum"), c("接待对象", "JDDX")},
        {c("姓名", "LvKeName"), c("证件名称", "zjMingCheng")},
        {c("性别", "Sex"), c("证件号码", "zjNumber")},
        {c("国籍", "Nationality"), c("国外永久住址", "Address")},
        {c("签证种类及有效期", "VisaTypeAndPeriod"), c("居留证件有效期", "ResidencePermit")},
        {c("出生日期", "BirthDay"), c("登记时间", "djTime")},
        {c("停留事由", "ObjectOfStay"), c("结帐单位", "jzDanWei")},
        {c("预计离店", "LeaveDate"), c("结帐方式", "jzStyle")},
    };
    // The rows are moved away here, so the parameter must not be read afterwards. BuildBands comes
    // last, when the titles, card lines, footer and rows are all in place.
    TakeRows(std::move(rows));
    BuildBands();
}
