CREATE TABLE RewardJiLu (
    Id serial PRIMARY KEY,
    djlsh int DEFAULT 0,
    RoomNum citext,
    Tuandui_id int DEFAULT 0,
    JDDX citext,
    Rewarder citext,
    Reward numeric(19,4) DEFAULT 0,
    djTime timestamp(0),
    djYuan citext,
    RewardState int DEFAULT 0,
    Auditer citext,
    AuditTime timestamp(0),
    strMemo citext
)
go
CREATE INDEX IX_RewardJiLu_Rewarder ON RewardJiLu (Rewarder)
go
CREATE INDEX IX_RewardJiLu_djlsh ON RewardJiLu (djlsh)
go
