CREATE TABLE DanWeiZhiChu (
    Id serial PRIMARY KEY,
    djNum int DEFAULT 0,
    BuMenName citext,
    Invoicekind citext,
    InvoiceNum citext,
    PayItemName citext,
    PayTime timestamp(0),
    PayOutMoney numeric(19,4) DEFAULT 0,
    Company citext,
    Payee citext,
    ExecuteBy citext,
    PermitBy citext,
    djTime timestamp(0),
    djYuan citext,
    StrMemo citext,
    ModifyYuan citext,
    ModifyTime timestamp(0)
)
go
CREATE INDEX IX_DanWeiZhiChu_BuMenName ON DanWeiZhiChu (BuMenName)
go
CREATE UNIQUE INDEX UX_DanWeiZhiChu_djNum ON DanWeiZhiChu (djNum)
go
