CREATE TABLE YuDingRoom (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    ydNumber int DEFAULT 0 NOT NULL,
    RoomNum varchar(50) COLLATE NOCASE,
    kfDengJi varchar(50) COLLATE NOCASE,
    JDDX varchar(100) COLLATE NOCASE,
    ArrivedDate datetime,
    LeaveDate datetime,
    BookStyle int DEFAULT 0,
    CurState int DEFAULT 0,
    CurJDDX varchar(100) COLLATE NOCASE,
    CurLeaveDate datetime
)
go
CREATE INDEX IX_YuDingRoom_ydNumber ON YuDingRoom (ydNumber)
go
CREATE INDEX IX_YuDingRoom_RoomNum ON YuDingRoom (RoomNum)
go
