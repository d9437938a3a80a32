CREATE TABLE YuDingRoom (
    Id serial PRIMARY KEY,
    ydNumber int DEFAULT 0 NOT NULL,
    RoomNum citext,
    kfDengJi citext,
    JDDX citext,
    ArrivedDate timestamp(0),
    LeaveDate timestamp(0),
    BookStyle int DEFAULT 0,
    CurState int DEFAULT 0,
    CurJDDX citext,
    CurLeaveDate timestamp(0)
)
go
CREATE INDEX IX_YuDingRoom_ydNumber ON YuDingRoom (ydNumber)
go
CREATE INDEX IX_YuDingRoom_RoomNum ON YuDingRoom (RoomNum)
go
