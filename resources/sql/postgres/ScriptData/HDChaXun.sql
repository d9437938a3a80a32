CREATE TABLE HDChaXun (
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
CREATE INDEX IX_HDChaXun_startDateTime ON HDChaXun (startDateTime)
go
CREATE INDEX IX_HDChaXun_UserName_startDateTime ON HDChaXun (UserName, startDateTime)
go
CREATE INDEX IX_HDChaXun_PhoneNum_startDateTime ON HDChaXun (PhoneNum, startDateTime)
go
CREATE INDEX IX_HDChaXun_Account_startDateTime ON HDChaXun (Account, startDateTime)
go
