CREATE TABLE gjhd (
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
CREATE INDEX IX_gjhd_startDateTime ON gjhd (startDateTime)
go
CREATE INDEX IX_gjhd_UserName_startDateTime ON gjhd (UserName, startDateTime)
go
CREATE INDEX IX_gjhd_PhoneNum_startDateTime ON gjhd (PhoneNum, startDateTime)
go
CREATE INDEX IX_gjhd_Account_startDateTime ON gjhd (Account, startDateTime)
go
