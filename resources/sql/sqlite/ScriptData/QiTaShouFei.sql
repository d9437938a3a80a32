CREATE TABLE QiTaShouFei (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    djlsh int DEFAULT 0,
    RoomNum varchar(50) COLLATE NOCASE,
    Tuandui_id int DEFAULT 0,
    JDDX varchar(100) COLLATE NOCASE,
    LvKeName varchar(100) COLLATE NOCASE,
    KindId int,
    WareKind varchar(100) COLLATE NOCASE,
    WareId int,
    WareCode varchar(100) COLLATE NOCASE,
    xfMingCheng varchar(100) COLLATE NOCASE,
    UnitName varchar(20) COLLATE NOCASE,
    UnitCount int DEFAULT 0,
    UnitPrice money DEFAULT 0,
    UnitCost money DEFAULT 0,
    TaxRate float DEFAULT 5,
    Tax money DEFAULT 0,
    strMemo text COLLATE NOCASE,
    xfDate datetime,
    RegTime datetime,
    xfMoney money DEFAULT 0,
    djYuan varchar(50) COLLATE NOCASE,
    RemoteIp varchar(50) COLLATE NOCASE,
    BChongZhang bit DEFAULT 0
)
go
CREATE INDEX IX_QiTaShouFei_djlsh ON QiTaShouFei (djlsh)
go
CREATE INDEX IX_QiTaShouFei_Tuandui_id ON QiTaShouFei (Tuandui_id)
go
CREATE INDEX IX_QiTaShouFei_xfMingCheng ON QiTaShouFei (xfMingCheng)
go
CREATE INDEX IX_QiTaShouFei_RegTime ON QiTaShouFei (RegTime)
go
