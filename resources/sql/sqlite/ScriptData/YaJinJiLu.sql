CREATE TABLE YaJinJiLu (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    djlsh int DEFAULT 0,
    RoomNum varchar(50) COLLATE NOCASE,
    Tuandui_id int DEFAULT 0,
    JDDX varchar(100) COLLATE NOCASE,
    YaJin money DEFAULT 0,
    PayStyle varchar(50) COLLATE NOCASE,
    StyleId int DEFAULT 0,
    LvKeName varchar(100) COLLATE NOCASE,
    djYuan varchar(50) COLLATE NOCASE,
    RegTime datetime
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
