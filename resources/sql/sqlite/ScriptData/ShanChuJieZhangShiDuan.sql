CREATE TABLE ShanChuJieZhangShiDuan (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djlsh int DEFAULT 0 NOT NULL,
    RoomNum varchar(50) COLLATE NOCASE,
    FromTime datetime,
    ToTime datetime,
    CloseTime datetime,
    BAway bit DEFAULT 0
)
go
CREATE INDEX IX_ShanChuJieZhangShiDuan_RoomNum ON ShanChuJieZhangShiDuan (RoomNum)
go
