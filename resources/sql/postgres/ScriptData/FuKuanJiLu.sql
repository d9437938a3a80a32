CREATE TABLE FuKuanJiLu (
    Id serial PRIMARY KEY,
    djlsh int DEFAULT 0,
    TuanduiId int DEFAULT 0,
    RoomNum citext,
    LvKeName citext,
    JDDX citext,
    FuKuanTime timestamp(0),
    FuKuanStyle citext,
    FuKuanMoney numeric(19,4) DEFAULT 0,
    FuKuanRen citext,
    DengJiTime timestamp(0),
    CaoZuoYuan citext
)
go
CREATE INDEX IX_FuKuanJiLu_djlsh ON FuKuanJiLu (djlsh)
go
CREATE INDEX IX_FuKuanJiLu_TuanduiId ON FuKuanJiLu (TuanduiId)
go
CREATE INDEX IX_FuKuanJiLu_DengJiTime ON FuKuanJiLu (DengJiTime)
go
