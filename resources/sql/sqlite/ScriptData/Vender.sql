CREATE TABLE Vender (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    VenderId int NOT NULL,
    VenderName varchar(100) COLLATE NOCASE,
    Area varchar(100) COLLATE NOCASE,
    Address varchar(100) COLLATE NOCASE,
    PostCode varchar(100) COLLATE NOCASE,
    PhoneNum varchar(100) COLLATE NOCASE,
    FaxNum varchar(100) COLLATE NOCASE,
    JuridicalPerson varchar(100) COLLATE NOCASE,
    WebAddress varchar(100) COLLATE NOCASE,
    Email varchar(100) COLLATE NOCASE,
    ContactPerson varchar(100) COLLATE NOCASE,
    ContactPhone varchar(100) COLLATE NOCASE,
    ContactMobile varchar(100) COLLATE NOCASE,
    ContactEmail varchar(100) COLLATE NOCASE,
    TaxCode varchar(100) COLLATE NOCASE,
    BankName varchar(100) COLLATE NOCASE,
    AccountName varchar(100) COLLATE NOCASE,
    BankAccount varchar(100) COLLATE NOCASE,
    StrMemo text COLLATE NOCASE
)
go
CREATE UNIQUE INDEX UX_Vender_VenderId ON Vender (VenderId)
go
