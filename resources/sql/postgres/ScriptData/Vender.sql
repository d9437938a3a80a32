CREATE TABLE Vender (
    Id serial PRIMARY KEY,
    VenderId int NOT NULL,
    VenderName citext,
    Area citext,
    Address citext,
    PostCode citext,
    PhoneNum citext,
    FaxNum citext,
    JuridicalPerson citext,
    WebAddress citext,
    Email citext,
    ContactPerson citext,
    ContactPhone citext,
    ContactMobile citext,
    ContactEmail citext,
    TaxCode citext,
    BankName citext,
    AccountName citext,
    BankAccount citext,
    StrMemo citext
)
go
CREATE UNIQUE INDEX UX_Vender_VenderId ON Vender (VenderId)
go
