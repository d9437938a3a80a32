CREATE TABLE ZhangDanShiDuan (
    Id serial PRIMARY KEY,
    djlsh int NOT NULL,
    HuanFangId int DEFAULT 0 NOT NULL,
    RoomNum citext NOT NULL,
    FromTime timestamp(0) NOT NULL,
    ToTime timestamp(0) NOT NULL,
    XieRuTime timestamp(0)
)
go
CREATE UNIQUE INDEX UX_ZhangDanShiDuan_Piece ON ZhangDanShiDuan (djlsh, HuanFangId, FromTime)
go
CREATE INDEX IX_ZhangDanShiDuan_Room ON ZhangDanShiDuan (RoomNum, ToTime)
go
