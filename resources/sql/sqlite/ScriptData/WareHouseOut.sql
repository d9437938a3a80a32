CREATE TABLE WareHouseOut (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djNum int DEFAULT 0,
    HouseId int DEFAULT 0,
    HouseName varchar(100) COLLATE NOCASE,
    OutCode varchar(100) COLLATE NOCASE,
    kindId int DEFAULT 0,
    WareKind varchar(100) COLLATE NOCASE,
    WareId int DEFAULT 0,
    WareCode varchar(100) COLLATE NOCASE,
    WareName varchar(100) COLLATE NOCASE,
    UnitName varchar(100) COLLATE NOCASE,
    OutCount int DEFAULT 0,
    UnitCost money DEFAULT 0,
    PayMoney money DEFAULT 0,
    UnitPrice money DEFAULT 0,
    SellMoney money DEFAULT 0,
    TaxKind int DEFAULT 0,
    TaxRate float DEFAULT 0,
    GainBeforeTax money DEFAULT 0,
    Tax money DEFAULT 0,
    GainAfterTax money DEFAULT 0,
    djTime datetime,
    OutTime datetime,
    Customer varchar(100) COLLATE NOCASE,
    djYuan varchar(100) COLLATE NOCASE,
    PermitBy varchar(100) COLLATE NOCASE,
    ExecuteBy varchar(100) COLLATE NOCASE,
    strMemo text COLLATE NOCASE
)
go
CREATE INDEX IX_WareHouseOut_djNum ON WareHouseOut (djNum)
go
CREATE INDEX IX_WareHouseOut_OutCode ON WareHouseOut (OutCode)
go
CREATE INDEX IX_WareHouseOut_HouseId_kindId_WareId ON WareHouseOut (HouseId, kindId, WareId, OutCount, UnitPrice,
    GainBeforeTax, Tax, GainAfterTax)
go
CREATE INDEX IX_WareHouseOut_OutTime ON WareHouseOut (OutTime)
go
