/*
 * Moves a guest's identity columns between stay rows, SQL parameters and TGuestInfo, and keeps
 * each stay's photo as JPEG bytes in LvKePhoto. Loading, saving and binding walk one shared column
 * table, so the three cannot disagree about which member belongs to which column. TLvKePhoto holds
 * the JPEG bytes together with the image decoded from them, and djlsh ties both to the stay.
 * SaveIdCardToStay joins the two halves: it loads the stay's row, lays the card over it, posts it
 * and then stores the photo, all inside one transaction.
 */
#include "hotel/UGuestInfo.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "hotel/UHotelFieldTexts.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"

#include <QBuffer>

using namespace hotelstay;

namespace {

namespace guestinfo {

// The guest's columns of a stay row. Texts are saved as they stand; the optional columns only when the
// data set has them (an absent GuestKind reads as 0, the others keep their values).
using R = TGuestInfo;
using C = TRecordColumn<TGuestInfo>;
namespace guestcol = stayschema::guestcol;
// Each accessor returns a reference, so one entry serves for reading and for writing the member.
// djlsh is read but neither saved nor bound: writing a guest into another stay's row leaves that
// row's serial alone.
const C kGuestColumns[] = {
    C::Int(
        guestcol::djlsh, [](R &r) -> int & { return r.djlsh; }, cfNoSave | cfNoBind),
    C::Int(
        guestcol::GuestKind, [](R &r) -> int & { return r.GuestKind; }, cfOptional | cfZeroWhenAbsent),
    C::Int(
        guestcol::GuestState, [](R &r) -> int & { return r.GuestState; }, cfOptional),
    C::Text(
        guestcol::Nation, [](R &r) -> QString & { return r.Nation; }, cfOptional | cfSaveAsIs),
    C::Text(
        guestcol::zjDept, [](R &r) -> QString & { return r.zjDept; }, cfOptional | cfSaveAsIs),
    C::Text(
        guestcol::zjPeriod, [](R &r) -> QString & { return r.zjPeriod; }, cfOptional | cfSaveAsIs),
    C::Text(
        guestcol::gnAddress, [](R &r) -> QString & { return r.gnAddress; }, cfOptional | cfSaveAsIs),
    C::Text(
        guestcol::LevelOfGuest, [](R &r) -> QString & { return r.LevelOfGuest; }, cfSaveAsIs),
    C::Text(
        guestcol::LvKeName, [](R &r) -> QString & { return r.LvKeName; }, cfSaveAsIs),
    C::Text(
        guestcol::Sex, [](R &r) -> QString & { return r.Sex; }, cfSaveAsIs),
    C::Text(
        guestcol::BirthDay, [](R &r) -> QString & { return r.BirthDay; }, cfSaveAsIs),
    C::Text(
        guestcol::zjMingCheng, [](R &r) -> QString & { return r.zjMingCheng; }, cfSaveAsIs),
    C::Text(
        guestcol::zjNumber, [](R &r) -> QString & { return r.zjNumber; }, cfSaveAsIs),
    C::Int(guestcol::Age, [](R &r) -> int & { return r.Age; }),
    C::Text(
        guestcol::NativePlace, [](R &r) -> QString & { return r.NativePlace; }, cfSaveAsIs),
    C::Text(
        guestcol::Education, [](R &r) -> QString & { return r.Education; }, cfSaveAsIs),
    C::Text(
        guestcol::Occupation, [](R &r) -> QString & { return r.Occupation; }, cfSaveAsIs),
    C::Text(
        guestcol::FromWhere, [](R &r) -> QString & { return r.FromWhere; }, cfSaveAsIs),
    C::Text(
        guestcol::ToWhere, [](R &r) -> QString & { return r.ToWhere; }, cfSaveAsIs),
    C::Text(
        guestcol::ObjectOfStay, [](R &r) -> QString & { return r.ObjectOfStay; }, cfSaveAsIs),
    C::Text(
        guestcol::rjShiJian, [](R &r) -> QString & { return r.rjShiJian; }, cfSaveAsIs),
    C::Text(
        guestcol::rjDiDian, [](R &r) -> QString & { return r.rjDiDian; }, cfSaveAsIs),
    C::Text(
        guestcol::Nationality, [](R &r) -> QString & { return r.Nationality; }, cfSaveAsIs),
    C::Text(
        guestcol::VisaTypeAndPeriod, [](R &r) -> QString & { return r.VisaTypeAndPeriod; }, cfSaveAsIs),
    C::Text(
        guestcol::ResidencePermit, [](R &r) -> QString & { return r.ResidencePermit; }, cfSaveAsIs),
    C::Text(
        guestcol::Address, [](R &r) -> QString & { return r.Address; }, cfSaveAsIs),
    C::Text(
        guestcol::strMemo, [](R &r) -> QString & { return r.strMemo; }, cfSaveAsIs),
};

} // namespace guestinfo
using guestinfo::kGuestColumns;

} // namespace

// --- TGuestInfo -------------------------------------------------------------------------------------------

TGuestInfo::TGuestInfo()
{
    // The int members have no initialisers in the class; without this call they would start with
    // indeterminate values.
    Clear();
}

