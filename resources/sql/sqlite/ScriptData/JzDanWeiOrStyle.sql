CREATE TABLE JzDanWeiOrStyle (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djlsh int DEFAULT 0,
    RoomNum varchar(100) COLLATE NOCASE,
    JDDX varchar(100) COLLATE NOCASE,
    Tuandui_id int DEFAULT 0,
    AgreementCode varchar(100) COLLATE NOCASE,
    jzDanWei varchar(100) COLLATE NOCASE,
    jzStyle varchar(100) COLLATE NOCASE,
    djTime datetime,
    LeaveDate datetime,
    RoomCnt int DEFAULT 0,
    wjzCnt int DEFAULT 0,
    jzCnt int DEFAULT 0,
    zsFei money DEFAULT 0,
    dhFei money DEFAULT 0,
    hfFei money DEFAULT 0,
    qtFei money DEFAULT 0,
    jzMoney money DEFAULT 0,
    LeftYaJin money DEFAULT 0,
    YaJin money DEFAULT 0,
    AgreeReward money DEFAULT 0,
    YingBu money DEFAULT 0
)
go
CREATE INDEX IX_JzDanWeiOrStyle_Tuandui_id ON JzDanWeiOrStyle (Tuandui_id)
go
