CREATE TABLE QvSerial (
    SerialName varchar(50) COLLATE NOCASE NOT NULL,
    LastValue int DEFAULT 0 NOT NULL,
    CONSTRAINT PK_QvSerial PRIMARY KEY (SerialName)
)
go