void TGuestInfo::Clear()
{
    djlsh = 0;
    GuestKind = 0;
    GuestState = 0;
    Age = 0;
    // A text member added to the class must be listed here too, or it keeps the previous guest's
    // value after Clear.
    for (QString *s :
         {&LevelOfGuest, &LvKeName,     &Sex,       &Nation,      &BirthDay,    &gnAddress,         &zjMingCheng,
          &zjNumber,     &zjDept,       &zjPeriod,  &NativePlace, &Education,   &Occupation,        &FromWhere,
          &ToWhere,      &ObjectOfStay, &rjShiJian, &rjDiDian,    &Nationality, &VisaTypeAndPeriod, &ResidencePermit,
          &Address,      &strMemo})
        s->clear();
}

// There is no Clear first. An object reused for a data set that lacks Nation, for example, still
// shows the Nation of the guest loaded before; call Clear in between when that matters.
void TGuestInfo::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kGuestColumns, *this, ds);
}

void TGuestInfo::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kGuestColumns, *this, ds);
}

// djlsh is marked cfNoBind, so a statement that names :djlsh needs that parameter added by the
// caller.
void TGuestInfo::SetSqlParams(TqvSqlParams &params) const
{
    BindColumns(kGuestColumns, *this, params);
}

// The card's texts replace the stored ones even when they are empty, so call this after a
// successful read.
void TGuestInfo::AssignIdCard(const TIdCardFields &card)
{
    GuestKind = 0;
    Nationality = QStringLiteral("中国");
    zjMingCheng = QStringLiteral("身份证");
    LvKeName = card.Name.trimmed();
    Sex = card.Sex.trimmed();
    Nation = card.Nation.trimmed();
    BirthDay = card.BirthDay.trimmed();
    gnAddress = card.Address.trimmed();
    zjNumber = card.IdNumber.trimmed();
    zjDept = card.Dept.trimmed();
    zjPeriod = card.Period.trimmed();
}

void SetGuestInfoCaptions(TDataSet *ds)
{
    // Returns the field so that callers can attach handlers; for an optional column the result may
    // be null and must be tested.
    auto label = [ds](const char *name, const QString &caption, bool optional) {
        TField *f = optional ? Opt(ds, name) : Req(ds, name);
        if (f)
            f->SetDisplayLabel(caption);
        return f;
    };
    if (TField *f = label("GuestKind", QStringLiteral("旅客类别"), true)) {
        AttachGetText(f, hoteltext::GuestKindGetText);
        AttachSetText(f, hoteltext::GuestKindSetText);
    }
    label("GuestState", QStringLiteral("旅客状态"), true);
    label("LevelOfGuest", QStringLiteral("旅客级别"), false);
    label("LvKeName", QStringLiteral("旅客姓名"), false);
    label("Sex", QStringLiteral("性别"), false);
    label("Nation", QStringLiteral("民族"), true);
    label("BirthDay", QStringLiteral("生日"), false);
    label("gnAddress", QStringLiteral("单位或地址"), true);
    label("zjMingCheng", QStringLiteral("证件名称"), false);
    label("zjNumber", QStringLiteral("证件号码"), false);
    label("zjDept", QStringLiteral("发证机关"), true);
    label("zjPeriod", QStringLiteral("证件有效期"), true);
    // The result is used without a test because Age is looked up as a required column.
    label("Age", QStringLiteral("年龄"), false)->OnGetText = &TdmConnect::IntegerGetText;
    label("NativePlace", QStringLiteral("籍贯"), false);
    label("Education", QStringLiteral("文化程度"), false);
    label("Occupation", QStringLiteral("职业"), false);
    label("FromWhere", QStringLiteral("何处来"), false);
    label("ToWhere", QStringLiteral("前往地点"), false);
    label("ObjectOfStay", QStringLiteral("停留事由"), false);
    label("rjShiJian", QStringLiteral("入境时间"), false);
    label("rjDiDian", QStringLiteral("入境地点"), false);
    label("Nationality", QStringLiteral("国籍"), false);
    label("VisaTypeAndPeriod", QStringLiteral("签证种类及有效期"), false);
    label("ResidencePermit", QStringLiteral("居留证件有效期"), false);
    label("Address", QStringLiteral("国外永久地址"), false);
    label("strMemo", QStringLiteral("备注"), false);
}

// --- TLvKePhoto --------------------------------------------------------------------------------------------

namespace {

// Returns empty data for a null image. The result of save is not looked at here; SetPicture finds
// a failed encoding by decoding the bytes again.
QByteArray ToJpeg(const QImage &image, int quality = -1)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, hence the conversion to RGB32 first. A quality of 0 or less
    // becomes -1, the codec's default; 150 is cut to 100.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", quality > 0 ? qMin(quality, 100) : -1);
    return data;
}

} // namespace

