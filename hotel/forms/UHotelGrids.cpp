/*
 * Titles the consumption grid and paints cells for the hotel's lists. The drawing handlers run
 * once per cell and read the data set's current row, so they expect the grid to have placed it on
 * the row being painted. Both settle the canvas colours first, then fill the cell and write its
 * text.
 */
#include "hotel/forms/UHotelGrids.h"

#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"

namespace {

bool SameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The value of a field of the row being shown, by name; invalid when the data set lacks it.
QVariant RowValue(TDataSet *ds, const char *name)
{
    // A missing field yields an invalid value, which reads as empty text or 0.
    // StayGridDrawColumnCell then draws the row as not checked out, not in a team and with a rent
    // style other than 1.
    TField *f = ds ? ds->FindField(QLatin1String(name)) : nullptr;
    return f ? f->Value() : QVariant();
}

} // namespace

void SetupQiTaShouFeiGrid(TDBGridEh *grid)
{
    if (!grid)
        return;
    SetupListGridStyle(grid);
    static const TqvGridTitle titles[] = {
        {"djlsh", "登记流水号", fvtNon},
        {"RoomNum", "房间号", fvtNon},
        {"JDDX", "接待对象", fvtNon},
        {"Tuandui_id", "团队编号", fvtNon},
        {"xfMingCheng", "消费名称(商品名称)", fvtCount},
        {"UnitName", "计量单位", fvtNon},
        {"UnitPrice", "单价", fvtNon},
        {"UnitCount", "数量", fvtNon},
        {"xfMoney", "消费金额", fvtSum},
        {"xfDate", "消费日期", fvtNon},
        {"RegTime", "登记时间", fvtNon},
        {"djYuan", "登记员", fvtNon},
        {"RemoteIp", "IP地址", fvtNon},
    };
    ApplyGridTitles(grid, titles);
}

void PlainGridDrawColumnCell(TDBGridEh *Sender, const QRect &Rect, int, TColumnEh *Column, int State)
{
    if (!Sender || !Column)
        return;
    TGridCanvas *canvas = Sender->Canvas();
    if (State & gdSelected) {
        canvas->Brush.Color = clHighlight;
        canvas->Font.Color = clWhite;
    }
    // A column without a field still gets its background, with empty left-aligned text.
    TField *field = Column->Field();
    canvas->FillRect(Rect);
    canvas->DrawText(Rect, field ? field->DisplayText() : QString(), field ? field->Alignment() : taLeftJustify);
}

void StayGridDrawColumnCell(TDBGridEh *Sender, const QRect &Rect, int, TColumnEh *Column, int State)
{
    if (!Sender || !Column || !Sender->DataSource() || IsDataSetEmpty(Sender->DataSet()))
        return;
    TDataSet *ds = Sender->DataSet();
    TGridCanvas *canvas = Sender->Canvas();
    TField *field = Column->Field();
    QString text = field ? field->DisplayText() : QString();
    const TAlignment alignment = field ? field->Alignment() : taLeftJustify;
    // A blank or whitespace-only jzStyle counts as no check-out style.
    if (RowValue(ds, "jzStyle").toString().trimmed().isEmpty())
        canvas->Font.Font.setBold(true);
    const QString name = Column->FieldName();
    const bool rentColumns = SameName(name, "RentStyle") || SameName(name, "zsDays");
    if (rentColumns) {
        // Both rent columns take their colour from the row's RentStyle, so a zsDays cell matches
        // its neighbour whatever number of days it shows.
        canvas->Brush.Color = RowValue(ds, "RentStyle").toInt() == 1 ? clInfoBk : clSkyBlue;
    } else if (SameName(name, "YaJin") || SameName(name, "LeftYaJin")) {
        // With Tuandui_id 12 the deposit amount gives way to the team text; with 0 the field's own
        // text stays.
        if (RowValue(ds, "Tuandui_id").toInt() > 0)
            text = QStringLiteral("团队统一计算");
    }
    // Comes after the rent colouring, because a selected rent cell keeps that brush and changes
    // just its font colour, while other cells take the highlight over whatever was set before.
    if (State & gdSelected) {
        if (rentColumns) {
            canvas->Font.Color = Sender->CellFont().Color;
        } else {
            canvas->Brush.Color = clHighlight;
            canvas->Font.Color = clWhite;
        }
    }
    // The fill uses the brush chosen above and would cover the text if it came second.
    canvas->FillRect(Rect);
    canvas->DrawText(Rect, text, alignment);
}
