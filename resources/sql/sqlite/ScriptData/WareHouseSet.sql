CREATE TABLE WareHouseSet (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    HouseId int NOT NULL,
    HouseName varchar(100) COLLATE NOCASE NOT NULL,
    HousePlace varchar(100) COLLATE NOCASE,
    CreateTime datetime,
    CreateBy varchar(100) COLLATE NOCASE,
    strMemo text COLLATE NOCASE
)
go
CREATE UNIQUE INDEX UX_WareHouseSet_HouseId ON WareHouseSet (HouseId)
go
CREATE UNIQUE INDEX UX_WareHouseSet_HouseName ON WareHouseSet (HouseName)
go
