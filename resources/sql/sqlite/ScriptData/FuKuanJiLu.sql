CREATE TABLE FuKuanJiLu (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djlsh int DEFAULT 0,
    TuanduiId int DEFAULT 0,
    RoomNum varchar(50) COLLATE NOCASE,
    LvKeName varchar(100) COLLATE NOCASE,
    JDDX varchar(100) COLLATE NOCASE,
    FuKuanTime datetime,
    FuKuanStyle varchar(50) COLLATE NOCASE,
    FuKuanMoney money DEFAULT 0,
    FuKuanRen varchar(50) COLLATE NOCASE,
    DengJiTime datetime,
    CaoZuoYuan varchar(50) COLLATE NOCASE
)
go
CREATE INDEX IX_FuKuanJiLu_djlsh ON FuKuanJiLu (djlsh)
go
CREATE INDEX IX_FuKuanJiLu_TuanduiId ON FuKuanJiLu (TuanduiId)
go
CREATE INDEX IX_FuKuanJiLu_DengJiTime ON FuKuanJiLu (DengJiTime)
go
