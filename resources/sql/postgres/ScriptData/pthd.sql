CREATE TABLE pthd (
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
CREATE INDEX IX_pthd_startDateTime ON pthd (startDateTime)
go
CREATE INDEX IX_pthd_UserName_startDateTime ON pthd (UserName, startDateTime)
go
CREATE INDEX IX_pthd_PhoneNum_startDateTime ON pthd (PhoneNum, startDateTime)
go
CREATE INDEX IX_pthd_Account_startDateTime ON pthd (Account, startDateTime)
go
