CREATE TABLE WareHouseOutBill (
    HouseId int DEFAULT 0,
    HouseName varchar(100) COLLATE NOCASE,
    OutCode varchar(100) COLLATE NOCASE NOT NULL,
    PayMoney money DEFAULT 0,
    SellMoney money DEFAULT 0,
    GainBeforeTax money DEFAULT 0,
    Tax money DEFAULT 0,
    GainAfterTax money DEFAULT 0,
    Customer varchar(100) COLLATE NOCASE,
    OutTime datetime,
    djYuan varchar(100) COLLATE NOCASE,
    PermitBy varchar(100) COLLATE NOCASE,
    ExecuteBy varchar(100) COLLATE NOCASE,
    strMemo text COLLATE NOCASE,
    CONSTRAINT PK_WareHouseOutBill PRIMARY KEY (OutCode)
)
go
CREATE INDEX IX_WareHouseOutBill_OutTime ON WareHouseOutBill (OutTime)
go
