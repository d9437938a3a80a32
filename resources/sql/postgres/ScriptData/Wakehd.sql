CREATE TABLE Wakehd (
    id serial PRIMARY KEY,
    PhoneNum citext,
    Account citext,
    AccountUser citext,
    BAccount boolean DEFAULT false,
    UserName citext,
    Dept citext,
    AgreeNum citext,
    Trk citext,
    callNum citext,
    callPlace citext,
    startDateTime timestamp(0),
    Duration citext,
    coefficient citext,
    callMoney double precision DEFAULT 0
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
