#include "hotel/UGuestInfo.h"

#include "hotel/UStayDbHelpers.h"
#include "core/UdmConnect.h"
#include "hotel/Udmtolq.h"

#include <QBuffer>

using namespace hotelstay;

// --- TGuestInfo -------------------------------------------------------------------------------------------

TGuestInfo::TGuestInfo()
{
    Clear();
}

void TGuestInfo::Clear()
{
    djlsh = 0;
    GuestKind = 0;
    GuestState = 0;
    Age = 0;
    for (QString *s :
         {&LevelOfGuest, &LvKeName,     &Sex,       &Nation,      &BirthDay,    &gnAddress,         &zjMingCheng,
          &zjNumber,     &zjDept,       &zjPeriod,  &NativePlace, &Education,   &Occupation,        &FromWhere,
          &ToWhere,      &ObjectOfStay, &rjShiJian, &rjDiDian,    &Nationality, &VisaTypeAndPeriod, &ResidencePermit,
          &Address,      &strMemo})
        s->clear();
}

void TGuestInfo::LoadFromDataSet(TDataSet *ds)
{
    djlsh = Req(ds, "djlsh")->AsInteger();
    GuestKind = 0;
    if (TField *f = Opt(ds, "GuestKind"))
        GuestKind = f->AsInteger();
    if (TField *f = Opt(ds, "GuestState"))
        GuestState = f->AsInteger();
    if (TField *f = Opt(ds, "Nation"))
        Nation = f->AsString().trimmed();
    if (TField *f = Opt(ds, "zjDept"))
        zjDept = f->AsString().trimmed();
    if (TField *f = Opt(ds, "zjPeriod"))
        zjPeriod = f->AsString().trimmed();
    if (TField *f = Opt(ds, "gnAddress"))
        gnAddress = f->AsString().trimmed();
    LevelOfGuest = Trimmed(ds, "LevelOfGuest");
    LvKeName = Trimmed(ds, "LvKeName");
    Sex = Trimmed(ds, "Sex");
    BirthDay = Trimmed(ds, "BirthDay");
    zjMingCheng = Trimmed(ds, "zjMingCheng");
    zjNumber = Trimmed(ds, "zjNumber");
    Age = Req(ds, "Age")->AsInteger();
    NativePlace = Trimmed(ds, "NativePlace");
    Education = Trimmed(ds, "Education");
    Occupation = Trimmed(ds, "Occupation");
    FromWhere = Trimmed(ds, "FromWhere");
    ToWhere = Trimmed(ds, "ToWhere");
    ObjectOfStay = Trimmed(ds, "ObjectOfStay");
    rjShiJian = Trimmed(ds, "rjShiJian");
    rjDiDian = Trimmed(ds, "rjDiDian");
    Nationality = Trimmed(ds, "Nationality");
    VisaTypeAndPeriod = Trimmed(ds, "VisaTypeAndPeriod");
    ResidencePermit = Trimmed(ds, "ResidencePermit");
    Address = Trimmed(ds, "Address");
    strMemo = Trimmed(ds, "strMemo");
}

