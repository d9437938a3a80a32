CREATE TABLE FangJianSheZhi (
    Id serial PRIMARY KEY,
    RoomNum citext NOT NULL,
    kfDengJi citext,
    RoomState int DEFAULT 0 NOT NULL,
    BedCnt int DEFAULT 0,
    strMemo citext,
    RoomPrice numeric(19,4) DEFAULT 0,
    HourLimit int DEFAULT 5,
    sdHour int DEFAULT 3,
    sdPrice numeric(19,4) DEFAULT 50,
    PricePerHour numeric(19,4) DEFAULT 15,
    djlsh int DEFAULT 0,
    RentStyle int DEFAULT 0,
    CurJDDX citext,
    CurLeaveDate timestamp(0),
    ydNumber int DEFAULT 0,
    BookStyle int DEFAULT 0,
    ydJDDX citext,
    ydArriveDate timestamp(0)
)
go
CREATE UNIQUE INDEX UX_FangJianSheZhi_RoomNum ON FangJianSheZhi (RoomNum)
go
CREATE INDEX IX_FangJianSheZhi_kfDengJi ON FangJianSheZhi (kfDengJi)
go
CREATE INDEX IX_FangJianSheZhi_RoomState ON FangJianSheZhi (RoomState)
go
