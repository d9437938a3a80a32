CREATE TABLE HuanFangJiLu (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    RegNumber int DEFAULT 0 NOT NULL,
    Tuandui_id int DEFAULT 0,
    OldRoom varchar(50) COLLATE NOCASE,
    OldRentStyle int DEFAULT 0,
    OldRegTime datetime,
    OldFangJia money DEFAULT 0,
    ZhuSuTS float DEFAULT 0,
    ZhuSuFei money DEFAULT 0,
    DianHuaFei money DEFAULT 0,
    HuanFangFei money DEFAULT 0,
    NewRoom varchar(50) COLLATE NOCASE,
    NewRegTime datetime,
    HuanFangMemo text COLLATE NOCASE,
    CaoZuoYuan varchar(50) COLLATE NOCASE,
    XieRuTime datetime
)
go
CREATE INDEX IX_HuanFangJiLu_RegNumber ON HuanFangJiLu (RegNumber)
go
CREATE INDEX IX_HuanFangJiLu_Tuandui_id ON HuanFangJiLu (Tuandui_id)
go
