// Guests of stays and their photos: optional columns of older tables, the identity card, captions of the
// stay grids, and the photo that is replaced, never doubled, and never lost by a failed save.
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayFields.h"
#include "tests/hotel/StayDbFixture.h"

#include <QBuffer>

// Checks the personal data kept with a stay: the photo stored under the stay's djlsh, the guest
// columns of the stay row, and how those columns appear in a grid. TLvKePhoto replaces the stored
// picture on saving and, on loading, falls back to a blank one of the requested size. TGuestInfo
// is filled from a data set or an identity card and written back to the row, coping with columns
// the query does not deliver. The photo and grid tests run on the database fixture, while the
// identity card test needs only the record.
class StayGuests : public StayDbTest {};

TEST_P(StayGuests, PhotoOfAStayWithoutOneIsAWhitePicture)
{
    TLvKePhoto photo;
    // Nothing is stored for stay 5, so the requested size decides the picture, and Width and
    // Height follow it.
    const QImage &pic = photo.Load(5, 120, 160);
    EXPECT_EQ(pic.width(), 120);
    EXPECT_EQ(pic.height(), 160);
    EXPECT_EQ(photo.Width, 120);
    EXPECT_EQ(photo.Height, 160);
    const QColor centre = pic.pixelColor(60, 80);
    // Lightness goes up to 255; the margin accepts a near-white without insisting on the exact
    // colour.
    EXPECT_GT(centre.lightness(), 245);

    // A damaged blob gives the blank picture as well.
    TqvSqlParams p;
    p.Add("Photo", QByteArray("not a jpeg"), ftBlob);
    Exec("insert into LvKePhoto (djlsh, Photo) values (6, :Photo)", p);
    EXPECT_EQ(photo.Load(6, 30, 40).width(), 30);
}

