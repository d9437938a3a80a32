CREATE TABLE HdTongJi (
    id serial PRIMARY KEY,
    PhoneNum citext,
    UserName citext,
    Dept citext,
    Account citext,
    AccountUser citext,
    AgreeNum citext,
    QSSJ timestamp(0),
    ZZSJ timestamp(0),
    gjCS int DEFAULT 0,
    gnCS int DEFAULT 0,
    bdCS int DEFAULT 0,
    ipCS int DEFAULT 0,
    ptCS int DEFAULT 0,
    gjMoney numeric(19,4) DEFAULT 0,
    gnMoney numeric(19,4) DEFAULT 0,
    bdMoney numeric(19,4) DEFAULT 0,
    ipMoney numeric(19,4) DEFAULT 0,
    ptMoney numeric(19,4) DEFAULT 0,
    sumMoney numeric(19,4) DEFAULT 0
)
go
CREATE INDEX IX_HdTongJi_PhoneNum ON HdTongJi (PhoneNum)
go
