CREATE TABLE nxhd (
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
CREATE INDEX IX_nxhd_startDateTime ON nxhd (startDateTime)
go
CREATE INDEX IX_nxhd_UserName_startDateTime ON nxhd (UserName, startDateTime)
go
CREATE INDEX IX_nxhd_PhoneNum_startDateTime ON nxhd (PhoneNum, startDateTime)
go
CREATE INDEX IX_nxhd_Account_startDateTime ON nxhd (Account, startDateTime)
go
