/*
 * Dresses ready-made grids as the call-record list and as the statistics or monthly list. Both
 * set-ups first apply the frozen columns and the shared list style, then work from a static table
 * keyed by field name, and last invalidate the footers. One statistics table serves several column
 * layouts, because a field without a column in the grid is skipped. The columns must therefore
 * exist before a set-up runs.
 */
#include "rating/forms/URatingGrids.h"

#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"

void SetupHuaDanGrid(TDBGridEh *grid, int frozenCols)
{
    if (!grid)
        return;
    grid->SetFrozenCols(frozenCols);
    SetupListGridStyle(grid);

    static const TqvGridTitle titles[] = {
        {"PhoneNum", "主叫号码", fvtCount},
        {"UserName", "电话用户", fvtNon},
        {"Dept", "部门名称", fvtNon},
        {"BAccount", "帐号话单", fvtNon},
        {"Account", "帐号", fvtNon},
        {"AccountUser", "帐号用户", fvtNon},
        {"AgreeNum", "合同号", fvtNon},
        {"Trk", "中继号", fvtNon},
        {"callNum", "被叫号码", fvtNon},
        {"callPlace", "被叫地点", fvtNon},
        {"startDateTime", "起始日期时间", fvtNon},
        {"Duration", "通话时长", fvtNon},
        {"coefficient", "收费系数", fvtNon},
        {"callMoney", "话费", fvtSum},
    };
    // The title table has no place for a sort marker, so the callback adds it, on startDateTime
    // alone.
    ApplyGridTitles(grid, titles, [](TColumnEh *column, const TqvGridTitle &t) {
        if (qstrcmp(t.field, "startDateTime") == 0)
            column->Title.SetSortMarker(smUpEh);
    });
    grid->InvalidateFooters(); // the footers of the new footer types
}

void SetupStatGrid(TDBGridEh *grid, int frozenCols)
{
    if (!grid)
        return;
    grid->SetFrozenCols(frozenCols);
    SetupListGridStyle(grid);

    struct Stat {
        const char *field;
        const char *caption;
        TFooterValueType footer;
        int width; // pixels; 0: the column's own
    };
    static const Stat stats[] = {
        {"PhoneNum", "电话号码", fvtCount, 0},
        {"UserName", "电话用户", fvtNon, 0},
        {"Dept", "部门名称", fvtNon, 0},
        {"Account", "帐号", fvtCount, 0},
        {"AccountUser", "帐号用户", fvtNon, 0},
        {"AgreeNum", "合同号", fvtNon, 0},
        {"Nian", "年", fvtNon, 0},
        {"Yue", "月", fvtNon, 0},
        {"Ri", "计算规则|结算日", fvtNon, 0},
        {"BGuoLvJuXiang", "计算规则|过滤自定义免费局向", fvtNon, 50},
        {"BLeftBuZhuToZero", "计算规则|剩余补助归零", fvtNon, 40},
        {"BShiHua", "计算规则|话费包含市话", fvtNon, 40},
        {"gjCS", "国际次数", fvtSum, 0},
        {"gnCS", "国内次数", fvtSum, 0},
        {"bdCS", "本地次数", fvtSum, 0},
        {"ipCS", "IP次数", fvtSum, 0},
        {"ptCS", "市话次数", fvtSum, 0},
        {"gjMoney", "国际话费", fvtSum, 0},
        {"gnMoney", "国内话费", fvtSum, 0},
        {"bdMoney", "本地话费", fvtSum, 0},
        {"ipMoney", "IP话费", fvtSum, 0},
        {"ptMoney", "市话费", fvtSum, 0},
        {"sumMoney", "话费合计", fvtSum, 0},
        {"YueZuJin", "月租金", fvtSum, 0},
        {"YueBuZhu", "月补助", fvtSum, 0},
        {"LastLeftBuZhu", "上月剩余补助", fvtSum, 0},
        {"LeftBuZhu", "本月剩余补助", fvtSum, 0},
        {"YingJiaoHuaFei", "本月应缴", fvtSum, 0},
    };
    for (const Stat &s : stats) {
        TColumnEh *column = grid->FieldColumns(QLatin1String(s.field));
        if (!column)
            continue;
        column->Title.SetCaption(QString::fromUtf8(s.caption));
        // fvtNon means leave the footer alone, not clear it: a footer type set earlier survives
        // for such a field.
        if (s.footer != fvtNon)
            column->Footer().ValueType = s.footer;
        // In the same way 0 keeps the present width; only the three rule columns BGuoLvJuXiang,
        // BLeftBuZhuToZero and BShiHua are forced to 50, 40 and 40 pixels.
        if (s.width > 0)
            column->SetWidth(s.width);
        // A grid by account has no PhoneNum column and gets no marker here, which is why
        // TStatResultGrid carries a default sort field.
        if (qstrcmp(s.field, "PhoneNum") == 0)
            column->Title.SetSortMarker(smUpEh);
    }
    grid->InvalidateFooters(); // the footers of the new footer types
}
