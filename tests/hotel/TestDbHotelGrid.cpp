// The module's handlers on its own data sets (captions, defaults and checks of stays, rooms and teams) and
// its grid drawing handlers on a stay grid.
#include "tests/hotel/HotelDbFixture.h"

#include "hotel/UQiTaShouFei.h"
#include "hotel/forms/UHotelGrids.h"

#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"

#include <QImage>
#include <QPainter>

// Judges the drawing handlers by pixels and by the state they leave on the canvas. DrawCell runs a
// handler on one cell and returns the picture, and Expected then redraws a text with the brush and
// font left behind, so it has to follow the DrawCell it is compared with before another cell is
// drawn. The tests also work on the module's own data sets in dmtolq, which outlive a single step,
// so rows that were refused are cancelled and the data sets closed again.
class DbHotelGrid : public HotelDbTest {
protected:
    // Draws one cell of the row with the handler on a fresh canvas; the canvas keeps what the handler set.
    QImage DrawCell(TDBGridEh &grid, const char *field, int row, int state, bool stay = true)
    {
        QImage image(160, 24, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        TGridCanvas *canvas = grid.Canvas();
        canvas->Painter = &painter;
        // Brush and font are reset for each cell, so a colour found afterwards was set by this
        // handler call and not by the cell drawn before.
        canvas->Brush.Color = clWindow;
        canvas->Font = grid.CellFont();
        TColumnEh *column = grid.FieldColumns(QLatin1String(field));
        EXPECT_NE(column, nullptr) << field;
        {
            TDataSet::TRowScope scope(grid.DataSet(), row);
            if (stay)
                StayGridDrawColumnCell(&grid, image.rect(), 0, column, state);
            else
                PlainGridDrawColumnCell(&grid, image.rect(), 0, column, state);
        }
        // The painter is local to this method while the canvas belongs to the grid, so the pointer
        // has to be cleared before returning.
        canvas->Painter = nullptr;
        return image;
    }
    // The text drawn plainly with the canvas as the handler left it.
    QImage Expected(TDBGridEh &grid, const QString &text, TAlignment alignment)
    {
        // Size, format and black background have to match those in DrawCell, or the two images
        // would differ whatever the handler drew.
        QImage image(160, 24, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        TGridCanvas *canvas = grid.Canvas();
        canvas->Painter = &painter;
        canvas->FillRect(image.rect());
        canvas->DrawText(image.rect(), text, alignment);
        canvas->Painter = nullptr;
        return image;
    }
};

TEST_P(DbHotelGrid, TheStayRoomAndTeamDataSetsCheckTheirRows)
{
    TADOTable rooms(dmConnect->ADOConnection.get());
    rooms.SetTableName(QStringLiteral("FangJianSheZhi"));
    // The events are attached before Open, so they are in place when Append asks for the defaults
    // checked below.
    AttachRoomSettingsEvents(&rooms);
    rooms.Open();
    rooms.Append();
    EXPECT_EQ(rooms.FieldByName("kfDengJi")->AsString(), QStringLiteral("标准间")); // defaults after insert
    EXPECT_EQ(rooms.FieldByName("HourLimit")->AsInteger(), 5);
    // The refused row stays in insert state, which is why the next lines can fill in the number
    // and post the same row.
    EXPECT_THROW(rooms.Post(), Exception); // no room number
    rooms.FieldByName("RoomNum")->SetAsString("201");
    rooms.Post();
    EXPECT_EQ(rooms.FieldByName("RoomState")->DisplayText(), QStringLiteral("空"));
    rooms.Close();

    TADOQuery &stays = *dmtolq->tbzhusudengji;
    stays.Open();
    EXPECT_EQ(stays.FieldByName("djlsh")->DisplayLabel(), QStringLiteral("流水号"));
    stays.Append();
    stays.FieldByName("RoomNum")->SetAsString("201");
    // The room is filled in beforehand, so the refusal cannot come from a missing room number.
    EXPECT_THROW(stays.Post(), Exception); // djlsh 0
    // The refused row is dropped before Close, because closing with a pending row tries to post it
    // again.
    stays.Cancel();
    stays.Close();
    EXPECT_EQ(Count("RuZhuDengJi"), 0);

    TADOQuery &teams = *dmtolq->tbtuanduihuiyidengji;
    teams.Open();
    teams.Append();
    teams.FieldByName("JDDX")->SetAsString("会议A");
    try {
        teams.Post();
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below only sees what Post threw.
        FAIL() << "a team without a number was posted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("团队编号没有被赋值."));
    }
    teams.Cancel();
    teams.Close();
}

TEST_P(DbHotelGrid, StayCellsShowRentStylesTeamDepositsAndMissingSettlementStyles)
{
    InsertRoom("101");
    InsertRoom("102");
    InsertTeam(7, "会议A");
    // The defaults of StayRow give this stay the serial 1, which the update and the row order
    // below rely on; the second stay sets 2 itself.
    StayRow team;
    team.teamId = 7;
    team.jddx = "会议A";
    team.jzStyle = "";
    InsertStay(team);
    StayRow hourly;
    hourly.djlsh = 2;
    hourly.room = "102";
    InsertStay(hourly);
    Exec("update RuZhuDengJi set RentStyle = 1, YaJin = 300 where djlsh = 2");
    // The team stay has a deposit of its own, so the drawn team text shows that the amount 500 was
    // replaced and not merely absent.
    Exec("update RuZhuDengJi set YaJin = 500 where djlsh = 1");

    TDBGridEh grid;
    TADOQuery &stays = *dmtolq->tbzhusudengji;
    // The order puts serial 1 in row 0 and serial 2 in row 1, the row numbers passed to DrawCell.
    stays.SQL.SetText("select * from RuZhuDengJi order by djlsh");
    grid.SetDataSource(dmtolq->dszhusudengji.get());
    stays.Open();
    TGridCanvas *canvas = grid.Canvas();

    // Row 0: a team stay without a settlement style.
    QImage drawn = DrawCell(grid, "YaJin", 0, 0);
    EXPECT_TRUE(canvas->Font.Font.bold());
    // Comparing whole images covers text, font, fill and alignment at once.
    EXPECT_EQ(drawn, Expected(grid, QStringLiteral("团队统一计算"), stays.FieldByName("YaJin")->Alignment()));
    DrawCell(grid, "RentStyle", 0, 0);
    EXPECT_EQ(canvas->Brush.Color, clSkyBlue);

    // Row 1: an hourly stay of its own; selected cells keep the hourly colour in the rent columns only.
    drawn = DrawCell(grid, "YaJin", 1, 0);
    EXPECT_FALSE(canvas->Font.Font.bold());
    // The same text redrawn for this row must differ, since the stay has no team and its deposit
    // is 300.
    EXPECT_NE(drawn, Expected(grid, QStringLiteral("团队统一计算"), stays.FieldByName("YaJin")->Alignment()));
    DrawCell(grid, "zsDays", 1, gdSelected);
    EXPECT_EQ(canvas->Brush.Color, clInfoBk);
    EXPECT_EQ(canvas->Font.Color, grid.CellFont().Color);
    // Same row and same selection, but RoomNum is not a rent column, so the usual highlight
    // applies.
    DrawCell(grid, "RoomNum", 1, gdSelected);
    EXPECT_EQ(canvas->Brush.Color, clHighlight);
    EXPECT_EQ(canvas->Font.Color, clWhite);

    // The plain handler knows only the selection: the hourly row gets the highlight when selected,
    // and otherwise keeps the window colour DrawCell had set.
    DrawCell(grid, "RoomNum", 1, gdSelected, false);
    EXPECT_EQ(canvas->Brush.Color, clHighlight);
    DrawCell(grid, "RoomNum", 1, 0, false);
    EXPECT_EQ(canvas->Brush.Color, clWindow);

    // An empty data set draws nothing.
    stays.Close();
    stays.SQL.SetText("select * from RuZhuDengJi where djlsh < 0");
    stays.Open();
    canvas->Brush.Color = clWindow;
    // DrawCell needs a row number and there is no row here, so the column, image and painter are
    // set up by hand.
    TColumnEh column(&grid);
    column.SetFieldName("RoomNum");
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    canvas->Painter = &painter;
    StayGridDrawColumnCell(&grid, image.rect(), 0, &column, 0);
    canvas->Painter = nullptr;
    painter.end();
    // Black is the marker: a cell filled with the window colour would have changed this pixel in
    // the middle of the image.
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::black).rgb());
    stays.Close();
    // Puts back the statement the module starts with, without the condition that matches no row.
    stays.SQL.SetText("select * from RuZhuDengJi");
}

