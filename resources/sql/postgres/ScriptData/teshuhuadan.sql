CREATE TABLE teshuhuadan (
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
CREATE INDEX IX_teshuhuadan_startDateTime ON teshuhuadan (startDateTime)
go
CREATE INDEX IX_teshuhuadan_UserName_startDateTime ON teshuhuadan (UserName, startDateTime)
go
CREATE INDEX IX_teshuhuadan_PhoneNum_startDateTime ON teshuhuadan (PhoneNum, startDateTime)
go
CREATE INDEX IX_teshuhuadan_Account_startDateTime ON teshuhuadan (Account, startDateTime)
go