void TGuestInfo::SaveToDataSet(TDataSet *ds) const
{
    if (TField *f = Opt(ds, "GuestKind"))
        f->SetAsInteger(GuestKind);
    if (TField *f = Opt(ds, "GuestState"))
        f->SetAsInteger(GuestState);
    if (TField *f = Opt(ds, "Nation"))
        f->SetAsString(Nation);
    if (TField *f = Opt(ds, "zjDept"))
        f->SetAsString(zjDept);
    if (TField *f = Opt(ds, "zjPeriod"))
        f->SetAsString(zjPeriod);
    if (TField *f = Opt(ds, "gnAddress"))
        f->SetAsString(gnAddress);
    Req(ds, "LevelOfGuest")->SetAsString(LevelOfGuest);
    Req(ds, "LvKeName")->SetAsString(LvKeName);
    Req(ds, "Sex")->SetAsString(Sex);
    Req(ds, "BirthDay")->SetAsString(BirthDay);
    Req(ds, "zjMingCheng")->SetAsString(zjMingCheng);
    Req(ds, "zjNumber")->SetAsString(zjNumber);
    Req(ds, "Age")->SetAsInteger(Age);
    Req(ds, "NativePlace")->SetAsString(NativePlace);
    Req(ds, "Education")->SetAsString(Education);
    Req(ds, "Occupation")->SetAsString(Occupation);
    Req(ds, "FromWhere")->SetAsString(FromWhere);
    Req(ds, "ToWhere")->SetAsString(ToWhere);
    Req(ds, "ObjectOfStay")->SetAsString(ObjectOfStay);
    Req(ds, "rjShiJian")->SetAsString(rjShiJian);
    Req(ds, "rjDiDian")->SetAsString(rjDiDian);
    Req(ds, "Nationality")->SetAsString(Nationality);
    Req(ds, "VisaTypeAndPeriod")->SetAsString(VisaTypeAndPeriod);
    Req(ds, "ResidencePermit")->SetAsString(ResidencePermit);
    Req(ds, "Address")->SetAsString(Address);
    Req(ds, "strMemo")->SetAsString(strMemo);
}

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
    auto label = [ds](const char *name, const QString &caption, bool optional) {
        TField *f = optional ? Opt(ds, name) : Req(ds, name);
        if (f)
            f->SetDisplayLabel(caption);
        return f;
    };
    if (TField *f = label("GuestKind", QStringLiteral("旅客类别"), true)) {
        AttachGetText(f, &Tdmtolq::GuestKindGetText);
        AttachSetText(f, &Tdmtolq::GuestKindSetText);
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

QByteArray ToJpeg(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG");
    return data;
}

} // namespace

void TLvKePhoto::SetPicture(const QImage &image)
{
    m_jpeg = ToJpeg(image);
    m_picture = QImage::fromData(m_jpeg, "JPEG");
    if (m_picture.isNull())
        m_jpeg.clear();
    Width = m_picture.width();
    Height = m_picture.height();
}

void TLvKePhoto::MakeBlank(int width, int height)
{
    QImage blank(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
    blank.fill(Qt::white);
    SetPicture(blank);
    Width = width;
    Height = height;
}

const QImage &TLvKePhoto::Load(int number, int width, int height)
{
    djlsh = number;
    Width = width;
    Height = height;
    TADOQuery *q = dmtolq->query.get();
    q->Close();
    q->SQL.SetText(QStringLiteral(" select * from LvKePhoto where djlsh = %1 ").arg(number));
    QByteArray data;
    try {
        q->Open();
        if (!q->IsEmpty()) {
            TField *photo = q->FieldByName(QStringLiteral("Photo"));
            if (!photo->IsNull())
                data = photo->AsBytes();
        }
        q->Close();
    } catch (...) {
        q->Close();
        throw;
    }
    const QImage image = data.isEmpty() ? QImage() : QImage::fromData(data, "JPEG");
    if (image.isNull()) {
        MakeBlank(width, height);
    } else {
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
    if (m_picture.isNull() || m_jpeg.isEmpty())
        throw Exception(QStringLiteral("JpegImage is empty."));
    // The old photo goes only together with the new one's insert: a failed insert keeps it.
    QvTransaction([this] {
        g_SqlFunc->ExecSql(QStringLiteral(" delete from LvKePhoto where djlsh = %1 ").arg(djlsh));
        TADOQuery *q = dmtolq->query.get();
        q->Close();
        q->SQL.SetText(QStringLiteral(" select * from LvKePhoto where djlsh = %1 ").arg(djlsh));
        try {
            q->Open();
            q->Append();
            SaveToDataSet(q);
            q->Post();
            q->Close();
        } catch (...) {
            if (q->Active()) {
                if (q->State() == dsInsert || q->State() == dsEdit)
                    q->Cancel();
                q->Close();
            }
            throw;
        }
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

bool TLvKePhoto::SaveGraphic(int number, const QImage &picture)
{
    if (picture.isNull())
        return false;
    djlsh = number;
    if (&picture != &m_picture)
        SetPicture(picture);
    Save();
    return true;
}
