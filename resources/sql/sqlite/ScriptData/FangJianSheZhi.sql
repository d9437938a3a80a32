CREATE TABLE FangJianSheZhi (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    RoomNum varchar(50) COLLATE NOCASE NOT NULL,
    kfDengJi varchar(50) COLLATE NOCASE,
    RoomState int DEFAULT 0 NOT NULL,
    BedCnt int DEFAULT 0,
    strMemo text COLLATE NOCASE,
    RoomPrice money DEFAULT 0,
    HourLimit int DEFAULT 5,
    sdHour int DEFAULT 3,
    sdPrice money DEFAULT 50,
    PricePerHour money DEFAULT 15,
    djlsh int DEFAULT 0,
    RentStyle int DEFAULT 0,
    CurJDDX varchar(100) COLLATE NOCASE,
    CurLeaveDate datetime,
    ydNumber int DEFAULT 0,
    BookStyle int DEFAULT 0,
    ydJDDX varchar(100) COLLATE NOCASE,
    ydArriveDate datetime
)
go
CREATE UNIQUE INDEX UX_FangJianSheZhi_RoomNum ON FangJianSheZhi (RoomNum)
go
CREATE INDEX IX_FangJianSheZhi_kfDengJi ON FangJianSheZhi (kfDengJi)
go
CREATE INDEX IX_FangJianSheZhi_RoomState ON FangJianSheZhi (RoomState)
go
