CREATE TABLE teshuhuadan (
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
CREATE INDEX IX_teshuhuadan_startDateTime ON teshuhuadan (startDateTime)
go
CREATE INDEX IX_teshuhuadan_UserName_startDateTime ON teshuhuadan (UserName, startDateTime)
go
CREATE INDEX IX_teshuhuadan_PhoneNum_startDateTime ON teshuhuadan (PhoneNum, startDateTime)
go
CREATE INDEX IX_teshuhuadan_Account_startDateTime ON teshuhuadan (Account, startDateTime)
go
