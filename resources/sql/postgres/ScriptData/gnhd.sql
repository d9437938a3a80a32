CREATE TABLE gnhd (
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
CREATE INDEX IX_gnhd_startDateTime ON gnhd (startDateTime)
go
CREATE INDEX IX_gnhd_UserName_startDateTime ON gnhd (UserName, startDateTime)
go
CREATE INDEX IX_gnhd_PhoneNum_startDateTime ON gnhd (PhoneNum, startDateTime)
go
CREATE INDEX IX_gnhd_Account_startDateTime ON gnhd (Account, startDateTime)
go
