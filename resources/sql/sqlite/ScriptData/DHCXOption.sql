CREATE TABLE DHCXOption (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bguoji bit DEFAULT 1,
    bguonei bit DEFAULT 1,
    bbendi bit DEFAULT 1,
    bip bit DEFAULT 1,
    bshihua bit DEFAULT 1,
    bNeiXian bit DEFAULT 0,
    bComing bit DEFAULT 0,
    bWake bit DEFAULT 0,
    bJuXiangFilter bit DEFAULT 0,
    bZhangHao bit DEFAULT 0,
    ShiHuaFreeLimit money DEFAULT 0
)
go
