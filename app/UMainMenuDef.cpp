/*
 * Holds the main menu and the tool bar as constant tables and names the commands that skip the
 * operator's right check. The main window walks the menu table from top to bottom and builds its
 * menus from it, so a row that others name as their Parent has to stand before them. Tool buttons
 * point at menu items by name, which makes the item names the link between both tables, the
 * command functions and the right check. Whoever renames an item has to rename it in the button
 * table and in IsUncheckedCommand as well.
 */
#include "app/UMainMenuDef.h"

#include <QStringList>

namespace {
// Makes one row from literals. The parent and the name are read as Latin-1, so they have to stay
// plain identifiers without Chinese text; the caption and the hint are UTF-16 literals and may
// hold it. No length is passed to fromUtf16, which reads up to the terminating zero.
TqvMenuItemDef Item(const char *parent, const char *name, const char16_t *caption, int image, const char16_t *hint)
{
    return {QString::fromLatin1(parent), QString::fromLatin1(name), QString::fromUtf16(caption), image,
            QString::fromUtf16(hint)};
}
// A separator carries "-" where other rows carry their key. BuildMenu tests for exactly that name,
// adds a line to the parent's menu and moves on without entering the row in its lookup, so many
// rows can share it. A repeated item name would be different: the later row would replace the
// earlier one in lookups by name.
TqvMenuItemDef Separator(const char *parent)
{
    return {QString::fromLatin1(parent), QStringLiteral("-"), QStringLiteral("-"), -1, QString()};
}
} // namespace

