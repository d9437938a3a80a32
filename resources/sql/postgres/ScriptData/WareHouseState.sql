CREATE TABLE WareHouseState (
    Id serial PRIMARY KEY,
    HouseId int DEFAULT 0,
    HouseName citext,
    kindId int DEFAULT 0,
    WareKind citext,
    WareId int DEFAULT 0,
    WareCode citext,
    WareName citext,
    UnitName citext,
    InCount int DEFAULT 0,
    PayMoney numeric(19,4) DEFAULT 0,
    AveUnitCost numeric(19,4) DEFAULT 0,
    CurCount int DEFAULT 0,
    OutCount int DEFAULT 0,
    SellMoney numeric(19,4) DEFAULT 0,
    AveUnitPrice numeric(19,4) DEFAULT 0,
    GainBeforeTax numeric(19,4) DEFAULT 0,
    Tax numeric(19,4) DEFAULT 0,
    GainAfterTax numeric(19,4) DEFAULT 0
)
go
