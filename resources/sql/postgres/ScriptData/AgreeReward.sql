CREATE TABLE AgreeReward (
    Id serial PRIMARY KEY,
    djlsh int DEFAULT 0,
    RoomNum citext,
    Tuandui_id int DEFAULT 0,
    JDDX citext,
    AgreementCode citext,
    ReturnPoints int DEFAULT 0,
    AgreeReward numeric(19,4) DEFAULT 0,
    djTime timestamp(0),
    djYuan citext,
    AuditState int DEFAULT 0,
    RewardStyle int DEFAULT 0 NOT NULL,
    Auditer citext,
    AuditTime timestamp(0),
    strMemo citext
)
go
CREATE INDEX IX_AgreeReward_Tuandui_id ON AgreeReward (Tuandui_id)
go
CREATE INDEX IX_AgreeReward_AgreementCode ON AgreeReward (AgreementCode)
go