TEST_P(DbHotelGrid, AConsumptionGridCountsItemsAndSumsAmounts)
{
    Exec("insert into QiTaShouFei (djlsh, xfMingCheng, UnitCount, UnitPrice, xfMoney) values (1, '矿泉水', 2, 3, 6)");
    // Count and price are zero while the amount is not, so the footer must add the stored amounts,
    // 6 + 30.5 = 36.5, rather than multiply count by price.
    Exec("insert into QiTaShouFei (djlsh, xfMingCheng, UnitCount, UnitPrice, xfMoney) values (1, '洗衣', 0, 0, 30.5)");
    TADOQuery items(dmConnect->ADOConnection.get());
    items.SQL.SetText(QStringLiteral("select * from QiTaShouFei"));
    // Captions and display texts are set as part of opening, before the grid is set up and read.
    items.AfterOpen = [](TDataSet *ds) { SetQiTaShouFeiCaptions(ds); };
    TDataSource source(&items);
    TDBGridEh grid;
    grid.SetDataSource(&source);
    items.Open();
    SetupQiTaShouFeiGrid(&grid);
    TColumnEh *name = grid.FieldColumns("xfMingCheng");
    TColumnEh *money = grid.FieldColumns("xfMoney");
    ASSERT_TRUE(name && money);
    EXPECT_EQ(name->Title.Caption(), QStringLiteral("消费名称(商品名称)"));
    EXPECT_EQ(grid.FieldColumns("djlsh")->Title.Caption(), QStringLiteral("登记流水号"));
    EXPECT_FALSE(grid.Options() & dgEditing);
    EXPECT_EQ(grid.FooterValue(name->Index()).toInt(), 2);
    EXPECT_DOUBLE_EQ(grid.FooterValue(money->Index()).toDouble(), 36.5);
    // Moves to the row with the zeros: its count and price show as blank, while the amount gets
    // the currency sign and two decimals.
    ASSERT_TRUE(items.Locate("xfMingCheng", QStringLiteral("洗衣")));
    EXPECT_TRUE(items.FieldByName("UnitCount")->DisplayText().isEmpty());
    EXPECT_TRUE(items.FieldByName("UnitPrice")->DisplayText().isEmpty());
    EXPECT_EQ(items.FieldByName("xfMoney")->DisplayText(), QStringLiteral("￥30.50"));
    items.Close();
}

VEXO_HOTEL_DB_SUITE(DbHotelGrid);
