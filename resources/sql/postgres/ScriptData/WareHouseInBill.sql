CREATE TABLE WareHouseInBill (
    HouseId int DEFAULT 0,
    HouseName citext,
    InCode citext NOT NULL,
    PayMoney numeric(19,4) DEFAULT 0,
    djTime timestamp(0),
    djYuan citext,
    PermitBy citext,
    ExecuteBy citext,
    strMemo citext,
    CONSTRAINT PK_WareHouseInBill PRIMARY KEY (InCode)
)
go
CREATE INDEX IX_WareHouseInBill_djTime ON WareHouseInBill (djTime)
go
