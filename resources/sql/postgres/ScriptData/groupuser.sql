CREATE TABLE groupuser (
    id serial PRIMARY KEY,
    groupname citext NOT NULL,
    PhoneNum citext NOT NULL,
    UserName citext
)
go
CREATE UNIQUE INDEX UX_groupuser_groupname_PhoneNum ON groupuser (groupname, PhoneNum)
go
