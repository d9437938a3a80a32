CREATE TABLE RiBaoBiao (
    id serial PRIMARY KEY,
    ItemName citext,
    yyDataSrcType int,
    KindId int,
    WareKind citext,
    WareId int,
    zzRoomXiaoFei numeric(19,4) DEFAULT 0,
    zzRoomDrXiaoFei numeric(19,4) DEFAULT 0,
    jzRoomDrXiaoFei numeric(19,4) DEFAULT 0,
    drXiaoFei numeric(19,4) DEFAULT 0,
    drJzMoney numeric(19,4) DEFAULT 0,
    drSumMoney numeric(19,4) DEFAULT 0,
    dyJzMoney numeric(19,4) DEFAULT 0,
    dySumMoney numeric(19,4) DEFAULT 0,
    SumXiaoFei numeric(19,4) DEFAULT 0
)
go
