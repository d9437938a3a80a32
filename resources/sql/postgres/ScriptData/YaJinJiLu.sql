CREATE TABLE YaJinJiLu (
    id serial PRIMARY KEY,
    djlsh int DEFAULT 0,
    RoomNum citext,
    Tuandui_id int DEFAULT 0,
    JDDX citext,
    YaJin numeric(19,4) DEFAULT 0,
    PayStyle citext,
    StyleId int DEFAULT 0,
    LvKeName citext,
    djYuan citext,
    RegTime timestamp(0)
)
go
CREATE INDEX IX_YaJinJiLu_djlsh ON YaJinJiLu (djlsh)
go
CREATE INDEX IX_YaJinJiLu_Tuandui_id ON YaJinJiLu (Tuandui_id)
go
CREATE INDEX IX_YaJinJiLu_RegTime ON YaJinJiLu (RegTime)
go
CREATE INDEX IX_YaJinJiLu_PayStyle ON YaJinJiLu (PayStyle)
go
