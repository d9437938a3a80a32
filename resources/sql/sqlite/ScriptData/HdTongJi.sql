CREATE TABLE HdTongJi (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    PhoneNum varchar(50) COLLATE NOCASE,
    UserName varchar(100) COLLATE NOCASE,
    Dept varchar(100) COLLATE NOCASE,
    Account varchar(100) COLLATE NOCASE,
    AccountUser varchar(100) COLLATE NOCASE,
    AgreeNum varchar(50) COLLATE NOCASE,
    QSSJ datetime,
    ZZSJ datetime,
    gjCS int DEFAULT 0,
    gnCS int DEFAULT 0,
    bdCS int DEFAULT 0,
    ipCS int DEFAULT 0,
    ptCS int DEFAULT 0,
    gjMoney money DEFAULT 0,
    gnMoney money DEFAULT 0,
    bdMoney money DEFAULT 0,
    ipMoney money DEFAULT 0,
    ptMoney money DEFAULT 0,
    sumMoney money DEFAULT 0
)
go
CREATE INDEX IX_HdTongJi_PhoneNum ON HdTongJi (PhoneNum)
go
