CREATE TABLE ZhangDanHuaDan (
    Id serial PRIMARY KEY,
    HdTable citext NOT NULL,
    HdId int NOT NULL,
    djlsh int NOT NULL,
    HuanFangId int DEFAULT 0 NOT NULL,
    RoomNum citext,
    startDateTime timestamp(0),
    callMoney double precision DEFAULT 0,
    XieRuTime timestamp(0)
)
go
CREATE UNIQUE INDEX UX_ZhangDanHuaDan_Call ON ZhangDanHuaDan (HdTable, HdId)
go
CREATE INDEX IX_ZhangDanHuaDan_Bill ON ZhangDanHuaDan (djlsh, HuanFangId)
go
