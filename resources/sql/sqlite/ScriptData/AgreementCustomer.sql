CREATE TABLE AgreementCustomer (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    AgreementCode varchar(50) COLLATE NOCASE NOT NULL,
    JDDX varchar(100) COLLATE NOCASE,
    SalesMan varchar(100) COLLATE NOCASE,
    jddxPhone varchar(100) COLLATE NOCASE,
    jddxEmail varchar(100) COLLATE NOCASE,
    lxDanWei varchar(100) COLLATE NOCASE,
    lxRen varchar(100) COLLATE NOCASE,
    lxPhone varchar(100) COLLATE NOCASE,
    lxEmail varchar(100) COLLATE NOCASE,
    JieDaiRen varchar(100) COLLATE NOCASE,
    jzDanWei varchar(100) COLLATE NOCASE,
    jzFuZeRen varchar(100) COLLATE NOCASE,
    Address varchar(200) COLLATE NOCASE,
    strMemo text COLLATE NOCASE
)
go
CREATE UNIQUE INDEX UX_AgreementCustomer_AgreementCode ON AgreementCustomer (AgreementCode)
go
