CREATE TABLE IPhd (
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
CREATE INDEX IX_IPhd_startDateTime ON IPhd (startDateTime)
go
CREATE INDEX IX_IPhd_UserName_startDateTime ON IPhd (UserName, startDateTime)
go
CREATE INDEX IX_IPhd_PhoneNum_startDateTime ON IPhd (PhoneNum, startDateTime)
go
CREATE INDEX IX_IPhd_Account_startDateTime ON IPhd (Account, startDateTime)
go
