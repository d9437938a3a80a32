CREATE TABLE Wakehd (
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
CREATE INDEX IX_Wakehd_startDateTime ON Wakehd (startDateTime)
go
CREATE INDEX IX_Wakehd_UserName_startDateTime ON Wakehd (UserName, startDateTime)
go
CREATE INDEX IX_Wakehd_PhoneNum_startDateTime ON Wakehd (PhoneNum, startDateTime)
go
CREATE INDEX IX_Wakehd_Account_startDateTime ON Wakehd (Account, startDateTime)
go
