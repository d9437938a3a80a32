CREATE TABLE ShanChuJieZhangShiDuan (
    Id serial PRIMARY KEY,
    djlsh int DEFAULT 0 NOT NULL,
    RoomNum citext,
    FromTime timestamp(0),
    ToTime timestamp(0),
    CloseTime timestamp(0),
    BAway boolean DEFAULT false
)
go
CREATE INDEX IX_ShanChuJieZhangShiDuan_RoomNum ON ShanChuJieZhangShiDuan (RoomNum)
go
