CREATE TABLE YinYeTingHD (
    id serial PRIMARY KEY,
    LSH int NOT NULL,
    CZY citext,
    PhoneNum citext,
    UserName citext,
    callNum citext,
    callPlace citext,
    startDateTime timestamp(0),
    Duration citext,
    coefficient citext,
    callMoney double precision DEFAULT 0
)
go
CREATE UNIQUE INDEX UX_YinYeTingHD_LSH ON YinYeTingHD (LSH)
go
CREATE INDEX IX_YinYeTingHD_startDateTime ON YinYeTingHD (startDateTime)
go
CREATE INDEX IX_YinYeTingHD_PhoneNum_startDateTime ON YinYeTingHD (PhoneNum, startDateTime)
go
