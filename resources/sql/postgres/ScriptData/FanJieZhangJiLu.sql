CREATE TABLE FanJieZhangJiLu (
    Id serial PRIMARY KEY,
    djlsh int DEFAULT 0 NOT NULL,
    RoomNum citext,
    jzTime timestamp(0),
    jzXieRuTime timestamp(0),
    FanJzTime timestamp(0)
)
go
CREATE INDEX IX_FanJieZhangJiLu_djlsh ON FanJieZhangJiLu (djlsh)
go
CREATE INDEX IX_FanJieZhangJiLu_RoomNum ON FanJieZhangJiLu (RoomNum)
go
