CREATE TABLE DHCXOption (
    id serial PRIMARY KEY,
    bguoji boolean DEFAULT true,
    bguonei boolean DEFAULT true,
    bbendi boolean DEFAULT true,
    bip boolean DEFAULT true,
    bshihua boolean DEFAULT true,
    bNeiXian boolean DEFAULT false,
    bComing boolean DEFAULT false,
    bWake boolean DEFAULT false,
    bJuXiangFilter boolean DEFAULT false,
    bZhangHao boolean DEFAULT false,
    ShiHuaFreeLimit numeric(19,4) DEFAULT 0
)
go
