CREATE TABLE RiBaoBiao (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    ItemName varchar(100) COLLATE NOCASE,
    yyDataSrcType int,
    KindId int,
    WareKind varchar(100) COLLATE NOCASE,
    WareId int,
    zzRoomXiaoFei money DEFAULT 0,
    zzRoomDrXiaoFei money DEFAULT 0,
    jzRoomDrXiaoFei money DEFAULT 0,
    drXiaoFei money DEFAULT 0,
    drJzMoney money DEFAULT 0,
    drSumMoney money DEFAULT 0,
    dyJzMoney money DEFAULT 0,
    dySumMoney money DEFAULT 0,
    SumXiaoFei money DEFAULT 0
)
go
