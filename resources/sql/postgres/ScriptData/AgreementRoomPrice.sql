CREATE TABLE AgreementRoomPrice (
    Id serial PRIMARY KEY,
    AgreementCode citext NOT NULL,
    RoomLevel citext,
    FangJia numeric(19,4) DEFAULT 0
)
go
CREATE INDEX IX_AgreementRoomPrice_AgreementCode_RoomLevel ON AgreementRoomPrice (AgreementCode, RoomLevel)
go
