CREATE TABLE WareHouseState (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    HouseId int DEFAULT 0,
    HouseName varchar(100) COLLATE NOCASE,
    kindId int DEFAULT 0,
    WareKind varchar(100) COLLATE NOCASE,
    WareId int DEFAULT 0,
    WareCode varchar(100) COLLATE NOCASE,
    WareName varchar(100) COLLATE NOCASE,
    UnitName varchar(100) COLLATE NOCASE,
    InCount int DEFAULT 0,
    PayMoney money DEFAULT 0,
    AveUnitCost money DEFAULT 0,
    CurCount int DEFAULT 0,
    OutCount int DEFAULT 0,
    SellMoney money DEFAULT 0,
    AveUnitPrice money DEFAULT 0,
    GainBeforeTax money DEFAULT 0,
    Tax money DEFAULT 0,
    GainAfterTax money DEFAULT 0
)
go
