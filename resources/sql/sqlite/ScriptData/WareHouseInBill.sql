CREATE TABLE WareHouseInBill (
    HouseId int DEFAULT 0,
    HouseName varchar(100) COLLATE NOCASE,
    InCode varchar(100) COLLATE NOCASE NOT NULL,
    PayMoney money DEFAULT 0,
    djTime datetime,
    djYuan varchar(100) COLLATE NOCASE,
    PermitBy varchar(100) COLLATE NOCASE,
    ExecuteBy varchar(100) COLLATE NOCASE,
    strMemo text COLLATE NOCASE,
    CONSTRAINT PK_WareHouseInBill PRIMARY KEY (InCode)
)
go
CREATE INDEX IX_WareHouseInBill_djTime ON WareHouseInBill (djTime)
go
