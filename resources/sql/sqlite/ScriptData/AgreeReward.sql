CREATE TABLE AgreeReward (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djlsh int DEFAULT 0,
    RoomNum varchar(50) COLLATE NOCASE,
    Tuandui_id int DEFAULT 0,
    JDDX varchar(100) COLLATE NOCASE,
    AgreementCode varchar(50) COLLATE NOCASE,
    ReturnPoints int DEFAULT 0,
    AgreeReward money DEFAULT 0,
    djTime datetime,
    djYuan varchar(50) COLLATE NOCASE,
    AuditState int DEFAULT 0,
    RewardStyle int DEFAULT 0 NOT NULL,
    Auditer varchar(50) COLLATE NOCASE,
    AuditTime datetime,
    strMemo text COLLATE NOCASE
)
go
CREATE INDEX IX_AgreeReward_Tuandui_id ON AgreeReward (Tuandui_id)
go
CREATE INDEX IX_AgreeReward_AgreementCode ON AgreeReward (AgreementCode)
go