TEST_P(StayGuests, SavingAPhotoTwiceLeavesOneRow)
{
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    TLvKePhoto photo;
    // A null image is turned down with false and no exception, unlike Save on an empty record at
    // the end of this test.
    EXPECT_FALSE(photo.SaveGraphic(7, QImage()));
    EXPECT_TRUE(photo.SaveGraphic(7, red));
    // Size and colour both differ from the first picture, so the loaded one shows which of the two
    // was kept.
    QImage blue(32, 24, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    EXPECT_TRUE(photo.SaveBitmap(7, blue));
    EXPECT_EQ(Count("select count(*) from LvKePhoto where djlsh = 7"), 1);
    TLvKePhoto loaded;
    // The fallback size is 1 by 1, so 32 by 24 can only come from the stored picture.
    const QImage &pic = loaded.Load(7, 1, 1);
    EXPECT_EQ(pic.width(), 32);
    EXPECT_EQ(pic.height(), 24);
    // JPEG does not keep colours exactly, hence a lower bound and not 255.
    EXPECT_GT(pic.pixelColor(16, 12).blue(), 200);

    TLvKePhoto empty;
    empty.djlsh = 8;
    EXPECT_EQ(Failure([&] { empty.Save(); }), QStringLiteral("JpegImage is empty."));
}

TEST_P(StayGuests, AFailedPhotoSaveKeepsTheOldPhoto)
{
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    TLvKePhoto photo;
    ASSERT_TRUE(photo.SaveGraphic(9, red));
    // The insert is made to fail (a rule of the table refuses new rows) after the delete has run.
    Exec(Sql(
        "create trigger LvKePhotoNoInsert before insert on LvKePhoto begin select raise(abort, 'no'); end",
        "create function lvkephoto_no() returns trigger as $$ begin raise exception 'no'; end $$ language plpgsql"));
    // PostgreSQL needs the function first and the trigger that calls it as a second statement; the
    // SQLite trigger above carries its action in itself.
    if (Pg())
        Exec(
            "create trigger LvKePhotoNoInsert before insert on LvKePhoto for each row execute function lvkephoto_no()");
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    EXPECT_FALSE(Failure([&] { photo.SaveGraphic(9, blue); }).isEmpty());
    // The row deleted before the failing insert must be back, which requires delete and insert to
    // be undone together.
    EXPECT_EQ(Count("select count(*) from LvKePhoto where djlsh = 9"), 1);
}

TEST_P(StayGuests, OlderStayTablesWithoutTheOptionalGuestColumns)
{
    InsertRoom("101");
    StayRow row;
    InsertStay(row);
    // These two columns are given values but left out of the select below, which imitates a table
    // without them.
    Exec("update RuZhuDengJi set Nation = '汉', GuestKind = 2");
    const auto query = hotelstay::NewQuery();
    TADOQuery *q = query.get();
    q->SQL.SetText(
        "select djlsh, LvKeName, Sex, BirthDay, zjMingCheng, zjNumber, Age, LevelOfGuest, NativePlace, "
        "Education, Occupation, FromWhere, ToWhere, ObjectOfStay, Address, rjShiJian, rjDiDian, Nationality, "
        "strMemo, VisaTypeAndPeriod, ResidencePermit from RuZhuDengJi");
    q->Open();
    TGuestInfo guest;
    // The preset values show what loading does about a missing column: Nation keeps what it had,
    // while GuestKind falls back to 0.
    guest.Nation = QStringLiteral("保留");
    guest.GuestKind = 1;
    guest.LoadFromDataSet(q);
    EXPECT_EQ(guest.djlsh, 1);
    EXPECT_EQ(guest.LvKeName, QStringLiteral("张三"));
    EXPECT_EQ(guest.Nation, QStringLiteral("保留"));
    EXPECT_EQ(guest.GuestKind, 0);
    q->Edit();
    guest.LvKeName = QStringLiteral("张三丰");
    // Saving has to skip the columns the set lacks. The record holds 保留 as Nation, yet the table
    // must still say 汉 afterwards.
    guest.SaveToDataSet(q);
    q->Post();
    SetGuestInfoCaptions(q);
    EXPECT_EQ(q->FieldByName("zjNumber")->DisplayLabel(), QStringLiteral("证件号码"));
    EXPECT_EQ(q->FieldByName("Age")->DisplayText(), QString());
    q->Close();
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where LvKeName = '张三丰' and Nation = '汉'"), 1);
}

TEST_P(StayGuests, StayGridCaptionsAndWidths)
{
    InsertRoom("101");
    StayRow row;
    InsertStay(row);
    const auto query = hotelstay::NewQuery();
    TADOQuery *stays = query.get();
    stays->SQL.SetText("select * from RuZhuDengJi");
    stays->Open();
    SetStayFieldCaptions(stays);
    SetStayFieldWidths(stays);
    EXPECT_EQ(stays->FieldByName("djlsh")->DisplayLabel(), QStringLiteral("流水号"));
    EXPECT_EQ(stays->FieldByName("drzsFei")->DisplayLabel(), QStringLiteral("当日住宿费"));
    EXPECT_EQ(stays->FieldByName("zjDept")->DisplayLabel(), QStringLiteral("发证机关"));
    // The query fetches all columns, so hiding the ones not meant for the grid is the work of the
    // caption and width calls.
    EXPECT_FALSE(stays->FieldByName("LeftYaJin")->Visible());
    EXPECT_FALSE(stays->FieldByName("DialRight")->Visible());
    EXPECT_TRUE(stays->FieldByName("zsFei")->Visible());
    EXPECT_EQ(stays->FieldByName("zsFei")->DisplayText(), QString()); // blank for 0
    // Prices show the currency sign and two decimals, 180 becoming ￥180.00, whereas a charge of 0
    // is shown as blank.
    EXPECT_EQ(stays->FieldByName("FangJia")->DisplayText(), QStringLiteral("￥180.00"));
    EXPECT_EQ(stays->FieldByName("hfCiShu")->DisplayText(), QString());
    EXPECT_EQ(stays->FieldByName("djTime")->DisplayWidth(), 20);
    EXPECT_EQ(stays->FieldByName("Sex")->DisplayWidth(), 5);
    EXPECT_EQ(stays->FieldByName("JDDX")->DisplayWidth(), 12);
    stays->Close();
}

VEXO_HOTEL_DB_SUITE(StayGuests);

TEST(GuestRecord, IdentityCardFillsTheGuest)
{
    TGuestInfo guest;
    // The card says nothing about the occupation, so this value must outlive the assignment.
    guest.Occupation = QStringLiteral("教师");
    TIdCardFields card;
    card.Name = QStringLiteral("王小明  ");
    card.Sex = QStringLiteral("男");
    card.IdNumber = QStringLiteral(" 110101199001011234 ");
    card.Dept = QStringLiteral("北京市公安局");
    guest.AssignIdCard(card);
    // Blanks around the card's texts are trimmed, behind the name as well as on both sides of the
    // number.
    EXPECT_EQ(guest.LvKeName, QStringLiteral("王小明"));
    EXPECT_EQ(guest.zjNumber, QStringLiteral("110101199001011234"));
    // Document type and nationality are not among the card fields set above; assigning a card
    // supplies them itself.
    EXPECT_EQ(guest.zjMingCheng, QStringLiteral("身份证"));
    EXPECT_EQ(guest.Nationality, QStringLiteral("中国"));
    EXPECT_EQ(guest.zjDept, QStringLiteral("北京市公安局"));
    EXPECT_EQ(guest.Occupation, QStringLiteral("教师"));
    EXPECT_EQ(guest.GuestKind, 0);
}
