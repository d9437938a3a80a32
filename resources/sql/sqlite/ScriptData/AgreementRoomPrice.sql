CREATE TABLE AgreementRoomPrice (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    AgreementCode varchar(50) COLLATE NOCASE NOT NULL,
    RoomLevel varchar(50) COLLATE NOCASE,
    FangJia money DEFAULT 0
)
go
CREATE INDEX IX_AgreementRoomPrice_AgreementCode_RoomLevel ON AgreementRoomPrice (AgreementCode, RoomLevel)
go
