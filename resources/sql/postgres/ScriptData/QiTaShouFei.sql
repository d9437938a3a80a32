CREATE TABLE QiTaShouFei (
    Id serial PRIMARY KEY,
    djlsh int DEFAULT 0,
    RoomNum citext,
    Tuandui_id int DEFAULT 0,
    JDDX citext,
    LvKeName citext,
    KindId int,
    WareKind citext,
    WareId int,
    WareCode citext,
    xfMingCheng citext,
    UnitName citext,
    UnitCount int DEFAULT 0,
    UnitPrice numeric(19,4) DEFAULT 0,
    UnitCost numeric(19,4) DEFAULT 0,
    TaxRate double precision DEFAULT 5,
    Tax numeric(19,4) DEFAULT 0,
    strMemo citext,
    xfDate timestamp(0),
    RegTime timestamp(0),
    xfMoney numeric(19,4) DEFAULT 0,
    djYuan citext,
    RemoteIp citext,
    BChongZhang boolean DEFAULT false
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
