CREATE TABLE BuMenSheZhi (
    Id serial PRIMARY KEY,
    BuMenName citext NOT NULL
)
go
CREATE INDEX IX_BuMenSheZhi_BuMenName ON BuMenSheZhi (BuMenName)
go
