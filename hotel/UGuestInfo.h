#pragma once
// The guest of a stay (TGuestInfo: the identity and registration columns of the stay tables RuZhuDengJi
// and LvKeJieZhangJiLu) and the guest's photo (TLvKePhoto: one JPEG per stay in table LvKePhoto).
//
//     TGuestInfo g;  g.LoadFromDataSet(stays);          // the guest columns of the current stay row
//     stays->Edit(); g.SaveToDataSet(stays); stays->Post();
//     TLvKePhoto photo;  QImage pic = photo.Load(djlsh, 120, 160);   // white 120×160 when none is stored
//     photo.SaveGraphic(djlsh, scanned);                              // replaces the stay's photo
#include <QByteArray>
#include <QImage>
#include <QString>

class TDataSet;
class TqvSqlParams;

// What a read resident identity card gives (the card reader fills it after a successful read).
struct TIdCardFields {
    QString Name;
    QString Sex;
    QString Nation;
    QString BirthDay;
    QString Address;
    QString IdNumber;
    QString Dept;   // issuing office
    QString Period; // validity period
};

class TGuestInfo {
public:
    TGuestInfo();
    TGuestInfo(const TGuestInfo &) = default;
    TGuestInfo &operator=(const TGuestInfo &) = default;
    virtual ~TGuestInfo() = default;

    int djlsh;            // 登记流水号: the stay's registration serial
    int GuestKind;        // 旅客类别: guest kind — optional column: 0 domestic, 1 overseas Chinese, 2 foreign
    int GuestState;       // guest state — optional column
    QString LevelOfGuest; // guest level (VIP …)
    QString LvKeName;     // 旅客姓名: guest name
    QString Sex;          // sex
    QString Nation;       // 民族: ethnic group — optional column
    QString BirthDay;     // date of birth (as written)
    QString gnAddress;    // 国内地址: address on the identity card — optional column
    QString zjMingCheng;  // 证件名称: kind of identity document
    QString zjNumber;     // 证件号码: document number
    QString zjDept;       // 证件签发机关: issuing office — optional column
    QString zjPeriod;     // 证件有效期: validity period — optional column
    int Age;              // age
    QString NativePlace;  // 籍贯: native place
    QString Education;    // education
    QString Occupation;   // occupation
    QString FromWhere;    // arriving from
    QString ToWhere;      // going to
    QString ObjectOfStay; // purpose of stay
    QString rjShiJian;    // 入境时间: date of entry (foreigners)
    QString rjDiDian;     // 入境地点: port of entry
    QString Nationality;  // nationality
    QString VisaTypeAndPeriod; // visa type and validity
    QString ResidencePermit;   // residence permit
    QString Address;           // address
    QString strMemo;           // memo

    void Clear();
    // Reads djlsh, the optional columns the data set has (GuestKind becomes 0 first; an absent
    // GuestState, Nation, zjDept, zjPeriod or gnAddress keeps its value), then the other columns; texts
    // trimmed. A missing required column raises the data set's field-not-found error.
    void LoadFromDataSet(TDataSet *dataSet);
    // Writes every member but djlsh into the current row (in edit or insert state); optional columns only
    // when present.
    void SaveToDataSet(TDataSet *dataSet) const;
    // One named, typed parameter per guest column (texts trimmed; djlsh is the stay's).
    void SetSqlParams(TqvSqlParams &params) const;
    // Fills the guest from a read identity card: GuestKind 0, Nationality "中国", zjMingCheng "身份证" and
    // the card's trimmed texts; other members keep their values.
    void AssignIdCard(const TIdCardFields &card);
};

// Captions of the guest columns of a stay data set (optional columns only when present); Age blank for 0,
// GuestKind shown by name.
void SetGuestInfoCaptions(TDataSet *dataSet);

// The guest's photo: a JPEG picture stored under the stay's registration serial number.
class TLvKePhoto {
public:
    TLvKePhoto() = default;
    virtual ~TLvKePhoto() = default;
    TLvKePhoto(const TLvKePhoto &) = delete;
    TLvKePhoto &operator=(const TLvKePhoto &) = delete;

    int djlsh = 0; // 登记流水号: the stay's registration serial
    int Width = 0;
    int Height = 0;

    // The picture (null when empty) and its JPEG data.
    const QImage &Picture() const { return m_picture; }
    const QByteArray &JpegData() const { return m_jpeg; }

    // Loads the stay's photo; without a stored photo, or when the stored data is no JPEG, a white picture
    // of the given size. Width and Height take the picture's size.
    const QImage &Load(int djlsh, int width, int height);
    // A white picture of that size, as a JPEG; nothing is stored.
    void MakeBlank(int width, int height);
    // Writes djlsh and the JPEG into the current row of a LvKePhoto data set (in insert or edit state).
    void SaveToDataSet(TDataSet *dataSet) const;
    // Replaces the stay's row of LvKePhoto with the picture (delete and insert together); raises
    // "JpegImage is empty." for an empty picture.
    void Save();
    // Store a picture as the stay's photo; false for a null picture. SaveGraphic compresses at the JPEG
    // quality 1..100 (-1: the codec's default).
    bool SaveBitmap(int djlsh, const QImage &bitmap);
    bool SaveGraphic(int djlsh, const QImage &picture, int quality = -1);

private:
    void SetPicture(const QImage &image, int quality = -1); // converts to JPEG and keeps the decoded JPEG

    QImage m_picture;
    QByteArray m_jpeg;
};

// Copies a read identity card into the in-house stay's guest columns (TGuestInfo::AssignIdCard over the
// stored row) and, when the card gave one, its photo as the stay's photo, in one transaction; returns the
// guest as stored. Raises "没有选择在住旅客。" when the stay is not in house and the lock message while
// nobody is logged in; a failure leaves the row and the photo as they were.
TGuestInfo SaveIdCardToStay(int djlsh, const TIdCardFields &card, const QImage &photo);
