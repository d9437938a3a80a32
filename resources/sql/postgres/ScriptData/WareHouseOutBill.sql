CREATE TABLE WareHouseOutBill (
    HouseId int DEFAULT 0,
    HouseName citext,
    OutCode citext NOT NULL,
    PayMoney numeric(19,4) DEFAULT 0,
    SellMoney numeric(19,4) DEFAULT 0,
    GainBeforeTax numeric(19,4) DEFAULT 0,
    Tax numeric(19,4) DEFAULT 0,
    GainAfterTax numeric(19,4) DEFAULT 0,
    Customer citext,
    OutTime timestamp(0),
    djYuan citext,
    PermitBy citext,
    ExecuteBy citext,
    strMemo citext,
    CONSTRAINT PK_WareHouseOutBill PRIMARY KEY (OutCode)
)
go
CREATE INDEX IX_WareHouseOutBill_OutTime ON WareHouseOutBill (OutTime)
go
