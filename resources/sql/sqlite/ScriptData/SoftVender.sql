CREATE TABLE SoftVender (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    CompanyName varchar(100) COLLATE NOCASE,
    Area varchar(100) COLLATE NOCASE,
    Address varchar(200) COLLATE NOCASE,
    PostCode varchar(20) COLLATE NOCASE,
    PhoneNum varchar(50) COLLATE NOCASE,
    FaxNum varchar(50) COLLATE NOCASE,
    WebSite varchar(100) COLLATE NOCASE,
    Email varchar(100) COLLATE NOCASE,
    ContactPerson varchar(50) COLLATE NOCASE
)
go
