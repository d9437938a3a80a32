CREATE TABLE Users (
    Id serial PRIMARY KEY,
    strName citext NOT NULL,
    Dept citext,
    strPassword citext,
    UserGroup citext,
    isAdmin boolean DEFAULT false,
    bEncoded boolean DEFAULT true,
    OperatorId citext
)
go
CREATE UNIQUE INDEX UX_Users_strName ON Users (strName)
go
CREATE INDEX IX_Users_UserGroup ON Users (UserGroup)
go