void TLvKePhoto::SetPicture(const QImage &image, int quality)
{
    m_jpeg = ToJpeg(image, quality);
    // Decoding the new bytes makes the picture in memory the one that will be stored, compression
    // losses included.
    m_picture = QImage::fromData(m_jpeg, "JPEG");
    // Picture and bytes become empty together, so Save refuses them instead of replacing a good
    // photo with unreadable data.
    if (m_picture.isNull())
        m_jpeg.clear();
    Width = m_picture.width();
    Height = m_picture.height();
}

void TLvKePhoto::MakeBlank(int width, int height)
{
    // QImage is null for a zero or negative size, so each side is at least 1.
    QImage blank(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
    blank.fill(Qt::white);
    SetPicture(blank);
    // SetPicture has just set these from the image; the requested size is put back. For 0 by 0 the
    // picture is 1 by 1 while Width and Height stay 0.
    Width = width;
    Height = height;
}

// The returned reference points at the member, so it shows a later picture after the next load or
// save and must not outlive this object.
const QImage &TLvKePhoto::Load(int number, int width, int height)
{
    djlsh = number;
    Width = width;
    Height = height;
    QByteArray data;
    {
        const auto q = NewQuery();
        q->SQL.SetText(QStringLiteral(" select * from LvKePhoto where djlsh = :djlsh "));
        q->Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(number);
        q->Open();
        if (!q->IsEmpty()) {
            TField *photo = q->FieldByName(QStringLiteral("Photo"));
            if (!photo->IsNull())
                data = photo->AsBytes();
        }
    }
    // A missing row, a null Photo and data that cannot be decoded all arrive here as a null image
    // and get the blank picture.
    const QImage image = data.isEmpty() ? QImage() : QImage::fromData(data, "JPEG");
    if (image.isNull()) {
        MakeBlank(width, height);
    } else {
        // The stored bytes are kept as read, not encoded again, so saving them back costs no
        // quality.
        m_jpeg = data;
        m_picture = image;
        Width = image.width();
        Height = image.height();
    }
    return m_picture;
}

void TLvKePhoto::SaveToDataSet(TDataSet *ds) const
{
    Req(ds, "Photo")->SetAsBytes(m_jpeg);
    Req(ds, "djlsh")->SetAsInteger(djlsh);
}

void TLvKePhoto::Save()
{
    // Checked before the transaction starts, so an empty picture cannot cause the stored photo to
    // be deleted.
    if (m_picture.isNull() || m_jpeg.isEmpty())
        throw Exception(QStringLiteral("JpegImage is empty."));
    // The old photo goes only together with the new one's insert: a failed insert keeps it.
    QvTransaction([this] {
        TqvSqlParams p;
        p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
        g_SqlFunc->ExecSql(QStringLiteral(" delete from LvKePhoto where djlsh = :djlsh "), p);
        // A failed post leaves nothing: the query closes with its unposted row when it goes.
        const auto q = NewQuery();
        // The delete above has removed the stay's row, so this select comes back empty and serves
        // to give Append the table's columns.
        q->SQL.SetText(QStringLiteral(" select * from LvKePhoto where djlsh = :djlsh "));
        AssignSqlParams(&q->Parameters, p);
        q->Open();
        q->Append();
        SaveToDataSet(q.get());
        q->Post();
    });
}

bool TLvKePhoto::SaveBitmap(int number, const QImage &bitmap)
{
    if (bitmap.isNull())
        return false;
    SetPicture(bitmap);
    djlsh = number;
    Save();
    return true;
}

// A null picture returns false before any member changes; a picture that cannot be encoded raises
// in Save instead.
bool TLvKePhoto::SaveGraphic(int number, const QImage &picture, int quality)
{
    if (picture.isNull())
        return false;
    djlsh = number;
    // Passing this object's own Picture() with the default quality keeps the existing JPEG bytes
    // and avoids a second lossy compression; with quality 60 it is encoded anew. The copy matters
    // then, because SetPicture overwrites the member that the argument refers to.
    if (&picture != &m_picture || quality > 0)
        SetPicture(QImage(picture), quality);
    Save();
    return true;
}

TGuestInfo SaveIdCardToStay(int djlsh, const TIdCardFields &card, const QImage &photo)
{
    // The operator is stamped nowhere here, but the write is theirs.
    (void)g_LoginUser.GetOperatorIdOrName();
    // Declared outside the transaction so that the guest can be returned after the commit.
    TGuestInfo guest;
    QvTransaction([&] {
        const auto q = NewQuery();
        q->SQL.SetText(QStringLiteral(" select * from RuZhuDengJi where djlsh = :djlsh "));
        q->Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(djlsh);
        q->Open();
        if (q->IsEmpty())
            throw Exception(QStringLiteral("没有选择在住旅客。"));
        // The row is loaded before the card is applied, so columns the card does not carry, such
        // as Occupation or strMemo, are written back with their stored values.
        guest.LoadFromDataSet(q.get());
        guest.AssignIdCard(card);
        q->Edit();
        guest.SaveToDataSet(q.get());
        q->Post();
        // Without a photo on the card the stay keeps the one it has. An exception from SaveBitmap
        // passes out through this transaction too, which undoes the guest's posted columns.
        if (!photo.isNull()) {
            TLvKePhoto stored;
            stored.SaveBitmap(djlsh, photo);
        }
    });
    return guest;
}
