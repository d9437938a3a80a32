CREATE TABLE RewardJiLu (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djlsh int DEFAULT 0,
    RoomNum varchar(50) COLLATE NOCASE,
    Tuandui_id int DEFAULT 0,
    JDDX varchar(100) COLLATE NOCASE,
    Rewarder varchar(100) COLLATE NOCASE,
    Reward money DEFAULT 0,
    djTime datetime,
    djYuan varchar(50) COLLATE NOCASE,
    RewardState int DEFAULT 0,
    Auditer varchar(50) COLLATE NOCASE,
    AuditTime datetime,
    strMemo text COLLATE NOCASE
)
go
CREATE INDEX IX_RewardJiLu_Rewarder ON RewardJiLu (Rewarder)
go
CREATE INDEX IX_RewardJiLu_djlsh ON RewardJiLu (djlsh)
go
