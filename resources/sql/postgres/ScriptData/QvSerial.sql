CREATE TABLE QvSerial (
    SerialName citext NOT NULL,
    LastValue int DEFAULT 0 NOT NULL,
    CONSTRAINT PK_QvSerial PRIMARY KEY (SerialName)
)
go
