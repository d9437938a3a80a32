CREATE TABLE WareHouseSet (
    Id serial PRIMARY KEY,
    HouseId int NOT NULL,
    HouseName citext NOT NULL,
    HousePlace citext,
    CreateTime timestamp(0),
    CreateBy citext,
    strMemo citext
)
go
CREATE UNIQUE INDEX UX_WareHouseSet_HouseId ON WareHouseSet (HouseId)
go
CREATE UNIQUE INDEX UX_WareHouseSet_HouseName ON WareHouseSet (HouseName)
go
