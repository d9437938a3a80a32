CREATE TABLE XiaoFeiMingXiMaster (
    xfid serial PRIMARY KEY,
    xfMingCheng citext,
    xfMoney numeric(19,4) DEFAULT 0
)
go
