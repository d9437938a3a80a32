CREATE TABLE DanWeiZhiChu (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djNum int DEFAULT 0,
    BuMenName varchar(100) COLLATE NOCASE,
    Invoicekind varchar(50) COLLATE NOCASE,
    InvoiceNum varchar(50) COLLATE NOCASE,
    PayItemName varchar(100) COLLATE NOCASE,
    PayTime datetime,
    PayOutMoney money DEFAULT 0,
    Company varchar(100) COLLATE NOCASE,
    Payee varchar(50) COLLATE NOCASE,
    ExecuteBy varchar(50) COLLATE NOCASE,
    PermitBy varchar(50) COLLATE NOCASE,
    djTime datetime,
    djYuan varchar(50) COLLATE NOCASE,
    StrMemo text COLLATE NOCASE,
    ModifyYuan varchar(50) COLLATE NOCASE,
    ModifyTime datetime
)
go
CREATE INDEX IX_DanWeiZhiChu_BuMenName ON DanWeiZhiChu (BuMenName)
go
CREATE UNIQUE INDEX UX_DanWeiZhiChu_djNum ON DanWeiZhiChu (djNum)
go
