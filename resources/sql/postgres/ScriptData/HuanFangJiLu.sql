CREATE TABLE HuanFangJiLu (
    Id serial PRIMARY KEY,
    RegNumber int DEFAULT 0 NOT NULL,
    Tuandui_id int DEFAULT 0,
    OldRoom citext,
    OldRentStyle int DEFAULT 0,
    OldRegTime timestamp(0),
    OldFangJia numeric(19,4) DEFAULT 0,
    ZhuSuTS double precision DEFAULT 0,
    ZhuSuFei numeric(19,4) DEFAULT 0,
    DianHuaFei numeric(19,4) DEFAULT 0,
    HuanFangFei numeric(19,4) DEFAULT 0,
    NewRoom citext,
    NewRegTime timestamp(0),
    HuanFangMemo citext,
    CaoZuoYuan citext,
    XieRuTime timestamp(0)
)
go
CREATE INDEX IX_HuanFangJiLu_RegNumber ON HuanFangJiLu (RegNumber)
go
CREATE INDEX IX_HuanFangJiLu_Tuandui_id ON HuanFangJiLu (Tuandui_id)
go
