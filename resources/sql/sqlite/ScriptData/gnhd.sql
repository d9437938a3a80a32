CREATE TABLE gnhd (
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
CREATE INDEX IX_gnhd_startDateTime ON gnhd (startDateTime)
go
CREATE INDEX IX_gnhd_UserName_startDateTime ON gnhd (UserName, startDateTime)
go
CREATE INDEX IX_gnhd_PhoneNum_startDateTime ON gnhd (PhoneNum, startDateTime)
go
CREATE INDEX IX_gnhd_Account_startDateTime ON gnhd (Account, startDateTime)
go
