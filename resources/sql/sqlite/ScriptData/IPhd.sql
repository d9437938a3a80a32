CREATE TABLE IPhd (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    PhoneNum varchar(50) COLLATE NOCASE,
    Account varchar(100) COLLATE NOCASE,
    AccountUser varchar(100) COLLATE NOCASE,
    BAccount bit DEFAULT 0,
    UserName varchar(100) COLLATE NOCASE,
    Dept varchar(100) COLLATE NOCASE,
    AgreeNum varchar(50) COLLATE NOCASE,
    Trk varchar(20) COLLATE NOCASE,
    callNum varchar(100) COLLATE NOCASE,
    callPlace varchar(100) COLLATE NOCASE,
    startDateTime datetime,
    Duration varchar(20) COLLATE NOCASE,
    coefficient varchar(20) COLLATE NOCASE,
    callMoney float DEFAULT 0
)
go
CREATE INDEX IX_IPhd_startDateTime ON IPhd (startDateTime)
go
CREATE INDEX IX_IPhd_UserName_startDateTime ON IPhd (UserName, startDateTime)
go
CREATE INDEX IX_IPhd_PhoneNum_startDateTime ON IPhd (PhoneNum, startDateTime)
go
CREATE INDEX IX_IPhd_Account_startDateTime ON IPhd (Account, startDateTime)
go
