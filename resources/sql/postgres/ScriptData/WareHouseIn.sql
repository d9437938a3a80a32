CREATE TABLE WareHouseIn (
    Id serial PRIMARY KEY,
    djNum int NOT NULL,
    HouseId int DEFAULT 0,
    HouseName citext,
    InCode citext,
    kindId int DEFAULT 0,
    WareKind citext,
    WareId int DEFAULT 0,
    WareCode citext,
    WareName citext,
    UnitName citext,
    InCount int DEFAULT 0,
    CurCount int DEFAULT 0,
    UnitCost numeric(19,4) DEFAULT 0,
    PayMoney numeric(19,4) DEFAULT 0,
    UnitPrice numeric(19,4) DEFAULT 0,
    TaxKind int DEFAULT 0,
    TaxRate double precision DEFAULT 0,
    Vender citext,
    InvoiceKind citext,
    InvoiceNum citext,
    djTime timestamp(0),
    djYuan citext,
    PermitBy citext,
    ExecuteBy citext,
    strMemo citext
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
