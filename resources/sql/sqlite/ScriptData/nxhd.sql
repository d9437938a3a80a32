CREATE TABLE nxhd (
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
CREATE INDEX IX_nxhd_startDateTime ON nxhd (startDateTime)
go
CREATE INDEX IX_nxhd_UserName_startDateTime ON nxhd (UserName, startDateTime)
go
CREATE INDEX IX_nxhd_PhoneNum_startDateTime ON nxhd (PhoneNum, startDateTime)
go
CREATE INDEX IX_nxhd_Account_startDateTime ON nxhd (Account, startDateTime)
go
