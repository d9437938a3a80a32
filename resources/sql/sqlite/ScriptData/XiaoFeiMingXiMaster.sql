CREATE TABLE XiaoFeiMingXiMaster (
    xfid INTEGER PRIMARY KEY AUTOINCREMENT,
    xfMingCheng varchar(100) COLLATE NOCASE,
    xfMoney money DEFAULT 0
)
go
