CREATE TABLE WareHouseIn (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djNum int NOT NULL,
    HouseId int DEFAULT 0,
    HouseName varchar(100) COLLATE NOCASE,
    InCode varchar(100) COLLATE NOCASE,
    kindId int DEFAULT 0,
    WareKind varchar(100) COLLATE NOCASE,
    WareId int DEFAULT 0,
    WareCode varchar(100) COLLATE NOCASE,
    WareName varchar(100) COLLATE NOCASE,
    UnitName varchar(100) COLLATE NOCASE,
    InCount int DEFAULT 0,
    CurCount int DEFAULT 0,
    UnitCost money DEFAULT 0,
    PayMoney money DEFAULT 0,
    UnitPrice money DEFAULT 0,
    TaxKind int DEFAULT 0,
    TaxRate float DEFAULT 0,
    Vender varchar(100) COLLATE NOCASE,
    InvoiceKind varchar(100) COLLATE NOCASE,
    InvoiceNum varchar(100) COLLATE NOCASE,
    djTime datetime,
    djYuan varchar(100) COLLATE NOCASE,
    PermitBy varchar(100) COLLATE NOCASE,
    ExecuteBy varchar(100) COLLATE NOCASE,
    strMemo text COLLATE NOCASE
)
go
CREATE UNIQUE INDEX UX_WareHouseIn_djNum ON WareHouseIn (djNum)
go
CREATE INDEX IX_WareHouseIn_InCode ON WareHouseIn (InCode)
go
CREATE INDEX IX_WareHouseIn_HouseId_kindId_WareId ON WareHouseIn (HouseId, kindId, WareId, InCount, UnitCost,
    CurCount, djNum)
go
CREATE INDEX IX_WareHouseIn_djTime ON WareHouseIn (djTime)
go
