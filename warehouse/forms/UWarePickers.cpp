#include "warehouse/forms/UWarePickers.h"

#include "core/UCoreSchema.h"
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
    if (dmConnect->TableExists(QLatin1String(coreschema::kOperators)))
        g_SqlFunc->QueryStrings(QStringLiteral(" select distinct strName from %1 Order by strName ")
                                    .arg(QLatin1String(coreschema::kOperators)),
                                QStringLiteral("strName"), names);
    if (withAdministrators && dmConnect->TableExists(QLatin1String(coreschema::kAdministrators)))
        g_SqlFunc->QueryStrings(QStringLiteral(" select distinct strName from %1 Order by strName ")
                                    .arg(QLatin1String(coreschema::kAdministrators)),
                                QStringLiteral("strName"), names);
    names.removeAll(QString());
    return names;
}
