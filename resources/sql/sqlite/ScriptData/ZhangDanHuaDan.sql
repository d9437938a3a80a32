CREATE TABLE ZhangDanHuaDan (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    HdTable varchar(20) COLLATE NOCASE NOT NULL,
    HdId int NOT NULL,
    djlsh int NOT NULL,
    HuanFangId int DEFAULT 0 NOT NULL,
    RoomNum varchar(50) COLLATE NOCASE,
    startDateTime datetime,
    callMoney float DEFAULT 0,
    XieRuTime datetime
)
go
CREATE UNIQUE INDEX UX_ZhangDanHuaDan_Call ON ZhangDanHuaDan (HdTable, HdId)
go
CREATE INDEX IX_ZhangDanHuaDan_Bill ON ZhangDanHuaDan (djlsh, HuanFangId)
go
