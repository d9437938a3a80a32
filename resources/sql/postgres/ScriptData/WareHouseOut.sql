CREATE TABLE WareHouseOut (
    Id serial PRIMARY KEY,
    djNum int DEFAULT 0,
    HouseId int DEFAULT 0,
    HouseName citext,
    OutCode citext,
    kindId int DEFAULT 0,
    WareKind citext,
    WareId int DEFAULT 0,
    WareCode citext,
    WareName citext,
    UnitName citext,
    OutCount int DEFAULT 0,
    UnitCost numeric(19,4) DEFAULT 0,
    PayMoney numeric(19,4) DEFAULT 0,
    UnitPrice numeric(19,4) DEFAULT 0,
    SellMoney numeric(19,4) DEFAULT 0,
    TaxKind int DEFAULT 0,
    TaxRate double precision DEFAULT 0,
    GainBeforeTax numeric(19,4) DEFAULT 0,
    Tax numeric(19,4) DEFAULT 0,
    GainAfterTax numeric(19,4) DEFAULT 0,
    djTime timestamp(0),
    OutTime timestamp(0),
    Customer citext,
    djYuan citext,
    PermitBy citext,
    ExecuteBy citext,
    strMemo citext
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
