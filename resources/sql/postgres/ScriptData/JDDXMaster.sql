CREATE TABLE JDDXMaster (
    Id serial PRIMARY KEY,
    Tuandui_id int DEFAULT 0,
    JDDX citext,
    AgreementCode citext,
    jzDanWei citext,
    jzStyle citext,
    djTime timestamp(0),
    LeaveDate timestamp(0),
    RoomCnt int DEFAULT 0,
    jzCnt int DEFAULT 0,
    wjzCnt int DEFAULT 0,
    zsFei numeric(19,4) DEFAULT 0,
    dhFei numeric(19,4) DEFAULT 0,
    hfFei numeric(19,4) DEFAULT 0,
    qtFei numeric(19,4) DEFAULT 0,
    jzMoney numeric(19,4) DEFAULT 0,
    YaJin numeric(19,4) DEFAULT 0,
    AgreeReward numeric(19,4) DEFAULT 0,
    LeftYaJin numeric(19,4) DEFAULT 0,
    YingBu numeric(19,4) DEFAULT 0
)
go
CREATE INDEX IX_JDDXMaster_Tuandui_id ON JDDXMaster (Tuandui_id)
go