// The list is built on the first call and the same object is returned from then on, so a caller
// may keep a reference to it or to one of its rows while the program runs.
const QList<TqvMenuItemDef> &MainMenuItemDefs()
{
    // The order of the rows is the order on screen, and nesting comes from Parent alone.
    // NBackupData names NBackAndRestore, which names NSysAdmin, whose Parent is empty: a command
    // in a submenu of a menu on the bar. If NBackupData stood above NBackAndRestore, BuildMenu
    // would not find the parent menu yet and would put the command on the menu bar itself. A row
    // becomes a menu because another row names it as Parent; no flag says so.
    static const QList<TqvMenuItemDef> items = {
        // System
        Item("", "NSysAdmin", u"系统管理(&S)", -1, u"系统设置、操作员、数据备份及恢复"),
        Item("NSysAdmin", "NSetConnect", u"数据库连接设置", 27, u"设置与数据库服务器的连接"),
        Item("NSysAdmin", "NAccountManage", u"帐套管理", 46, u"建立、删除和切换帐套"),
        Separator("NSysAdmin"),
        Item("NSysAdmin", "NDataRecvStyle", u"话单接收及转发设置(&S)", 13, u"设置话单的接收方式及转发"),
        Item("NSysAdmin", "NHdgsSet", u"交换机话单格式设置(&J)", 33, u"设置交换机输出的话单格式"),
        Item("NSysAdmin", "NFeiLvGuanLi", u"费率管理(&F)", 12, u"设置费率代码、区号和优惠"),
        Item("NSysAdmin", "NHuaDanXiShu", u"设置话单收费系数(&H)", 26, u"设置各类话单的收费系数"),
        Item("NSysAdmin", "NFreeJuXiangSet", u"自定义免费局向(&M)", 41, u"设置不收费的局向"),
        Item("NSysAdmin", "NXianBoJuXiang", u"本地限拨局向", 40, u"设置计费器限拨的本地局向"),
        Item("NSysAdmin", "NBoHaoCanShu", u"计费卡拨号参数", 26, u"设置计费卡的拨号参数"),
        Item("NSysAdmin", "NVerifyTime", u"校准下位机时间", 80, u"用服务器时间校准计费器时钟"),
        Item("NSysAdmin", "NPhoneUserAndAccount", u"电话用户、帐号设置(&U)", 39, u"电话用户、分机及帐号"),
        Item("NPhoneUserAndAccount", "NYongHuSheZhi", u"用户设置(&Y)", 39, u"设置电话用户及分机"),
        Item("NPhoneUserAndAccount", "NPhoneAccount", u"帐号设置(&Z)", 46, u"设置电话帐号"),
        Separator("NSysAdmin"),
        Item("NSysAdmin", "NWindowStyle", u"Windows显示属性", 37, u"桌面的显示属性"),
        Item("NSysAdmin", "NOperatorSet", u"操作员、操作权限设置(&C)", 29, u"设置操作员、用户分组及操作权限"),
        Item("NSysAdmin", "NModifyPassword", u"修改口令(&X)", 7, u"修改当前操作员的口令"),
        Item("NSysAdmin", "NChangeCZY", u"更换操作员(&G)", 85, u"以另一操作员的身份登录"),
        Separator("NSysAdmin"),
        Item("NSysAdmin", "NBackAndRestore", u"数据备份及恢复(&R)", 63, u"备份数据或从备份恢复数据"),
        Item("NBackAndRestore", "NBackupData", u"数据备份(&B)", 5, u"备份当前数据"),
        Item("NBackAndRestore", "NRestoreData", u"数据恢复(&H)", 3, u"从备份恢复数据"),
        Item("NSysAdmin", "NCompactMDB", u"数据库优化(&Y)", 27, u"压缩并优化数据库文件"),
        Item("NSysAdmin", "NHuaDanGuanLi", u"话单管理(&L)", 60, u"查询、删除话单记录"),
        Item("NSysAdmin", "NFilterHuaDan", u"过滤重复话单", 16, u"删除重复的话单记录"),
        Separator("NSysAdmin"),
        Item("NSysAdmin", "NCtrlPanel", u"控制面板(&T)", 33, u"以控制面板方式使用本系统"),
        Item("NSysAdmin", "NHuaDanLiuShui", u"话单流水屏(&O)", 34, u"实时显示收到的话单"),
        Separator("NSysAdmin"),
        Item("NSysAdmin", "NCloseSystem", u"退出系统(&Q)", 9, u"退出本系统"),
        // Queries
        Item("", "NChaXunAndTongJi", u"查询统计(&C)", -1, u"话单查询及话费统计"),
        Item("NChaXunAndTongJi", "NChaXunHuaDan", u"查询话单(&D)", 10, u"按条件查询话单"),
        Item("NChaXunAndTongJi", "NHuaFeiTongJi", u"话费统计(&A)", 17, u"按条件统计话费"),
        Item("NChaXunAndTongJi", "NFenZuChaXun", u"自定义分组查询(&F)", 39, u"按自定义的电话分组查询"),
        Item("NChaXunAndTongJi", "NYueTongJiManage", u"月统计管理(&G)", 11, u"生成及管理话费月统计"),
        Item("NChaXunAndTongJi", "NYueTongJi", u"话费月统计查询(&T)", 61, u"查询话费月统计"),
        Item("NChaXunAndTongJi", "NZhangHaoTongJi", u"帐号统计(&Z)", 46, u"按帐号统计话费"),
        // Business hall
        Item("", "NDianHuaYYT", u"电话营业厅(&D)", -1, u"电话营业厅"),
        Item("NDianHuaYYT", "NYYTSheZhi", u"营业厅电话设置(&Y)", 13, u"设置营业厅的电话"),
        Item("NDianHuaYYT", "NYYTMonitor", u"营业厅监视(&K)", 10, u"监视营业厅电话的拨打"),
        Item("NDianHuaYYT", "N41", u"营业厅流水号查询(&C)", 52, u"按流水号查询营业厅话单"),
        Item("NDianHuaYYT", "N48", u"当班、当日、日期段统计(&T)", 17, u"统计营业厅话费"),
        Item("NDianHuaYYT", "NYYTLiuShuiHaoReset", u"营业厅流水号重置(&R)", 3, u"营业厅流水号从1开始"),
        // Goods
        Item("", "NWareHouse", u"商品管理(&W)", -1, u"商品入库、出库及查询"),
        Item("NWareHouse", "NWareInOut", u"商品入库、出库", 58, u"商品入库单及出库单"),
        Item("NWareHouse", "NWareQuery", u"商品查询", 10, u"查询商品的入库、出库及库存"),
        Item("NWareHouse", "NWareSetup", u"商品设置", 28, u"设置仓库、供应商及商品"),
        // Members
        Item("", "NAgreeMember", u"会员管理(&M)", -1, u"会员（协议）客户及返点"),
        Item("NAgreeMember", "NAgreeRewardApply", u"会员返点申请(&L)", 4, u"申请会员返点"),
        Item("NAgreeMember", "NAgreeRewardAudit", u"会员返点审核(&A)", 45, u"审核会员返点"),
        Item("NAgreeMember", "NAgreementCustomer", u"会员（协议）客户设置(&S)", 39, u"设置会员（协议）客户及其房价"),
        // Registration
        Item("", "NZhuSuDengJi", u"住宿登记(&Z)", -1, u"旅客登记、预定及财务交接"),
        Item("NZhuSuDengJi", "NLvKeDengJi", u"旅客登记(&Z)", 43, u"散客及团队的住宿登记"),
        Item("NZhuSuDengJi", "NYuDingInfo", u"预定信息(&Y)", 50, u"客房预定"),
        Item("NZhuSuDengJi", "NMoneyHandOver", u"财务交接(&X)", 56, u"交接班的钱款交接"),
        Item("NZhuSuDengJi", "N8", u"单位支出(&D)", 54, u"登记单位的支出"),
        Separator("NZhuSuDengJi"),
        Item("NZhuSuDengJi", "N29", u"客房设置(&K)", 51, u"设置客房及酒店的基本信息"),
        Item("NZhuSuDengJi", "NResetDJLSH", u"流水号重置(&R)", 3, u"登记流水号从1开始"),
        // Rooms
        Item("", "NKeFangChaXun", u"客房查询(&K)", -1, u"房态、在住旅客及客房报表"),
        Item("NKeFangChaXun", "NFangTaiChaXun", u"查询房态(&F)", 32, u"显示房态"),
        Item("NKeFangChaXun", "NZzJddxXiaoFei", u"客房消费、押金催缴(&M)", 55, u"在住客房的消费及押金"),
        Item("NKeFangChaXun", "NFindGuest", u"在住旅客查询(&C)", 10, u"查找在住旅客"),
        Item("NKeFangChaXun", "NNightAudit", u"稽核", 15, u"生成稽核报表"),
        Separator("NKeFangChaXun"),
        Item("NKeFangChaXun", "NFangTaiTongJi", u"房态统计(&A)", 17, u"统计各种房态的客房"),
        Item("NKeFangChaXun", "NFangTaiBaoBiao", u"房态报表(&T)", 15, u"打印房态报表"),
        Item("NKeFangChaXun", "NEmptyRoomReport", u"空房报表(&K)", 15, u"打印空房报表"),
        Item("NKeFangChaXun", "NRoomZheKouInfo", u"房价折扣明细表(&Z)", 15, u"打印房价折扣明细"),
        Item("NKeFangChaXun", "NZzDrXiaoFei", u"在住旅客当日消费(&L)", 15, u"打印在住旅客的当日消费"),
        Item("NKeFangChaXun", "NZzDrXiaoFeiMasterDetail", u"在住旅客当日消费明细(&X)", 15,
             u"打印在住旅客的当日消费明细"),
        Item("NKeFangChaXun", "NYaJinStyleSum", u"当日押金方式统计表(&J)", 15, u"按押金方式统计当日押金"),
        Item("NKeFangChaXun", "NYaJinStyleMingXi", u"当日押金方式明细表(&X)", 15, u"按押金方式列出当日押金"),
        Item("NKeFangChaXun", "NYingYeReport", u"营业报表(&Y)", 15, u"打印营业报表"),
        // Check-out
        Item("", "NJieZhangChaXun", u"结帐、查询(&J)", -1, u"旅客结帐及结帐查询"),
        Item("NJieZhangChaXun", "NLvKeJieZhang", u"旅客结帐(&J)", 44, u"散客及团队的结帐"),
        Separator("NJieZhangChaXun"),
        Item("NJieZhangChaXun", "NDrJzJddx", u"当日结帐对象(&D)", 15, u"打印当日结帐的对象"),
        Item("NJieZhangChaXun", "NDrJzStyleTongJi", u"当日结帐方式统计表(&E)", 15, u"按结帐方式统计当日结帐"),
        Item("NJieZhangChaXun", "NDrJzStyleMasterDetail", u"当日结帐方式明细表(&F)", 15, u"按结帐方式列出当日结帐"),
        Item("NJieZhangChaXun", "NFuKuanStyleSum", u"结帐后付款方式统计表(&H)", 15, u"按付款方式统计结帐后付款"),
        Item("NJieZhangChaXun", "NFuKuanStyleMingXi", u"结帐后付款方式明细表(&I)", 15, u"按付款方式列出结帐后付款"),
        Separator("NJieZhangChaXun"),
        Item("NJieZhangChaXun", "NJzQuery", u"结帐查询、统计(&M)", 10, u"查询及统计结帐记录"),
        Item("NJieZhangChaXun", "NTuanDuiJzQuery", u"团队结帐查询(&T)", 82, u"查询团队的结帐记录"),
        Item("NJieZhangChaXun", "NRewardAudit", u"销售员提成审核(&R)", 45, u"审核销售员的提成"),
        Item("NJieZhangChaXun", "NJieZhangJiLuGuanLi", u"结帐记录管理(&G)", 24, u"修改、撤消结帐记录"),
        // Help
        Item("", "NHelp", u"帮助(&H)", -1, u"帮助及系统信息"),
        Item("NHelp", "NAbout", u"关于系统(&A)", 98, u"本系统的版本信息"),
        Item("NHelp", "NSoftClient", u"软件客户(&C)", 39, u"使用本软件的单位"),
        Item("NHelp", "NOemSet", u"Oem设置(&O)", 4, u"软件提供商的信息及启动界面"),
        Separator("NHelp"),
        Item("NHelp", "NSysHelp", u"系统帮助(&S)", 30, u"本系统的使用说明"),
        Item("NHelp", "NUpgrade", u"升级说明(&U)", 15, u"本系统的升级说明"),
        Item("NHelp", "NCheckNewVersion", u"检查新版本(&V)", 22, u"到网站查看新版本"),
        Item("NHelp", "NMachineLog", u"操作日志(&L)", 48, u"本工作站的操作日志"),
    };
    return items;
}

