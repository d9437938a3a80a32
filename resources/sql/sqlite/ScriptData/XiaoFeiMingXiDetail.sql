CREATE TABLE XiaoFeiMingXiDetail (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    xfid int DEFAULT 0,
    xfMingCheng varchar(100) COLLATE NOCASE,
    djlsh int DEFAULT 0,
    Tuandui_id int DEFAULT 0,
    JDDX varchar(100) COLLATE NOCASE,
    LvKeName varchar(100) COLLATE NOCASE,
    RoomNum varchar(50) COLLATE NOCASE,
    djTime datetime,
    xfMoney money DEFAULT 0,
    djYuan varchar(50) COLLATE NOCASE
)
go
CREATE INDEX IX_XiaoFeiMingXiDetail_xfid ON XiaoFeiMingXiDetail (xfid)
go
