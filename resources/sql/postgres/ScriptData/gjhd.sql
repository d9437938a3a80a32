CREATE TABLE gjhd (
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
CREATE INDEX IX_gjhd_startDateTime ON gjhd (startDateTime)
go
CREATE INDEX IX_gjhd_UserName_startDateTime ON gjhd (UserName, startDateTime)
go
CREATE INDEX IX_gjhd_PhoneNum_startDateTime ON gjhd (PhoneNum, startDateTime)
go
CREATE INDEX IX_gjhd_Account_startDateTime ON gjhd (Account, startDateTime)
go