// Buttons appear on the tool bar in the order of this list, which is built once like the menu
// table. ToolButtonClick searches it by button name, and EnableCommandItem searches it by menu
// item to keep a button enabled or disabled together with its command.
const QList<TqvToolButtonDef> &ToolButtonDefs()
{
    // The image numbers count in the tool bar's own image list, so they differ from the menu's:
    // NChaXunHuaDan has 10 in the menu and 21 here. The last value decides whether ToolButtonClick
    // asks for the right. It is false for the three buttons whose commands IsUncheckedCommand
    // lists and for the mail box button, which has no menu item and so no right name to ask for.
    // Keep this column in step with that list, because the button path does not consult it.
    static const QList<TqvToolButtonDef> buttons = {
        {QStringLiteral("tbnChaXunHuaDan"), QStringLiteral("查询话单"), QStringLiteral("进入查询话单窗口"), 21,
         QStringLiteral("NChaXunHuaDan"), true},
        {QStringLiteral("tbnHuaFeiTongJi"), QStringLiteral("话费统计"), QStringLiteral("进入话费统计窗口"), 10,
         QStringLiteral("NHuaFeiTongJi"), true},
        {QStringLiteral("tbnHuaDanliuShui"), QStringLiteral("话单流水屏"), QStringLiteral("显示话单流水屏"), 2,
         QStringLiteral("NHuaDanLiuShui"), false},
        {QStringLiteral("tbnCtrlPanel"), QStringLiteral("控制面板"), QStringLiteral("进入控制面板操作方式"), 0,
         QStringLiteral("NCtrlPanel"), false},
        {QStringLiteral("tbnFangTaiChaXun"), QStringLiteral("房态查询"), QStringLiteral("进入房态窗口"), 8,
         QStringLiteral("NFangTaiChaXun"), false},
        {QStringLiteral("tbnLvKeDengJi"), QStringLiteral("旅客登记"), QStringLiteral("进入旅客登记窗口"), 17,
         QStringLiteral("NLvKeDengJi"), true},
        {QStringLiteral("tbnYuDingInfo"), QStringLiteral("预定信息"), QStringLiteral("进入预定登记窗口"), 6,
         QStringLiteral("NYuDingInfo"), true},
        {QStringLiteral("tbnLvKeJieZhang"), QStringLiteral("旅客结帐"), QStringLiteral("进入结帐操作"), 3,
         QStringLiteral("NLvKeJieZhang"), true},
        {QStringLiteral("tbnNightAudit"), QStringLiteral("  稽核  "), QStringLiteral("生成稽核报表"), 4,
         QStringLiteral("NNightAudit"), true},
        {QStringLiteral("tbnInnerMsg"), QStringLiteral("内部邮箱"), QStringLiteral("打开我的内部邮箱"), 12, QString(),
         false},
        {QStringLiteral("tbnCloseSystem"), QStringLiteral("关闭系统"), QStringLiteral("退出系统"), 24,
         QStringLiteral("NCloseSystem"), true},
    };
    return buttons;
}

// Asked by ExecMenuCommand before the right check, so it covers commands that come from the menu,
// from the control panel or from another window. A name that is not listed, an empty one included,
// gives false and leads to the check.
bool IsUncheckedCommand(const QString &itemName)
{
    // Three of these commands also have tool buttons: NFangTaiChaXun, NCtrlPanel and
    // NHuaDanLiuShui. A command added here that has a button needs CheckRight false in its row
    // above, or the button would still ask for the right.
    static const QStringList unchecked = {QStringLiteral("NModifyPassword"), QStringLiteral("NChangeCZY"),
                                          QStringLiteral("NFangTaiChaXun"), QStringLiteral("NCtrlPanel"),
                                          QStringLiteral("NHuaDanLiuShui")};
    // Case is ignored, as in the main window's lookups by name, so "nctrlpanel" and "NCtrlPanel"
    // give the same answer.
    return unchecked.contains(itemName, Qt::CaseInsensitive);
}
