CREATE TABLE Cominghd (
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
CREATE INDEX IX_Cominghd_startDateTime ON Cominghd (startDateTime)
go
CREATE INDEX IX_Cominghd_UserName_startDateTime ON Cominghd (UserName, startDateTime)
go
CREATE INDEX IX_Cominghd_PhoneNum_startDateTime ON Cominghd (PhoneNum, startDateTime)
go
CREATE INDEX IX_Cominghd_Account_startDateTime ON Cominghd (Account, startDateTime)
go
