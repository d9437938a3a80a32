CREATE TABLE YinYeTingHD (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    LSH int NOT NULL,
    CZY varchar(100) COLLATE NOCASE,
    PhoneNum varchar(50) COLLATE NOCASE,
    UserName varchar(100) COLLATE NOCASE,
    callNum varchar(100) COLLATE NOCASE,
    callPlace varchar(100) COLLATE NOCASE,
    startDateTime datetime,
    Duration varchar(20) COLLATE NOCASE,
    coefficient varchar(20) COLLATE NOCASE,
    callMoney float DEFAULT 0
)
go
CREATE UNIQUE INDEX UX_YinYeTingHD_LSH ON YinYeTingHD (LSH)
go
CREATE INDEX IX_YinYeTingHD_startDateTime ON YinYeTingHD (startDateTime)
go
CREATE INDEX IX_YinYeTingHD_PhoneNum_startDateTime ON YinYeTingHD (PhoneNum, startDateTime)
go
