#include "warehouse/forms/UWarePickers.h"

#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"

TWarePickers &WarePickers()
{
    static TWarePickers pickers;
    return pickers;
}

bool PickWare(QWidget *owner, goods::TxfDetail &ware, bool stockedOnly, QPoint at)
{
    if (!WarePickers().SelectWare) {
        QvTell(QStringLiteral("商品选择窗口没有安装，无法选择商品。"), TqvMsgIcon::Warning);
        return false;
    }
    return WarePickers().SelectWare(owner, ware, stockedOnly, at);
}

bool PickWareHouse(QWidget *owner, TWareHouse &house, QPoint at)
{
    if (!WarePickers().SelectWareHouse) {
        QvTell(QStringLiteral("仓库选择窗口没有安装，无法选择仓库。"), TqvMsgIcon::Warning);
        return false;
    }
    return WarePickers().SelectWareHouse(owner, house, at);
}

QStringList ReadOperatorNames(bool withAdministrators)
{
    QStringList names;
    if (dmConnect->TableExists(QStringLiteral("Users")))
        g_SqlFunc->QueryStrings(QStringLiteral(" select distinct strName from Users Order by strName "),
                                QStringLiteral("strName"), names);
    if (withAdministrators && dmConnect->TableExists(QStringLiteral("GuanLiYuan")))
        g_SqlFunc->QueryStrings(QStringLiteral(" select distinct strName from GuanLiYuan Order by strName "),
                                QStringLiteral("strName"), names);
    names.removeAll(QString());
    return names;
}
