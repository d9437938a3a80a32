CREATE TABLE FanJieZhangJiLu (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djlsh int DEFAULT 0 NOT NULL,
    RoomNum varchar(50) COLLATE NOCASE,
    jzTime datetime,
    jzXieRuTime datetime,
    FanJzTime datetime
)
go
CREATE INDEX IX_FanJieZhangJiLu_djlsh ON FanJieZhangJiLu (djlsh)
go
CREATE INDEX IX_FanJieZhangJiLu_RoomNum ON FanJieZhangJiLu (RoomNum)
go
