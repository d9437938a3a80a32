/*
 * Sets the titles, the footer captions and nine lines of two caption and field pairs for a guest
 * card, then hands over the rows and lets the inherited BuildBands lay them out.
 */
#include "reports/UpHuaQiaoXinXi.h"

TpHuaQiaoXinXi::TpHuaQiaoXinXi(QWidget *, TqvRptTablePtr rows)
{
    ReportTitle = QStringLiteral("华侨（港澳台同胞）信息");
    ApplyPaperMethod();
    PrintedTitle = QStringLiteral("华侨（港澳台同胞）住宿登记表");
    PageCaption = QStringLiteral("页码：");
    Footer = {{QStringLiteral("制表时间:"), true}, {QStringLiteral("制表:"), false}};
    const auto c = [](const char *caption, const char *field) {
        return TGuestCardCell{QString::fromUtf8(caption), QString::fromLatin1(field), 11};
    };
    CardRows = {
        {c("房间号", "RoomNum"), c("接待对象", "JDDX")},
        {c("姓名", "LvKeName"), c("登记时间", "djTime")},
        {c("籍贯", "NativePlace"), c("性别", "Sex")},
        {c("境外详细地址", "Address"), c("证件名称", "zjMingCheng")},
        {c("出生日期", "BirthDay"), c("证件号吗", "zjNumber")},
        {c("证件或签证有效期", "VisaTypeAndPeriod"), c("入境地点", "rjDiDian")},
        {c("入境时间", "rjShiJian"), c("前往地点", "ToWhere")},
        {c("职业身份", "Occupation"), c("结帐单位", "jzDanWei")},
        {c("预计离店", "LeaveDate"), c("结帐方式", "jzStyle")},
    };
    // The rows are moved in, so the parameter must not be read after this; the card lines are set
    // before the bands are built.
    TakeRows(std::move(rows));
    BuildBands();
}
