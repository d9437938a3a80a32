CREATE TABLE ZhangDanShiDuan (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djlsh int NOT NULL,
    HuanFangId int DEFAULT 0 NOT NULL,
    RoomNum varchar(50) COLLATE NOCASE NOT NULL,
    FromTime datetime NOT NULL,
    ToTime datetime NOT NULL,
    XieRuTime datetime
)
go
CREATE UNIQUE INDEX UX_ZhangDanShiDuan_Piece ON ZhangDanShiDuan (djlsh, HuanFangId, FromTime)
go
CREATE INDEX IX_ZhangDanShiDuan_Room ON ZhangDanShiDuan (RoomNum, ToTime)
go
