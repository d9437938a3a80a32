CREATE TABLE pthd (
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
CREATE INDEX IX_pthd_startDateTime ON pthd (startDateTime)
go
CREATE INDEX IX_pthd_UserName_startDateTime ON pthd (UserName, startDateTime)
go
CREATE INDEX IX_pthd_PhoneNum_startDateTime ON pthd (PhoneNum, startDateTime)
go
CREATE INDEX IX_pthd_Account_startDateTime ON pthd (Account, startDateTime)
go
