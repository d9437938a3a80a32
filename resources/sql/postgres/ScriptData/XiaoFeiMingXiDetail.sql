CREATE TABLE XiaoFeiMingXiDetail (
    Id serial PRIMARY KEY,
    xfid int DEFAULT 0,
    xfMingCheng citext,
    djlsh int DEFAULT 0,
    Tuandui_id int DEFAULT 0,
    JDDX citext,
    LvKeName citext,
    RoomNum citext,
    djTime timestamp(0),
    xfMoney numeric(19,4) DEFAULT 0,
    djYuan citext
)
go
CREATE INDEX IX_XiaoFeiMingXiDetail_xfid ON XiaoFeiMingXiDetail (xfid)
go
